#include "engine/core/Resources.h"

#include <fstream>
#include <stdexcept>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace shardshot {

namespace {
Resources* g_currentResources = nullptr;

// Line and column of a byte offset (counted from 1), for parse messages.
std::string Where(std::string_view text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < text.size() && i + 1 < byte; ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// The byte offset (from 1) of the first bracket that opens more than `limit` nested arrays and
// objects, or 0. Brackets inside strings do not count; malformed text is left to the parser.
size_t TooDeepAt(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i + 1;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return 0;
}

bool SafeName(std::string_view name) {
  // Content names are relative paths inside the content folder.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  std::filesystem::path p{std::string(name)};
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}
}  // namespace

Resources::Resources(std::filesystem::path contentDir) : _dir(std::move(contentDir)), _previous(g_currentResources) {
  g_currentResources = this;
}

Resources::~Resources() {
  if (g_currentResources == this) g_currentResources = _previous;
}

Resources& Resources::Current() {
  if (!g_currentResources) throw std::logic_error("no content folder is open");
  return *g_currentResources;
}
Resources* Resources::CurrentOrNull() { return g_currentResources; }

std::string Resources::FileName(std::string_view name) const {
  return (_dir / (std::string(name) + ".json")).lexically_normal().string();
}

std::optional<nlohmann::json> Resources::ReadJson(std::string_view name, ContentErrors& errors) const {
  std::string file = FileName(name);
  if (!SafeName(name)) {
    errors.Add(file, "", "content names are paths inside the content folder");
    return std::nullopt;
  }
  std::error_code ec;
  std::ifstream in(file, std::ios::binary);
  if (!std::filesystem::is_regular_file(file, ec) || !in) {
    errors.Add(file, "", "file not found");
    return std::nullopt;
  }
  // Read in one piece: a content file can be large, and every copy of it counts.
  const auto size = std::filesystem::file_size(file, ec);
  std::string text(ec ? 0 : static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return ParseJson(text, file, errors);
}

std::optional<nlohmann::json> Resources::ParseJson(std::string_view text, const std::string& file,
                                                   ContentErrors& errors) {
  if (size_t at = TooDeepAt(text, kMaxJsonDepth)) {
    errors.Add(file, Where(text, at),
               "arrays and objects are nested more than " + std::to_string(kMaxJsonDepth) + " deep");
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    errors.Add(file, Where(text, e.byte), "malformed JSON: " + std::string(e.what()));
    return std::nullopt;
  } catch (const nlohmann::json::exception& e) {  // a number too large for a double, ...
    errors.Add(file, "", "malformed JSON: " + std::string(e.what()));
    return std::nullopt;
  }
}

void Resources::Report(const ContentErrors& errors) {
  errors.LogAll();
  _faults.Append(errors);
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view name) {
  if (auto it = _templates.find(name); it != _templates.end()) return it->second;
  std::string key(name);
  ContentErrors errors;
  if (_loading.count(key)) {
    errors.Add(FileName(name), "", "template includes itself");
    Report(errors);
    return nullptr;
  }
  std::shared_ptr<const Template> result;
  if (auto json = ReadJson(name, errors)) {
    _loading.insert(key);
    const auto& registry = ComponentRegistry::Global();
    std::string file = FileName(name);
    TemplateNode root = ParseTemplateNode(
        *json, file, "", errors, [this](const std::string& n) { return LoadTemplate(n); }, registry);
    _loading.erase(key);
    bool scene = name.substr(0, 7) == "scenes/";
    root.refRoot = true;
    ValidateTemplate(root, errors, registry, scene);
    // A template with faults is refused whole: half an enemy is worse than none.
    if (errors.Empty()) result = std::make_shared<Template>(std::move(root), file);
  }
  Report(errors);
  _templates[key] = result;
  return result;
}

void Resources::InstallSceneLoader(Engine& engine) {
  engine.SetSceneLoader([this](Engine& e, const std::string& sceneName) {
    if (auto scene = LoadTemplate("scenes/" + sceneName)) {
      scene->InstantiateScene(e);
    } else {
      Log::Error("Scene '{}' could not be loaded; it stays empty", sceneName);
    }
  });
}

void Resources::ClearCache() {
  _templates.clear();
  _data.clear();
}

}  // namespace shardshot
