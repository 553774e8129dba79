#pragma once
// A component that writes every call-in it receives to a shared journal, for order tests.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace shardshot::test {

struct Journal {
  std::vector<std::string> lines;
  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
  }
  int IndexOf(const std::string& line) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == line) return static_cast<int>(i);
    return -1;
  }
};

class Probe : public Component {
  SHARDSHOT_COMPONENT(Probe)
 public:
  Probe() = default;
  Probe(Journal& journal, std::string name) : journal(&journal), name(std::move(name)) {}
  Journal* journal = nullptr;
  std::string name;
  bool noteFixed = false;  // fixed steps are many; only the tests about them want them noted
  void Awake() override { Note("awake"); }
  void OnEnable() override { Note("enable"); }
  void Start() override { Note("start"); }
  void Update() override { Note("update"); }
  void FixedUpdate() override {
    if (noteFixed) Note("fixed");
  }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void Note(const std::string& what) {
    if (journal) journal->lines.push_back(name + ":" + what);
  }
};

}  // namespace shardshot::test
