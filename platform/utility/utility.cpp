// utility.library: tag lists, hooks, text and calendar helpers.
#include "platform/utility/utility.h"

#include <new>

#include "platform/exec/faults.h"
#include "platform/exec/exec.h"

// ---- tags --------------------------------------------------------------------------------------

namespace {

// Walks a list past its control items. state moves to the item behind the one returned and becomes
// null at the end, so a further call gives null again.
template <typename T>
T* nexttag(T** state) {
  if (!state) return nullptr;
  T* t = *state;
  while (t) {
    switch (t->ti_Tag) {
      case TAG_DONE:
        *state = nullptr;
        return nullptr;
      case TAG_IGNORE:
        ++t;
        break;
      case TAG_MORE:
        t = reinterpret_cast<T*>(t->ti_Data);
        break;
      case TAG_SKIP:
        // ti_Data counts the items to skip after this one: 2 moves on by 3.
        t += 1 + t->ti_Data;
        break;
      default:
        *state = t + 1;
        return t;
    }
  }
  *state = nullptr;
  return nullptr;
}

template <typename T>
T* findtag(Tag tag, T* list) {
  T* state = list;
  while (T* t = nexttag(&state))
    if (t->ti_Tag == tag) return t;
  return nullptr;
}

// Bounds the count in CloneTagItems: a list whose TAG_MORE leads back to its own earlier items
// would otherwise be counted without end.
constexpr uint64_t maxclone = uint64_t(1) << 24;

}  // namespace

TagItem* NextTagItem(TagItem** state) { return nexttag(state); }
const TagItem* NextTagItem(const TagItem** state) { return nexttag(state); }

TagItem* FindTagItem(Tag tag, TagItem* list) { return findtag(tag, list); }
const TagItem* FindTagItem(Tag tag, const TagItem* list) { return findtag(tag, list); }

IPTR GetTagData(Tag tag, IPTR def, const TagItem* list) {
  const TagItem* t = findtag(tag, list);
  return t ? t->ti_Data : def;
}

// Counts first and then copies, so list must not change in between. The chains are followed, which
// makes the clone one flat array without control items; a null list gives just TAG_DONE. The
// caller owns the result and releases it with FreeTagItems.
TagItem* CloneTagItems(const TagItem* list) {
  uint64_t n = 0;
  const TagItem* state = list;
  while (nexttag(&state))
    if (++n > maxclone) return nullptr;
  if (platform::faultpoint("CloneTagItems")) return nullptr;
  TagItem* clone = new (std::nothrow) TagItem[n + 1];
  if (!clone) return nullptr;
  uint64_t i = 0;
  state = list;
  while (const TagItem* t = nexttag(&state)) clone[i++] = *t;
  clone[i] = TagItem{TAG_DONE, 0};
  return clone;
}

void FreeTagItems(TagItem* clone) { delete[] clone; }

void RefreshTagItemClones(TagItem* clone, const TagItem* original) {
  if (!clone) return;
  const TagItem* state = original;
  TagItem* c = clone;
  // Steps through the clone entry by entry and not with nexttag, so items that FilterTagItems
  // turned into TAG_IGNORE are filled again. The clone's own length is the limit: further items of
  // original are left out.
  while (c->ti_Tag != TAG_DONE) {
    const TagItem* t = nexttag(&state);
    if (!t) {
      c->ti_Tag = TAG_DONE;
      c->ti_Data = 0;
      return;
    }
    *c++ = *t;
  }
}

BOOL TagInArray(Tag tag, const Tag* array) {
  if (!array) return FALSE;
  for (; *array != TAG_DONE; ++array)
    if (*array == tag) return TRUE;
  return FALSE;
}

ULONG FilterTagItems(TagItem* list, const Tag* filter, ULONG logic) {
  ULONG valid = 0;
  TagItem* state = list;
  while (TagItem* t = nexttag(&state)) {
    bool listed = TagInArray(t->ti_Tag, filter);
    // A null filter lists nothing, so TAGFILTER_NOT then keeps all items and any other logic drops
    // them all.
    bool keep = logic == TAGFILTER_NOT ? !listed : listed;
    if (keep)
      ++valid;
    else
      t->ti_Tag = TAG_IGNORE;
  }
  return valid;
}

