/*
 * Runs a two-step review flow inside the game: a request yields a ticket, and a launch spends it
 * to show a rating dialogue. The dialogue's buttons call back into PickStars and Close, and Close
 * sends the launch its answer. Answers go through Later, so callers never get one before their
 * call returns. _launching covers the span from an accepted launch to the close and admits one
 * launch at a time, while _overlay tells whether there is a dialogue to act on.
 */
#include "game/services/LocalReviewService.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/PlayStats.h"

namespace shardshot::AppRater {

namespace {

// The fourth component is opacity: at 0.8 the game stays faintly visible behind the dialogue.
const Color kBackdropColor{0.05f, 0.06f, 0.14f, 0.8f};
const Color kCardColor{1, 1, 1, 1};
const Color kInkColor{0.1f, 0.1f, 0.2f, 1};
const Color kStarOff{0.78f, 0.8f, 0.86f, 1};
const Color kStarOn{1, 0.76f, 0.1f, 1};
const Color kSubmitColor{0.2f, 0.55f, 1, 1};
const Color kNotNowColor{0.88f, 0.9f, 0.94f, 1};

// A UI element under `parent`, anchored at its centre.
RectTransform& AddElement(Engine& engine, const std::string& name, Transform& parent, Vec2 position, Vec2 size) {
  SceneObject& object = engine.CreateObject(name, &parent);
  object.SetLayer(Layers::UI);
  auto& rect = object.AddComponent<RectTransform>();
  // With both anchors on the same point, the size delta is the element's full size and the
  // position is its offset from the parent's centre.
  rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta(size);
  return rect;
}

Text& AddLabel(Engine& engine, const std::string& name, Transform& parent, Vec2 position, Vec2 size, std::string text,
               float fontSize, Color color) {
  auto& label = AddElement(engine, name, parent, position, size).Object().AddComponent<Text>();
  label.SetText(std::move(text));
  label.SetFontSize(fontSize);
  label.SetColor(color);
  return label;
}

Button& AddButton(Engine& engine, const std::string& name, Transform& parent, Vec2 position, Vec2 size,
                  const std::string& caption, Color color, Color ink) {
  RectTransform& rect = AddElement(engine, name, parent, position, size);
  auto& image = rect.Object().AddComponent<Image>();
  image.SetColor(color);
  // Half the height as radius gives fully rounded ends: a button 130 high gets 65, and its caption
  // a font size of 58.5.
  image.SetCornerRadius(size.y / 2);
  auto& button = rect.Object().AddComponent<Button>();
  AddLabel(engine, "Label", rect.GetTransform(), {0, 0}, size, caption, size.y * 0.45f, ink);
  return button;
}

}  // namespace

// All four keys are required and both waits must lie between 0 and 60 seconds.
void LocalReviewManager::Settings::Describe(Fields& f) {
  f("requestSeconds", requestSeconds, Between(0, 60).Required());
  f("launchSeconds", launchSeconds, Between(0, 60).Required());
  f("requestError", requestError, Required());
  f("launchError", launchError, Required());
}

std::optional<LocalReviewManager::Settings> LocalReviewManager::ReadSettings(Resources& resources) {
  auto loaded = resources.LoadData<Settings>(kSettingsName);  // faults are reported there
  if (!loaded) return std::nullopt;
  return *loaded;
}

LocalReviewManager::LocalReviewManager(Settings settings) : _settings(settings) {}

// The overlay survives scene loads and its button listeners hold this pointer, so it must not
// outlive the manager. At shutdown the engine may already be gone, and then there is nothing to
// destroy. A launch still waiting for its answer gets none.
LocalReviewManager::~LocalReviewManager() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  if (SceneObject* overlay = _overlay.Get()) engine->Destroy(*overlay);
}

// Answers come from the engine's delayed calls: on the main thread, between frames, never
// inside the asking call; those still waiting when the service goes are dropped.
void LocalReviewManager::Later(std::function<void()> action, float seconds) {
  Engine::Current().Delayed().Delay(_life.Watch(), std::move(action), seconds);
}

void LocalReviewManager::RequestReviewFlow(std::function<void(std::optional<ReviewInfo>, ReviewErrorCode)> done) {
  ReviewErrorCode error = _settings.requestError;
  Later(
      [this, error, done = std::move(done)] {
        if (error != ReviewErrorCode::NoError) return done(std::nullopt, error);
        // Tickets are numbered when the answer is given, not when the request is made: 1, 2, 3 and
        // so on. A failed request uses no number.
        ReviewInfo info{_nextTicket++};
        // Stored before done is called, so the callback may launch with the ticket straight away.
        _tickets.insert(info.id);
        done(info, ReviewErrorCode::NoError);
      },
      _settings.requestSeconds);
}

void LocalReviewManager::LaunchReviewFlow(std::optional<ReviewInfo> info, std::function<void(ReviewErrorCode)> done) {
  // Moves done out of the enclosing call, so it can be used once only; each use below returns at
  // once.
  auto fail = [this, &done](ReviewErrorCode error) { Later([done = std::move(done), error] { done(error); }, 0); };
  // Tested before the ticket is touched: a launch refused because another is under way leaves its
  // ticket valid for a later try.
  if (_launching) return fail(ReviewErrorCode::AlreadyShowing);
  // A ticket is good for one launch, whether that launch shows the dialogue or fails.
  if (!info || _tickets.erase(info->id) == 0) return fail(ReviewErrorCode::InvalidRequest);
  // Comes after the erase, so a launch failing by this setting has used up its ticket.
  if (_settings.launchError != ReviewErrorCode::NoError) return fail(_settings.launchError);
  // Set now rather than when the dialogue appears, so a second launch during launchSeconds is
  // refused too.
  _launching = true;
  Later([this, done = std::move(done)]() mutable { ShowDialogue(std::move(done)); }, _settings.launchSeconds);
}

