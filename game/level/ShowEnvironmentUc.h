#pragma once
// Switches on the scenery and the sky of the level: one of four variants by level index, or
// the rewarded levels' own. Each variant also names the land's music and ambience loops and the
// dust a missed shot kicks up there.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class ShowEnvironmentUc : public Component {
  SHARDSHOT_COMPONENT(ShowEnvironmentUc)
 public:
  struct LevelStruct {
    std::string name;              // a label
    Ref<SceneObject> locationObject;  // inactive until chosen
    std::string skyboxMaterial;    // a sky in content/skies; may be empty
    std::string music;             // the land's music loop (a sound bank name); may be empty
    std::string ambience;          // the land's ambience loop; may be empty
    TemplateRef missPuffTemplate;  // the dust a shot raises on the land's ground; may be empty
    void Describe(Fields& f) {
      f("name", name);
      f("locationObject", locationObject);
      f("skyboxMaterial", skyboxMaterial);
      f("music", music);
      f("ambience", ambience);
      f("missPuffTemplate", missPuffTemplate);
    }
  };

  std::vector<LevelStruct> environmentObjects;  // ordinary levels, variants 0 to 3
  LevelStruct daemonEnvironment;                // rewarded levels

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  void Start() override;

  /// Switches on variant `index`; throws std::out_of_range beyond the list.
  void ActivateEnvironment(int index);
  /// The variant of an ordinary level index: 0-9 gives 0, 10-24 1, 25-39 2, 40-54 3; -1 above.
  static int VariantForLevel(int levelIndex);
  /// The variant the current level plays in (the rewarded levels' own for a rewarded level);
  /// null for a level index beyond the lands. It does not wait for Start.
  const LevelStruct* ChosenEnvironment() const;
  /// The sky applied last ("" when none was), for tests and the report.
  const std::string& AppliedSky() const { return _appliedSky; }

 private:
  void ApplySky(const std::string& sky);
  std::string _appliedSky;
};

}  // namespace shardshot
