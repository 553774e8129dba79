#pragma once
// The content folder: templates, scenes and data records by name ("enemies/Blue" is
// <content>/enemies/Blue.json). Everything is validated when first loaded and cached; a broken
// file gets one message per fault naming the file, the JSON path and the reason, and loads as
// nothing instead of crashing the game.
#include <any>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Fields.h"
#include "engine/core/Template.h"

namespace shardshot {

class Engine;

class Resources {
 public:
  explicit Resources(std::filesystem::path contentDir);
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  /// The content library of this process (the most recently created one still alive).
  static Resources& Current();
  static Resources* CurrentOrNull();

  const std::filesystem::path& ContentDir() const { return _dir; }
  /// The template named `name`, or null (faults are logged once).
  std::shared_ptr<const Template> LoadTemplate(std::string_view name);
  std::shared_ptr<const Template> Load(const TemplateRef& ref) { return LoadTemplate(ref.name); }
  /// A data record of type T read with its Describe, or null (faults are logged once).
  template <typename T>
  std::shared_ptr<const T> LoadData(std::string_view name) {
    std::string key = std::string(name);
    if (auto it = _data.find(key); it != _data.end())
      return std::any_cast<std::shared_ptr<const T>>(it->second);
    std::shared_ptr<const T> result;
    ContentErrors errors;
    if (auto json = ReadJson(name, errors)) {
      auto record = std::make_shared<T>();
      Fields f(*json, FileName(name), "", errors);
      record->Describe(f);
      f.Finish();
      if (errors.Empty()) result = record;
    }
    Report(errors);
    _data[key] = result;
    return result;
  }
  template <typename T>
  std::shared_ptr<const T> Load(const DataRef<T>& ref) { return LoadData<T>(ref.name); }

  /// Reads and parses a JSON file of the content folder; faults go to `errors`.
  std::optional<nlohmann::json> ReadJson(std::string_view name, ContentErrors& errors) const;
  /// Deepest nesting of arrays and objects a content file may have. Everything that walks a
  /// JSON tree recurses, and phones run loading threads on small stacks.
  static constexpr int kMaxJsonDepth = 64;
  /// Parses `text`, the contents of `file`: the one parser of every content file. Malformed
  /// text and nesting deeper than kMaxJsonDepth go to `errors` with the line and column.
  static std::optional<nlohmann::json> ParseJson(std::string_view text, const std::string& file,
                                                 ContentErrors& errors);
  /// The file name used in messages ("content/enemies/Blue.json").
  std::string FileName(std::string_view name) const;
  /// Every fault reported so far (the --check-content listing).
  const ContentErrors& Faults() const { return _faults; }
  /// Makes `engine` load scenes from "scenes/<name>".
  void InstallSceneLoader(Engine& engine);
  /// Forgets cached content (tests that rewrite files).
  void ClearCache();
  /// Logs faults found in content read by other modules and keeps them with the rest.
  void Report(const ContentErrors& errors);

 private:
  std::filesystem::path _dir;
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> _templates;
  std::map<std::string, std::any, std::less<>> _data;
  std::set<std::string, std::less<>> _loading;  // templates being loaded, to catch cycles
  ContentErrors _faults;
  Resources* _previous = nullptr;
};

}  // namespace shardshot
