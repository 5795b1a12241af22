// The input stream: stamps events, keeps the held qualifiers, runs the input handlers and hands
// what is left to intuition.
#include "platform/input/input.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/exec/boot.h"
#include "platform/timer/clock.h"

namespace platform {
namespace {

// Funnels key, button, pointer, tablet and wheel input through injectevent, which stamps each
// event with time, position and held qualifiers and updates the key repeat. The event then goes to
// the handlers, highest priority first, until one returns true; if none does, the receiver gets
// it. Helpers such as click and typetext only build events for that path, and repeats enter it
// from the clock through firerepeat. One process-wide state, guarded by one lock, serves all of
// this, and functions ending in _locked expect the caller to hold that lock.
struct handler {
  int id, priority;
  inputhandler fn;
};

struct inputstate {
  // Recursive because handlers and the receiver run with it held. They may call back into
  // currentqualifier or injectevent on the same thread, which would deadlock with a plain mutex.
  std::recursive_mutex lock;
  std::vector<handler> handlers;
  // Not set back by resetinput, so an id from before a reset cannot remove a handler added after
  // it.
  int nextid = 1;
  UWORD qualifier = 0;
  LONG x = 0, y = 0;
  inputreceiver receiver = nullptr;
  // Key repeat: the last key that went down and is still held repeats while armed.
  uint64_t repeatdelay = keyrepeatdelay, repeatinterval = keyrepeatinterval;
  UWORD repeatcode = 0;
  bool repeating = false;
  uint64_t repeatgeneration = 0;  // a pending repeat of an older press finds it changed
  // The clock's handle for the booked repeat, meaningful only while repeating is true.
  uint64_t repeatevent = 0;
};

// Allocated on first use and not deleted, so the state outlives static destruction and is still
// there for late callers.
inputstate& st() {
  static inputstate* s = new inputstate;
  return *s;
}

UWORD qualifierbit(UWORD code) {
  // The mask drops the up bit, so a press and its release find the same qualifier. Caps Lock is
  // left out because it toggles, which injectevent does itself.
  switch (code & 0x7F) {
    case RAWKEY_LSHIFT: return IEQUALIFIER_LSHIFT;
    case RAWKEY_RSHIFT: return IEQUALIFIER_RSHIFT;
    case RAWKEY_CONTROL: return IEQUALIFIER_CONTROL;
    case RAWKEY_LALT: return IEQUALIFIER_LALT;
    case RAWKEY_RALT: return IEQUALIFIER_RALT;
    case RAWKEY_LCOMMAND: return IEQUALIFIER_LCOMMAND;
    case RAWKEY_RCOMMAND: return IEQUALIFIER_RCOMMAND;
    default: return 0;
  }
}

UWORD buttonbit(UWORD code) {
  switch (code & 0x7F) {
    case IECODE_LBUTTON: return IEQUALIFIER_LEFTBUTTON;
    case IECODE_RBUTTON: return IEQUALIFIER_RBUTTON;
    case IECODE_MBUTTON: return IEQUALIFIER_MIDBUTTON;
    default: return 0;
  }
}

// US keymap: unshifted and shifted characters by raw code; 0 = none.
struct keyentry {
  UWORD code;
  char plain, shifted;
};
const keyentry keymap[] = {
    {0x00, '`', '~'},  {0x01, '1', '!'},  {0x02, '2', '@'},  {0x03, '3', '#'},  {0x04, '4', '$'},
    {0x05, '5', '%'},  {0x06, '6', '^'},  {0x07, '7', '&'},  {0x08, '8', '*'},  {0x09, '9', '('},
    {0x0A, '0', ')'},  {0x0B, '-', '_'},  {0x0C, '=', '+'},  {0x0D, '\\', '|'}, {0x10, 'q', 'Q'},
    {0x11, 'w', 'W'},  {0x12, 'e', 'E'},  {0x13, 'r', 'R'},  {0x14, 't', 'T'},  {0x15, 'y', 'Y'},
    {0x16, 'u', 'U'},  {0x17, 'i', 'I'},  {0x18, 'o', 'O'},  {0x19, 'p', 'P'},  {0x1A, '[', '{'},
    {0x1B, ']', '}'},  {0x20, 'a', 'A'},  {0x21, 's', 'S'},  {0x22, 'd', 'D'},  {0x23, 'f', 'F'},
    {0x24, 'g', 'G'},  {0x25, 'h', 'H'},  {0x26, 'j', 'J'},  {0x27, 'k', 'K'},  {0x28, 'l', 'L'},
    {0x29, ';', ':'},  {0x2A, '\'', '"'}, {0x31, 'z', 'Z'},  {0x32, 'x', 'X'},  {0x33, 'c', 'C'},
    {0x34, 'v', 'V'},  {0x35, 'b', 'B'},  {0x36, 'n', 'N'},  {0x37, 'm', 'M'},  {0x38, ',', '<'},
    {0x39, '.', '>'},  {0x3A, '/', '?'},  {0x40, ' ', ' '},  {0x41, 8, 8},      {0x42, 9, 9},
    {0x43, 13, 13},    {0x44, 13, 13},    {0x45, 27, 27},    {0x46, 127, 127},  {0x0F, '0', '0'},
    {0x1D, '1', '1'},  {0x1E, '2', '2'},  {0x1F, '3', '3'},  {0x2D, '4', '4'},  {0x2E, '5', '5'},
    {0x2F, '6', '6'},  {0x3D, '7', '7'},  {0x3E, '8', '8'},  {0x3F, '9', '9'},  {0x3C, '.', '.'},
    {0x5C, '/', '/'},  {0x5D, '*', '*'},
};

// Qualifier keys, Caps Lock and the wheel's key codes never repeat.
bool repeatable(UWORD code) {
  const UWORD c = code & 0x7F;
  return !(c >= RAWKEY_LSHIFT && c <= RAWKEY_RCOMMAND) && c != RAWKEY_WHEEL_UP && c != RAWKEY_WHEEL_DOWN;
}

// Cancelling alone is not enough: a firerepeat may already be waiting for the lock. Changing the
// generation makes that one return without sending anything.
void stoprepeat_locked(inputstate& s) {
  if (s.repeating) cancelevent(s.repeatevent);
  s.repeating = false;
  s.repeatgeneration++;
}

// Declared ahead because firerepeat and armrepeat_locked refer to each other.
void armrepeat_locked(inputstate& s, uint64_t when, uint64_t generation);

// One repeat, on the clock: the key again with IEQUALIFIER_REPEAT, and the next one booked from
// this one's due time, so that the cadence follows the clock and not how late an event ran.
void firerepeat(uint64_t due, uint64_t generation) {
  auto& s = st();
  std::lock_guard g(s.lock);
  if (!s.repeating || s.repeatgeneration != generation) return;
  // Booked before the event is sent, so that a handler which stops the repeat cancels the next one
  // too. Booking afterwards would start it again. With an interval of 100, a repeat due at 1000
  // that runs at 1030 still books 1100.
  armrepeat_locked(s, due + s.repeatinterval, generation);
  InputEvent ev;
  ev.ie_Class = IECLASS_RAWKEY;
  ev.ie_Code = s.repeatcode;
  // This bit keeps trackrepeat_locked from taking the repeat for a new press and starting the
  // initial delay over.
  ev.ie_Qualifier = IEQUALIFIER_REPEAT;
  injectevent(ev);
}

void armrepeat_locked(inputstate& s, uint64_t when, uint64_t generation) {
  s.repeating = true;
  // The due time travels with the callback, since firerepeat computes the next one from it. The
  // generation ties the callback to the press that booked it.
  s.repeatevent = scheduleat(when, [when, generation] { firerepeat(when, generation); });
}

// A key that goes down starts repeating (and ends the repeat of the one before); its release ends
// it. Events that already carry IEQUALIFIER_REPEAT are repeats themselves and change nothing.
void trackrepeat_locked(inputstate& s, const InputEvent& ev) {
  if (ev.ie_Class != IECLASS_RAWKEY || (ev.ie_Qualifier & IEQUALIFIER_REPEAT) || !repeatable(ev.ie_Code)) return;
  const bool up = ev.ie_Code & IECODE_UP_PREFIX;
  const UWORD code = UWORD(ev.ie_Code & 0x7F);
  if (up) {
    // Only the repeating key's release counts. Press A, then B: B repeats, releasing A changes
    // nothing, and releasing B ends it without A resuming.
    if (s.repeating && s.repeatcode == code) stoprepeat_locked(s);
    return;
  }
  stoprepeat_locked(s);
  // A zero delay or interval turns repeating off. The previous key's repeat has already been
  // stopped by then.
  if (!s.repeatdelay || !s.repeatinterval) return;
  s.repeatcode = code;
  // The generation has to be read after stoprepeat_locked has raised it, or the new repeat would
  // be taken for an old one.
  armrepeat_locked(s, now() + s.repeatdelay, s.repeatgeneration);
}

}  // namespace

// Gives the character for a key press, or -1 for a release or a key without one. Shift picks the
// column first; Caps Lock and Control then work on that result.
int rawkeychar(UWORD code, UWORD qualifier) {
  if (code & IECODE_UP_PREFIX) return -1;
  for (const keyentry& k : keymap)
    if (k.code == code) {
      bool shift = qualifier & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT);
      char c = shift ? k.shifted : k.plain;
      // Caps Lock touches letters only, so '1' stays '1', and with Shift also held an 'A' stays
      // 'A'.
      if ((qualifier & IEQUALIFIER_CAPSLOCK) && c >= 'a' && c <= 'z') c = char(c - 32);
      // Control keeps the low five bits of a letter, so 'c' and 'C' (0x63 and 0x43) both give 3.
      if ((qualifier & IEQUALIFIER_CONTROL) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c = char(c & 0x1F);
      return UBYTE(c);
    }
  return -1;
}

// The reverse of rawkeychar for the main block. '!' gives code 0x01 with shift, and '*' gives 0x08
// with shift rather than the keypad's 0x5D. On false, code and shift are left unset.
bool rawkeyfor(char c, UWORD& code, bool& shift) {
  for (const keyentry& k : keymap) {
    if (k.code >= 0x43 && k.code != 0x44 && k.code != 0x45 && k.code != 0x46 && k.code != 0x5C && k.code != 0x5D) continue;
    if (k.code == 0x0F || k.code == 0x1D || k.code == 0x1E || k.code == 0x1F || k.code == 0x2D || k.code == 0x2E ||
        k.code == 0x2F || k.code == 0x3D || k.code == 0x3E || k.code == 0x3F || k.code == 0x3C || k.code == 0x5C ||
        k.code == 0x5D)
      continue;  // the main block first; the keypad only repeats it
    // The plain column is tried first, so a space, which is the same in both columns, asks for no
    // shift.
    if (k.plain == c) {
      code = k.code, shift = false;
      return true;
    }
    if (k.shifted == c) {
      code = k.code, shift = true;
      return true;
    }
  }
  return false;
}

// There is one receiver; a new one replaces it, and nullptr drops whatever the handlers leave.
// resetinput keeps it.
void setinputreceiver(inputreceiver fn) {
  std::lock_guard g(st().lock);
  st().receiver = fn;
}

void injectevent(const InputEvent& in) {
  if (in.ie_Class == IECLASS_NULL) return;
  auto& s = st();
  std::lock_guard g(s.lock);
  InputEvent ev = in;
  int64_t wall = walltime();
  // A negative time would wrap to a huge value in the unsigned fields. The clock counts
  // microseconds: 2500000 becomes 2 seconds and 500000 micros.
  if (wall < 0) wall = 0;
  ev.ie_TimeStamp.tv_secs = ULONG(wall / 1000000);
  ev.ie_TimeStamp.tv_micro = ULONG(wall % 1000000);
  if (ev.ie_Class == IECLASS_RAWKEY) {
    // Qualifiers change before the event is stamped, so a Shift press already carries its own bit
    // and its release no longer does.
    UWORD bit = qualifierbit(ev.ie_Code);
    if ((ev.ie_Code & 0x7F) == RAWKEY_CAPSLOCK) {
      // Only the press toggles Caps Lock; the release leaves it as it is.
      if (!(ev.ie_Code & IECODE_UP_PREFIX)) s.qualifier ^= IEQUALIFIER_CAPSLOCK;
    } else if (bit) {
      if (ev.ie_Code & IECODE_UP_PREFIX) s.qualifier &= UWORD(~bit);
      else s.qualifier |= bit;
    }
  } else if (ev.ie_Class == IECLASS_RAWMOUSE && ev.ie_Code != IECODE_NOBUTTON) {
    UWORD bit = buttonbit(ev.ie_Code);
    if (ev.ie_Code & IECODE_UP_PREFIX) s.qualifier &= UWORD(~bit);
    else s.qualifier |= bit;
  }
  // Pointer events set the stored position, and all others are given it, so a button event reports
  // where the pointer last went.
  if (ev.ie_Class == IECLASS_POINTERPOS || ev.ie_Class == IECLASS_NEWPOINTERPOS) {
    s.x = ev.ie_X;
    s.y = ev.ie_Y;
  } else {
    ev.ie_X = WORD(s.x);
    ev.ie_Y = WORD(s.y);
  }
  // Of the caller's qualifiers only the keypad and repeat bits survive. Shift, buttons and the
  // like come from the tracked state.
  ev.ie_Qualifier = UWORD((ev.ie_Qualifier & (IEQUALIFIER_NUMERICPAD | IEQUALIFIER_REPEAT)) | s.qualifier);
  // Runs before the handlers, so a key that one of them swallows still repeats, and each repeat is
  // offered to them again.
  trackrepeat_locked(s, ev);
  // A copy, because a handler may add or remove handlers while the loop runs. Such a change takes
  // effect with the next event.
  std::vector<handler> hs = s.handlers;
  for (handler& h : hs)
    if (h.fn && h.fn(ev)) return;
  if (s.receiver) s.receiver(ev);
}

// A button or key going down or up: the code without its up bit, then the bit as asked.
static void injectcode(UBYTE ieclass, UWORD code, bool up) {
  InputEvent ev;
  ev.ie_Class = ieclass;
  ev.ie_Code = UWORD((code & 0x7F) | (up ? IECODE_UP_PREFIX : 0));
  injectevent(ev);
}

void movepointer(LONG x, LONG y) {
  InputEvent ev;
  ev.ie_Class = IECLASS_POINTERPOS;
  ev.ie_X = WORD(x);
  ev.ie_Y = WORD(y);
  injectevent(ev);
}

void pressbutton(UWORD code) { injectcode(IECLASS_RAWMOUSE, code, false); }

void releasebutton(UWORD code) { injectcode(IECLASS_RAWMOUSE, code, true); }

void click(LONG x, LONG y, UWORD code) {
  movepointer(x, y);
  pressbutton(code);
  releasebutton(code);
}

void presskey(UWORD rawcode) { injectcode(IECLASS_RAWKEY, rawcode, false); }

void releasekey(UWORD rawcode) { injectcode(IECLASS_RAWKEY, rawcode, true); }

void typekey(UWORD rawcode) {
  presskey(rawcode);
  releasekey(rawcode);
}

bool typechar(char c) {
  UWORD code;
  bool shift;
  if (!rawkeyfor(c, code, shift)) return false;
  // A Shift that is already down is left alone; pressing and releasing it here would clear the
  // caller's held left Shift.
  bool held = currentqualifier() & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT);
  if (shift && !held) presskey(RAWKEY_LSHIFT);
  typekey(code);
  if (shift && !held) releasekey(RAWKEY_LSHIFT);
  return true;
}

