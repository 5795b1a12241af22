// String.mui (see controls.h).
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/mui/controls.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/window.h"

namespace platform::mui {
namespace {

// maxlen counts the closing zero, so the default of 80 holds 79 characters. pos is a byte offset
// from 0 to the length of contents, and may stand after the last character.
struct stringdata {
  std::string contents, accept, reject;
  bool hasaccept = false, hasreject = false, advanceoncr = true, secret = false;
  bool multiline = false;
  LONG maxlen = 80, pos = 0;
  LONG goal = -1, goalpos = -1;  // the column cursor up/down keep, while the cursor stays at goalpos
};

// The lines of a multi-line text: start offset and length of each.
struct line {
  LONG start, length;
};
// The loop runs one past the last character to close the final line, so the result is never empty:
// "" gives one line of length 0, and "ab\n" gives {0, 2} and {3, 0}.
std::vector<line> linesof(const std::string& s) {
  std::vector<line> out;
  LONG start = 0;
  for (LONG i = 0; i <= LONG(s.size()); ++i)
    if (i == LONG(s.size()) || s[size_t(i)] == '\n') {
      out.push_back(line{start, i - start});
      start = i + 1;
    }
  return out;
}
LONG lineat(const std::vector<line>& lines, LONG pos) {
  LONG n = 0;
  while (n + 1 < LONG(lines.size()) && pos >= lines[size_t(n + 1)].start) ++n;
  return n;
}

IPTR stringdispatch(IClass* cl, Object* obj, Msg msg);
const builtinclass registration{{MUIC_String, MUIC_Area, sizeof(stringdata), stringdispatch}};

IClass* stringclass() {
  static IClass* cl = MUI_GetClass(MUIC_String);
  return cl;
}

stringdata* data(Object* obj) {
  IClass* cl = stringclass();
  return obj && isa(obj, cl) ? INST_DATA<stringdata>(cl, obj) : nullptr;
}

void store(stringdata* d, const char* s) {
  d->contents = s ? s : "";
  // A maxlen of 5 keeps 4 characters; 1 or less keeps none. pos is only pulled back into the text,
  // so callers that want it at the end must set it themselves.
  const size_t cap = size_t(std::max<LONG>(1, d->maxlen) - 1);
  if (d->contents.size() > cap) d->contents.resize(cap);
  d->pos = std::min<LONG>(d->pos, LONG(d->contents.size()));
}

LONG integerof(const std::string& s) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && s[i] == '-') neg = true, ++i;
  int64_t v = 0;
  // Stops at the first character that is not a digit and holds the value at 0x7FFFFFFF after each
  // digit, so long input cannot overflow. "-12ab" gives -12, "abc" and "" give 0.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), 0x7FFFFFFF);
  return LONG(neg ? -v : v);
}

