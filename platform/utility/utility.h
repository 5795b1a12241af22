// utility.library: tag lists, hooks, case-insensitive text helpers and the calendar conversion.
//
// Tag lists are arrays of TagItem ended by TAG_DONE. The control tags are interpreted by NextTagItem
// and by everything built on it:
//   TAG_IGNORE  the item is skipped;
//   TAG_MORE    ti_Data points to the next list, which continues this one (the rest of this array is
//               not read);
//   TAG_SKIP    this item and the next ti_Data items are skipped;
//   TAG_DONE    ends the list (TAG_END is the same value).
// Every call accepts a NULL list (an empty list) and a NULL state; none of them allocates except
// CloneTagItems, which fails with NULL (out of memory, or a list longer than 1<<24 items).
// A TAG_MORE chain that loops back on itself is not detected: tag lists are the caller's data.
//
// Hooks: a Hook holds a plain function pointer, h_Entry, which CallHookPkt calls with
// (hook, object, message). h_SubEntry and h_Data are free for the hook's owner (a common use: h_Entry
// is a small adapter that forwards to h_SubEntry). A hook without h_Entry returns 0. An exception
// raised inside a hook travels to CallHookPkt's caller; the platform adds no handler of its own.
//
// All calls are thread-safe: they keep no state.
#pragma once

#include "platform/exec/types.h"

// ---- tags --------------------------------------------------------------------------------------

using Tag = ULONG;

struct TagItem {
  Tag ti_Tag;
  IPTR ti_Data;
};

constexpr Tag TAG_DONE = 0;
constexpr Tag TAG_END = 0;
constexpr Tag TAG_IGNORE = 1;
constexpr Tag TAG_MORE = 2;
constexpr Tag TAG_SKIP = 3;
constexpr Tag TAG_USER = 0x80000000u;

// FilterTagItems logic.
constexpr ULONG TAGFILTER_AND = 0;  // keep the tags listed in the filter
constexpr ULONG TAGFILTER_NOT = 1;  // keep the tags not listed

// The next user item of a list, or NULL at its end. *state starts at the list and is advanced past
// the returned item; control tags are followed as described above. NULL state or *state: NULL.
TagItem* NextTagItem(TagItem** state);
const TagItem* NextTagItem(const TagItem** state);

// The first item with this tag (control tags are not findable), or NULL.
TagItem* FindTagItem(Tag tag, TagItem* list);
const TagItem* FindTagItem(Tag tag, const TagItem* list);

// ti_Data of the first item with this tag, or def when there is none. The first match wins.
IPTR GetTagData(Tag tag, IPTR def, const TagItem* list);

// A flat copy of the list's user items (control tags resolved, TAG_MORE followed) ended by TAG_DONE,
// or NULL when memory runs out. A NULL list gives an empty clone. Free with FreeTagItems.
TagItem* CloneTagItems(const TagItem* list);
void FreeTagItems(TagItem* clone);  // NULL is harmless
// Rewrites a clone from the list it was made from (the list must have the same user items).
void RefreshTagItemClones(TagItem* clone, const TagItem* original);

// Turns the items of list whose tag is (AND) or is not (NOT) in the TAG_DONE-ended filter array
// into TAG_IGNORE. Returns the number of user items still valid. Follows TAG_MORE.
ULONG FilterTagItems(TagItem* list, const Tag* filter, ULONG logic);
// True when tag is in the TAG_DONE-ended array.
BOOL TagInArray(Tag tag, const Tag* array);

// Starts from initial flags; for every tag of boolmap (tag -> flag bits) found in list, sets the
// bits when its data is non-zero and clears them otherwise, in the list's order.
ULONG PackBoolTags(ULONG initial, const TagItem* list, const TagItem* boolmap);

// ---- hooks -------------------------------------------------------------------------------------

struct Hook;
using HOOKFUNC = IPTR (*)(Hook* hook, APTR object, APTR message);

// The list link of a hook (hooks can sit in a list of their owner's).
struct HookLink {
  HookLink* mln_Succ;
  HookLink* mln_Pred;
};

struct Hook {
  HookLink h_MinNode;
  HOOKFUNC h_Entry;     // called by CallHookPkt
  HOOKFUNC h_SubEntry;  // free for the owner
  APTR h_Data;          // free for the owner
};

// hook->h_Entry(hook, object, message); 0 for a NULL hook or a hook without h_Entry.
IPTR CallHookPkt(Hook* hook, APTR object, APTR message);

// ---- text --------------------------------------------------------------------------------------

// Latin-1 case mapping (the system's character set): a-z and 0xE0-0xFE except 0xF7.
UBYTE ToUpper(ULONG c);
UBYTE ToLower(ULONG c);
// Case-insensitive comparisons by ToUpper; <0, 0 or >0. A NULL string sorts before every other.
LONG Stricmp(CONST_STRPTR a, CONST_STRPTR b);
LONG Strnicmp(CONST_STRPTR a, CONST_STRPTR b, LONG length);

// ---- calendar ----------------------------------------------------------------------------------

// A broken-down date. Seconds count from 1978-01-01 00:00:00 (the system's epoch), local time.
struct ClockData {
  UWORD sec;    // 0-59
  UWORD min;    // 0-59
  UWORD hour;   // 0-23
  UWORD mday;   // 1-31
  UWORD month;  // 1-12
  UWORD year;   // 1978-
  UWORD wday;   // 0 Sunday - 6 Saturday
};

// Fills cd from seconds since the epoch. Computed in 64 bits, so dates past 2046 (where a signed
// 32-bit count wraps) and up to the year 65535 convert right; negative seconds give the epoch.
void Amiga2Date(QUAD seconds, ClockData* cd);
// Seconds since the epoch for cd, or 0 when cd is NULL or not a valid date (CheckDate).
QUAD Date2Amiga(const ClockData* cd);
// The seconds of a valid date (year >= 1978, fields in range, day within its month), else 0.
QUAD CheckDate(const ClockData* cd);
