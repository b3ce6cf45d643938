/*
 * Translates one SDL event at a time into an engine InputEvent and queues it into the InputSystem.
 * Feed picks the translation by event type, and the helpers turn SDL's key, button and finger
 * identifiers into the engine's. Keys and mouse input need no memory, but fingers_ remembers which
 * index each touching finger holds. Finger events must therefore reach the same SdlInput object,
 * in the order SDL delivers them.
 */
#include "SdlInput.h"

#include <SDL.h>

#include <string>

#include "InputSystem.h"

namespace engine {

namespace {

/// Our key name for an SDL key, or "" for keys the game has no name for.
std::string KeyName(SDL_Keycode key) {
    // SDL keycodes for letters and digits equal their ASCII characters, so the cast is the whole
    // conversion: SDLK_a is 97 and gives "a". The keycode ignores Shift, so names stay lower case.
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) {
        return std::string(1, char(key));
    }
    // SDL numbers F1 to F12 consecutively, so the distance from F1 gives the number: SDLK_F5 -
    // SDLK_F1 is 4, named "f5".
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return "f" + std::to_string(key - SDLK_F1 + 1);
    // Brackets keep keypad digits apart from the main row: keypad 7 is "[7]", not "7". SDL places
    // keypad 0 after keypad 9, outside this range, so it has its own case below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return "[" + std::to_string(key - SDLK_KP_1 + 1) + "]";
    switch (key) {
        case SDLK_SPACE:
            return "space";
        case SDLK_RETURN:
            return "return";
        case SDLK_ESCAPE:
            return "escape";
        case SDLK_TAB:
            return "tab";
        case SDLK_BACKSPACE:
            return "backspace";
        case SDLK_DELETE:
            return "delete";
        case SDLK_INSERT:
            return "insert";
        case SDLK_HOME:
            return "home";
        case SDLK_END:
            return "end";
        case SDLK_PAGEUP:
            return "page up";
        case SDLK_PAGEDOWN:
            return "page down";
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_LSHIFT:
            return "left shift";
        case SDLK_RSHIFT:
            return "right shift";
        case SDLK_LCTRL:
            return "left ctrl";
        case SDLK_RCTRL:
            return "right ctrl";
        case SDLK_LALT:
            return "left alt";
        case SDLK_RALT:
            return "right alt";
        case SDLK_CAPSLOCK:
            return "caps lock";
        case SDLK_KP_0:
            return "[0]";
        case SDLK_KP_PERIOD:
            return "[.]";
        // Named apart from the main Return key, so the two can be told apart.
        case SDLK_KP_ENTER:
            return "enter";
        case SDLK_KP_PLUS:
            return "[+]";
        case SDLK_KP_MINUS:
            return "[-]";
        case SDLK_KP_MULTIPLY:
            return "[*]";
        case SDLK_KP_DIVIDE:
            return "[/]";
        case SDLK_MINUS:
            return "-";
        case SDLK_EQUALS:
            return "=";
        case SDLK_LEFTBRACKET:
            return "[";
        case SDLK_RIGHTBRACKET:
            return "]";
        case SDLK_BACKSLASH:
            return "\\";
        case SDLK_SEMICOLON:
            return ";";
        case SDLK_QUOTE:
            return "'";
        case SDLK_COMMA:
            return ",";
        case SDLK_PERIOD:
            return ".";
        case SDLK_SLASH:
            return "/";
        case SDLK_BACKQUOTE:
            return "`";
        default:
            return "";
    }
}

// SDL counts left 1, middle 2, right 3, while the game has right as 1 and middle as 2, so those
// two need explicit cases. From the fourth button on, subtracting one is enough.
int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return int(sdlButton) - 1;  // X1, X2 as 3, 4
    }
}

}  // namespace

// Looks for the finger's own slot, then for a free one, then appends. Slots store the id plus one,
// so that SDL id 0 is not mistaken for the free mark. With fingers 7 and 9 down the slots are {8,
// 10}; lifting 7 leaves {0, 10}, and a new finger 12 takes index 0 while 9 keeps index 1.
int SdlInput::FingerIndex(std::int64_t sdlFinger, bool release) {
    // SDL finger ids are arbitrary 64-bit values; the game sees small, reusable numbers.
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        if (fingers_[i] == sdlFinger + 1) {
            // The slot is freed but its index is still returned, so the up event carries the same
            // number as the down event.
            if (release)
                fingers_[i] = 0;
            return int(i);
        }
    }
    // This has to be a second pass: a free slot may lie before the finger's own, and taking it
    // early would give a held finger a second index.
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        if (fingers_[i] == 0) {
            // A release for a finger that holds no slot gets an index without occupying it.
            if (!release)
                fingers_[i] = sdlFinger + 1;
            return int(i);
        }
    }
    fingers_.push_back(release ? 0 : sdlFinger + 1);
    return int(fingers_.size() - 1);
}

void SdlInput::Feed(InputSystem& input, const SDL_Event& event, Vector2 screenSize) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key sends further SDL_KEYDOWN events with repeat set; dropping them leaves
            // one press per hold.
            if (event.key.repeat != 0)
                return;
            std::string name = KeyName(event.key.keysym.sym);
            if (name.empty())
                return;
            input.Queue(InputEvent::Key(std::move(name), event.type == SDL_KEYDOWN));
            return;
        }
        case SDL_MOUSEMOTION:
            // SDL also synthesises mouse events from touches; passing them on would report one
            // touch as both mouse and finger.
            if (event.motion.which == SDL_TOUCH_MOUSEID)
                return;  // fingers arrive on their own
            // SDL's y grows downwards, so the position is subtracted from the height and the
            // movement is negated: in a window 600 high, y 100 becomes 500 and a yrel of 5 becomes
            // -5.
            input.Queue(InputEvent::MouseMoveTo(
                Vector2(float(event.motion.x), screenSize.y - float(event.motion.y)),
                Vector2(float(event.motion.xrel), -float(event.motion.yrel))));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID)
                return;
            input.Queue(InputEvent::MouseButton(
                MouseButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN,
                Vector2(float(event.button.x), screenSize.y - float(event.button.y))));
            return;
        case SDL_MOUSEWHEEL: {
            InputEvent e;
            e.kind = InputEvent::Kind::MouseWheel;
            // With a flipped wheel SDL reports the opposite sign, so a y of -1 becomes 1 here.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            e.delta = Vector2(float(event.wheel.x), float(event.wheel.y)) * flip;
            input.Queue(std::move(e));
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool up = event.type == SDL_FINGERUP;
            // Call this just once per event: on a release it clears the slot, and a second lookup
            // would no longer find the finger.
            const int index = FingerIndex(std::int64_t(event.tfinger.fingerId), up);
            // Scales SDL's 0 to 1 range to pixels: y 0.25 in a window 800 high gives 600 from the
            // bottom.
            const Vector2 position(event.tfinger.x * screenSize.x,
                                   (1.0f - event.tfinger.y) * screenSize.y);
            const InputEvent::Kind kind = event.type == SDL_FINGERDOWN
                                              ? InputEvent::Kind::FingerDown
                                          : up ? InputEvent::Kind::FingerUp
                                               : InputEvent::Kind::FingerMove;
            input.Queue(InputEvent::Finger(kind, index, position));
            return;
        }
        default:
            return;
    }
}

}  // namespace engine
