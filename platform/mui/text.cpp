// Text.mui and the escape engine (see text.h).
#include "platform/mui/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/cybergraphics/cybergraphics.h"

#include "platform/mui/muiclass.h"

namespace platform::mui {

// Turns strings with escape sequences into lines of styled runs, then measures and draws them for
// the Text class. The sizing, drawing and query code joins preparse and contents and parses them
// afresh through parsetext, so there is no parsed copy to keep in step after a set. The object
// holds just the two strings and its sizing flags. What runwidth returns for a run has to equal
// what draw advances by, because draw aligns a line with the widths that measure collected.
std::string textline::plain() const {
  std::string s;
  for (const textrun& r : runs) s += r.text;
  return s;
}

// The result has at least one line, so NULL and "" still measure one font line high. Styles and
// alignment carry over "\n": "a\033bB\nc" gives a plain run "a" and a bold run "B" on the first
// line, and a bold run "c" on the second.
std::vector<textline> parsetext(const char* s) {
  std::vector<textline> lines(1);
  if (!s) return lines;
  textalign align = textalign::left;
  textrun style;  // the current style (its text unused)
  bool literal = false;
  auto cur = [&]() -> textrun& {
    std::vector<textrun>& runs = lines.back().runs;
    const auto samestyle = [&](const textrun& r) {
      return r.bold == style.bold && r.italic == style.italic && r.underline == style.underline &&
             r.colour == style.colour && r.colour2 == style.colour2 && r.effect == style.effect;
    };
    // Text joins the last run while the style is unchanged. After an image or picture a new run is
    // needed, because runwidth and draw test those first and would pass over text stored in the
    // same run.
    if (runs.empty() || !samestyle(runs.back()) || !runs.back().image.empty() || runs.back().picture) {
      textrun r = style;
      r.text.clear();
      runs.push_back(r);
    }
    return runs.back();
  };
  // Takes the text between "[" and "]" and moves p behind the "]": from "[FF0000]x" it yields
  // "FF0000" and leaves p at "x". Without a complete pair p stays where it was, and the callers
  // return the lines parsed so far.
  auto bracket = [&](const char*& p, std::string& out) -> bool {
    if (*p != '[') return false;
    const char* end = std::strchr(p, ']');
    if (!end) return false;
    out.assign(p + 1, end);
    p = end + 1;
    return true;
  };
  for (const char* p = s; *p;) {
    if (*p == '\n') {
      lines.push_back(textline{});
      lines.back().align = align;
      ++p;
      continue;
    }
    // The newline test stands before this one, so "\n" still splits lines after \e-. From then on
    // an ESC is an ordinary character of the run.
    if (*p != '\033' || literal) {
      cur().text += *p++;
      continue;
    }
    ++p;
    const char c = *p;
    // An ESC as the last character stops here; the step below would move p past the terminating
    // zero.
    if (!c) break;
    ++p;
    std::string arg;
    switch (c) {
      // Alignment belongs to the whole line, not to a run, so the last of several alignment
      // escapes in one line decides for all of it.
      case 'l': align = textalign::left; lines.back().align = align; break;
      case 'c': align = textalign::centre; lines.back().align = align; break;
      case 'r': align = textalign::right; lines.back().align = align; break;
      case 'b': style.bold = true; break;
      case 'i': style.italic = true; break;
      case 'u': style.underline = true; break;
      // Resets the run style alone; the alignment is held apart from it and stays.
      case 'n': style = textrun{}; break;
      case '-': literal = true; break;
      case 'P':
      case 'p':
        if (!bracket(p, arg)) return lines;
        {
          const ULONG v = ULONG(std::strtoul(arg.c_str(), nullptr, 16));
          ULONG& colour = c == 'P' ? style.colour : style.colour2;
          // Up to six digits get an opaque alpha: "FF0000" becomes 0xFFFF0000. Longer values bring
          // their own, so "80FF0000" stays 0x80FF0000.
          colour = arg.size() > 6 ? v : 0xFF000000 | v;
          if (colour == 0) colour = 0x00000001;  // fully transparent black, not "default"
        }
        break;
      case 't': style.effect = texteffect::outline; break;
      case 's': style.effect = texteffect::shadow; break;
      case 'B': style.effect = texteffect::boldshadow; break;
      case 'I':
      case 'A': {
        if (!bracket(p, arg)) return lines;
        textrun r = style;
        r.text.clear();
        // An empty image string means "not an image", so an empty spec is stored as a blank to
        // keep the run recognisable.
        if (c == 'I') r.image = arg.empty() ? " " : arg;
        else r.picture = IPTR(std::strtoull(arg.c_str(), nullptr, 16));
        lines.back().runs.push_back(r);
        break;
      }
      default:
        break;  // \e0..\e9, \ew, \eo and the unknown: ignored
    }
  }
  return lines;
}

std::string plaintext(const char* s) {
  std::string out;
  const std::vector<textline> lines = parsetext(s);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i].plain();
  }
  return out;
}

