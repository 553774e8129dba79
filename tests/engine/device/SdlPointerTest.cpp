/*
 * Runs hand-made SDL events through SdlPointer and checks which of them become pointer changes,
 * and at which pixel. Touch and mouse both feed one pointer, so the sequences mix real events with
 * the copies SDL makes of them, and each gesture must come out once. A translator remembers what
 * is down between calls, so the order of events matters and each sequence gets a new one.
 */
#include "engine/device/SdlPointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shardshot {
namespace {

using Kind = PointerEvent::Kind;

// x and y are fractions of the window, as SDL reports touches. The default touch id differs from
// SDL_MOUSE_TOUCHID, so the event counts as a real finger.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// x and y are in window units, not fractions. Passing SDL_TOUCH_MOUSEID as which marks the event
// as SDL's copy of a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Runs the events through a translator on a 720x1280 window; one letter per pointer change.
std::string Translate(const std::vector<SDL_Event>& events, std::vector<Vec2>* positions = nullptr) {
  SdlPointer pointer;
  // With both sizes equal, window units are pixels, so the finger at (0.5, 0.5) and its mouse copy
  // at (360, 640) name the same point.
  pointer.SetSizes({720, 1280}, {720, 1280});
  std::string out;
  for (const SDL_Event& e : events)
    if (auto p = pointer.Translate(e)) {
      // A dropped event adds no letter, so the six events of a touch with its mouse copies come
      // out as "DMU".
      out += p->kind == Kind::Down ? 'D' : p->kind == Kind::Up ? 'U' : 'M';
      if (positions) positions->push_back(p->position);
    }
  return out;
}

TEST(SdlPointerTest, EventSequencesBecomeOnePointer) {
  struct Case {
    std::string name;
    std::vector<SDL_Event> events;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // What SDL sends for one tap on a touch screen: the finger, and a mouse copy of it.
      {"a touch and its mouse emulation arrive once",
       {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), MouseButton(SDL_MOUSEBUTTONDOWN, 360, 640, SDL_TOUCH_MOUSEID),
        Finger(SDL_FINGERMOTION, 1, 0.6f, 0.5f), MouseMotion(432, 640, SDL_TOUCH_MOUSEID),
        Finger(SDL_FINGERUP, 1, 0.6f, 0.5f), MouseButton(SDL_MOUSEBUTTONUP, 432, 640, SDL_TOUCH_MOUSEID)},
       "DMU"},
      // What SDL sends on phones for a mouse click: the mouse, and a touch copy of it.
      {"a click and its touch emulation arrive once",
       {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), Finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID),
        MouseButton(SDL_MOUSEBUTTONUP, 10, 10), Finger(SDL_FINGERUP, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID)},
       "DU"},
      {"a second finger is ignored while the first is down",
       {Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f),
        Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f), Finger(SDL_FINGERUP, 2, 0.8f, 0.8f),
        Finger(SDL_FINGERUP, 1, 0.2f, 0.2f)},
       "DU"},
      {"the mouse is ignored while a finger is down, and the right button always",
       {Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), MouseMotion(5, 5), MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5),
        Finger(SDL_FINGERUP, 1, 0.1f, 0.1f), MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, 0, SDL_BUTTON_RIGHT)},
       "DU"},
      {"a hovering mouse moves the pointer", {MouseMotion(5, 5), MouseMotion(6, 6)}, "MM"},
      {"a release with nothing down is dropped", {MouseButton(SDL_MOUSEBUTTONUP, 5, 5), Finger(SDL_FINGERUP, 3, 0, 0)}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Translate(c.events), c.expected);
  }
}

TEST(SdlPointerTest, PositionsAreDrawablePixels) {
  SdlPointer pointer;
  // A high-density window: 360x640 units, 720x1280 pixels.
  pointer.SetSizes({360, 640}, {720, 1280});
  // The pixel size is twice the unit size on both axes, so (100, 200) becomes (200, 400).
  auto down = pointer.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
  ASSERT_TRUE(down);
  EXPECT_EQ(down->position, Vec2(200, 400));
  // The button goes up first, so the touch below starts with nothing held.
  pointer.Translate(MouseButton(SDL_MOUSEBUTTONUP, 100, 200));
  auto touch = pointer.Translate(Finger(SDL_FINGERDOWN, 4, 0.25f, 0.75f));
  ASSERT_TRUE(touch);
  // Fractions scale by the pixel size: 0.25 of 720 is 180 and 0.75 of 1280 is 960.
  EXPECT_EQ(touch->position, Vec2(180, 960));
}

}  // namespace
}  // namespace shardshot
