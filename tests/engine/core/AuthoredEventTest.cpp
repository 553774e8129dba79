// Events wired in content: the authored calls reach the operations their targets offer, in order,
// before the listeners added in code; a target destroyed by an earlier call is skipped; a call
// nobody offers is a warning naming it; a call without a target is a fault of the template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/AuthoredEvent.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

using namespace shardshot;

namespace {

// Shared by the listeners and the test bodies. It outlives each test, so SetUp clears it.
std::vector<std::string> heard;

// Carries one event under the content key "done", so a test can author its calls in JSON and then
// invoke it from code.
class Wired : public Component {
  SHARDSHOT_COMPONENT(Wired)
 public:
  AuthoredEvent done;
  void Describe(Fields& f) override { f("done", done); }
};

// Offers "Ping" (noted under its object's name) and "Vanish" (destroys the object at once).
class Listener : public Component {
  SHARDSHOT_COMPONENT(Listener)
 public:
  // The operations are offered under the names that content uses in "call". Any other name sent to
  // this object finds no receiver.
  void Awake() override {
    Offer("Ping", [this] { heard.push_back(Object().Name()); });
    // The component goes with its object, so nothing may touch `this` after the call.
    Offer("Vanish", [this] { Object().GetEngine().DestroyImmediate(Object()); });
  }
};

// Reads and then validates the text, with both steps adding their faults to `errors`. A Template
// comes back even for faulty text, so callers must look at `errors` before instantiating it. The
// component types must already be in the global registry.
Template Parse(const char* text, ContentErrors& errors) {
  TemplateNode root = ParseTemplateNode(nlohmann::json::parse(text), "content/Test.json", "", errors, nullptr,
                                        ComponentRegistry::Global());
  ValidateTemplate(root, errors, ComponentRegistry::Global());
  return Template(std::move(root), "content/Test.json");
}

class AuthoredEvents : public testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test, so the same types are added to the shared registry again every time.
    ComponentRegistry::Global().Add<Wired>();
    ComponentRegistry::Global().Add<Listener>();
    heard.clear();
  }
  Engine engine;
  LogCapture log;
};

TEST_F(AuthoredEvents, CallsRunInOrderThenTheCodeListenersAndSkipAGoneTarget) {
  ContentErrors errors;
  // B notes its name, A destroys itself, the next call finds A gone and is passed over, and C
  // still gets its call. That leaves "B", "C" and then "code" from the listener added below.
  Template t = Parse(R"({"name": "Stage",
      "components": [{"type": "Wired", "done": {"calls": [
        {"target": "B", "call": "Ping"}, {"target": "A", "call": "Vanish"},
        {"target": "A", "call": "Ping"}, {"target": "C", "call": "Ping"}]}}],
      "children": [{"name": "A", "components": [{"type": "Listener"}]},
                   {"name": "B", "components": [{"type": "Listener"}]},
                   {"name": "C", "components": [{"type": "Listener"}]}]})",
                     errors);
  ASSERT_TRUE(errors.Empty()) << errors.Messages()[0];
  SceneObject& stage = t.Instantiate(engine);
  engine.Step();
  Wired* wired = stage.GetComponent<Wired>();
  ASSERT_NE(wired, nullptr);
  wired->done.listeners.AddListener([] { heard.push_back("code"); });
  wired->done.Invoke();
  EXPECT_EQ(heard, (std::vector<std::string>{"B", "C", "code"}));
  EXPECT_FALSE(log.Contains("has no receiver")) << "a gone target is skipped, not warned about";
}

TEST_F(AuthoredEvents, ACallNobodyOffersIsAWarningNamingItAndTheObject) {
  ContentErrors errors;
  // A exists and has a Listener, but that offers no "Rotate". The template is therefore valid, and
  // the problem first shows when the event is invoked.
  Template t = Parse(R"({"name": "Stage",
      "components": [{"type": "Wired", "done": {"calls": [{"target": "A", "call": "Rotate"}]}}],
      "children": [{"name": "A", "components": [{"type": "Listener"}]}]})",
                     errors);
  ASSERT_TRUE(errors.Empty()) << errors.Messages()[0];
  SceneObject& stage = t.Instantiate(engine);
  engine.Step();
  stage.GetComponent<Wired>()->done.Invoke();
  EXPECT_TRUE(log.Contains("SendMessage 'Rotate' on 'A' has no receiver"));
}

TEST_F(AuthoredEvents, ACallWithoutATargetOrOperationIsAFaultOfTheTemplate) {
  struct Case {
    const char* name;
    const char* call;
    // A word that the first message must contain, next to the path of the content file.
    const char* fault;
  } cases[] = {
      {"no target", R"({"call": "Ping"})", "target"},
      {"no operation", R"({"target": "A"})", "call"},
      {"a target that is not there", R"({"target": "Nowhere", "call": "Ping"})", "Nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentErrors errors;
    // The row's call is set into an otherwise correct template, so a fault can come only from that
    // call. Child A needs no Listener, as the template is never instantiated.
    const std::string text = std::string(R"({"name": "Stage", "components": [{"type": "Wired", "done": {"calls": [)") +
                             c.call + R"(]}}], "children": [{"name": "A"}]})";
    Parse(text.c_str(), errors);
    // Stops here if nothing was reported, because the next lines read the first message.
    ASSERT_FALSE(errors.Empty());
    EXPECT_NE(errors.Messages()[0].find(c.fault), std::string::npos) << errors.Messages()[0];
    EXPECT_NE(errors.Messages()[0].find("content/Test.json"), std::string::npos) << errors.Messages()[0];
  }
}

}  // namespace