void LocalReviewManager::ShowDialogue(std::function<void(ReviewErrorCode)> done) {
  _done = std::move(done);
  // Clears the stars left from the previous dialogue.
  _rating = 0;
  Engine& engine = Engine::Current();
  SceneObject& root = engine.CreateObject("Review dialogue");
  root.SetLayer(Layers::UI);
  root.AddComponent<RectTransform>();
  root.AddComponent<Canvas>().SetSortingOrder(kOverlaySortingOrder);
  // Keeps the dialogue through a scene change; otherwise it could vanish without Close, leaving
  // _launching set and the launch unanswered.
  root.DontDestroyOnLoad();
  Transform& parent = root.GetTransform();
  // The backdrop covers the whole screen and catches every press that misses the dialogue.
  SceneObject& backdrop = engine.CreateObject("Backdrop", &parent);
  backdrop.SetLayer(Layers::UI);
  auto& full = backdrop.AddComponent<RectTransform>();
  // Anchors at opposite corners stretch the element with its parent, and the zero size delta adds
  // nothing to that.
  full.SetAnchors({0, 0}, {1, 1});
  full.SetSizeDelta({0, 0});
  auto& shade = backdrop.AddComponent<Image>();
  shade.SetColor(kBackdropColor);
  shade.SetBlocksPointer(true);

  RectTransform& card = AddElement(engine, "Card", parent, {0, 0}, {900, 720});
  auto& cardImage = card.Object().AddComponent<Image>();
  cardImage.SetColor(kCardColor);
  cardImage.SetCornerRadius(60);
  // Presses on blank parts of the card stop here instead of reaching the game.
  cardImage.SetBlocksPointer(true);
  Transform& inside = card.GetTransform();
  AddLabel(engine, "Title", inside, {0, 250}, {820, 110}, "Enjoying Shardshot?", 72, kInkColor);
  AddLabel(engine, "Message", inside, {0, 150}, {820, 80}, "Tap a star to rate the game", 48,
           Color{0.35f, 0.37f, 0.45f, 1});
  for (int star = 1; star <= kStars; ++star) {
    // The 3 is the middle star of five, so stars 1 to 5 sit at -300, -150, 0, 150 and 300. It must
    // change together with kStars. Squares 140 wide at steps of 150 leave gaps of 10. PickStars
    // finds the stars by these names, as it does "Card", "Glyph" and "Submit".
    RectTransform& rect = AddElement(engine, "Star" + std::to_string(star), inside,
                                     {static_cast<float>(star - 3) * 150, 0}, {140, 140});
    auto& hit = rect.Object().AddComponent<Image>();
    hit.SetColor(Color{1, 1, 1, 0});  // the star's glyph is what shows; the square takes the press
    auto& button = rect.Object().AddComponent<Button>();
    AddLabel(engine, "Glyph", rect.GetTransform(), {0, 0}, {140, 140}, "\u2605", 130, kStarOff);
    // The star number is captured by value, since the loop variable is gone by the time of the
    // press.
    button.onClick.AddListener([this, star] { PickStars(star); });
  }
  Button& notNow = AddButton(engine, "NotNow", inside, {-210, -230}, {360, 130}, "Not now", kNotNowColor, kInkColor);
  notNow.onClick.AddListener([this] { Close(false); });
  Button& submit = AddButton(engine, "Submit", inside, {210, -230}, {360, 130}, "Submit", kSubmitColor, Color{1, 1, 1, 1});
  submit.SetInteractable(false);  // a rating comes first
  submit.onClick.AddListener([this] { Close(true); });
  // PickStars, Close and the destructor all reach the dialogue through this reference.
  _overlay = root.GetRef();
  ++PlayStats::Current().reviewPrompts;
  Log::Info("REVIEW: rating dialogue shown");
}

// May run repeatedly while the dialogue is open; the last star tapped counts.
void LocalReviewManager::PickStars(int stars) {
  SceneObject* overlay = _overlay.Get();
  if (!overlay) return;
  _rating = stars;
  Transform* card = overlay->GetTransform().Find("Card");
  if (!card) return;
  // Each star is recoloured, not just the new ones, so going from 4 down to 2 turns stars 3 and 4
  // off again.
  for (int star = 1; star <= kStars; ++star)
    if (Transform* glyph = card->Find("Star" + std::to_string(star) + "/Glyph"))
      if (auto* text = glyph->Object().GetComponent<Text>()) text->SetColor(star <= stars ? kStarOn : kStarOff);
  // Submit stays enabled from the first star on, as a rating cannot be withdrawn.
  if (Transform* submit = card->Find("Submit"))
    if (auto* button = submit->Object().GetComponent<Button>()) button->SetInteractable(true);
}

void LocalReviewManager::Close(bool submitted) {
  SceneObject* overlay = _overlay.Get();
  // A second press after the dialogue has closed ends here, so the launch is answered and counted
  // once.
  if (!overlay) return;
  if (submitted) {
    ++PlayStats::Current().reviewsSubmitted;
    // The rating is at least 1 here, because Submit cannot be pressed before a star is picked.
    Log::Info("REVIEW: {0} of {1} stars submitted", _rating, kStars);
  } else {
    Log::Info("REVIEW: dialogue put off");
  }
  Engine::Current().Destroy(*overlay);
  _overlay = {};
  // Cleared before the answer goes out, so the callback may start another launch with a fresh
  // ticket.
  _launching = false;
  Later([done = std::move(_done)] { done(ReviewErrorCode::NoError); }, 0);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  _done = nullptr;
}

}  // namespace shardshot::AppRater
