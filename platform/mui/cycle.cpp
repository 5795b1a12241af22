// Cycle.mui, Gauge.mui and Image.mui (see controls.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/mui/controls.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/text.h"

namespace platform::mui {
namespace {

// Measures a text without escapes in a font.
LONG width(TextFont* f, const std::string& s) {
  // A private RastPort lets a text be measured while the object has no RastPort of its own, as
  // when sizes are asked for before drawing. With a null font the one set by InitRastPort stays.
  // Callers pass text through plaintext first, since escape characters would count towards the
  // width.
  RastPort m;
  InitRastPort(&m);
  if (f) SetFont(&m, f);
  return TextLength(&m, s.c_str(), ULONG(s.size()));
}

// Sizing and drawing both take the height from here, so the 8 used without a font stays the same
// in the layout and on the screen.
LONG fontheight(Object* obj) { return _font(obj) ? _font(obj)->tf_YSize : 8; }

// ---- Cycle.mui ---------------------------------------------------------------------------------

struct cycledata {
  // Filled in OM_NEW only and copied, so the caller's array need not outlive the creation. Active
  // is an index into it and stays within 0..size-1, or 0 when there are no entries.
  std::vector<std::string> entries;
  LONG active = 0;
};

// Turns a requested value into a valid index without storing it. With 3 entries and active 2, Next
// gives (2 + 1) % 3 = 0; with active 0, Prev gives (0 + 3 - 1) % 3 = 2, where the added n keeps
// the remainder from going negative. A plain 7 becomes 2. The empty case must come first, as n
// divides below.
LONG clampcycle(const cycledata* d, IPTR v) {
  const LONG n = LONG(d->entries.size());
  if (n == 0) return 0;
  if (v == MUIV_Cycle_Active_Next) return (d->active + 1) % n;
  if (v == MUIV_Cycle_Active_Prev) return (d->active + n - 1) % n;
  return std::clamp<LONG>(LONG(v), 0, n - 1);
}

IPTR cycledispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      TagItem extra[] = {{MUIA_Frame, IPTR(MUIV_Frame_Button)}, {MUIA_Background, IPTR(MUII_ButtonBack)},
                         {MUIA_InputMode, IPTR(MUIV_InputMode_RelVerify)},
                         {TAG_MORE, IPTR(reinterpret_cast<opSet*>(msg)->ops_AttrList)}};
      // The superclass gets a copy of the message with the longer list, so the caller's message
      // keeps its own list, which is read again below.
      opSet m = *reinterpret_cast<opSet*>(msg);
      m.ops_AttrList = extra;
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m)));
      if (!o) return 0;
      // The instance memory is raw, so the C++ members are constructed in place, and only once the
      // superclass has made the object.
      auto* d = new (INST_DATA(cl, o)) cycledata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      if (auto** e = reinterpret_cast<const char**>(GetTagData(MUIA_Cycle_Entries, 0, tags)))
        for (; *e; ++e) d->entries.emplace_back(*e);
      // Must follow the filling of entries, because the clamp needs their number. Active is still
      // 0 here, so Next given at creation selects entry 1 when there are at least two.
      d->active = clampcycle(d, GetTagData(MUIA_Cycle_Active, 0, tags));
      return IPTR(o);
    }
    case OM_DISPOSE:
      // The destructor frees the strings and has to run before the superclass call, which gives up
      // the memory they live in.
      INST_DATA<cycledata>(cl, obj)->~cycledata();
      return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
      auto* d = INST_DATA<cycledata>(cl, obj);
      auto* set = reinterpret_cast<opSet*>(msg);
      std::vector<const TagItem*> drop;
      std::vector<std::pair<const TagItem*, IPTR>> edits;
      bool release = false, redraw = false;
      const TagItem* state = set->ops_AttrList;
      while (const TagItem* t = NextTagItem(&state)) {
        if (t->ti_Tag == MUIA_Cycle_Active) {
          // The new index is stored before the superclass sees the set, so a handler reading
          // Active during that call gets the new value. An unchanged index is listed in drop, and
          // a request that differs from the resulting index, such as Next, is listed in edits with
          // the real index.
          const LONG a = clampcycle(d, t->ti_Data);
          if (a == d->active) drop.push_back(t);
          else d->active = a, redraw = true;
          if (IPTR(a) != t->ti_Data) edits.emplace_back(t, IPTR(a));
        } else if (t->ti_Tag == MUIA_Pressed && !t->ti_Data) {
          // The old pressed state has to be read before the superclass call can change it. Only a
          // change from pressed to not pressed counts as a release; clearing Pressed on an idle
          // gadget does not advance the entry.
          IPTR pressed = 0;
          GetAttr(MUIA_Pressed, obj, &pressed);
          release = pressed != 0;
        }
      }
      IPTR r = DoSuperSetEdited(cl, obj, set, drop, edits);
      if (redraw) MUI_Redraw(obj, MADF_DRAWOBJECT);
      // Advancing comes last, as a set of its own, so it passes through this same case and gets
      // the wrap, the redraw and the change check.
      if (release) SetAttrs(obj, MUIA_Cycle_Active, MUIV_Cycle_Active_Next, TAG_DONE);
      return r;
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      if (g->opg_AttrID == MUIA_Cycle_Active) return *g->opg_Storage = IPTR(INST_DATA<cycledata>(cl, obj)->active), TRUE;
      break;
    }
    case MUIM_AskMinMax: {
      auto* d = INST_DATA<cycledata>(cl, obj);
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      LONG w = 0;
      // The widest entry decides, so changing Active never needs a new layout. With a widest entry
      // of 40 and a font height of 8, the width asked for is 40 + 8 + 4 = 52.
      for (const std::string& e : d->entries) w = std::max(w, width(_font(obj), plaintext(e.c_str())));
      const LONG fh = fontheight(obj);
      w += fh + 4;  // the cycle mark
      mm->MinWidth = WORD(mm->MinWidth + w), mm->DefWidth = WORD(mm->DefWidth + w), mm->MaxWidth = WORD(mm->MaxWidth + MUI_MAXMAX);
      mm->MinHeight = WORD(mm->MinHeight + fh), mm->DefHeight = WORD(mm->DefHeight + fh), mm->MaxHeight = WORD(mm->MaxHeight + fh);
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<cycledata>(cl, obj);
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return 0;
      const LONG fh = fontheight(obj);
      IPTR disabled = 0;
      GetAttr(MUIA_Disabled, obj, &disabled);
      const ULONG ink = disabled ? LOOK_GHOST : LOOK_TEXT;
      drawimagespec(rp, MUII_Cycle, _mleft(obj), _mtop(obj) + (_mheight(obj) - fh) / 2, fh, fh, false, disabled != 0);
      fillrect(rp, _mleft(obj) + fh + 1, _mtop(obj), 1, _mheight(obj), LOOK_SHADOW);
      if (!d->entries.empty()) {
        const std::string s = plaintext(d->entries[size_t(d->active)].c_str());
        const LONG avail = _mwidth(obj) - fh - 4;
        // Centres the text in the space right of the mark. For an inner width of 100, height 8 and
        // text width 40, avail is 88 and the text starts at 8 + 4 + 24 = 36. The lower limit of 0
        // makes a text that is too wide start right of the mark instead of over it.
        drawtext(rp, _font(obj), _mleft(obj) + fh + 4 + std::max<LONG>(0, (avail - width(_font(obj), s)) / 2),
                 _mtop(obj) + (_mheight(obj) - fh) / 2, s.c_str(), s.size(), ink);
      }
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

// The registered size must be that of the struct OM_NEW constructs in the instance memory.
const builtinclass cycleregistration{{MUIC_Cycle, MUIC_Area, sizeof(cycledata), cycledispatch}};

// ---- Gauge.mui ---------------------------------------------------------------------------------

struct gaugedata {
  // Both are kept as given, even when current is outside 0..max; the limits are applied only while
  // drawing.
  LONG current = 0, max = 100;
  bool horiz = false;
  std::string info, font;
};

// The class is looked up at the first call, not during static initialisation, and then kept.
IClass* gaugeclass() {
  static IClass* cl = MUI_GetClass(MUIC_Gauge);
  return cl;
}

IPTR gaugedispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      // The gauge's font text is the area's font unless MUIA_Font is given as well.
      const IPTR font = GetTagData(MUIA_Gauge_Font, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList);
      // TAG_IGNORE makes this slot vanish when no gauge font was given, so one array serves both
      // cases.
      TagItem extra[] = {{font ? MUIA_Font : TAG_IGNORE, font},
                         {TAG_MORE, IPTR(reinterpret_cast<opSet*>(msg)->ops_AttrList)}};
      opSet m = *reinterpret_cast<opSet*>(msg);
      m.ops_AttrList = extra;
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m)));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) gaugedata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      // The length is bounded by maxfonttext, so a longer text is cut and reading stops there.
      if (font) d->font.assign(reinterpret_cast<const char*>(font), strnlen(reinterpret_cast<const char*>(font), maxfonttext));
      d->current = LONG(GetTagData(MUIA_Gauge_Current, 0, tags));
      d->max = LONG(GetTagData(MUIA_Gauge_Max, 100, tags));
      d->horiz = GetTagData(MUIA_Gauge_Horiz, FALSE, tags) != 0;
      if (IPTR s = GetTagData(MUIA_Gauge_InfoText, 0, tags)) d->info = reinterpret_cast<const char*>(s);
      return IPTR(o);
    }
    case OM_DISPOSE:
      INST_DATA<gaugedata>(cl, obj)->~gaugedata();
      return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
      auto* d = INST_DATA<gaugedata>(cl, obj);
      bool redraw = false;
      const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      while (const TagItem* t = NextTagItem(&state)) {
        switch (t->ti_Tag) {
          // These sets redraw even when the value is the same. Each is stored first, so both the
          // redraw and the superclass call meet the new state.
          case MUIA_Gauge_Current: d->current = LONG(t->ti_Data); redraw = true; break;
          case MUIA_Gauge_Max: d->max = LONG(t->ti_Data); redraw = true; break;
          case MUIA_Gauge_InfoText: d->info = t->ti_Data ? reinterpret_cast<const char*>(t->ti_Data) : ""; redraw = true; break;
        }
      }
      if (redraw) MUI_Redraw(obj, MADF_DRAWOBJECT);
      return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET: {
      auto* d = INST_DATA<gaugedata>(cl, obj);
      auto* g = reinterpret_cast<opGet*>(msg);
      switch (g->opg_AttrID) {
        case MUIA_Gauge_Current: *g->opg_Storage = IPTR(SIPTR(d->current)); return TRUE;
        case MUIA_Gauge_Max: *g->opg_Storage = IPTR(SIPTR(d->max)); return TRUE;
        // The caller gets a pointer into the object's own string, valid until InfoText is set
        // again or the object is disposed.
        case MUIA_Gauge_InfoText: *g->opg_Storage = IPTR(d->info.c_str()); return TRUE;
        case MUIA_Gauge_Horiz: *g->opg_Storage = d->horiz; return TRUE;
        case MUIA_Gauge_Font: *g->opg_Storage = d->font.empty() ? 0 : IPTR(d->font.c_str()); return TRUE;
      }
      break;
    }
    case MUIM_AskMinMax: {
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      const WORD fh = WORD(fontheight(obj));
      // The width does not depend on InfoText, so a new text needs no new layout. The height is
      // fixed at one line.
      mm->MinWidth += 20, mm->DefWidth += 100, mm->MaxWidth += MUI_MAXMAX;
      mm->MinHeight += fh, mm->DefHeight += fh, mm->MaxHeight += fh;
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<gaugedata>(cl, obj);
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return 0;
      // Limits the bar, not the text: with Max 100 and Current 150 the bar is full while the text
      // shows 150. A Max of 0 or less gives no bar and avoids the division.
      const LONG cur = std::clamp<LONG>(d->current, 0, std::max<LONG>(0, d->max));
      // The product is taken in 64 bits because width times value can exceed a LONG. A width of
      // 200 at 25 of 100 fills 50 pixels; fractions are cut off.
      const LONG fill = d->max > 0 ? LONG(int64_t(_mwidth(obj)) * cur / d->max) : 0;
      fillrect(rp, _mleft(obj), _mtop(obj), fill, _mheight(obj), LOOK_FILL);
      const std::string s = plaintext(formatvalue(d->info.c_str(), d->current).c_str());
      drawtext(rp, _font(obj), _mleft(obj) + (_mwidth(obj) - width(_font(obj), s)) / 2,
               _mtop(obj) + (_mheight(obj) - fontheight(obj)) / 2, s.c_str(), s.size(), LOOK_TEXT);
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

const builtinclass gaugeregistration{{MUIC_Gauge, MUIC_Area, sizeof(gaugedata), gaugedispatch}};

// ---- Image.mui ---------------------------------------------------------------------------------

struct imagedata {
  // Holds plain values only, which is why the class has no OM_DISPOSE case; a member owning memory
  // would need one.
  LONG spec = 0;
  bool freevert = false, freehoriz = false;
};

IPTR imagedispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) imagedata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      const IPTR spec = GetTagData(MUIA_Image_Spec, 0, tags);
      // One tag carries either a number or a text pointer, told apart by size: values up to 0xFFFF
      // are numbers, larger ones addresses. OM_GET returns the resulting number in both cases.
      d->spec = spec > 0xFFFF ? imagespecnumber(reinterpret_cast<const char*>(spec)) : LONG(spec);
      d->freevert = GetTagData(MUIA_Image_FreeVert, FALSE, tags) != 0;
      d->freehoriz = GetTagData(MUIA_Image_FreeHoriz, FALSE, tags) != 0;
      return IPTR(o);
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      if (g->opg_AttrID == MUIA_Image_Spec) return *g->opg_Storage = IPTR(INST_DATA<imagedata>(cl, obj)->spec), TRUE;
      break;
    }
    case MUIM_AskMinMax: {
      auto* d = INST_DATA<imagedata>(cl, obj);
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      const WORD fh = WORD(fontheight(obj));
      // A free direction may grow without a practical limit, and drawing then uses the whole inner
      // box; otherwise it is fixed at the font's height.
      mm->MinWidth += fh, mm->DefWidth += fh, mm->MaxWidth = WORD(mm->MaxWidth + (d->freehoriz ? MUI_MAXMAX : fh));
      mm->MinHeight += fh, mm->DefHeight += fh, mm->MaxHeight = WORD(mm->MaxHeight + (d->freevert ? MUI_MAXMAX : fh));
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<imagedata>(cl, obj);
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return 0;
      IPTR selected = 0, disabled = 0;
      GetAttr(MUIA_Selected, obj, &selected);
      GetAttr(MUIA_Disabled, obj, &disabled);
      drawimagespec(rp, d->spec, _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj), selected != 0, disabled != 0);
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

const builtinclass imageregistration{{MUIC_Image, MUIC_Area, sizeof(imagedata), imagedispatch}};

}  // namespace

std::string gaugetext(Object* gauge) {
  // INST_DATA needs the gauge class itself, not the object's own class, to find the data in an
  // object of a subclass. Null or another kind of object gives an empty text.
  IClass* cl = gaugeclass();
  if (!gauge || !isa(gauge, cl)) return "";
  gaugedata* d = INST_DATA<gaugedata>(cl, gauge);
  return plaintext(formatvalue(d->info.c_str(), d->current).c_str());
}

}  // namespace platform::mui
