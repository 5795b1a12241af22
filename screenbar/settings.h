// The bar's settings model: 67 configuration items of the screenbar host, read at every Setup in
// a fixed order (the default, then the host's stored value, then applied) and on the host's
// change notification. The module never writes a configuration item; the menu's quick options
// change only the running button's copy.
//
// The table (settingtable) holds for each setting its ID, default, how the value is applied and
// where it lands: the instance, a grab type record or the grab job. A text is cut to the number
// of characters the table allows (`limit`); that limit is also the maximum length of the
// setting's gadget on the settings page (settingmaxchars), so that what a person can type is what
// is stored and applied. A NULL text from the host counts as "".
//
// Failures: an ID outside the table is ignored (settingchanged passes it on to the superclass);
// a sample that does not load leaves that sound silent; a hotkey that does not install shows its
// requester (screenbar/hotkeys.h).
#pragma once

#include <cstddef>

#include "platform/intuition/boopsi.h"
#include "screenbar/settingids.h"

struct sbarinstance;

enum class applyrule : UBYTE {
  word,            // the low 16 bits
  longword,        // the whole value
  clampword,       // clamped to lo..hi, then the low 16 bits
  text,            // at most `limit` characters
  countdownsample, // text; loads the sample when the path changed
  hotkey,          // text; the hotkey of grab type `lo`
  ahiunit,         // the sample player is made again for this unit
  pointeropacity,  // value x 256 / 100 in 64 bits, clamped to 0..255
  parsednumber,    // a text parsed as an integer (LONG)
};

struct settingentry {
  ULONG id;
  const char* name;
  IPTR numberdefault;       // numeric settings
  const char* textdefault;  // text settings
  applyrule rule;
  size_t offset;  // of the destination in sbarinstance (unused for hotkeys)
  size_t size;    // the destination's bytes
  LONG lo, hi;    // clamps; the grab type of a hotkey
  UWORD limit;    // characters of a text setting
};

extern const settingentry settingtable[CFG_COUNT];  // by number: entry n - 1
extern const UBYTE settingloadorder[CFG_COUNT];     // the numbers, in the order Setup reads them

// The table's entry of an ID, or NULL.
const settingentry* findsetting(ULONG id);
// -1 (TRUE) for one of the 67 IDs, else 0.
LONG issettingid(ULONG id);
// The default: the number, the constant text (as an IPTR), 0 for any other ID.
IPTR settingdefault(ULONG id);
// The characters a text setting stores (0 for a number or an unknown ID).
LONG settingmaxchars(ULONG id);

// Stores one value as the table says; an ID outside the table is ignored. Returns 0.
LONG applysetting(Object* obj, sbarinstance* data, ULONG id, IPTR value);
// Reads one setting (default, then MUIM_GetConfigItem on the button) and applies it.
LONG readsetting(Object* obj, sbarinstance* data, ULONG id);
// All 67, in the load order.
void loadsettings(Object* obj, sbarinstance* data);
// The integer at the start of a text: blanks and control characters skipped, then an optional
// "-", "$" and hex digits, "%" and binary digits, or decimal digits; 0 when there is none.
// Computed in 64 bits and cut to 32 at the end.
LONG parsesettingnumber(const char* text);
// The settings page registers one gadget with the host's Mccprefs page.
IPTR registersetting(Object* page, Object* gadget, ULONG id, ULONG attr, Object* label);