IPTR stringdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      TagItem extra[] = {{MUIA_Frame, IPTR(MUIV_Frame_String)}, {MUIA_Background, IPTR(MUII_TextBack)},
                         {TAG_MORE, IPTR(reinterpret_cast<opSet*>(msg)->ops_AttrList)}};
      opSet m = *reinterpret_cast<opSet*>(msg);
      m.ops_AttrList = extra;
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m)));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) stringdata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      // Has to be read before the first store, which cuts to it.
      d->maxlen = LONG(GetTagData(MUIA_String_MaxLen, 80, tags));
      if (IPTR a = GetTagData(MUIA_String_Accept, 0, tags)) d->accept = reinterpret_cast<const char*>(a), d->hasaccept = true;
      if (IPTR r = GetTagData(MUIA_String_Reject, 0, tags)) d->reject = reinterpret_cast<const char*>(r), d->hasreject = true;
      d->advanceoncr = GetTagData(MUIA_String_AdvanceOnCR, TRUE, tags) != 0;
      d->secret = GetTagData(MUIA_String_Secret, FALSE, tags) != 0;
      d->multiline = GetTagData(MUIA_String_MultiLine, FALSE, tags) != 0;
      if (const TagItem* i = FindTagItem(MUIA_String_Integer, tags)) store(d, std::to_string(LONG(i->ti_Data)).c_str());
      // The default is what Integer has just stored, so Contents wins when both are given, and
      // neither leaves an empty string.
      store(d, reinterpret_cast<const char*>(GetTagData(MUIA_String_Contents, IPTR(d->contents.c_str()), tags)));
      d->pos = LONG(d->contents.size());
      return IPTR(o);
    }
    case OM_DISPOSE:
      INST_DATA<stringdata>(cl, obj)->~stringdata();
      return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
      auto* d = INST_DATA<stringdata>(cl, obj);
      auto* set = reinterpret_cast<opSet*>(msg);
      bool redraw = false;
      std::vector<TagItem> copy;
      bool rewrite = false;
      const TagItem* state = set->ops_AttrList;
      // Each tag is applied and also copied. When Contents is among them, the superclass gets the
      // copied list, whose Contents tag points at the stored text; otherwise the original message
      // goes on.
      while (const TagItem* t = NextTagItem(&state)) {
        TagItem c = *t;
        switch (t->ti_Tag) {
          case MUIA_String_Contents:
            store(d, reinterpret_cast<const char*>(t->ti_Data));
            d->pos = LONG(d->contents.size());
            c.ti_Data = IPTR(d->contents.c_str());
            rewrite = true;
            redraw = true;
            break;
          case MUIA_String_Integer:
            store(d, std::to_string(LONG(t->ti_Data)).c_str());
            d->pos = LONG(d->contents.size());
            redraw = true;
            break;
          case MUIA_String_BufferPos:
            d->pos = std::clamp<LONG>(LONG(t->ti_Data), 0, LONG(d->contents.size()));
            redraw = true;
            break;
          case MUIA_String_MaxLen: d->maxlen = LONG(t->ti_Data); store(d, d->contents.c_str()); break;
          case MUIA_String_Accept:
            d->hasaccept = t->ti_Data != 0;
            d->accept = t->ti_Data ? reinterpret_cast<const char*>(t->ti_Data) : "";
            break;
          case MUIA_String_Reject:
            d->hasreject = t->ti_Data != 0;
            d->reject = t->ti_Data ? reinterpret_cast<const char*>(t->ti_Data) : "";
            break;
          case MUIA_String_AdvanceOnCR: d->advanceoncr = t->ti_Data != 0; break;
        }
        copy.push_back(c);
      }
      if (redraw) MUI_Redraw(obj, MADF_DRAWOBJECT);
      if (!rewrite) return DoSuperMethodA(cl, obj, msg);
      // Notifications of Contents see the stored (cut) copy.
      copy.push_back(TagItem{TAG_DONE, 0});
      opSet m = *set;
      m.ops_AttrList = copy.data();
      return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m));
    }
    case OM_GET: {
      auto* d = INST_DATA<stringdata>(cl, obj);
      auto* g = reinterpret_cast<opGet*>(msg);
      IPTR v;
      switch (g->opg_AttrID) {
        // Hands out the object's own buffer; a later change of the text may make the pointer
        // stale.
        case MUIA_String_Contents: v = IPTR(d->contents.c_str()); break;
        case MUIA_String_Integer: v = IPTR(SIPTR(integerof(d->contents))); break;
        case MUIA_String_MaxLen: v = IPTR(d->maxlen); break;
        case MUIA_String_BufferPos: v = IPTR(d->pos); break;
        // 0 when no list is set, which differs from an empty list: that one accepts nothing.
        case MUIA_String_Accept: v = d->hasaccept ? IPTR(d->accept.c_str()) : 0; break;
        case MUIA_String_Reject: v = d->hasreject ? IPTR(d->reject.c_str()) : 0; break;
        // Return makes a new line in a multi-line string, so this reads as FALSE there whatever
        // was set.
        case MUIA_String_AdvanceOnCR: v = d->advanceoncr && !d->multiline; break;
        case MUIA_String_MultiLine: v = d->multiline; break;
        case MUIA_String_Acknowledge: v = IPTR(d->contents.c_str()); break;
        default: return DoSuperMethodA(cl, obj, msg);
      }
      *g->opg_Storage = v;
      return TRUE;
    }
    case MUIM_AskMinMax: {
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      const WORD fh = WORD(_font(obj) ? _font(obj)->tf_YSize : 8);
      mm->MinWidth += 16, mm->DefWidth += 100, mm->MaxWidth += MUI_MAXMAX;
      if (INST_DATA<stringdata>(cl, obj)->multiline) mm->MinHeight += fh, mm->DefHeight += 3 * fh, mm->MaxHeight += MUI_MAXMAX;
      else mm->MinHeight += fh, mm->DefHeight += fh, mm->MaxHeight += fh;
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<stringdata>(cl, obj);
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return 0;
      // One star for each byte, so d->pos means the same place in shown as in contents.
      const std::string shown = d->secret ? std::string(d->contents.size(), '*') : d->contents;
      APTR clip = MUI_AddClipping(_renderinfo(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
      // One row per line (a single-line string is one line); the cursor's line stays in view.
      const std::vector<line> lines = d->multiline ? linesof(shown) : std::vector<line>{{0, LONG(shown.size())}};
      const LONG fh = _font(obj) ? _font(obj)->tf_YSize : 8;
      const LONG cursorline = lineat(lines, d->pos);
      const LONG rows = std::max<LONG>(1, _mheight(obj) / std::max<LONG>(1, fh));
      const LONG first = std::max<LONG>(0, cursorline - rows + 1);
      for (LONG i = first; i < LONG(lines.size()) && i < first + rows; ++i)
        drawtext(rp, _font(obj), _mleft(obj), _mtop(obj) + (i - first) * fh, shown.c_str() + lines[size_t(i)].start,
                 size_t(lines[size_t(i)].length), LOOK_TEXT);
      Object* win = _win(obj);
      IPTR active = 0;
      if (win) GetAttr(MUIA_Window_ActiveObject, win, &active);
      if (active == IPTR(obj)) {
        RastPort m;
        InitRastPort(&m);
        if (_font(obj)) SetFont(&m, _font(obj));
        const line& l = lines[size_t(cursorline)];
        const LONG x = _mleft(obj) + TextLength(&m, shown.c_str() + l.start, ULONG(d->pos - l.start));
        if (d->multiline) fillrect(rp, x, _mtop(obj) + (cursorline - first) * fh, 1, fh, LOOK_FILL);
        else fillrect(rp, x, _mtop(obj), 1, _mheight(obj), LOOK_FILL);
      }
      // No return may be added between setting the clipping and here, or it would stay in place.
      MUI_RemoveClipping(_renderinfo(obj), clip);
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

// Handles one character at a time, each with its own SetAttrs and so its own round of
// notifications. Characters that are filtered out or do not fit, and a backspace at the start, are
// skipped, and the rest still go in.
void type(Object* string, const char* text) {
  for (const char* p = text ? text : ""; *p; ++p) {
    stringdata* d = data(string);
    if (!d) return;
    std::string next = d->contents;
    LONG pos = d->pos;
    if (*p == '\b') {
      if (pos == 0) continue;
      next.erase(size_t(pos - 1), 1);
      --pos;
    } else {
      if (d->hasaccept && d->accept.find(*p) == std::string::npos) continue;
      if (d->hasreject && d->reject.find(*p) != std::string::npos) continue;
      // Checked here because store cuts from the end: inserting into a full text would push out
      // its last character instead of refusing the new one.
      if (LONG(next.size()) >= std::max<LONG>(1, d->maxlen) - 1) continue;
      next.insert(size_t(pos), 1, *p);
      ++pos;
    }
    SetAttrs(string, MUIA_String_Contents, next.c_str(), TAG_DONE);
    // OM_SET puts the cursor at the end of new contents, so the place is restored here. Typing X
    // at 1 in "abc" gives "aXbc" with the cursor at 4, then 2; the min covers an action that
    // shortened the text.
    if ((d = data(string))) d->pos = std::min<LONG>(pos, LONG(d->contents.size()));
  }
}

void enter(Object* string) {
  stringdata* d = data(string);
  if (!d) return;
  // OM_SET has no case of its own for Acknowledge, so the tag just goes on to the superclass and
  // the text stays as it is.
  SetAttrs(string, MUIA_String_Acknowledge, d->contents.c_str(), TAG_DONE);
}

bool stringkey(Object* string, UWORD code) {
  stringdata* d = data(string);
  if (!d) return false;
  if (code == 13 && d->multiline) {
    type(string, "\n");  // a new line, no acknowledge
    return true;
  }
  if (code == 13) {
    enter(string);
    return true;
  }
  const char c[2] = {code == 8 ? '\b' : char(code), 0};
  // Control codes other than backspace and Return are left to the caller, Tab and Escape among
  // them.
  if (code < 32 && code != 8) return false;
  type(string, c);
  return true;
}

bool stringrawkey(Object* string, UWORD code) {
  stringdata* d = data(string);
  if (!d || !d->multiline) return false;
  const std::vector<line> lines = linesof(d->contents);
  const LONG at = lineat(lines, d->pos);
  const line& cur = lines[size_t(at)];
  LONG pos = d->pos;
  switch (code) {
    case RAWKEY_HOME: pos = cur.start; break;
    case RAWKEY_END: pos = cur.start + cur.length; break;
    case RAWKEY_UP:
    case RAWKEY_DOWN: {
      const LONG to = at + (code == RAWKEY_UP ? -1 : 1);
      if (to < 0 || to >= LONG(lines.size())) return true;  // at the first or last line: stays
      // The wanted column is kept while the cursor is still where the last up or down put it. From
      // column 5 of "abcdef\nab\nabcdef", down stops at 9, the end of the short line, and a second
      // down lands at 15, column 5 again.
      const LONG col = d->pos == d->goalpos && d->goal >= 0 ? d->goal : d->pos - cur.start;
      pos = lines[size_t(to)].start + std::min(col, lines[size_t(to)].length);
      SetAttrs(string, MUIA_String_BufferPos, pos, TAG_DONE);
      // Set after SetAttrs, from the position actually reached; moving the cursor elsewhere makes
      // pos differ from goalpos, and the kept column no longer applies.
      if ((d = data(string))) d->goal = col, d->goalpos = d->pos;
      return true;
    }
    default: return false;
  }
  SetAttrs(string, MUIA_String_BufferPos, pos, TAG_DONE);
  return true;
}

bool isstring(Object* obj) { return data(obj) != nullptr; }

}  // namespace platform::mui
