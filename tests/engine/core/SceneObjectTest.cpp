// Scene objects: hierarchy and poses, activation and the call-ins it causes, lookups, messages
// by name, references that notice destruction.
#include <gtest/gtest.h>

#include <string>

#include "TestProbe.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace shardshot;
using namespace shardshot::test;

namespace {
// Compares each axis with an absolute tolerance, because turned and scaled poses carry float
// rounding. A failure is reported at these lines, not at the calling test's.
void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}
// Offers the operations a shootable prop offers.
struct Target : Component {
  SHARDSHOT_COMPONENT(Target)
  int hits = 0;
  int last = 0;
  Target() {
    // The handlers capture this, so they count on the very component that made the offer. Two
    // targets on one object therefore keep separate counts.
    Offer("Destroy", [this] { ++hits; });
    // An argument that holds another type makes std::get throw; nothing is converted to int.
    Offer("Damage", [this](const MessageArg& a) { last = std::get<int>(a); });
  }
};

// Fails every update.
struct Faulty : Component {
  SHARDSHOT_COMPONENT(Faulty)
  void Update() override { throw std::out_of_range("index 3 is outside the list"); }
};
}  // namespace

TEST(SceneObject, ChildPoseFollowsTheParent) {
  Engine engine;
  auto& parent = engine.CreateObject("P");
  parent.GetTransform().SetPosition({10, 0, 0});
  parent.GetTransform().SetEulerAngles({0, 90, 0});
  parent.GetTransform().SetLocalScale({2, 2, 2});
  auto& child = engine.CreateObject("C", &parent.GetTransform());
  child.GetTransform().SetLocalPosition({0, 0, 1});
  // Forward of a parent turned right is +x; scale doubles the offset.
  ExpectNear(child.GetTransform().Position(), {12, 0, 0});
  ExpectNear(child.GetTransform().Forward(), {1, 0, 0});
  ExpectNear(child.GetTransform().InverseTransformPoint({12, 0, 0}), {0, 0, 0});
  // Only the parent moves, and the child's world position must follow: the unchanged local offset
  // of 1, turned to +x and doubled, is (2, 0, 0), which added to (0, 5, 0) gives (2, 5, 0).
  parent.GetTransform().SetPosition({0, 5, 0});
  ExpectNear(child.GetTransform().Position(), {2, 5, 0});
}

TEST(SceneObject, ReparentingKeepsOrResetsTheWorldPose) {
  Engine engine;
  auto& a = engine.CreateObject("A");
  a.GetTransform().SetPosition({1, 2, 3});
  a.GetTransform().SetEulerAngles({0, 45, 0});
  auto& b = engine.CreateObject("B");
  b.GetTransform().SetPosition({5, 0, 0});

  // With true the world pose is kept, so the local pose has to absorb the new parent's position
  // and its 45 degree turn. The rotation check below would show that turn if it leaked into the
  // child.
  ASSERT_TRUE(b.GetTransform().SetParent(&a.GetTransform(), true));
  ExpectNear(b.GetTransform().Position(), {5, 0, 0});
  EXPECT_LT(math::Angle(b.GetTransform().Rotation(), math::Identity()), 0.01f);

  b.GetTransform().SetParent(nullptr, true);  // detaching keeps the world pose
  ExpectNear(b.GetTransform().Position(), {5, 0, 0});

  b.GetTransform().SetLocalPosition({0, 0, 1});
  b.GetTransform().SetParent(&a.GetTransform(), false);  // keep the local pose instead
  ExpectNear(b.GetTransform().LocalPosition(), {0, 0, 1});
  ExpectNear(b.GetTransform().Position(), a.GetTransform().TransformPoint({0, 0, 1}));

  // B is already a child of A here, so hanging A under B would close a loop. The call must return
  // false and leave the tree as it was, which the two lookups after it confirm.
  EXPECT_FALSE(a.GetTransform().SetParent(&b.GetTransform()));  // no cycles
  EXPECT_EQ(a.GetTransform().Find("B"), &b.GetTransform());
  EXPECT_EQ(b.GetTransform().PathFromRoot(), "A/B");
}

