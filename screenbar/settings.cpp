/*
 * Turns the host's configuration values into fields of the button's instance, driven by one table.
 * loadsettings walks the load order; readsetting takes a setting's default, lets the host replace
 * it and passes the result to applysetting. That looks the entry up with findsetting and follows
 * its rule, which mostly writes at a byte offset inside sbarinstance. Hotkeys, the countdown
 * sample and the audio unit have helpers instead, as they change live objects too. The whole
 * scheme rests on table position: the low byte of an ID, less one, is its index.
 */
#include "screenbar/settings.h"

#include <cstring>

#include "frame/soundplayer.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "screenbar/hotkeys.h"
#include "screenbar/sbarinstance.h"

namespace {

// I, J and R each expand to two initialisers, offset and size, yet pass through NUM and TEXT as
// the single argument dest. The size is taken from the field itself, so changing a field between
// WORD and LONG needs no change in the table.
#define I(field) offsetof(sbarinstance, field), sizeof(sbarinstance::field)
#define J(field) offsetof(sbarinstance, job.field), sizeof(grabjob::field)
#define R(type, field) offsetof(sbarinstance, types[type].field), sizeof(grabtyperecord::field)
#define NUM(id, def, rule, dest, lo, hi) \
  settingentry { id, #id, IPTR(def), nullptr, applyrule::rule, dest, lo, hi, 0 }
#define TEXT(id, def, rule, dest, limit) \
  settingentry { id, #id, 0, def, applyrule::rule, dest, 0, 0, limit }
// A hotkey has no destination here, so offset and size are 0; lo carries the grab type that
// sethotkey receives, not a clamp.
#define HOTKEY(id, def, type) \
  settingentry { id, #id, 0, def, applyrule::hotkey, 0, 0, type, 0, HOTKEYTEXTSIZE - 1 }

}  // namespace

// Entry n - 1 must hold the ID whose low byte is n. An entry inserted in the middle shifts the
// later ones, their IDs no longer match in findsetting, and those settings are then ignored.
const settingentry settingtable[CFG_COUNT] = {
    TEXT(CFG_SAVEDRAWER, "RAM:", text, I(savedrawer), 511),
    NUM(CFG_PNGCOMPRESSION, 9, word, J(pngcompression), 0, 0),
    NUM(CFG_DELAY, 3, longword, I(delayindex), 0, 0),
    NUM(CFG_PREVIEW, 0, word, J(preview), 0, 0),
    NUM(CFG_SEQUENCE, 1, word, J(sequence), 0, 0),
    TEXT(CFG_COUNTDOWNSAMPLE, "SYS:Data/Screenbar/Kestrel/Samples/Beep", countdownsample, I(countdownsample), 511),
    NUM(CFG_COUNTDOWNSOUND, 1, word, I(countdownsoundflag), 0, 0),
    TEXT(CFG_FILENAME, "%tGrab_%D_%n.%x", text, J(filename), 129),
    HOTKEY(CFG_HOTKEY_SCREEN, "CTRL PRTSCR", 0),
    HOTKEY(CFG_HOTKEY_WINDOW, "LALT PRTSCR", 1),
    HOTKEY(CFG_HOTKEY_RECTANGLE, "LCOMMAND PRTSCR", 2),
    HOTKEY(CFG_HOTKEY_FREEHAND, "LSHIFT CTRL PRTSCR", 4),
    HOTKEY(CFG_HOTKEY_WINDOWRECT, "LSHIFT LALT PRTSCR", 3),
    HOTKEY(CFG_HOTKEY_ELLIPSE, "RALT PRTSCR", 5),
    HOTKEY(CFG_HOTKEY_POLYLINE, "RSHIFT PRTSCR", 6),
    TEXT(CFG_SHUTTERSAMPLE, "SYS:Data/Screenbar/Kestrel/Samples/Kestrel", text, I(shuttersample), 254),
    NUM(CFG_SHUTTERSOUND, 1, word, J(shuttersound), 0, 0),
    NUM(CFG_WATERMARK, 1, word, J(watermark), 0, 0),
    TEXT(CFG_WATERMARKFILE, "SYS:Data/Screenbar/Kestrel/Watermark.png", text, J(watermarkfile), 129),
    NUM(CFG_WATERMARKPOS, 4, word, J(watermarkpos), 0, 0),
    NUM(CFG_WATERMARKOPACITY, 20, word, J(watermarkopacity), 0, 0),
    NUM(CFG_OVERLAY, 1, word, J(overlay), 0, 0),
    TEXT(CFG_OVERLAYTEXT, "Kestrel.sbar %v\\n%D %T", text, J(overlaytext), 1998),
    NUM(CFG_OVERLAYPOS, 6, word, J(overlaypos), 0, 0),
    NUM(CFG_OVERLAYOPACITY, 80, word, J(overlayopacity), 0, 0),
    NUM(CFG_OVERLAYCOLOUR, 0x00FFFFFF, longword, J(overlaycolour), 0, 0),
    TEXT(CFG_OVERLAYFONT, "", text, J(overlayfont), 127),
    NUM(CFG_OVERLAYEFFECT, 1, word, J(overlayeffect), 0, 0),
    NUM(CFG_OVERLAYEFFECTCOLOUR, 0, longword, J(overlayeffectcolour), 0, 0),
    NUM(CFG_OVERLAYEFFECTAMOUNT, 60, word, J(overlayeffectamount), 0, 0),
    TEXT(CFG_SCRIPT, "SYS:Data/Screenbar/Kestrel/postgrab.script %f", text, J(script), 254),
    NUM(CFG_USESCRIPT, 0, word, J(usescript), 0, 0),
    NUM(CFG_COUNTDOWNWINDOW, 1, word, J(countdownwindow), 0, 0),
    NUM(CFG_FREEHAND_FILL, 0, word, R(4,fillbackground), 0, 0),
    NUM(CFG_FREEHAND_COLOUR, 0xFF000000, longword, R(4,fillcolour), 0, 0),
    NUM(CFG_ELLIPSE_FILL, 0, word, R(5,fillbackground), 0, 0),
    NUM(CFG_ELLIPSE_COLOUR, 0xFF000000, longword, R(5,fillcolour), 0, 0),
    NUM(CFG_POLYLINE_FILL, 0, word, R(6,fillbackground), 0, 0),
    NUM(CFG_POLYLINE_COLOUR, 0xFF000000, longword, R(6,fillcolour), 0, 0),
    NUM(CFG_IRIS, 2, word, J(iris), 0, 0),
    NUM(CFG_WINDOW_ACTIVATE, 1, longword, R(1,activatewindow), 0, 0),
    NUM(CFG_WINDOWRECT_ACTIVATE, 1, longword, R(3,activatewindow), 0, 0),
    TEXT(CFG_POINTERDRAWER, "MOSSYS:Prefs/Pointers/Default", text, J(pointerdrawer), 253),
    NUM(CFG_GRABPOINTER, 1, word, J(grabpointer), 0, 0),
    HOTKEY(CFG_HOTKEY_REGRAB, "LSHIFT LCOMMAND PRTSCR", 7),
    NUM(CFG_WINDOWSHADOWS, 1, word, J(windowshadows), 0, 0),
    NUM(CFG_WINDOW_FILL, 1, word, R(1,fillbackground), 0, 0),
    NUM(CFG_WINDOW_COLOUR, 0xFF808080, longword, R(1,fillcolour), 0, 0),
    NUM(CFG_CLIPBOARD, 1, word, J(clipboard), 0, 0),
    NUM(CFG_MAGNIFIER, 1, word, J(magnifier), 0, 0),
    NUM(CFG_AHIUNIT, 0, ahiunit, I(audiounit), 0, 0),
    NUM(CFG_POINTEROPACITY, 100, pointeropacity, J(pointeropacity), 0, 0),
    NUM(CFG_RESIZE, 0, word, J(resize), 0, 0),
    TEXT(CFG_RESIZEWIDTH, "640", parsednumber, J(resizewidth), 5),
    TEXT(CFG_RESIZEHEIGHT, "480", parsednumber, J(resizeheight), 5),
    NUM(CFG_INTERPOLATION, 2, longword, J(interpolation), 0, 0),
    NUM(CFG_KEEPASPECT, 1, word, J(keepaspect), 0, 0),
    NUM(CFG_FORMAT, 0, clampword, J(format), 0, 6),
    NUM(CFG_JPEGQUALITY, 95, clampword, J(jpegquality), 1, 100),
    NUM(CFG_TIFFCOMPRESSION, 0, clampword, J(tiffcompression), 0, 4),
    NUM(CFG_ILBMALPHA, 0, word, J(ilbmalpha), 0, 0),
    NUM(CFG_DEEPALPHA, 0, word, J(deepalpha), 0, 0),
    NUM(CFG_SUNRASTERALPHA, 0, word, J(sunrasteralpha), 0, 0),
    NUM(CFG_RAWFORMAT, 2, clampword, J(rawformat), 0, 5),
    NUM(CFG_NOTIFYERRORSONLY, 0, word, J(notifyerrorsonly), 0, 0),
    NUM(CFG_NOTIFYTIME, 2, word, J(notifytime), 0, 0),
    NUM(CFG_NOTIFYCLOSE, 1, word, J(notifyclose), 0, 0),
};

#undef I
#undef J
#undef R
#undef NUM
#undef TEXT
#undef HOTKEY

// The numbers count from 1 and each stands here once; 0 would index before the table, and a
// repeated number would push another setting out. Example: 0x2D is 45, so settingtable[44], the
// regrab hotkey, is read between the hotkeys of types 2 and 3.
const UBYTE settingloadorder[CFG_COUNT] = {
    0x01, 0x08, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x19, 0x18, 0x1A, 0x1C, 0x1D, 0x1E, 0x1B, 0x02, 0x03,
    0x04, 0x05, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x30, 0x2F, 0x29, 0x2A, 0x10, 0x11, 0x1F, 0x20, 0x06,
    0x07, 0x21, 0x28, 0x2B, 0x2C, 0x2E, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B,
    0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x09, 0x0A, 0x0B, 0x2D, 0x0D, 0x0C, 0x0E, 0x0F, 0x41, 0x42, 0x43,
};

namespace {

// The bits above the low byte tell the kind of a setting; applysetting relies on this to decide
// whether a value is a pointer or a number.
bool istextid(ULONG id) { return (id & ~0xFFu) == CFG_TEXTBASE; }

// A zero-terminated copy of at most `limit` characters into a field of `size` bytes.
void storetext(char* field, size_t size, UWORD limit, const char* text) {
  // With a size of 0, size - 1 below would wrap to a huge bound.
  if (!size) return;
  size_t n = std::strlen(text);
  if (n > limit) n = limit;
  if (n > size - 1) n = size - 1;
  // memmove, unlike memcpy, also permits a source that overlaps the field.
  std::memmove(field, text, n);
  field[n] = 0;
}

// The width of the field decides what is stored, not the rule. A WORD field keeps the low half, so
// 0x12345 becomes 0x2345; a field of any other size than WORD or LONG is left alone.
void storenumber(void* field, size_t size, LONG value) {
  if (size == sizeof(WORD)) {
    const WORD w = WORD(value & 0xFFFF);
    std::memcpy(field, &w, sizeof w);
  } else if (size == sizeof(LONG)) {
    std::memcpy(field, &value, sizeof value);
  }
}

void applycountdownsample(sbarinstance* data, const char* path) {
  textbuf<511> cut;
  textcopy(&cut, path);
  // The cut copy is compared because the field holds a cut path too; comparing the raw text would
  // make an overlong path look changed at every load.
  if (std::strcmp(cut.text, data->countdownsample) != 0) {
    soundfree(data->countdownsound);  // at once, or when its playback ends
    data->countdownsound = nullptr;
    storetext(data->countdownsample, sizeof data->countdownsample, 511, cut.text);
  } else if (data->countdownsound) {
    return;  // the same path, already loaded
  }
  // Reached for a new path, and also for an unchanged path without a sound, so a sample that
  // failed to load is tried again the next time the setting is applied.
  data->countdownsound = soundload(data->countdownsample);
  if (data->countdownsound) soundkeep(data->countdownsound);
}

void applyaudiounit(sbarinstance* data, LONG unit) {
  data->audiounit = unit;
  // Not set up: there is no bar signal to hang a player on; the next Setup makes it for the unit.
  if (!data->issetup) return;
  // The player is replaced even when the unit is the same. The old one goes before its pointer is
  // overwritten, and the new one reports on the same bar signal.
  soundplayerdispose(data->player);
  data->player = soundplayernew(data->job.barsignal, unit);
}

}  // namespace

const settingentry* findsetting(ULONG id) {
  const ULONG n = id & 0xFF;
  // Number 0 has to be refused here, since n is unsigned and n - 1 would wrap.
  if (n < 1 || n > ULONG(CFG_COUNT)) return nullptr;
  const settingentry& e = settingtable[n - 1];
  // Comparing the whole ID turns away foreign IDs that merely share a low byte with an entry.
  return e.id == id ? &e : nullptr;
}

LONG issettingid(ULONG id) { return findsetting(id) ? -1 : 0; }

IPTR settingdefault(ULONG id) {
  const settingentry* e = findsetting(id);
  if (!e) return 0;
  // The choice hangs on the pointer: NUM entries carry a null textdefault, so a numeric default of
  // 0 is still returned as a number.
  return e->textdefault ? IPTR(e->textdefault) : e->numberdefault;
}

LONG settingmaxchars(ULONG id) {
  const settingentry* e = findsetting(id);
  return e && istextid(id) ? e->limit : 0;
}

LONG parsesettingnumber(const char* text) {
  if (!text) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p && *p <= ' ') p++;
  bool negative = false;
  // The sign must come before the base mark. "-$1F" gives -31, while "$-1F" gives 0 because the
  // minus is no digit.
  if (*p == '-') negative = true, p++;
  int base = 10;
  if (*p == '$') base = 16, p++;
  else if (*p == '%') base = 2, p++;
  uint64_t v = 0;
  for (;; p++) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else break;
    // Stops at a decimal digit too large for the base: "%102" reads 1 and 0, ends at the 2 and
    // gives 2.
    if (d >= base) break;
    // Masking in each round keeps v below 2^32, so the product cannot overflow 64 bits however
    // long the text is. 4294967297 comes out as 1.
    v = (v * uint64_t(base) + uint64_t(d)) & 0xFFFFFFFFull;  // 32 bits wrap, as the system's reader
  }
  const uint32_t u = uint32_t(v);
  // The negation is done unsigned, so "-2147483648" reaches the lowest LONG without signed
  // overflow.
  return negative ? LONG(0u - u) : LONG(u);
}

LONG applysetting(Object* obj, sbarinstance* data, ULONG id, IPTR value) {
  (void)obj;
  const settingentry* e = findsetting(id);
  if (!e || !data) return 0;
  auto* base = reinterpret_cast<unsigned char*>(data);
  // Only a text ID may have its value read as a pointer.
  const char* text = istextid(id) ? (value ? reinterpret_cast<const char*>(value) : "") : nullptr;
  const LONG number = LONG(value);
  switch (e->rule) {
    case applyrule::word:
    case applyrule::longword: storenumber(base + e->offset, e->size, number); break;
    case applyrule::clampword: storenumber(base + e->offset, e->size, number < e->lo ? e->lo : number > e->hi ? e->hi : number); break;
    case applyrule::text: storetext(reinterpret_cast<char*>(base + e->offset), e->size, e->limit, text); break;
    case applyrule::countdownsample: applycountdownsample(data, text); break;
    case applyrule::hotkey: sethotkey(data, e->lo, text); break;
    case applyrule::ahiunit: applyaudiounit(data, number); break;
    case applyrule::pointeropacity: {
      // The default 100 gives 256 and is clamped to 255; 50 gives 128. The 64-bit product keeps a
      // large number from overflowing before the clamp.
      int64_t v = int64_t(number) * 256 / 100;
      storenumber(base + e->offset, e->size, LONG(v < 0 ? 0 : v > 255 ? 255 : v));
      break;
    }
    case applyrule::parsednumber: storenumber(base + e->offset, e->size, parsesettingnumber(text)); break;
  }
  return 0;
}

LONG readsetting(Object* obj, sbarinstance* data, ULONG id) {
  // The default is in place before the call, so it stays in force when the host stores nothing
  // into value.
  IPTR value = settingdefault(id);
  DoMethod(obj, MUIM_GetConfigItem, id, IPTR(&value));
  return applysetting(obj, data, id, value);
}

void loadsettings(Object* obj, sbarinstance* data) {
  for (UBYTE n : settingloadorder) readsetting(obj, data, settingtable[n - 1].id);
}

IPTR registersetting(Object* page, Object* gadget, ULONG id, ULONG attr, Object* label) {
  // A gadget that could not be made is skipped, and the rest of the page can still be registered.
  if (!page || !gadget) return 0;
  return DoMethod(page, MUIM_Mccprefs_RegisterGadget, IPTR(gadget), id, 3, 0, attr, IPTR(label));
}
