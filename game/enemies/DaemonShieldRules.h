#pragma once
// Authoring rules of daemons and shields that reach past one component's own fields: a daemon
// names where its balls appear and a fire ball that carries an EnemyUc with a BallUc at or
// below it; a shield holds tiles tagged "Shield_1" or "Shield_2" and names its main piece and
// the enemy's animation controller. The content check runs them on every template it reads.
#include <string>

namespace shardshot {

class ContentErrors;
class Resources;
class Template;

/// Checks every daemon and shield in `t`, read from `file`; faults go to `errors`.
void CheckDaemonsAndShields(const Template& t, const std::string& file, Resources& res, ContentErrors& errors);

}  // namespace shardshot