TEST(SceneObject, MovingAChildToTheEndKeepsTheOthersInOrderAndItsPose) {
  Engine engine;
  auto& parent = engine.CreateObject("P");
  for (const char* name : {"A", "B", "C", "D"}) engine.CreateObject(name, &parent.GetTransform());
  Transform& b = *parent.GetTransform().Find("B");
  b.SetLocalPosition({1, 2, 3});
  // Reads the children afresh on each call, so the same lambda shows the order before and after a
  // move.
  auto names = [&] {
    std::string out;
    for (Transform* c : parent.GetTransform().Children()) out += c->Object().Name();
    return out;
  };
  // B goes from index 1 to index 3, and C and D each close up by one place without swapping.
  b.SetAsLastSibling();
  EXPECT_EQ(names(), "ACDB");
  EXPECT_EQ(b.SiblingIndex(), 3);
  ExpectNear(b.LocalPosition(), {1, 2, 3});
  b.SetAsLastSibling();  // already last
  EXPECT_EQ(names(), "ACDB");
  parent.GetTransform().SetAsLastSibling();  // a root has no siblings to pass
  EXPECT_EQ(parent.GetTransform().Parent(), nullptr);
}

TEST(SceneObject, ActivationDrivesEnableAndDisable) {
  Journal j;
  Engine engine;
  auto& parent = engine.CreateObject("P");
  auto& child = engine.CreateObject("C", &parent.GetTransform());
  child.AddComponent<Probe>(j, "c");
  // Lets the probe's start-up calls happen now. Clearing the journal afterwards leaves only what
  // the activation changes below cause.
  engine.Step();
  j.lines.clear();

  parent.SetActive(false);
  // Switching the parent off leaves the child's own flag on; only its effective state changes.
  // That is how the child comes back by itself when the parent is switched on again.
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
  engine.Step();
  EXPECT_EQ(j.lines, (std::vector<std::string>{"c:disable"}));  // no update while inactive

  j.lines.clear();
  parent.SetActive(true);
  engine.Step();
  // Waking up again brings enable and update, but no second awake or start.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"c:enable", "c:update"}));

  j.lines.clear();
  auto* probe = child.GetComponent<Probe>();
  // Disabling the component itself gives the same pair of calls as switching its object off. No
  // step follows the second SetEnabled, so the journal ends at enable without an update.
  probe->SetEnabled(false);
  engine.Step();
  probe->SetEnabled(true);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"c:disable", "c:enable"}));
}

TEST(SceneObject, ComponentsOnInactiveObjectsWakeWhenFirstActivated) {
  Journal j;
  Engine engine;
  auto& obj = engine.CreateObject("O");
  // The object is switched off before the probe is added, so that the probe has not been awake
  // when the first step runs. All four first calls must then wait for the activation, and come in
  // the order checked below.
  obj.SetActive(false);
  obj.AddComponent<Probe>(j, "o");
  engine.Step();
  EXPECT_TRUE(j.lines.empty());
  obj.SetActive(true);
  engine.Step();
  EXPECT_EQ(j.lines, (std::vector<std::string>{"o:awake", "o:enable", "o:start", "o:update"}));
}

TEST(SceneObject, LookupsByTypeTagAndHierarchy) {
  Journal j;
  Engine engine;
  auto& root = engine.CreateObject("Root");
  auto& mid = engine.CreateObject("Mid", &root.GetTransform());
  auto& leaf = engine.CreateObject("Leaf", &mid.GetTransform());
  leaf.SetTag("Enemy");
  auto& probe = leaf.AddComponent<Probe>(j, "leaf");
  auto& hidden = engine.CreateObject("Hidden");
  hidden.AddComponent<Probe>(j, "hidden");
  hidden.SetTag("Enemy");
  hidden.SetActive(false);

  EXPECT_EQ(root.GetComponentInChildren<Probe>(), &probe);
  // The upward search starts at the component's own object, so the probe finds itself. From Mid it
  // finds nothing, since the probe sits below.
  EXPECT_EQ(probe.GetComponentInParent<Probe>(), &probe);
  EXPECT_EQ(mid.GetComponentInParent<Probe>(), nullptr);
  EXPECT_EQ(engine.FindWithTag("Enemy"), &leaf);
  EXPECT_EQ(engine.FindObjectsWithTag("Enemy").size(), 1u);
  // Searches pass over inactive objects unless asked for them with true: one probe is active, and
  // Hidden's makes two.
  EXPECT_EQ(engine.FindObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(engine.FindObjectsOfType<Probe>(true).size(), 2u);
  EXPECT_EQ(engine.Find("Hidden"), nullptr);

  // The leaf's own flag stays on, but its inactive parent is enough to hide the probe from the
  // default search.
  mid.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Probe>(true), &probe);
}

