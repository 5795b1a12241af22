// Input descriptions: the parser and the matcher.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commodities/commodities.h"

namespace {

// Turns a hotkey description into codes and masks, then compares input events against them.
// ParseIX splits the text into words, looks them up in the constant tables below and gathers the
// bits in a local IX, which reaches the caller only when the whole text has parsed. MatchIX works
// from that IX alone and never sees the text. Nothing here keeps state between calls, so one
// parsed IX can be matched against event after event.
struct word {
  const char* name;
  UWORD value;
};

constexpr word qualifiers[] = {
    {"lshift", IEQUALIFIER_LSHIFT},       {"rshift", IEQUALIFIER_RSHIFT},
    {"capslock", IEQUALIFIER_CAPSLOCK},   {"control", IEQUALIFIER_CONTROL},
    {"ctrl", IEQUALIFIER_CONTROL},        {"lalt", IEQUALIFIER_LALT},
    {"ralt", IEQUALIFIER_RALT},           {"lcommand", IEQUALIFIER_LCOMMAND},
    {"rcommand", IEQUALIFIER_RCOMMAND},   {"numericpad", IEQUALIFIER_NUMERICPAD},
    {"repeat", IEQUALIFIER_REPEAT},       {"leftbutton", IEQUALIFIER_LEFTBUTTON},
    {"midbutton", IEQUALIFIER_MIDBUTTON}, {"rbutton", IEQUALIFIER_RBUTTON},
};

// These values are IXSYM_ bits, not qualifier bits. ParseIX translates them into the real
// qualifiers and also records them in ix_QualSame for MatchIX.
constexpr word synonyms[] = {{"shift", IXSYM_SHIFT}, {"caps", IXSYM_CAPS}, {"alt", IXSYM_ALT}};

constexpr word namedkeys[] = {
    {"f1", RAWKEY_F1},         {"f2", RAWKEY_F1 + 1},     {"f3", RAWKEY_F1 + 2},     {"f4", RAWKEY_F1 + 3},
    {"f5", RAWKEY_F1 + 4},     {"f6", RAWKEY_F1 + 5},     {"f7", RAWKEY_F1 + 6},     {"f8", RAWKEY_F1 + 7},
    {"f9", RAWKEY_F1 + 8},     {"f10", RAWKEY_F1 + 9},    {"f11", RAWKEY_F11},       {"f12", RAWKEY_F12},
    {"prtscr", RAWKEY_PRTSCR}, {"esc", RAWKEY_ESC},       {"tab", RAWKEY_TAB},       {"return", RAWKEY_RETURN},
    {"enter", 0x43},           {"backspace", RAWKEY_BACKSPACE}, {"del", RAWKEY_DELETE}, {"delete", RAWKEY_DELETE},
    {"space", RAWKEY_SPACE},   {"help", 0x5F},            {"up", RAWKEY_UP},         {"down", RAWKEY_DOWN},
    {"left", RAWKEY_LEFT},     {"right", RAWKEY_RIGHT},   {"home", RAWKEY_HOME},     {"end", RAWKEY_END},
    {"pageup", RAWKEY_PAGEUP}, {"pagedown", RAWKEY_PAGEDOWN}, {"insert", 0x47},
};

// The US keymap's printable keys: unshifted and shifted character per raw code.
struct keycap {
  UWORD code;
  char plain, shifted;
};
// No character occurs twice, so the first hit in ParseIX is the only one, and the column it is
// found in tells whether Shift is needed.
constexpr keycap keymap[] = {
    {0x00, '`', '~'},  {0x01, '1', '!'},  {0x02, '2', '@'}, {0x03, '3', '#'},  {0x04, '4', '$'},  {0x05, '5', '%'},
    {0x06, '6', '^'},  {0x07, '7', '&'},  {0x08, '8', '*'}, {0x09, '9', '('},  {0x0A, '0', ')'},  {0x0B, '-', '_'},
    {0x0C, '=', '+'},  {0x0D, '\\', '|'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'},  {0x12, 'e', 'E'},  {0x13, 'r', 'R'},
    {0x14, 't', 'T'},  {0x15, 'y', 'Y'},  {0x16, 'u', 'U'}, {0x17, 'i', 'I'},  {0x18, 'o', 'O'},  {0x19, 'p', 'P'},
    {0x1A, '[', '{'},  {0x1B, ']', '}'},  {0x20, 'a', 'A'}, {0x21, 's', 'S'},  {0x22, 'd', 'D'},  {0x23, 'f', 'F'},
    {0x24, 'g', 'G'},  {0x25, 'h', 'H'},  {0x26, 'j', 'J'}, {0x27, 'k', 'K'},  {0x28, 'l', 'L'},  {0x29, ';', ':'},
    {0x2A, '\'', '"'}, {0x31, 'z', 'Z'},  {0x32, 'x', 'X'}, {0x33, 'c', 'C'},  {0x34, 'v', 'V'},  {0x35, 'b', 'B'},
    {0x36, 'n', 'N'},  {0x37, 'm', 'M'},  {0x38, ',', '<'}, {0x39, '.', '>'},  {0x3A, '/', '?'},
};

// Compares whole words, so "f1" never hits "f12". On a miss, value is left unset and must not be
// read.
bool lookup(const std::string& w, const word* table, size_t n, UWORD& value) {
  for (size_t i = 0; i < n; i++)
    if (w == table[i].name) {
      value = table[i].value;
      return true;
    }
  return false;
}

std::string lower(std::string s) {
  // The cast matters: tolower is undefined for a negative char, which bytes above 0x7F can be.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void nomatch(IX* ix) { *ix = IX{IX_VERSION, IX_NOMATCH, 0, 0, 0, 0, 0}; }

}  // namespace

LONG ParseIX(CONST_STRPTR description, IX* ix) {
  if (!ix) return -1;
  // Set before any parsing, so every failing return below leaves the caller with a filter that
  // matches nothing.
  nomatch(ix);
  std::vector<std::string> words;
  for (const char* p = description ? description : ""; *p;) {
    while (*p == ' ' || *p == '\t') p++;
    const char* s = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    // Trailing blanks bring the loop here with p equal to s, and no empty word is added.
    if (p > s) words.emplace_back(s, p);
  }
  if (words.empty()) return 0;  // matches nothing
  // Caps Lock is a lock, not a held key: unless the description names it, it is neither required
  // nor refused ("D" fires for shift+d with Caps Lock on, "ctrl d" with it on or off).
  IX out{IX_VERSION, IECLASS_RAWKEY, 0, 0xFF, 0, UWORD(IX_NORMALQUALS & ~IEQUALIFIER_CAPSLOCK), 0};
  size_t i = 0;
  // The class word is accepted only in first place; later it would fall through to the final else
  // and fail.
  if (lower(words[0]) == "rawkey") i++;
  bool havekey = false;
  for (; i < words.size(); i++) {
    const std::string& w = words[i];
    std::string lw = lower(w);
    UWORD v;
    if (havekey) return -1;  // nothing may follow the key
    if (lookup(lw, qualifiers, std::size(qualifiers), v)) {
      // Setting the bit in both value and mask makes the qualifier required, even one that the
      // default mask ignores.
      out.ix_Qualifier |= v;
      out.ix_QualMask |= v;
    } else if (lookup(lw, synonyms, std::size(synonyms), v)) {
      out.ix_QualSame |= v;
      if (v == IXSYM_CAPS) out.ix_QualMask |= IEQUALIFIER_CAPSLOCK;
      // Both keys of the pair are set here because MatchIX widens a single held key to both before
      // comparing.
      out.ix_Qualifier |= v == IXSYM_SHIFT ? (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT)
                          : v == IXSYM_ALT ? (IEQUALIFIER_LALT | IEQUALIFIER_RALT)
                                           : IEQUALIFIER_CAPSLOCK;
    } else if (lw == "upstroke") {
      // The key code is ORed in later, so the prefix and the key combine whichever is stored
      // first. Without this word only the press matches.
      out.ix_Code |= IECODE_UP_PREFIX;
    } else if (lw == "-upstroke") {
      // Drops the up bit from the compare, so press and release both match.
      out.ix_CodeMask = 0x7F;
    } else if (lookup(lw, namedkeys, std::size(namedkeys), v)) {
      out.ix_Code |= v;
      havekey = true;
    } else if (w.size() == 1) {
      // Uses w, not the lowercased lw, since case selects Shift here: "d" gives code 0x22 alone,
      // "D" gives 0x22 plus the shift pair.
      const keycap* k = nullptr;
      bool shifted = false;
      for (const keycap& c : keymap)
        if (c.plain == w[0] || c.shifted == w[0]) {
          k = &c;
          shifted = c.shifted == w[0];
          break;
        }
      if (!k) return -1;
      out.ix_Code |= k->code;
      if (shifted) {
        out.ix_QualSame |= IXSYM_SHIFT;
        out.ix_Qualifier |= IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT;
      }
      havekey = true;
    } else {
      return -1;
    }
  }
  if (!havekey) return -1;
  // A held key's repeats fire a hotkey again only when the description asks for them with
  // "repeat"; then the first press fires as well.
  if (out.ix_Qualifier & IEQUALIFIER_REPEAT) {
    // The bit leaves both value and mask, so the event's repeat flag no longer matters. In the
    // other branch it is in the mask but not in the value, which refuses repeats.
    out.ix_Qualifier &= UWORD(~IEQUALIFIER_REPEAT);
    out.ix_QualMask &= UWORD(~IEQUALIFIER_REPEAT);
  } else {
    out.ix_QualMask |= IEQUALIFIER_REPEAT;
  }
  *ix = out;
  return 0;
}

BOOL MatchIX(const InputEvent* ev, const IX* ix) {
  if (!ev || !ix || ix->ix_Class == IX_NOMATCH || ev->ie_Class != ix->ix_Class) return FALSE;
  // Masking both sides lets "-upstroke f1" match the release although ix_Code has no up bit.
  if ((ev->ie_Code & ix->ix_CodeMask) != (ix->ix_Code & ix->ix_CodeMask)) return FALSE;
  UWORD q = ev->ie_Qualifier;
  // A synonym pair counts as both keys when either is held, on both sides of the compare.
  struct pair {
    UWORD sym, bits;
  } pairs[] = {{IXSYM_SHIFT, IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT},
               {IXSYM_CAPS, IEQUALIFIER_CAPSLOCK},
               {IXSYM_ALT, IEQUALIFIER_LALT | IEQUALIFIER_RALT}};
  // For "shift a" with only the left shift held, q gains the right shift bit too and equals the
  // stored pair. With neither held nothing is added and the compare fails. For plain "a" the pair
  // is not widened, but a held shift still differs from the required zero.
  for (const pair& p : pairs)
    if ((ix->ix_QualSame & p.sym) && (q & p.bits)) q |= p.bits;
  return (q & ix->ix_QualMask) == (ix->ix_Qualifier & ix->ix_QualMask) ? TRUE : FALSE;
}