namespace {

// Lives in the raw instance memory of the object: OM_NEW constructs it in place and OM_DISPOSE
// destroys it by hand, which the two strings need.
struct textdata {
  std::string contents, preparse;
  bool setmin = true, setmax = false, setvmax = true;
  IPTR hichar = 0;
};

IPTR textdispatch(IClass* cl, Object* obj, Msg msg);
const builtinclass registration{{MUIC_Text, MUIC_Area, sizeof(textdata), textdispatch}};

IClass* textclass() {
  static IClass* cl = MUI_GetClass(MUIC_Text);
  return cl;
}

// Null for a null object or one of another class; the public queries then return empty results.
textdata* data(Object* obj) {
  IClass* cl = textclass();
  return obj && isa(obj, cl) ? INST_DATA<textdata>(cl, obj) : nullptr;
}

// The pixel words follow this header directly, so draw finds them at the record's address plus one
// picturerecord.
struct picturerecord {
  ULONG w, h, r0, r1;
};

// The size of an \eA record; 0 by 0 when it is out of range.
std::pair<ULONG, ULONG> picturesize(IPTR picture) {
  auto* rec = reinterpret_cast<const picturerecord*>(picture);
  if (!rec || rec->w > 4096 || rec->h > 4096) return {0, 0};
  return {rec->w, rec->h};
}

// Where an effect draws the text in the second colour, relative to the text itself, and how
// much wider it makes the run (the text moves right by the left reach).
struct effectshape {
  std::vector<std::pair<LONG, LONG>> offsets;
  LONG left, extra;
  ULONG defaultcolour;
};

const effectshape& shapeof(texteffect e) {
  static const effectshape none{{}, 0, 0, 0};
  // The copies reach one pixel to both sides: the text moves right by 1 and the run grows by 2,
  // which keeps the left copies inside the run's own room.
  static const effectshape outline{{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}, 1, 2,
                                   LOOK_SHINE};
  static const effectshape shadow{{{1, 1}}, 0, 1, LOOK_SHADOW};
  static const effectshape boldshadow{{{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 0, 2, LOOK_SHADOW};
  switch (e) {
    case texteffect::outline: return outline;
    case texteffect::shadow: return shadow;
    case texteffect::boldshadow: return boldshadow;
    default: return none;
  }
}

// Tests image, picture and text in the same order as draw. A bold outlined text of 40 pixels takes
// 40 + 1 + 2 = 43.
LONG runwidth(RastPort* rp, TextFont* f, const textrun& r) {
  const LONG fh = f ? f->tf_YSize : 8;
  if (!r.image.empty()) return fh;
  if (r.picture) return LONG(picturesize(r.picture).first);
  if (r.text.empty()) return 0;
  return TextLength(rp, r.text.c_str(), ULONG(r.text.size())) + (r.bold ? 1 : 0) + shapeof(r.effect).extra;
}

// Width of every line and the height of the block in the font.
void measure(TextFont* f, const std::vector<textline>& lines, LONG* w, LONG* h, std::vector<LONG>* widths) {
  // A temporary RastPort carries the font, so measuring does not depend on the object's own
  // RastPort and leaves that one's font alone.
  RastPort rp;
  InitRastPort(&rp);
  if (f) SetFont(&rp, f);
  *w = 0;
  for (const textline& l : lines) {
    LONG lw = 0;
    // A picture adds to the width but not to the height, which counts font lines; one taller than
    // the font reaches over the lines below.
    for (const textrun& r : l.runs) lw += runwidth(&rp, f, r);
    if (widths) widths->push_back(lw);
    *w = std::max(*w, lw);
  }
  *h = LONG(lines.size()) * (f ? f->tf_YSize : 8);
}

// PreParse goes in front so that its escapes govern the contents: "\033c" before "Hi" centres it,
// and a \e- there makes the contents literal.
std::string full(textdata* d) { return d->preparse + d->contents; }

void draw(Object* obj, textdata* d) {
  RastPort* rp = _rp(obj);
  TextFont* f = _font(obj);
  if (!rp) return;
  IPTR disabled = 0;
  GetAttr(MUIA_Disabled, obj, &disabled);
  const std::string s = full(d);
  const std::vector<textline> lines = parsetext(s.c_str());
  LONG w, h;
  std::vector<LONG> widths;
  measure(f, lines, &w, &h, &widths);
  const LONG fh = f ? f->tf_YSize : 8;
  // A block larger than the inner box gets negative offsets when centred and sticks out on both
  // sides; the clipping cuts it at the box. Leaving the loop early would skip the removal at the
  // end.
  APTR clip = MUI_AddClipping(_renderinfo(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
  LONG y = _mtop(obj) + (_mheight(obj) - h) / 2;
  for (size_t i = 0; i < lines.size(); ++i, y += fh) {
    LONG x = _mleft(obj);
    // In a box 100 wide a line of 40 starts 30 pixels in when centred and 60 when right-aligned.
    if (lines[i].align == textalign::centre) x += (_mwidth(obj) - widths[i]) / 2;
    if (lines[i].align == textalign::right) x += _mwidth(obj) - widths[i];
    for (const textrun& r : lines[i].runs) {
      if (!r.image.empty()) {
        drawimagespec(rp, imagespecnumber(r.image.c_str()), x, y, fh, fh, false);
        x += fh;
      } else if (r.picture) {
        const auto [pw, ph] = picturesize(r.picture);
        const ULONG* px = reinterpret_cast<const ULONG*>(reinterpret_cast<const picturerecord*>(r.picture) + 1);
        if (pw && ph) WritePixelArrayAlpha(px, 0, 0, pw * 4, rp, x, y, LONG(pw), LONG(ph), 0xFFFFFFFF);
        x += LONG(pw);
      } else {
        const ULONG colour = disabled ? LOOK_GHOST : r.colour ? r.colour : LOOK_TEXT;
        // The same room with or without the effect drawn, so that layout never depends on state.
        const effectshape& e = shapeof(r.effect);
        const ULONG second = r.colour2 ? r.colour2 : e.defaultcolour;
        const LONG tx = x + e.left;
        // The effect copies go first so that the text itself, drawn next, lies over them.
        if (!disabled)
          for (const auto& [dx, dy] : e.offsets)
            drawtext(rp, f, tx + dx, y + dy, r.text.c_str(), r.text.size(), second, r.bold);
        const LONG tw = drawtext(rp, f, tx, y, r.text.c_str(), r.text.size(), colour, r.bold);
        if (r.underline) fillrect(rp, tx, y + (f ? f->tf_Baseline : 6) + 1, tw, 1, colour);
        // An empty run takes no effect room, just as runwidth counts it as 0.
        x += tw + (r.text.empty() ? 0 : e.extra);
      }
    }
  }
  MUI_RemoveClipping(_renderinfo(obj), clip);
}

IPTR textdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) textdata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      // The test also keeps a null pointer from the string assignment, which would be undefined
      // behaviour.
      if (IPTR v = GetTagData(MUIA_Text_Contents, 0, tags)) d->contents = reinterpret_cast<const char*>(v);
      if (IPTR v = GetTagData(MUIA_Text_PreParse, 0, tags)) d->preparse = reinterpret_cast<const char*>(v);
      d->setmin = GetTagData(MUIA_Text_SetMin, TRUE, tags) != 0;
      d->setmax = GetTagData(MUIA_Text_SetMax, FALSE, tags) != 0;
      d->setvmax = GetTagData(MUIA_Text_SetVMax, TRUE, tags) != 0;
      d->hichar = GetTagData(MUIA_Text_HiChar, 0, tags);
      return IPTR(o);
    }
    case OM_DISPOSE:
      // The strings must be destroyed before the superclass call, which frees the memory they live
      // in.
      INST_DATA<textdata>(cl, obj)->~textdata();
      return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
      auto* d = INST_DATA<textdata>(cl, obj);
      bool redraw = false;
      const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      // One list may set both strings; they share a single redraw after the loop. The sizing flags
      // are read in OM_NEW and not here.
      while (const TagItem* t = NextTagItem(&state)) {
        if (t->ti_Tag == MUIA_Text_Contents) {
          d->contents = t->ti_Data ? reinterpret_cast<const char*>(t->ti_Data) : "";
          redraw = true;
        } else if (t->ti_Tag == MUIA_Text_PreParse) {
          d->preparse = t->ti_Data ? reinterpret_cast<const char*>(t->ti_Data) : "";
          redraw = true;
        }
      }
      if (redraw) MUI_Redraw(obj, MADF_DRAWOBJECT);
      return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET: {
      auto* d = INST_DATA<textdata>(cl, obj);
      auto* g = reinterpret_cast<opGet*>(msg);
      // The caller gets a pointer into the object's own string, which holds until that string is
      // set again or the object is disposed of.
      if (g->opg_AttrID == MUIA_Text_Contents) {
        *g->opg_Storage = IPTR(d->contents.c_str());
        return TRUE;
      }
      if (g->opg_AttrID == MUIA_Text_PreParse) {
        *g->opg_Storage = IPTR(d->preparse.c_str());
        return TRUE;
      }
      break;
    }
    case MUIM_AskMinMax: {
      auto* d = INST_DATA<textdata>(cl, obj);
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      if (!mm) return 0;
      const std::string s = full(d);
      LONG w, h;
      measure(_font(obj), parsetext(s.c_str()), &w, &h, nullptr);
      // The sizes are added to what the struct already holds. With the default flags a text 120
      // wide adds 120 to the minimum and default width and MUI_MAXMAX to the maximum, while all
      // three heights grow by h.
      mm->MinWidth = WORD(mm->MinWidth + (d->setmin ? w : 0));
      mm->DefWidth = WORD(mm->DefWidth + w);
      mm->MaxWidth = WORD(mm->MaxWidth + (d->setmax ? w : MUI_MAXMAX));
      mm->MinHeight = WORD(mm->MinHeight + h);
      mm->DefHeight = WORD(mm->DefHeight + h);
      mm->MaxHeight = WORD(mm->MaxHeight + (d->setvmax ? h : MUI_MAXMAX));
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      // The superclass has drawn by now, so the text lands on top of it. A draw without
      // MADF_DRAWOBJECT leaves the text as it is.
      if (reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT) draw(obj, INST_DATA<textdata>(cl, obj));
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

std::string shownplain(Object* text) {
  textdata* d = data(text);
  return d ? plaintext(full(d).c_str()) : std::string();
}

// The runs are copies and outlive the parse, but a picture address in them still points to the
// record the text named.
std::vector<textrun> shownpictures(Object* text) {
  std::vector<textrun> out;
  textdata* d = data(text);
  if (!d) return out;
  for (const textline& l : parsetext(full(d).c_str()))
    for (const textrun& r : l.runs)
      if (!r.image.empty() || r.picture) out.push_back(r);
  return out;
}

std::string shownraw(Object* text) {
  textdata* d = data(text);
  return d ? full(d) : std::string();
}

}  // namespace platform::mui
