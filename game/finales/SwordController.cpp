/*
 * Builds the sword from collected fragments, loads it and flies it until it falls apart. Start
 * hides and registers the pieces; the routine CreateSword then brings them in while Update runs
 * the tap window, and _createSword links the two. CreateSword hands over to Load, which ends with
 * rotateGun; the flight waits for RotateComplete, which sets _move and starts DestroySword.
 * FixedUpdate moves and steers as long as _move holds. A bonus hit goes through DestroyImmediate,
 * and _shattered keeps that from running twice.
 */
#include "game/finales/SwordController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/device/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/ProgressBar.h"
#include "game/base/GInvoke.h"
#include "game/economy/BonusManager.h"
#include "game/economy/FragmentCounter.h"
#include "game/economy/MoneyManager.h"
#include "game/finales/BonusInformation.h"
#include "game/finales/BonusTrigger.h"
#include "game/finales/EndGameUI.h"
#include "game/finales/SwordPart.h"
#include "game/services/PlayStats.h"
#include "game/services/SoundManager.h"

namespace shardshot::EndGame {

namespace {
// Loose pieces go after this many seconds of real time.
constexpr float LoosePieceLife = 3;
// The sword sinks this far into the launcher.
constexpr float LoadDepth = 1.25f;

// Sets a piece loose and has it removed a while later, unless something else removed it first.
void SetLoose(SwordController::SwordPart& part) {
  if (!part.meshRenderer) return;
  SceneObject& object = part.meshRenderer->Object();
  object.GetTransform().SetParent(nullptr);
  if (part.rigidbody) part.rigidbody->SetIsKinematic(false);
  Ref<SceneObject> piece = object.GetRef();
  GInvoke::Delay(
      [piece] {
        if (SceneObject* o = piece.Get()) o->GetEngine().Destroy(*o);
      },
      LoosePieceLife);
}
}  // namespace

void SwordController::SwordLayerStruct::Describe(Fields& f) {
  f("layerName", layerName);
  f("swordParts", swordParts, NotEmpty());
}

void SwordController::SwordLayerStruct::Initialize(float multiply) {
  for (const Ref<MeshRenderer>& renderer : swordParts) {
    if (!renderer) continue;
    SceneObject& object = renderer->Object();
    renderer->SetEnabled(false);
    auto& body = object.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    // Sized to the piece as it is drawn, then scaled.
    auto& box = object.AddComponent<BoxCollider>();
    // The size is scaled but not the centre: a mesh 2 units long with multiply 1.5 gets a box 3
    // long. Without mesh data the collider's default size is scaled.
    if (const auto& mesh = renderer->GetMesh(); mesh && !mesh->positions.empty()) {
      box.SetCenter(mesh->bounds.Center());
      box.SetSize(mesh->bounds.Size() * multiply);
    } else {
      box.SetSize(box.Size() * multiply);
    }
    // The world position is taken while the sword stands at its placed spot, and CreatePart flies
    // the piece back to it. The sword must therefore not move between Start and the end of the
    // assembly.
    initializedSwordPart.push_back(
        {renderer, object.GetTransform().Position(), MakeRef(&body), MakeRef(&box), false});
  }
  swordParts.clear();
}

bool SwordController::SwordLayerStruct::MaySpawn() const {
  return std::any_of(initializedSwordPart.begin(), initializedSwordPart.end(),
                     [](const SwordPart& p) { return !p.spawned; });
}

void SwordController::SwordLayerStruct::CreatePart(const Vec3& showPosition) {
  auto it = std::find_if(initializedSwordPart.begin(), initializedSwordPart.end(),
                         [](const SwordPart& p) { return !p.spawned; });
  if (it == initializedSwordPart.end()) return;
  // Marked before the renderer is checked: a piece whose renderer is gone still counts as used,
  // otherwise MaySpawn would keep offering this layer and the assembly would never get past it.
  it->spawned = true;
  if (!it->meshRenderer) return;
  it->meshRenderer->SetEnabled(true);
  SceneObject& object = it->meshRenderer->Object();
  object.GetTransform().SetPosition(showPosition);
  // Qualified because inside SwordController the plain name means the nested struct; this is the
  // component that moves the piece.
  object.AddComponent<EndGame::SwordPart>().SetTarget(it->originPosition);
}

// CreateSword calls this once assembly ends, so that shedding and shattering draw from assembled
// pieces alone. A layer that got none ends up empty, and DestroySword passes over it.
void SwordController::SwordLayerStruct::ClearLayer() {
  std::erase_if(initializedSwordPart, [](const SwordPart& p) { return !p.spawned; });
}

void SwordController::SwordLayerStruct::ActivatePhysic() {
  if (initializedSwordPart.empty()) return;
  const int index = Random::Get().Range(0, static_cast<int>(initializedSwordPart.size()));
  // Copied out before the erase, which would leave a reference into the vector invalid.
  SwordPart part = initializedSwordPart[index];
  initializedSwordPart.erase(initializedSwordPart.begin() + index);
  SetLoose(part);
}

void SwordController::SwordLayerStruct::ActivateAllPhysic() {
  for (SwordPart& part : initializedSwordPart) SetLoose(part);
  initializedSwordPart.clear();
}

void SwordController::Describe(Fields& f) {
  f("destroySwordEvent", destroySwordEvent);
  f("endCreateCannonball", endCreateCannonball);
  f("rotateGun", rotateGun);
  f("swordLayers", swordLayers, NotEmpty().Required());
  f("destroyTime", destroyTime, Above(0, 60));
  f("swordSpeed", swordSpeed, Between(0, 1000));
  f("colliderMultiply", colliderMultiply, Above(0, 100));
  f("explosionLayerMask", explosionLayerMask);
  f("viewTransform", viewTransform, Required());
  f("partSpawnPosition", partSpawnPosition, Between(-100, 100));
}

void SwordController::Awake() {
  Offer("StartCreateSword", [this] { StartCreateSword(); });
  Offer("RotateComplete", [this] { RotateComplete(); });
  Offer("ExplosionWave", [this] { ExplosionWave(); });
  Offer("DestroyImmediate", [this] { DestroyImmediate(); });
}

void SwordController::Start() {
  Random& random = Random::Get();
  for (int axis = 0; axis < 3; ++axis) _randomRotation[axis] = static_cast<float>(random.Range(0, 180));
  _createSwordTime = _startCreateSwordTime;
  _startPosition = GetTransform().Position();
  SceneObject* hud = Object().GetEngine().FindWithTag("EndGameUI");
  _endGameUI = MakeRef(hud ? hud->GetComponent<EndGameUI>() : nullptr);
  if (!_endGameUI)
    Log::Error("SwordController on '{}': no EndGameUI on an object tagged EndGameUI; the assembly bar stays hidden",
               Object().Name());
  for (SwordLayerStruct& layer : swordLayers) layer.Initialize(colliderMultiply);
}

void SwordController::StartCreateSword() { StartRoutine("CreateSword", CreateSword()); }

void SwordController::ShowProgressBar() {
  if (_endGameUI && _endGameUI->progressBarObject) _endGameUI->progressBarObject->SetActive(true);
  _progressBarAmount = _currentShardsCount / FullBarPieces;
}

// The pause after a piece grows as the tap window runs down: with a window of 1 s, 0.6 s left and
// 60 pieces in, it is 0.4 * 1.5 * 0.125 = 0.075 s.
Routine SwordController::CreateSword() {
  _createSword = true;
  ShowProgressBar();
  // Ends when the fragments run out or Update clears _createSword because the tap window lapsed.
  // Having no piece left to place ends it too, with the left-over fragments unspent.
  while (FragmentCounter::GetFragments() > 0 && _createSword) {
    SwordLayerStruct* layer = nullptr;
    // Searched from the back: the layers are listed tip first, so the sword grows toward its tip,
    // while DestroySword searches from the front and sheds the tip first.
    for (auto it = swordLayers.rbegin(); it != swordLayers.rend(); ++it)
      if (it->MaySpawn()) {
        layer = &*it;
        break;
      }
    if (!layer) break;
    layer->CreatePart(GetTransform().Position() + partSpawnPosition);
    FragmentCounter::SubFragment();
    ++_currentShardsCount;
    ++PlayStats::Current().swordPieces;
    _progressBarAmount = _currentShardsCount / FullBarPieces;
    // A piece follows a fresh tap almost at once; the longer since the last tap and the bigger
    // the sword, the longer the next one takes.
    co_await Wait::Seconds((_startCreateSwordTime - _createSwordTime) * (_currentShardsCount / FullBarPieces + 1) *
                           0.125f);
  }
  for (SwordLayerStruct& layer : swordLayers) layer.ClearLayer();
  _createSword = false;
  ShowProgressBar();
  endCreateCannonball.Invoke();
  // The last piece may still be flying to its fixed world position; the pause gives it time to
  // arrive before Load moves the sword.
  co_await Wait::Seconds(1);
  StartRoutine("Load", Load());
}

void SwordController::Update() {
  if (!_createSword) return;
  const float dt = Time::Get().deltaTime;
  if (Input::Current().Pointer().pressed) _createSwordTime = _startCreateSwordTime;
  // The window loses a fifth of a second per second, so it takes 4 s to go from 1 to 0.2.
  if (_startCreateSwordTime > 0.2f) _startCreateSwordTime -= dt / 5;
  _createSwordTime -= dt;
  if (_createSwordTime < 0) _createSword = false;
}

Routine SwordController::Load() {
  Transform& t = GetTransform();
  const Vec3 seat = _startPosition - math::Up * LoadDepth;
  // The blend closes a share of the remaining gap per frame and only nears the seat, 1.25 down.
  // The loop therefore stops past 1.2 down, and the small rest is set outright.
  while (t.Position().y > _startPosition.y - 1.2f) {
    t.SetPosition(glm::mix(t.Position(), seat, std::clamp(Time::Get().deltaTime * 7, 0.0f, 1.0f)));
    co_await Wait::NextFrame();
  }
  t.SetPosition(seat);
  t.SetLocalEulerAngles({90, 0, 0});
  rotateGun.Invoke();
}

void SwordController::RotateComplete() {
  if (_move || _shattered) return;
  _startPosition = GetTransform().Position();
  _move = true;
  _heldLastStep = Input::Current().Pointer().held;
  // Makes the first Steer call take the pointer's present position as the drag start, so a finger
  // already down at launch gives no sudden sideways speed.
  _downMouse = false;
  StartRoutine("DestroySword", DestroySword());
}

Routine SwordController::DestroySword() {
  while (true) {
    // The wait comes first, so nothing is shed at launch. With 5 pieces and a destroyTime of 1,
    // the last goes at about 5 s, the layers are found empty at 6 s, and destroySwordEvent follows
    // at about 8 s.
    co_await Wait::Seconds(destroyTime);
    auto layer = std::find_if(swordLayers.begin(), swordLayers.end(),
                              [](const SwordLayerStruct& l) { return !l.initializedSwordPart.empty(); });
    if (layer == swordLayers.end()) break;
    layer->ActivatePhysic();
    Log::Info("Activate physics");
    --_currentShardsCount;
    _progressBarAmount = _currentShardsCount / FullBarPieces;
  }
  _move = false;
  GInvoke::Delay(*this, [this] { destroySwordEvent.Invoke(); }, 2);
}

void SwordController::FixedUpdate() {
  // Ahead of the _move check, because the bar also has to follow the assembly, when the sword
  // stands still.
  if (_endGameUI && _endGameUI->progressBar) _endGameUI->progressBar->SetValue(_progressBarAmount);
  if (!_move) return;
  const float dt = Time::Get().deltaTime;
  if (viewTransform) viewTransform->Rotate(_randomRotation * dt);
  Transform& t = GetTransform();
  // The launch pose pitches the sword 90 degrees, so its own backward axis read in its own
  // frame points along the corridor.
  Vec3 position = t.Position() + t.TransformDirection(-t.Forward()) * swordSpeed * Time::Get().fixedDeltaTime;
  Steer(position);
  t.SetPosition(position);
}

void SwordController::Steer(Vec3& position) {
  const Input& input = Input::Current();
  const PrimaryPointer& pointer = input.Pointer();
  // Presses and releases are seen by their edges: a frame may run no physics step at all.
  const bool pressed = pointer.held && !_heldLastStep;
  const bool released = !pointer.held && _heldLastStep;
  _heldLastStep = pointer.held;
  if (pressed || !_downMouse) {
    _startMousePosition = pointer.position;
    _downMouse = true;
  }
  if (pointer.held) {
    // The offset from the touch start is a speed: a finger held to the right keeps the sword
    // moving right. Both axes are measured in screen widths; the screen's y grows downward.
    const float width = static_cast<float>(input.ScreenWidth());
    // On a screen 1000 pixels wide, a finger 200 to the right of the start adds 0.1 units per
    // physics step.
    position.x += (pointer.position.x - _startMousePosition.x) * 0.5f / width;
    position.y -= (pointer.position.y - _startMousePosition.y) * 0.5f / width;
  }
  if (released) _downMouse = false;
  // Pressing on toward a wall is dropped, so the sword leaves it as soon as the finger turns.
  const auto bound = [&](float& v, float centre) {
    const float clamped = std::clamp(v, centre - SteerBound, centre + SteerBound);
    if (clamped != v) _startMousePosition = pointer.position;
    v = clamped;
  };
  bound(position.x, _startPosition.x);
  bound(position.y, _startPosition.y);
}

void SwordController::OnTriggerEnter(Component& otherCollider) {
  // The sword carries a collider per piece, so more contacts may follow the first; after the
  // shatter they add no bonus and no coins.
  if (_shattered) return;
  SceneObject& other = otherCollider.Object();
  if (other.CompareTag("Bonus")) {
    SoundManager::Instance().PlayRocks();
    if (auto* bonus = other.GetComponent<BonusInformation>()) {
      BonusManager::SetBonus(bonus->bonusMultiply);
      ++PlayStats::Current().finaleTargetsHit;
    }
    // The target answers the hit in its own way (a tower collapses, a fortress's labels clear).
    if (auto* trigger = other.GetComponent<BonusTrigger>()) trigger->Hit();
    _move = false;
    // The shedding routine is stopped before the layers are emptied, leaving destroySwordEvent to
    // DestroyImmediate.
    StopRoutine("DestroySword");
    DestroyImmediate();
  } else if (other.CompareTag("Coin")) {
    MoneyManager::AddMoney(1);
    ++PlayStats::Current().swordCoins;
    SoundManager::Instance().PlayKey(true);
    other.GetEngine().Destroy(other);
  }
}

void SwordController::DestroyImmediate() {
  if (_shattered) return;
  _shattered = true;
  _move = false;
  // The pieces go loose, and so lose their parent, before the sword's object is destroyed; as its
  // children they would go with it.
  for (SwordLayerStruct& layer : swordLayers)
    if (!layer.initializedSwordPart.empty()) layer.ActivateAllPhysic();
  _currentShardsCount = 0;
  _progressBarAmount = 0;
  if (_endGameUI && _endGameUI->progressBar) _endGameUI->progressBar->SetValue(0);
  // The sword's object goes now, so the event travels as a copy: its authored calls find their
  // targets by reference and skip those gone by then.
  AuthoredEvent destroyed = destroySwordEvent;
  GInvoke::Delay([destroyed]() mutable { destroyed.Invoke(); }, 3);
  Object().GetEngine().DestroyImmediate(Object());
}

void SwordController::ExplosionWave() {
  const Vec3 centre = GetTransform().Position();
  // Query and push use the same centre and radius of 0.5; colliders with no body attached are
  // passed over.
  for (Collider* collider : Physics::OverlapSphere(centre, 0.5f, explosionLayerMask.bits)) {
    if (Rigidbody* body = collider->AttachedRigidbody()) body->AddExplosionForce(20000, centre, 0.5f, 0);
  }
}

}  // namespace shardshot::EndGame