TEST(SceneObject, MessagesByNameReachEveryReceiverAndLogWhenNoneOffers) {
  Engine engine;
  auto& obj = engine.CreateObject("Barrel");
  auto& a = obj.AddComponent<Target>();
  auto& b = obj.AddComponent<Target>();
  // The result is the number of receivers reached, so two targets give 2 and neither shadows the
  // other.
  EXPECT_EQ(obj.SendMessage("Destroy"), 2);
  EXPECT_EQ(a.hits, 1);
  EXPECT_EQ(b.hits, 1);
  obj.SendMessage("Damage", 7);
  EXPECT_EQ(a.last, 7);

  LogCapture log;
  EXPECT_EQ(engine.CreateObject("Plain").SendMessage("Destroy"), 0);
  EXPECT_TRUE(log.Contains("SendMessage 'Destroy' on 'Plain' has no receiver"));
}

TEST(SceneObject, ReferencesReadEmptyOnceTheTargetIsDestroyed) {
  Journal j;
  Engine engine;
  auto& parent = engine.CreateObject("P");
  auto& child = engine.CreateObject("C", &parent.GetTransform());
  auto& probe = child.AddComponent<Probe>(j, "c");
  // Both references are taken while the targets live, then must read empty straight after
  // DestroyImmediate, before a step has run.
  Ref<Probe> probeRef = MakeRef(&probe);
  Ref<Transform> childTransform = child.GetTransformRef();
  engine.DestroyImmediate(parent);
  EXPECT_FALSE(probeRef);
  EXPECT_FALSE(childTransform);  // children go with their parent
  // Using an empty reference throws, so a stale target shows up as an error and not as access to a
  // dead object.
  EXPECT_THROW(probeRef->Note("x"), MissingReferenceError);
  EXPECT_EQ(j.Count("c:destroy"), 1);
  engine.Step();
  EXPECT_EQ(engine.ObjectCount(), 0u);
}

TEST(SceneObject, RemovedComponentStopsAtTheEndOfTheFrame) {
  Journal j;
  Engine engine;
  auto& obj = engine.CreateObject("O");
  auto& probe = obj.AddComponent<Probe>(j, "p");
  engine.Step();
  // Lookups stop finding the component at once, while its destroy call is checked after the next
  // step. The update count stays at the 1 from the first step, so it gets no update in the frame
  // that ends it.
  obj.RemoveComponent(probe);
  EXPECT_EQ(obj.GetComponent<Probe>(), nullptr);
  engine.Step();
  EXPECT_EQ(j.Count("p:destroy"), 1);
  EXPECT_EQ(j.Count("p:update"), 1);
  EXPECT_TRUE(obj.Components().empty());
}

TEST(SceneObject, ExceptionsInCallInsAreLoggedAndTheFrameGoesOn) {
  Journal j;
  Engine engine;
  engine.CreateObject("Bad").AddComponent<Faulty>();
  engine.CreateObject("Good").AddComponent<Probe>(j, "good");
  LogCapture log;
  engine.Step();
  // The message names the component type, the call, the object and the exception's own text. The
  // other object's update in the same step shows that the exception did not end the frame.
  EXPECT_TRUE(log.Contains("Faulty.Update on 'Bad' failed: index 3 is outside the list"));
  EXPECT_EQ(j.Count("good:update"), 1);
}
