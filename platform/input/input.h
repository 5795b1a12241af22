// The input stream: one ordered stream of events (pointer moves, buttons, raw keys with
// qualifiers, tablet pressure) that tests inject and the live desktop window feeds.
//
// An injected event is stamped with the platform clock, gets the current qualifiers (held
// qualifier keys and buttons), passes the input handlers in priority order (commodities hook in
// there; a handler that returns true swallows the event), and then goes to intuition, which
// routes it to the active window or the event-grab window. Everything runs synchronously in the
// caller's thread: when injectevent returns, the messages are on the windows' ports.
//
// Qualifier keys are raw keys too: pressing LShift (0x60) delivers a RAWKEY 0x60 whose qualifier
// holds IEQUALIFIER_LSHIFT; releasing it (0xE0) delivers one without. Key-up codes have bit 7 set.
// The keymap is a fixed US layout: rawkeychar() maps a code and qualifier to the character a
// VANILLAKEY carries, -1 for keys with no character (cursor keys, F-keys, qualifiers, key-ups).
// Key repeat: the last non-qualifier key that went down and is still held comes again as a raw
// key with IEQUALIFIER_REPEAT set, first after keyrepeatdelay and then every keyrepeatinterval of
// the platform clock, until it goes up or another key goes down. Qualifier keys, Caps Lock and
// the wheel codes never repeat. An event injected with IEQUALIFIER_REPEAT already set is taken as
// a repeat and starts or ends nothing. Repeats are injected from the clock (its own thread, or
// the caller of advance()), so handlers may see them from that thread.
// Tablet pressure travels in the full signed 32-bit range (TABLETA_Pressure); 0..255 is raw >> 23.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/exec/types.h"
#include "platform/timer/timer.h"
#include "platform/utility/utility.h"

constexpr UBYTE IECLASS_NULL = 0x00;
constexpr UBYTE IECLASS_RAWKEY = 0x01;
constexpr UBYTE IECLASS_RAWMOUSE = 0x02;
constexpr UBYTE IECLASS_POINTERPOS = 0x04;
constexpr UBYTE IECLASS_TIMER = 0x06;
constexpr UBYTE IECLASS_NEWPOINTERPOS = 0x13;

constexpr UWORD IECODE_UP_PREFIX = 0x80;
constexpr UWORD IECODE_LBUTTON = 0x68;
constexpr UWORD IECODE_RBUTTON = 0x69;
constexpr UWORD IECODE_MBUTTON = 0x6A;
constexpr UWORD IECODE_NOBUTTON = 0xFF;

constexpr UWORD IEQUALIFIER_LSHIFT = 0x0001;
constexpr UWORD IEQUALIFIER_RSHIFT = 0x0002;
constexpr UWORD IEQUALIFIER_CAPSLOCK = 0x0004;
constexpr UWORD IEQUALIFIER_CONTROL = 0x0008;
constexpr UWORD IEQUALIFIER_LALT = 0x0010;
constexpr UWORD IEQUALIFIER_RALT = 0x0020;
constexpr UWORD IEQUALIFIER_LCOMMAND = 0x0040;
constexpr UWORD IEQUALIFIER_RCOMMAND = 0x0080;
constexpr UWORD IEQUALIFIER_NUMERICPAD = 0x0100;
constexpr UWORD IEQUALIFIER_REPEAT = 0x0200;
constexpr UWORD IEQUALIFIER_MIDBUTTON = 0x1000;
constexpr UWORD IEQUALIFIER_RBUTTON = 0x2000;
constexpr UWORD IEQUALIFIER_LEFTBUTTON = 0x4000;
constexpr UWORD IEQUALIFIER_RELATIVEMOUSE = 0x8000;

