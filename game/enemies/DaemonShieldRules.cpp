/*
 * Checks daemons and shields in the template data itself, without creating any objects.
 * CheckDaemonsAndShields walks the node tree and hands each matching component to CheckDaemon or
 * CheckShield, which look at its authored fields and at the nodes around it; for a daemon, the
 * fire ball's own template is loaded and searched too. Faults are collected in `errors` and the
 * walk goes on, so one pass reports on the whole tree.
 */
#include "game/enemies/DaemonShieldRules.h"

#include <functional>

#include "engine/core/Fields.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "game/enemies/BallUc.h"
#include "game/enemies/DaemonUc.h"
#include "game/enemies/EnemyUc.h"
#include "game/enemies/ShieldUc.h"

namespace shardshot {

namespace {

// A field that is absent, not a string, or an empty string counts as not named.
bool Names(const ComponentSpec& spec, const char* field) {
  auto at = spec.fields.find(field);
  return at != spec.fields.end() && at->is_string() && !at->get<std::string>().empty();
}

// Looks at this node alone; FindBall carries the result down the tree.
bool Has(const TemplateNode& node, std::string_view type) {
  for (const ComponentSpec& c : node.components)
    if (c.type == type) return true;
  return false;
}

// Whether some node at or below `node` has a BallUc, and whether that one has an EnemyUc on
// itself or on a node above it (`enemyAbove`).
void FindBall(const TemplateNode& node, bool enemyAbove, bool& ball, bool& owned) {
  // An EnemyUc on the same node counts as well, and the result is passed to the children. A root
  // with EnemyUc and a child with BallUc sets both flags; with the two on sibling nodes only
  // `ball` is set.
  const bool enemy = enemyAbove || Has(node, EnemyUc::kTypeName);
  if (Has(node, BallUc::kTypeName)) {
    ball = true;
    owned = owned || enemy;
  }
  for (const TemplateNode& child : node.children) FindBall(child, enemy, ball, owned);
}

// Counts tiles at any depth but not the node's own tag: a tagged child holding another tagged
// child gives 2.
int CountTiles(const TemplateNode& node) {
  int tiles = 0;
  for (const TemplateNode& child : node.children)
    tiles += (child.tag == ShieldUc::LAYER1 || child.tag == ShieldUc::LAYER2) + CountTiles(child);
  return tiles;
}

void CheckDaemon(const ComponentSpec& spec, const std::string& file, Resources& res, ContentErrors& errors) {
  const std::string at = spec.jsonPath + ".";
  // Does not end the check, so a missing spawn point and a bad fire ball are both reported.
  if (!Names(spec, "ballSpawnPoint")) errors.Add(file, at + "ballSpawnPoint", "no point named where balls appear");
  if (!Names(spec, "ballTemplate")) return;  // the component's own check tells of it
  // Names has just shown that the field is a string, which this conversion relies on.
  const std::string ball = spec.fields["ballTemplate"].get<std::string>();
  auto loaded = res.LoadTemplate(ball);
  if (!loaded) {
    errors.Add(file, at + "ballTemplate", "the fire ball '" + ball + "' did not load");
    return;
  }
  bool hasBall = false, owned = false;
  FindBall(loaded->Root(), false, hasBall, owned);
  if (!hasBall)
    errors.Add(file, at + "ballTemplate", "the fire ball '" + ball + "' has no BallUc to fly it");
  else if (!owned)
    errors.Add(file, at + "ballTemplate", "the fire ball '" + ball + "' has no EnemyUc at or above its BallUc");
}

void CheckShield(const TemplateNode& node, const ComponentSpec& spec, const std::string& file, ContentErrors& errors) {
  const std::string at = spec.jsonPath;
  // Filed under the component itself, as no single field is to blame. The three checks are
  // independent, so one shield can add three faults.
  if (CountTiles(node) == 0)
    errors.Add(file, at, std::string("the shield has no tiles tagged ") + ShieldUc::LAYER1 + " or " + ShieldUc::LAYER2);
  if (!Names(spec, "mainObject")) errors.Add(file, at + ".mainObject", "no main piece named; the shield could never fall");
  if (!Names(spec, "enemyAnimator"))
    errors.Add(file, at + ".enemyAnimator", "no enemy animation controller named for the \"Shield\" reaction");
}

}  // namespace

void CheckDaemonsAndShields(const Template& t, const std::string& file, Resources& res, ContentErrors& errors) {
  // Held in a named std::function so that the lambda can call itself. A fault is filed under the
  // file its node came from, or under `file` when the node names no source.
  std::function<void(const TemplateNode&)> walk = [&](const TemplateNode& node) {
    // A builder's root carries the components authored in the file beside the builder.
    const std::string& source = node.source.empty() || node.source.rfind("builder ", 0) == 0 ? file : node.source;
    for (const ComponentSpec& spec : node.components) {
      if (spec.type == DaemonUc::kTypeName) CheckDaemon(spec, source, res, errors);
      // The shield check also needs the node, because the tiles are nodes below it and not fields
      // of the component.
      if (spec.type == ShieldUc::kTypeName) CheckShield(node, spec, source, errors);
    }
    for (const TemplateNode& child : node.children) walk(child);
  };
  walk(t.Root());
}

}  // namespace shardshot