ULONG PackBoolTags(ULONG initial, const TagItem* list, const TagItem* boolmap) {
  ULONG flags = initial;
  const TagItem* state = list;
  // Later items override earlier ones. Where boolmap gives a tag the bits 0x4, an initial 0x1
  // becomes 0x5 for nonzero data and 0x1 again for a later zero.
  while (const TagItem* t = nexttag(&state)) {
    const TagItem* m = findtag(t->ti_Tag, boolmap);
    if (!m) continue;
    if (t->ti_Data)
      flags |= ULONG(m->ti_Data);
    else
      flags &= ~ULONG(m->ti_Data);
  }
  return flags;
}

// ---- hooks -------------------------------------------------------------------------------------

IPTR CallHookPkt(Hook* hook, APTR object, APTR message) {
  if (!hook || !hook->h_Entry) return 0;
  return hook->h_Entry(hook, object, message);
}

// ---- text --------------------------------------------------------------------------------------

UBYTE ToUpper(ULONG c) {
  c &= 0xFF;
  // Covers the Latin-1 letters too: 0xE9 becomes 0xC9. 0xF7 is the division sign and 0xFF has no
  // capital in that set, so both stay as they are.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return UBYTE(c - 0x20);
  return UBYTE(c);
}

UBYTE ToLower(ULONG c) {
  c &= 0xFF;
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return UBYTE(c + 0x20);
  return UBYTE(c);
}

LONG Strnicmp(CONST_STRPTR a, CONST_STRPTR b, LONG length) {
  if (a == b || length <= 0) return 0;
  if (!a) return -1;
  if (!b) return 1;
  for (LONG i = 0; i < length; ++i) {
    LONG ca = ToUpper(UBYTE(a[i]));
    LONG cb = ToUpper(UBYTE(b[i]));
    if (ca != cb) return ca - cb;
    // Both strings end here. Without this test the loop would read past their ends, as Stricmp
    // passes the largest LONG for length.
    if (ca == 0) return 0;
  }
  return 0;
}

LONG Stricmp(CONST_STRPTR a, CONST_STRPTR b) { return Strnicmp(a, b, 0x7FFFFFFF); }

// ---- calendar ----------------------------------------------------------------------------------

namespace {

constexpr int64_t epochdays = 2922;  // days from 1970-01-01 to 1978-01-01

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
int64_t daysfromcivil(int64_t y, unsigned m, unsigned d) {
  // Years run from March, which puts the leap day last. 1978-01-01 counts as day 306 of year 1977:
  // 4 * 146097 + 138002 - 719468 = 2922.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

void civilfromdays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  // Undoes daysfromcivil with the same March years: 2922 + 719468 = 722390 is era 4, day 138002,
  // so year 1977, day 306 and mp 10. That is January, which moves the year on to 1978.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table; CheckDate tests the month before it calls this.
unsigned monthdays(int64_t y, unsigned m) {
  static const unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

}  // namespace

void Amiga2Date(QUAD seconds, ClockData* cd) {
  if (!cd) return;
  if (seconds < 0) seconds = 0;
  // The year field is 16 bits: later dates clamp to the last second of 65535.
  const QUAD maxseconds = (daysfromcivil(65535, 12, 31) - epochdays) * 86400 + 86399;
  if (seconds > maxseconds) seconds = maxseconds;
  // 90061 seconds give day 1 and a rest of 3661: Monday 1978-01-02, 01:01:01.
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  int64_t y;
  unsigned m, d;
  civilfromdays(days + epochdays, y, m, d);
  cd->sec = UWORD(rest % 60);
  cd->min = UWORD(rest / 60 % 60);
  cd->hour = UWORD(rest / 3600);
  cd->mday = UWORD(d);
  cd->month = UWORD(m);
  cd->year = UWORD(y);
  cd->wday = UWORD(days % 7);  // 1978-01-01 was a Sunday
}

// A result of 0 stands for an invalid date and also for the epoch itself, 1978-01-01 00:00:00.
// wday is not looked at.
QUAD CheckDate(const ClockData* cd) {
  if (!cd) return 0;
  if (cd->year < 1978 || cd->month < 1 || cd->month > 12 || cd->mday < 1 ||
      cd->mday > monthdays(cd->year, cd->month) || cd->hour > 23 || cd->min > 59 || cd->sec > 59)
    return 0;
  int64_t days = daysfromcivil(cd->year, cd->month, cd->mday) - epochdays;
  return QUAD(days) * 86400 + cd->hour * 3600 + cd->min * 60 + cd->sec;
}

QUAD Date2Amiga(const ClockData* cd) { return CheckDate(cd); }

// OpenLibrary("utility.library") finds us; the calls are plain globals.
namespace {
const bool registered = (platform::addbuiltinlibrary("utility.library", 50, 0), true);
}  // namespace