// Raw key codes (US keyboard positions).
constexpr UWORD RAWKEY_ESC = 0x45;
constexpr UWORD RAWKEY_TAB = 0x42;
constexpr UWORD RAWKEY_RETURN = 0x44;
constexpr UWORD RAWKEY_BACKSPACE = 0x41;
constexpr UWORD RAWKEY_DELETE = 0x46;
constexpr UWORD RAWKEY_SPACE = 0x40;
constexpr UWORD RAWKEY_UP = 0x4C;
constexpr UWORD RAWKEY_DOWN = 0x4D;
constexpr UWORD RAWKEY_RIGHT = 0x4E;
constexpr UWORD RAWKEY_LEFT = 0x4F;
constexpr UWORD RAWKEY_F1 = 0x50;  // F1..F10 are 0x50..0x59
constexpr UWORD RAWKEY_F11 = 0x4B;
constexpr UWORD RAWKEY_F12 = 0x6F;
constexpr UWORD RAWKEY_PAGEUP = 0x48;
constexpr UWORD RAWKEY_PAGEDOWN = 0x49;
constexpr UWORD RAWKEY_KP_MINUS = 0x4A;
constexpr UWORD RAWKEY_KP_PLUS = 0x5E;
constexpr UWORD RAWKEY_HOME = 0x70;
constexpr UWORD RAWKEY_END = 0x71;
constexpr UWORD RAWKEY_PRTSCR = 0x6C;
constexpr UWORD RAWKEY_WHEEL_UP = 0x7A;
constexpr UWORD RAWKEY_WHEEL_DOWN = 0x7B;
constexpr UWORD RAWKEY_LSHIFT = 0x60;
constexpr UWORD RAWKEY_RSHIFT = 0x61;
constexpr UWORD RAWKEY_CAPSLOCK = 0x62;
constexpr UWORD RAWKEY_CONTROL = 0x63;
constexpr UWORD RAWKEY_LALT = 0x64;
constexpr UWORD RAWKEY_RALT = 0x65;
constexpr UWORD RAWKEY_LCOMMAND = 0x66;
constexpr UWORD RAWKEY_RCOMMAND = 0x67;

constexpr Tag TABLETA_Dummy = 0x8003A000;
constexpr Tag TABLETA_Pressure = 0x8003A006;

constexpr uint64_t keyrepeatdelay = 500000;    // microseconds of the platform clock
constexpr uint64_t keyrepeatinterval = 33000;

struct InputEvent {
  InputEvent* ie_NextEvent = nullptr;
  UBYTE ie_Class = IECLASS_NULL;
  UBYTE ie_SubClass = 0;
  UWORD ie_Code = IECODE_NOBUTTON;
  UWORD ie_Qualifier = 0;
  WORD ie_X = 0;  // IECLASS_POINTERPOS: the pointer in screen coordinates of the front screen
  WORD ie_Y = 0;
  TimeVal ie_TimeStamp{};
  // ours: tablet data carried with a pointer event
  BOOL ie_HasTablet = FALSE;
  LONG ie_Pressure = 0;  // signed 32-bit range
};

namespace platform {

// The whole path: stamp, qualifiers, handlers, intuition. A NULL-class event is ignored.
void injectevent(const InputEvent& ev);

// Convenience injections, each one event.
void movepointer(LONG x, LONG y);                       // POINTERPOS to screen (x, y)
void pressbutton(UWORD code);                           // IECODE_LBUTTON / RBUTTON / MBUTTON down
void releasebutton(UWORD code);                         // the same code; the up prefix is added
void click(LONG x, LONG y, UWORD code = IECODE_LBUTTON);  // move, press, release
void presskey(UWORD rawcode);                           // qualifier keys update the held qualifiers
void releasekey(UWORD rawcode);                         // key-up (bit 7 added)
void typekey(UWORD rawcode);                            // press and release
bool typechar(char c);                                  // through the US keymap, with Shift when needed
void typetext(const char* text);                        // typechar for each character
void tablet(LONG x, LONG y, LONG pressure);             // a pointer move carrying tablet pressure
void wheel(int steps);                                  // > 0 up (0x7A), < 0 down (0x7B), as raw keys

// The qualifiers held right now (keys and buttons) and the pointer on the front screen.
UWORD currentqualifier();
void pointerposition(LONG& x, LONG& y);

// Input handlers see every event first, highest priority first (the same priority: first added
// first). Return true to swallow the event. The handler may change the event. Handlers run in
// the injecting thread and must not inject again.
using inputhandler = std::function<bool(InputEvent& ev)>;
int addinputhandler(int priority, inputhandler fn);  // an id for reminputhandler
void reminputhandler(int id);

// The US keymap: the character of a key with these qualifiers (Shift, CapsLock for letters),
// -1 when none. rawkeyfor finds the key (and whether Shift is needed) for a character.
int rawkeychar(UWORD code, UWORD qualifier);
bool rawkeyfor(char c, UWORD& code, bool& shift);

// Every injected event reached intuition after this; the receiver is set by intuition.
using inputreceiver = void (*)(const InputEvent& ev);
void setinputreceiver(inputreceiver fn);

// Sets the repeat delay and interval in microseconds (0 for either turns repeat off) and ends a
// repeat under way. resetinput() brings back the defaults.
void setkeyrepeat(uint64_t delay, uint64_t interval);

void resetinput();  // handlers, held qualifiers, pointer and key repeat back to their start

}  // namespace platform