void typetext(const char* text) {
  // Characters without a key are skipped, and a null text types nothing.
  for (; text && *text; text++) typechar(*text);
}

void tablet(LONG x, LONG y, LONG pressure) {
  InputEvent ev;
  ev.ie_Class = IECLASS_POINTERPOS;
  ev.ie_X = WORD(x);
  ev.ie_Y = WORD(y);
  // Marks the event as carrying pressure. As a pointer event it also moves the stored position.
  ev.ie_HasTablet = TRUE;
  ev.ie_Pressure = pressure;
  injectevent(ev);
}

void wheel(int steps) {
  // Each step is a full press and release, so wheel(-3) types the down code three times and
  // wheel(0) does nothing.
  for (int i = 0; i < (steps < 0 ? -steps : steps); i++) typekey(steps > 0 ? RAWKEY_WHEEL_UP : RAWKEY_WHEEL_DOWN);
}

UWORD currentqualifier() {
  std::lock_guard g(st().lock);
  return st().qualifier;
}

void pointerposition(LONG& x, LONG& y) {
  // One lock covers both reads, so x and y belong to the same event.
  std::lock_guard g(st().lock);
  x = st().x;
  y = st().y;
}

int addinputhandler(int priority, inputhandler fn) {
  auto& s = st();
  std::lock_guard g(s.lock);
  int id = s.nextid++;
  // Inserting before the first lower priority keeps the list sorted and equal priorities in order
  // of arrival: 5 added to 10, 5, 1 lands between 5 and 1.
  auto at = std::find_if(s.handlers.begin(), s.handlers.end(), [&](const handler& h) { return h.priority < priority; });
  s.handlers.insert(at, handler{id, priority, std::move(fn)});
  return id;
}

void reminputhandler(int id) {
  auto& s = st();
  std::lock_guard g(s.lock);
  // An unknown id, or one already removed, changes nothing.
  s.handlers.erase(std::remove_if(s.handlers.begin(), s.handlers.end(), [&](const handler& h) { return h.id == id; }),
                   s.handlers.end());
}

void setkeyrepeat(uint64_t delay, uint64_t interval) {
  auto& s = st();
  std::lock_guard g(s.lock);
  // A key held now stops repeating and needs a new press to start with the new times.
  stoprepeat_locked(s);
  s.repeatdelay = delay;
  s.repeatinterval = interval;
}

void resetinput() {
  auto& s = st();
  std::lock_guard g(s.lock);
  stoprepeat_locked(s);
  s.repeatdelay = keyrepeatdelay;
  s.repeatinterval = keyrepeatinterval;
  s.handlers.clear();
  s.qualifier = 0;
  s.x = s.y = 0;
}

namespace {
// Books resetinput for shutdown when the static object is constructed, which cancels a pending
// repeat and drops the handlers.
struct registration {
  registration() { atshutdown([] { resetinput(); }); }
} registered;
}  // namespace

}  // namespace platform
