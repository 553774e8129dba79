#pragma once
// The sword of the sword finale. It starts invisible, its pieces listed by layer. The finale's
// start sets the assembly going: each fragment the level collected brings one piece, while the
// player keeps tapping inside a window that narrows to just under 0.2 s. Assembled, the sword
// sinks into the launcher and pitches forward; the launcher turns and fires it down the corridor,
// where the player steers it by dragging, it sheds a piece every `destroyTime`, collects coins and
// shatters on the first bonus target it meets, storing the target's multiplier for the level
// reward. Its events (`endCreateCannonball`, `rotateGun`, `destroySwordEvent`) and its operations
// ("StartCreateSword", "RotateComplete", "ExplosionWave") are wired in the finale's content.
#include <string>
#include <vector>

#include "engine/core/AuthoredEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace shardshot {
class BoxCollider;
class MeshRenderer;
class Rigidbody;
}  // namespace shardshot

namespace shardshot::EndGame {

class EndGameUI;

class SwordController : public Component {
  SHARDSHOT_COMPONENT(SwordController)
 public:
  /// Pieces on a full progress bar.
  static constexpr float FullBarPieces = 120;
  /// How far steering may carry the sword from its launch x and y.
  static constexpr float SteerBound = 3.1f;

  /// One piece of the sword.
  struct SwordPart {
    Ref<MeshRenderer> meshRenderer;
    Vec3 originPosition{0};  // world position in the assembled sword
    Ref<Rigidbody> rigidbody;
    Ref<BoxCollider> boxCollider;
    bool spawned = false;  // assembled
  };

  /// A layer of pieces. The sword keeps its layers in place, so each layer's lists have one owner.
  struct SwordLayerStruct {
    std::string layerName;                   // authored
    std::vector<Ref<MeshRenderer>> swordParts;  // authored; emptied once registered
    std::vector<SwordPart> initializedSwordPart;

    void Describe(Fields& f);
    /// Hides every piece, gives it a still body and a collider `colliderMultiply` times its
    /// size, and registers it.
    void Initialize(float colliderMultiply);
    /// Whether a piece is still waiting to be assembled.
    bool MaySpawn() const;
    /// Shows the next waiting piece at `showPosition`, flying to its place.
    void CreatePart(const Vec3& showPosition);
    /// Forgets the pieces that were never assembled; they stay hidden.
    void ClearLayer();
    /// Sets one piece, picked at random, loose.
    void ActivatePhysic();
    /// Sets every piece loose.
    void ActivateAllPhysic();
  };

  AuthoredEvent destroySwordEvent;    // the sword is gone; the finale may end
  AuthoredEvent endCreateCannonball;  // assembly has ended
  AuthoredEvent rotateGun;            // the sword is loaded; the launcher may turn
  std::vector<SwordLayerStruct> swordLayers;  // authored, blade tip first
  float destroyTime = 1;              // authored: seconds between two pieces shed in flight
  float swordSpeed = 6;               // authored: flight speed, units per second
  float colliderMultiply = 1;         // scale of each piece's collider
  LayerMask explosionLayerMask;       // authored: bodies ExplosionWave pushes
  Ref<Transform> viewTransform;       // authored: the visual child that spins in flight
  Vec3 partSpawnPosition{0};          // authored: where a new piece appears, from the sword

  void Describe(Fields& f) override;
  /// Offers "StartCreateSword", "RotateComplete", "ExplosionWave" and "DestroyImmediate".
  void Awake() override;
  /// Draws the spin, finds the HUD holder and registers the pieces (the sword turns invisible).
  void Start() override;
  /// The tap window while the sword assembles.
  void Update() override;
  /// The progress bar, then the flight.
  void FixedUpdate() override;
  void OnTriggerEnter(Component& otherCollider) override;

  /// Starts the routine "CreateSword".
  void StartCreateSword();
  /// The launcher has turned: the sword is fired.
  void RotateComplete();
  /// Pushes the bodies close to the sword away from it.
  void ExplosionWave();
  /// Shatters the sword at once: every piece loose, the sword's object gone, destroySwordEvent
  /// 3 s of real time later.
  void DestroyImmediate();

  // Read by the bot and the tests.
  bool IsCreating() const { return _createSword; }
  bool IsMoving() const { return _move; }
  int CurrentShardsCount() const { return _currentShardsCount; }
  /// At first the placed position; from the launch on, the launch position.
  const Vec3& StartPosition() const { return _startPosition; }
  /// The length of the tap window now, seconds.
  float TapWindow() const { return _startCreateSwordTime; }
  /// What is left of the current tap window, seconds.
  float TapTimeLeft() const { return _createSwordTime; }
  float ProgressBarAmount() const { return _progressBarAmount; }
  const Vec3& RandomRotation() const { return _randomRotation; }

 private:
  Routine CreateSword();
  Routine Load();
  Routine DestroySword();
  void ShowProgressBar();
  void Steer(Vec3& position);

  bool _move = false;
  Vec2 _startMousePosition{0};
  int _currentShardsCount = 0;
  float _progressBarAmount = 0;
  Ref<EndGameUI> _endGameUI;
  Vec3 _startPosition{0};
  Vec3 _randomRotation{0};
  bool _createSword = false;
  float _startCreateSwordTime = 1;
  float _createSwordTime = 0;
  bool _downMouse = false;
  bool _heldLastStep = false;  // the pointer's state at the last physics step, for its edges
  bool _shattered = false;
};

}  // namespace shardshot::EndGame
