// Area.mui: box, frame, background, font, state and input modes (see area.h).
#include "platform/mui/area.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/layers/layers.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"

namespace platform::mui {

// Instance data of an area. It holds std::string members, so OM_NEW constructs it in place in the
// raw instance memory and OM_DISPOSE runs its destructor by hand. `pub` is the part that
// muiAreaData hands to other code, so its address is good only while the object lives.
struct areadata {
  MUI_AreaData pub{};
  LONG frame = MUIV_Frame_None;
  LONG inner[4] = {-1, -1, -1, -1};  // left, top, right, bottom; -1: the frame's default
  LONG hweight = 100, vweight = 100;
  LONG fixw = 0, fixh = 0, maxw = 0, maxh = 0;
  std::string fixwtxt, fixhtxt;
  bool hasfixwtxt = false, hasfixhtxt = false;
  IPTR background = IPTR(~0);  // ~0: none given
  // Owns a textual background; `background` then points into this string, so change the two
  // together through setbackground.
  std::string bgcopy;
  IPTR fontspec = 0;
  TextFont* ownfont = nullptr;  // opened for a MUIV_Font_* spec or a font text between Setup and Cleanup
  std::string fonttext;         // MUIA_Font given as "Family/size"
  bool hasfonttext = false, fontwarned = false;
  bool selected = false, disabled = false, pressed = false, showselstate = true, fillarea = true;
  bool cyclechain = false, draggable = false, dropable = false, doublebuffer = false, showme = true;
  IPTR drawstyle = 0;
  LONG inputmode = MUIV_InputMode_None;
  std::string shorthelp;
  bool hasshorthelp = false;
  IPTR contextmenu = 0, frametitle = 0;
  LONG titleh = 0;  // a framed object's title band, from its font at Setup (0: no title)
  LONG timer = 0;
  // `held` is true while a RelVerify press is in progress. `inside` remembers whether the pointer
  // was over the box at the last event, so that Selected is set only when the pointer crosses the
  // edge.
  bool held = false, inside = false;
  // While set, layoutobject uses `pin` in place of the box its caller passes.
  bool pinned = false;
  IBox pin{};
};

namespace {

IPTR areadispatch(IClass* cl, Object* obj, Msg msg);
const builtinclass registration{{MUIC_Area, MUIC_Notify, sizeof(areadata), areadispatch}};

// The class is looked up on the first call, not during static initialisation, so it does not
// depend on the order in which the static registrations run.
IClass* areaclass() {
  static IClass* cl = MUI_GetClass(MUIC_Area);
  return cl;
}

// Gives NULL for a NULL object and for one that is not an area, so it doubles as a type test. Code
// that has just triggered notifications compares data(obj) with its old pointer before touching
// the fields again.
areadata* data(Object* obj) {
  IClass* cl = areaclass();
  return obj && isa(obj, cl) ? INST_DATA<areadata>(cl, obj) : nullptr;
}

// Works out how far the contents lie inside the box. With a frame, no title and default spacing:
// left 1+2 = 3, top 1+1 = 2, total width 3+1+2 = 6, total height 2+1+1 = 4. A title 8 high
// replaces the top border, giving top 9 and total height 11. An inner value of 0 is a real
// setting; a negative one selects the default. The top is capped at 120 because the fields are
// signed bytes.
void computeoffsets(areadata* d) {
  const LONG border = d->frame == MUIV_Frame_None ? 0 : 1;
  const LONG defh = d->frame == MUIV_Frame_None ? 0 : 2, defv = d->frame == MUIV_Frame_None ? 0 : 1;
  auto in = [&](int i, LONG def) { return d->inner[i] >= 0 ? d->inner[i] : def; };
  d->pub.mad_addleft = BYTE(border + in(0, defh));
  // A title sits across the frame's top line, in a band as high as its font.
  d->pub.mad_addtop = BYTE(std::min<LONG>(120, (d->titleh > 0 ? d->titleh : border) + in(1, defv)));
  d->pub.mad_subwidth = BYTE(d->pub.mad_addleft + border + in(2, defh));
  d->pub.mad_subheight = BYTE(d->pub.mad_addtop + border + in(3, defv));
}

// Values up to 0xFFFF are image numbers and are kept as they are. Anything larger is taken as a
// pointer to text, which is copied so that the caller's string need not outlive the call.
void setbackground(areadata* d, IPTR spec) {
  d->background = spec;
  if (spec > 0xFFFF) {
    d->bgcopy = reinterpret_cast<const char*>(spec);
    d->background = IPTR(d->bgcopy.c_str());
  }
}

// MUIA_Font: a MUIV_Font_* number, a TextFont* the font engine has open, or else a font text.
void setfontspec(areadata* d, IPTR v) {
  d->fontspec = v;
  d->hasfonttext = false;
  // Negative MUIV_Font_* numbers become huge once cast to IPTR, so both ends of the range are
  // excluded before the value is treated as a pointer. isfont then tells an open font from a text.
  if (v > 0xFFFF && v < IPTR(-0xFFFF) && !platform::isfont(reinterpret_cast<const void*>(v))) {
    const char* text = reinterpret_cast<const char*>(v);
    // The length is bounded by maxfonttext, so a longer text is cut there.
    d->fonttext.assign(text, strnlen(text, maxfonttext));
    d->hasfonttext = true;
    // The text pointer is not kept as the spec. If the named font cannot be opened at Setup,
    // resolvefont then sees a plain font number and not an address it would take for a TextFont.
    d->fontspec = IPTR(MUIV_Font_Normal);
  }
}

// The font a spec opens for itself (closed at Cleanup), or NULL when it uses a shared one.
TextFont* openownfont(areadata* d) {
  // The text is tested first because setfontspec leaves a stand-by number in fontspec beside it.
  // The caller owns the font returned here and must close it, which Setup and Cleanup do through
  // ownfont.
  if (d->hasfonttext) {
    TextFont* f = openfonttext(d->fonttext.c_str());
    if (!f && !d->fontwarned) {
      reportfontfallback(d->fonttext.c_str());
      d->fontwarned = true;  // once per object, not at every Setup
    }
    return f;
  }
  return SIPTR(d->fontspec) < 0 && SIPTR(d->fontspec) > -0xFFFF ? openmuifont(LONG(SIPTR(d->fontspec))) : nullptr;
}

// Finds a font the object merely borrows, so it must not be closed through ownfont. Inherit reads
// the parent's current mad_Font; until the parent's own Setup that is the default font, so parents
// have to be set up before their children.
TextFont* resolvefont(Object* obj, areadata* d) {
  if (d->fontspec > 0xFFFF && d->fontspec < IPTR(-0xFFFF)) return reinterpret_cast<TextFont*>(d->fontspec);
  if (d->fontspec == MUIV_Font_Inherit) {
    if (Object* p = _parent(obj))
      if (areadata* pd = data(p))
        if (pd->pub.mad_Font) return pd->pub.mad_Font;
  }
  return platform::defaultfont();
}

// Measures with a temporary rastport, so it works before the object has a window to draw in.
// Without a font each byte counts as 8 pixels: "Name" gives 32.
LONG textwidth(TextFont* f, const std::string& s) {
  if (!f) return LONG(s.size()) * 8;
  RastPort rp;
  InitRastPort(&rp);
  SetFont(&rp, f);
  return TextLength(&rp, s.c_str(), ULONG(s.size()));
}

// Walks from the object up through its parents to the first area that was given a background, and
// ends at the window background when none was. This is how an object without a background blends
// into its surroundings.
ULONG bgof(Object* obj) {
  for (Object* o = obj; o; o = _parent(o)) {
    areadata* d = data(o);
    if (d && d->background != IPTR(~0)) return mui_backgroundcolour(d->background);
  }
  return mui_backgroundcolour(MUII_WindowBack);
}

// A title counts only on an object with a frame and a non-empty text. Measuring, Setup and drawing
// all ask here, so they agree on whether there is a title band.
const char* titleof(const areadata* d) {
  const char* t = reinterpret_cast<const char*>(d->frametitle);
  return d->frame != MUIV_Frame_None && t && *t ? t : nullptr;
}

void drawframe(Object* obj, areadata* d) {
  RastPort* rp = _rp(obj);
  if (!rp || d->frame == MUIV_Frame_None) return;
  // Frames for text, lists and gauges look sunken at all times; other frames sink only while
  // selected, and then only if ShowSelState allows it.
  const bool recessed = (d->selected && d->showselstate) || d->frame == MUIV_Frame_String ||
                        d->frame == MUIV_Frame_Text || d->frame == MUIV_Frame_InputList ||
                        d->frame == MUIV_Frame_ReadList || d->frame == MUIV_Frame_Gauge;
  const LONG l = d->pub.mad_Box.Left, t = d->pub.mad_Box.Top, w = d->pub.mad_Box.Width, h = d->pub.mad_Box.Height;
  const char* title = titleof(d);
  // Without a title, before Setup has measured it, or in a box no higher than the title band, the
  // frame is an ordinary bevel around the whole box.
  if (!title || d->titleh <= 0 || h <= d->titleh) {
    drawbevel(rp, l, t, w, h, recessed);
    return;
  }
  // The frame's top line runs through the middle of the title, which stands on the background
  // of what holds the object.
  const ULONG behind = _parent(obj) ? bgof(_parent(obj)) : mui_backgroundcolour(MUII_WindowBack);
  // With t = 10, a band of 8 and h = 30, the line is at 14: rows 10 to 13 get the surrounding
  // colour, and the bevel covers the remaining 26 rows, 14 to 39.
  const LONG line = t + d->titleh / 2;
  fillrect(rp, l, t, w, line - t, behind);
  drawbevel(rp, l, line, w, h - (line - t), recessed);
  const std::string text = plaintext(title);
  // Twelve pixels of the width are held back so that some of the frame's line stays visible beside
  // a long title.
  const LONG tw = std::min<LONG>(textwidth(d->pub.mad_Font, text), std::max<LONG>(0, w - 12));
  const LONG tx = l + (w - tw) / 2;
  // Interrupts the line for the title with 3 pixels to spare on each side. In a box 100 wide, a
  // text of 40 starts at l + 30 and the gap runs from l + 27 for 46 pixels. It must follow the
  // bevel, which would otherwise run through the gap, and precede the text.
  fillrect(rp, tx - 3, t, tw + 6, d->titleh, behind);
  drawtext(rp, d->pub.mad_Font, tx, t, text.c_str(), text.size(), LOOK_TEXT, true);
}

IPTR areadispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      // The superclass creates the object first; only then is there instance memory to construct
      // areadata in.
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) areadata{};
      const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      while (const TagItem* t = NextTagItem(&state)) {
        const IPTR v = t->ti_Data;
        switch (t->ti_Tag) {
          // Frame, inner spacing, fixed and maximum sizes, font, input mode and frame title are
          // read only here; OM_SET below has no case for them.
          case MUIA_Frame: d->frame = LONG(v); break;
          case MUIA_InnerLeft: d->inner[0] = LONG(v); break;
          case MUIA_InnerTop: d->inner[1] = LONG(v); break;
          case MUIA_InnerRight: d->inner[2] = LONG(v); break;
          case MUIA_InnerBottom: d->inner[3] = LONG(v); break;
          case MUIA_Weight: d->hweight = d->vweight = LONG(v); break;
          case MUIA_HorizWeight: d->hweight = LONG(v); break;
          case MUIA_VertWeight: d->vweight = LONG(v); break;
          case MUIA_FixWidth: d->fixw = LONG(v); break;
          case MUIA_FixHeight: d->fixh = LONG(v); break;
          case MUIA_MaxWidth: d->maxw = LONG(v); break;
          case MUIA_MaxHeight: d->maxh = LONG(v); break;
          case MUIA_FixWidthTxt:
            d->hasfixwtxt = v != 0;
            if (v) d->fixwtxt = reinterpret_cast<const char*>(v);
            break;
          case MUIA_FixHeightTxt:
            d->hasfixhtxt = v != 0;
            if (v) d->fixhtxt = reinterpret_cast<const char*>(v);
            break;
          case MUIA_Background: setbackground(d, v); break;
          case MUIA_Font: setfontspec(d, v); break;
          case MUIA_Selected: d->selected = v != 0; break;
          case MUIA_Disabled: d->disabled = v != 0; break;
          case MUIA_ShowSelState: d->showselstate = v != 0; break;
          case MUIA_FillArea: d->fillarea = v != 0; break;
          case MUIA_CycleChain: d->cyclechain = v != 0; break;
          case MUIA_Draggable: d->draggable = v != 0; break;
          case MUIA_Dropable: d->dropable = v != 0; break;
          case MUIA_DoubleBuffer: d->doublebuffer = v != 0; break;
          case MUIA_DrawStyle: d->drawstyle = v; break;
          case MUIA_ShowMe: d->showme = v != 0; break;
          case MUIA_InputMode: d->inputmode = LONG(v); break;
          case MUIA_ShortHelp:
            d->hasshorthelp = v != 0;
            if (v) d->shorthelp = reinterpret_cast<const char*>(v);
            break;
          case MUIA_ContextMenu: d->contextmenu = v; break;
          // Stored as a bare pointer, unlike the help and size texts, which are copied. The
          // caller's title must stay valid for as long as the object may be set up, measured or
          // drawn.
          case MUIA_FrameTitle: d->frametitle = v; break;
        }
      }
      // titleh is still 0 here, so these offsets leave out a title; Setup computes them again once
      // the font is known.
      computeoffsets(d);
      d->pub.mad_Font = platform::defaultfont();
      return IPTR(o);
    }
    case OM_DISPOSE: {
      auto* d = INST_DATA<areadata>(cl, obj);
      // The window is told first, while the area data can still be read. The destructor has to run
      // before the superclass call, since the instance memory goes away with the object; `d` is
      // dead after it.
      windowforget(_win(obj), obj, true);
      CloseFont(d->ownfont);
      d->~areadata();
      return DoSuperMethodA(cl, obj, msg);
    }
    case OM_SET: {
      auto* d = INST_DATA<areadata>(cl, obj);
      auto* set = reinterpret_cast<opSet*>(msg);
      // Selected and Disabled tags that change nothing are collected here and withheld from the
      // superclass, so they cause no notification. Two objects whose Selected attributes set each
      // other therefore come to rest after one round.
      std::vector<const TagItem*> drop;
      bool redraw = false;
      const TagItem* state = set->ops_AttrList;
      while (const TagItem* t = NextTagItem(&state)) {
        const IPTR v = t->ti_Data;
        switch (t->ti_Tag) {
          case MUIA_Selected:
            if (d->selected == (v != 0)) drop.push_back(t);
            else { d->selected = v != 0; redraw = true; }
            break;
          case MUIA_Disabled:
            if (d->disabled == (v != 0)) drop.push_back(t);
            else {
              d->disabled = v != 0;
              redraw = true;
              // Disabling an object in mid-press ends the press. areacancel sends a nested OM_SET
              // to this same object; that is harmless to the loop because `held` is already
              // cleared when the nested call arrives.
              if (d->disabled && d->held) areacancel(obj);
            }
            break;
          case MUIA_Pressed:
            // Pressed is passed on even when its value is unchanged. Clearing it from outside also
            // ends a running press, which is why areainput looks at `held` again after each
            // attribute it sets.
            d->pressed = v != 0;
            if (!d->pressed) d->held = false;
            break;
          case MUIA_Timer: d->timer = LONG(v); break;
          case MUIA_Background: setbackground(d, v); redraw = true; break;
          case MUIA_HorizWeight: d->hweight = LONG(v); break;
          case MUIA_VertWeight: d->vweight = LONG(v); break;
          case MUIA_CycleChain: d->cyclechain = v != 0; break;
          case MUIA_Draggable: d->draggable = v != 0; break;
          case MUIA_Dropable: d->dropable = v != 0; break;
          case MUIA_FillArea: d->fillarea = v != 0; break;
          case MUIA_DoubleBuffer: d->doublebuffer = v != 0; break;
          case MUIA_DrawStyle: d->drawstyle = v; break;
          case MUIA_ShowMe: d->showme = v != 0; break;
          case MUIA_ShortHelp:
            d->hasshorthelp = v != 0;
            d->shorthelp = v ? reinterpret_cast<const char*>(v) : "";
            break;
          case MUIA_ContextMenu: d->contextmenu = v; break;
        }
      }
      // The fields are updated before the superclass sees the message, so a notification handler
      // that reads the object back finds the new values.
      IPTR r = DoSuperSetWithout(cl, obj, set, drop);
      // The object may have been disposed by a notification; only touch it when still an area.
      if (redraw && data(obj) == d && (d->pub.mad_Flags & MADF_SHOWN)) MUI_Redraw(obj, MADF_DRAWOBJECT);
      return r;
    }
    case OM_GET: {
      auto* d = INST_DATA<areadata>(cl, obj);
      auto* g = reinterpret_cast<opGet*>(msg);
      IPTR v;
      switch (g->opg_AttrID) {
        case MUIA_Selected: v = d->selected; break;
        case MUIA_Disabled: v = d->disabled; break;
        case MUIA_Pressed: v = d->pressed; break;
        case MUIA_Timer: v = IPTR(d->timer); break;
        case MUIA_InputMode: v = IPTR(d->inputmode); break;
        case MUIA_Frame: v = IPTR(d->frame); break;
        // An object without a background of its own reports 0, not the internal marker ~0.
        case MUIA_Background: v = d->background == IPTR(~0) ? 0 : d->background; break;
        case MUIA_Font: v = IPTR(d->pub.mad_Font); break;
        case MUIA_HorizWeight: v = IPTR(d->hweight); break;
        case MUIA_VertWeight: v = IPTR(d->vweight); break;
        case MUIA_Weight: v = IPTR(d->hweight); break;
        case MUIA_FixWidth: v = IPTR(d->fixw); break;
        case MUIA_FixHeight: v = IPTR(d->fixh); break;
        case MUIA_CycleChain: v = d->cyclechain; break;
        case MUIA_Draggable: v = d->draggable; break;
        case MUIA_Dropable: v = d->dropable; break;
        case MUIA_FillArea: v = d->fillarea; break;
        case MUIA_DoubleBuffer: v = d->doublebuffer; break;
        case MUIA_DrawStyle: v = d->drawstyle; break;
        case MUIA_ShowMe: v = d->showme; break;
        case MUIA_ShowSelState: v = d->showselstate; break;
        case MUIA_ShortHelp: v = d->hasshorthelp ? IPTR(d->shorthelp.c_str()) : 0; break;
        case MUIA_ContextMenu: v = d->contextmenu; break;
        case MUIA_FrameTitle: v = d->frametitle; break;
        case MUIA_LeftEdge: v = IPTR(SIPTR(d->pub.mad_Box.Left)); break;
        case MUIA_TopEdge: v = IPTR(SIPTR(d->pub.mad_Box.Top)); break;
        case MUIA_Width: v = IPTR(SIPTR(d->pub.mad_Box.Width)); break;
        case MUIA_Height: v = IPTR(SIPTR(d->pub.mad_Box.Height)); break;
        // Edges are inclusive: Left 10 with Width 20 gives a right edge of 29.
        case MUIA_RightEdge: v = IPTR(SIPTR(d->pub.mad_Box.Left + d->pub.mad_Box.Width - 1)); break;
        case MUIA_BottomEdge: v = IPTR(SIPTR(d->pub.mad_Box.Top + d->pub.mad_Box.Height - 1)); break;
        case MUIA_Window: v = IPTR(_window(obj)); break;
        default: return DoSuperMethodA(cl, obj, msg);
      }
      *g->opg_Storage = v;
      return TRUE;
    }
    case MUIM_AskMinMax: {
      auto* d = INST_DATA<areadata>(cl, obj);
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      if (!mm) return 0;
      // Adds frame and spacing to whatever is in the structure already; askminmax starts it at
      // zero and each class in the chain contributes its share.
      mm->MinWidth = WORD(mm->MinWidth + d->pub.mad_subwidth);
      mm->MinHeight = WORD(mm->MinHeight + d->pub.mad_subheight);
      mm->MaxWidth = WORD(mm->MaxWidth + d->pub.mad_subwidth);
      mm->MaxHeight = WORD(mm->MaxHeight + d->pub.mad_subheight);
      mm->DefWidth = WORD(mm->DefWidth + d->pub.mad_subwidth);
      mm->DefHeight = WORD(mm->DefHeight + d->pub.mad_subheight);
      if (const char* title = titleof(d)) {  // room for the title and a little frame each side of it
        // A title 40 pixels wide asks for at least 56. The cap keeps the sum within a WORD, and
        // the maximum is then raised where needed so that it does not fall below the new minimum.
        const LONG need = std::min<LONG>(0x7FFF, textwidth(d->pub.mad_Font, plaintext(title)) + 16);
        mm->MinWidth = WORD(std::max<LONG>(mm->MinWidth, need));
        mm->DefWidth = WORD(std::max<LONG>(mm->DefWidth, need));
        mm->MaxWidth = WORD(std::max<LONG>(mm->MaxWidth, mm->MinWidth));
      }
      return 0;
    }
    case MUIM_Setup: {
      auto* d = INST_DATA<areadata>(cl, obj);
      d->pub.mad_RenderInfo = reinterpret_cast<MUI_RenderInfo*>(reinterpret_cast<IPTR*>(msg)[1]);
      // A font left from an earlier Setup is closed first, so a second Setup without a Cleanup
      // between them does not leak it.
      CloseFont(d->ownfont);
      d->ownfont = openownfont(d);
      d->pub.mad_Font = d->ownfont ? d->ownfont : resolvefont(obj, d);
      // The order matters from here: the font gives the height of the title band, and the band
      // goes into the offsets. A title without a font is taken as 8 high.
      d->titleh = titleof(d) ? (d->pub.mad_Font ? d->pub.mad_Font->tf_YSize : 8) : 0;
      computeoffsets(d);
      d->pub.mad_Flags |= MADF_SETUP;
      return TRUE;
    }
    case MUIM_Cleanup: {
      auto* d = INST_DATA<areadata>(cl, obj);
      // The press is ended while the object still has its render information and flags, because
      // areacancel sets Selected, and that may redraw.
      if (d->held) areacancel(obj);
      windowforget(_win(obj), obj);
      d->pub.mad_Flags &= ~(MADF_SETUP | MADF_SHOWN);
      d->pub.mad_RenderInfo = nullptr;
      // mad_Font is moved to the default font before ownfont is closed, so it does not point at a
      // closed font.
      d->pub.mad_Font = platform::defaultfont();
      CloseFont(d->ownfont);
      d->ownfont = nullptr;
      return TRUE;
    }
    case MUIM_Show: {
      // MADF_SHOWN is what MUI_Redraw, the redraw in OM_SET and hittest check; until it is set,
      // attribute changes are only stored.
      INST_DATA<areadata>(cl, obj)->pub.mad_Flags |= MADF_SHOWN;
      return TRUE;
    }
    case MUIM_Hide: {
      auto* d = INST_DATA<areadata>(cl, obj);
      if (d->held) areacancel(obj);
      windowforget(_win(obj), obj);
      d->pub.mad_Flags &= ~MADF_SHOWN;
      return TRUE;
    }
    case MUIM_Layout:
      return TRUE;
    case MUIM_Draw: {
      auto* d = INST_DATA<areadata>(cl, obj);
      const ULONG flags = ULONG(reinterpret_cast<MUIP_Draw*>(msg)->flags);
      // An update-only draw (MADF_DRAWUPDATE without MADF_DRAWOBJECT) paints nothing here, so a
      // subclass can redraw its changed part without the frame and background being wiped first.
      if (!(flags & MADF_DRAWOBJECT) || !_rp(obj)) return 0;
      drawframe(obj, d);
      // The selected colour is used only for objects that take input; a selected object without an
      // input mode keeps its normal background. The normal case goes through a method call on the
      // object, so a subclass can paint its own. With FillArea off the interior is left untouched.
      if (d->fillarea) {
        if (d->selected && d->showselstate && d->inputmode != MUIV_InputMode_None)
          fillrect(_rp(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj),
                   mui_backgroundcolour(MUII_SelectedBack));
        else
          DoMethod(obj, MUIM_DrawBackground, _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj),
                   _mleft(obj), _mtop(obj), 0);
      }
      return 0;
    }
    case MUIM_DrawBackground: {
      auto* m = reinterpret_cast<MUIP_DrawBackground*>(msg);
      RastPort* rp = _rp(obj);
      auto* d = INST_DATA<areadata>(cl, obj);
      if (!rp || m->width <= 0 || m->height <= 0) return 0;
      IPTR spec = d->background;
      const char* s = spec > 0xFFFF && spec != IPTR(~0) ? reinterpret_cast<const char*>(spec) : nullptr;
      // A "7:" text carries its colours as hex numbers, each after a '|': "7:x|FF0000|0000FF" runs
      // from red to blue. With fewer than two bars the loop leaves n below 2 and the code falls
      // through to a single colour.
      if (s && std::strncmp(s, "7:", 2) == 0) {
        // A vertical gradient over the object's box: first colour at the top, second at the bottom.
        std::string t(s + 2);
        ULONG c[2] = {0, 0};
        int n = 0;
        size_t pos = 0;
        while (n < 2 && (pos = t.find('|', pos)) != std::string::npos) {
          c[n++] = 0xFF000000 | ULONG(std::strtoul(t.c_str() + pos + 1, nullptr, 16) & 0xFFFFFF);
          ++pos;
        }
        if (n == 2) {
          // Using height - 1 makes the last row reach the second colour exactly; the minimum of 1
          // avoids a division by zero for a box one pixel high.
          const LONG h = std::max<LONG>(1, _height(obj) - 1);
          for (LONG y = m->top; y < m->top + m->height; ++y) {
            // The position counts from the top of the object, not of the box being painted, so
            // repainting a part continues the same gradient without a seam.
            const LONG f = std::clamp<LONG>(y - _top(obj), 0, h);
            ULONG col = 0xFF000000;
            for (int sh = 0; sh < 24; sh += 8) {
              const LONG a = LONG(c[0] >> sh & 0xFF), b = LONG(c[1] >> sh & 0xFF);
              // Each channel is interpolated with rounding: from 0 to 255 in a box 11 high (h =
              // 10), row 5 gives (255 * 5 + 5) / 10 = 128.
              col |= ULONG((a + ((b - a) * f + h / 2) / h) & 0xFF) << sh;
            }
            fillrect(rp, m->left, y, m->width, 1, col);
          }
          return 0;
        }
      }
      // Without its own background the object takes the colour of the nearest ancestor that has
      // one, or the window background. A colour of 0 means there is nothing to paint, and the
      // pixels stay as they are.
      const ULONG argb = d->background == IPTR(~0) ? bgof(_parent(obj)) : mui_backgroundcolour(spec);
      if (argb) fillrect(rp, m->left, m->top, m->width, m->height, argb);
      return 0;
    }
    case MUIM_HandleEvent:
      return 0;
    case MUIM_DragQuery:
      // Areas refuse drops by default; a subclass that accepts them has to answer this method
      // itself.
      return MUIV_DragQuery_Refuse;
    case MUIM_DragDrop:
      return 0;
    case MUIM_ContextMenuBuild: {
      auto* d = INST_DATA<areadata>(cl, obj);
      // 0 and 1 are not menu objects, so neither yields a menu.
      return d->contextmenu > 1 ? d->contextmenu : 0;
    }
    case MUIM_ContextMenuChoice:
    case MUIM_ContextMenuAdd:
      return 0;
    case MUIM_GetConfigItem: {
      // Outside an application the answer is FALSE and the caller's storage is not written.
      Object* app = _app(obj);
      return app ? DoMethodA(app, msg) : FALSE;
    }
    case MUIM_UpdateConfig:
      return 0;
  }
  return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

// Passes a set message on with some tags removed and others given new values. The caller's tag
// list is left alone: a flat copy is built, with NextTagItem following any chained lists.
IPTR DoSuperSetEdited(IClass* cl, Object* obj, opSet* set, const std::vector<const TagItem*>& drop,
                      const std::vector<std::pair<const TagItem*, IPTR>>& values) {
  if (values.empty()) return DoSuperSetWithout(cl, obj, set, drop);
  std::vector<TagItem> copy;
  const TagItem* walk = set->ops_AttrList;
  while (const TagItem* t = NextTagItem(&walk)) {
    // Tags are matched by address, not by ID, so `drop` and `values` must point into this very
    // list. If an attribute occurs twice, one occurrence can be dropped and the other kept.
    if (std::find(drop.begin(), drop.end(), t) != drop.end()) continue;
    TagItem c = *t;
    for (const auto& [tag, v] : values)
      if (tag == t) c.ti_Data = v;
    copy.push_back(c);
  }
  copy.push_back(TagItem{TAG_DONE, 0});
  // The message is copied whole, so its remaining fields reach the superclass unchanged. The tag
  // copy is local and lives until that call returns.
  opSet m = *set;
  m.ops_AttrList = copy.data();
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m));
}

// Takes a width and height, while RectFill takes inclusive corners: l = 10 and w = 5 fills columns
// 10 to 14. Empty boxes are skipped. The rastport keeps the new foreground colour afterwards.
void fillrect(RastPort* rp, LONG l, LONG t, LONG w, LONG h, ULONG argb) {
  if (!rp || w <= 0 || h <= 0) return;
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, argb);
  RectFill(rp, l, t, l + w - 1, t + h - 1);
}

void drawbevel(RastPort* rp, LONG l, LONG t, LONG w, LONG h, bool recessed) {
  if (!rp || w <= 0 || h <= 0) return;
  const ULONG a = recessed ? LOOK_SHADOW : LOOK_SHINE, b = recessed ? LOOK_SHINE : LOOK_SHADOW;
  // The order decides the corners: the bottom and right edges are drawn last, so of the four
  // corners only the top left keeps the first colour.
  fillrect(rp, l, t, w, 1, a);
  fillrect(rp, l, t, 1, h, a);
  fillrect(rp, l, t + h - 1, w, 1, b);
  fillrect(rp, l + w - 1, t, 1, h, b);
}

LONG drawtext(RastPort* rp, TextFont* font, LONG l, LONG t, const char* s, size_t n, ULONG argb, bool bold) {
  if (!rp || !s || !n) return 0;
  if (font) SetFont(rp, font);
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, argb);
  SetDrMd(rp, JAM1);
  // `t` is the top of the text, but Text draws from the baseline, so the font's baseline offset is
  // added.
  const LONG base = rp->Font ? rp->Font->tf_Baseline : 0;
  Move(rp, l, t + base);
  Text(rp, s, ULONG(n));
  // Bold is made by drawing the text again one pixel to the right, hence the extra pixel in the
  // returned width.
  if (bold) {
    Move(rp, l + 1, t + base);
    Text(rp, s, ULONG(n));
  }
  return TextLength(rp, s, ULONG(n)) + (bold ? 1 : 0);
}

// The right and bottom limits are exclusive: Left 10 with Width 20 holds 10 to 29, and a box of
// zero width holds nothing.
bool inbox(Object* obj, LONG x, LONG y) {
  MUI_AreaData* d = muiAreaData(obj);
  return d && x >= d->mad_Box.Left && x < d->mad_Box.Left + d->mad_Box.Width && y >= d->mad_Box.Top &&
         y < d->mad_Box.Top + d->mad_Box.Height;
}

// Finds the deepest shown object at a point. Children are tried in list order and the first hit
// wins. When `ask` rejects a child, its parent is considered in turn; a NULL `ask` accepts
// whatever is found. A child is reached only where its parent's box also contains the point.
Object* hittest(Object* root, LONG x, LONG y, bool (*ask)(Object*)) {
  MUI_AreaData* d = muiAreaData(root);
  if (!d || !(d->mad_Flags & MADF_SHOWN) || !inbox(root, x, y)) return nullptr;
  IPTR list = 0;
  if (GetAttr(MUIA_Family_List, root, &list) && list) {
    APTR state = reinterpret_cast<ObjectList*>(list)->mlh_Head;
    while (Object* c = NextObject(&state))
      if (Object* hit = hittest(c, x, y, ask)) return hit;
  }
  return !ask || ask(root) ? root : nullptr;
}

// Feeds one input message to an object and answers whether it is holding a press afterwards. Each
// SetAttrs may run handlers that cancel the press or dispose the object, so the code checks
// data(obj) == d before it uses `d` again.
bool areainput(Object* obj, const IntuiMessage* im) {
  areadata* d = data(obj);
  if (!d || !im) return false;
  if (d->disabled) return false;
  if (im->Class == IDCMP_MOUSEBUTTONS && im->Code == SELECTDOWN) {
    switch (d->inputmode) {
      case MUIV_InputMode_RelVerify:
        // The press state is complete before the first SetAttrs, so a handler triggered by
        // Selected can already cancel it; Pressed is then not set.
        d->held = true;
        d->inside = true;
        d->timer = 0;
        SetAttrs(obj, MUIA_Selected, TRUE, TAG_DONE);
        if (data(obj) == d && d->held) SetAttrs(obj, MUIA_Pressed, TRUE, TAG_DONE);
        return data(obj) == d && d->held;
      // Immediate and Toggle act on the button going down and hold nothing, so the later release
      // is ignored by the `held` test below.
      case MUIV_InputMode_Immediate:
        SetAttrs(obj, MUIA_Selected, TRUE, TAG_DONE);
        return false;
      case MUIV_InputMode_Toggle:
        SetAttrs(obj, MUIA_Selected, d->selected ? FALSE : TRUE, TAG_DONE);
        return false;
    }
    return false;
  }
  if (!d->held) return false;
  if (im->Class == IDCMP_MOUSEMOVE) {
    const bool in = inbox(obj, im->MouseX, im->MouseY);
    // Dragging off the object deselects it and dragging back selects it again, while the press
    // itself goes on.
    if (in != d->inside) {
      d->inside = in;
      SetAttrs(obj, MUIA_Selected, in ? TRUE : FALSE, TAG_DONE);
    }
    return data(obj) == d && d->held;
  }
  if (im->Class == IDCMP_MOUSEBUTTONS && im->Code == SELECTUP) {
    const bool in = inbox(obj, im->MouseX, im->MouseY);
    d->held = false;
    if (in) {
      // A release inside sets Selected to FALSE and then Pressed to FALSE. The second goes through
      // SetAttrs, so it is notified: this is the completed click.
      SetAttrs(obj, MUIA_Selected, FALSE, TAG_DONE);
      if (data(obj) == d) SetAttrs(obj, MUIA_Pressed, FALSE, TAG_DONE);
    } else {
      // A release outside clears `pressed` directly, so no Pressed notification is sent and the
      // click counts as abandoned.
      d->pressed = false;
      SetAttrs(obj, MUIA_Selected, FALSE, TAG_DONE);
    }
    return false;
  }
  return true;
}

// Abandons a running press the way a release outside does, without notifying Pressed. The fields
// are cleared before SetAttrs, so a nested call returns at once.
void areacancel(Object* obj) {
  areadata* d = data(obj);
  if (!d || !d->held) return;
  d->held = false;
  d->pressed = false;
  d->inside = false;
  SetAttrs(obj, MUIA_Selected, FALSE, TAG_DONE);
}

void areatimertick(Object* obj) {
  areadata* d = data(obj);
  if (!d || !d->held || !d->inside) return;
  // The count goes through SetAttrs so that handlers waiting on MUIA_Timer run at each tick, which
  // gives a held button its repeat. Ticks are ignored while the pointer is off the object;
  // areainput restarts the count at 0 for each press.
  SetAttrs(obj, MUIA_Timer, IPTR(d->timer + 1), TAG_DONE);
}

MUI_MinMax askminmax(Object* obj) {
  MUI_MinMax mm{};
  areadata* d = data(obj);
  if (!d) return mm;
  // Sent to the object itself, so each subclass adds its own size to the zeroed structure. The
  // fixed sizes and limits below are applied to the finished sum.
  DoMethod(obj, MUIM_AskMinMax, &mm);
  auto clampw = [](LONG v) { return WORD(std::clamp<LONG>(v, 0, MUI_MAXMAX)); };
  TextFont* f = d->pub.mad_Font ? d->pub.mad_Font : platform::defaultfont();
  LONG fixw = d->fixw, fixh = d->fixh;
  // A text overrides a size in pixels. For the height only the number of lines counts: two lines
  // in a font 8 high give 16.
  if (d->hasfixwtxt) fixw = textwidth(f, d->fixwtxt);
  if (d->hasfixhtxt) {
    LONG lines = 1;
    for (char c : d->fixhtxt) lines += c == '\n';
    fixh = lines * (f ? f->tf_YSize : 8);
  }
  // Fixed sizes describe the contents, so frame and spacing are added: FixWidth 50 with a total
  // offset of 6 makes minimum, maximum and default all 56.
  if (fixw > 0) mm.MinWidth = mm.MaxWidth = mm.DefWidth = WORD(fixw + d->pub.mad_subwidth);
  if (fixh > 0) mm.MinHeight = mm.MaxHeight = mm.DefHeight = WORD(fixh + d->pub.mad_subheight);
  if (d->maxw > 0) mm.MaxWidth = WORD(std::min<LONG>(mm.MaxWidth, d->maxw + d->pub.mad_subwidth));
  if (d->maxh > 0) mm.MaxHeight = WORD(std::min<LONG>(mm.MaxHeight, d->maxh + d->pub.mad_subheight));
  // Minimum first, then maximum, then default. The minimum wins a conflict (80 against a maximum
  // of 60 gives 80 for both), and std::clamp needs its lower limit to be no greater than its upper
  // one.
  mm.MinWidth = clampw(mm.MinWidth);
  mm.MinHeight = clampw(mm.MinHeight);
  mm.MaxWidth = std::max(mm.MinWidth, clampw(mm.MaxWidth));
  mm.MaxHeight = std::max(mm.MinHeight, clampw(mm.MaxHeight));
  mm.DefWidth = std::clamp(clampw(mm.DefWidth), mm.MinWidth, mm.MaxWidth);
  mm.DefHeight = std::clamp(clampw(mm.DefHeight), mm.MinHeight, mm.MaxHeight);
  d->pub.mad_MinMax = mm;
  return mm;
}

// The box is stored before MUIM_Layout is sent, because a class placing its children reads it from
// there. Negative sizes become 0.
void layoutobject(Object* obj, LONG left, LONG top, LONG width, LONG height) {
  areadata* d = data(obj);
  if (!d) return;
  if (d->pinned) {
    d->pub.mad_Box = d->pin;
  } else {
    d->pub.mad_Box = IBox{WORD(left), WORD(top), WORD(std::max<LONG>(0, width)), WORD(std::max<LONG>(0, height))};
  }
  DoMethod(obj, MUIM_Layout);
}

void pinbox(Object* obj, LONG left, LONG top, LONG width, LONG height) {
  areadata* d = data(obj);
  if (!d) return;
  // A width of 0 or less removes the pin. Either way the box changes only at the next
  // layoutobject.
  d->pinned = width > 0;
  d->pin = IBox{WORD(left), WORD(top), WORD(width), WORD(height)};
}

namespace {
// What the caller holds for one installed clip: the region to put back, which is not owned here,
// and the region to dispose of. Nested clips must be removed in reverse order, since each handle
// restores the region it found.
struct cliphandle {
  Region* previous;
  Region* mine;
};
}  // namespace

// Takes over `region` in every case; when there is no layer to clip, it is disposed of here and
// the result is NULL.
APTR addclipregion(MUI_RenderInfo* mri, Region* region) {
  if (!mri || !mri->mri_RastPort || !mri->mri_RastPort->Layer || !region) {
    if (region) DisposeRegion(region);
    return nullptr;
  }
  Layer* l = mri->mri_RastPort->Layer;
  // Intersecting with the region already in place means that a nested clip can only narrow the
  // area, not let drawing escape the outer one.
  if (l->ClipRegion) AndRegionRegion(l->ClipRegion, region);
  auto* h = new cliphandle{nullptr, region};
  h->previous = InstallClipRegion(l, region);
  return h;
}

}  // namespace platform::mui

using namespace platform::mui;

MUI_AreaData* muiAreaData(Object* obj) {
  areadata* d = data(obj);
  return d ? &d->pub : nullptr;
}

// NULL outside the span from Setup to Cleanup, as well as for objects that are not areas.
MUI_RenderInfo* muiRenderInfo(Object* obj) {
  MUI_AreaData* d = muiAreaData(obj);
  return d ? d->mad_RenderInfo : nullptr;
}

// Draws a shown object at once and does nothing for a hidden one. The draw bits are visible in
// mad_Flags only during the method, and their former state is put back afterwards, so a redraw
// started from within another one leaves the outer draw's bits intact. The object is looked up
// again after drawing in case it has gone.
void MUI_Redraw(Object* obj, ULONG flags) {
  MUI_AreaData* d = muiAreaData(obj);
  if (!d || !(d->mad_Flags & MADF_SHOWN)) return;
  const ULONG keep = d->mad_Flags;
  d->mad_Flags |= flags & (MADF_DRAWOBJECT | MADF_DRAWUPDATE);
  DoMethod(obj, MUIM_Draw, flags & (MADF_DRAWOBJECT | MADF_DRAWUPDATE));
  platform::mui::windowmark(obj);
  if (MUI_AreaData* after = muiAreaData(obj))
    after->mad_Flags = (after->mad_Flags & ~(MADF_DRAWOBJECT | MADF_DRAWUPDATE)) |
                       (keep & (MADF_DRAWOBJECT | MADF_DRAWUPDATE));
}

APTR MUI_AddClipping(MUI_RenderInfo* mri, WORD left, WORD top, WORD width, WORD height) {
  if (!mri || !mri->mri_RastPort || !mri->mri_RastPort->Layer) return nullptr;
  Region* r = NewRegion();
  if (!r) return nullptr;
  // A box without width or height leaves the region empty but still installs it, so nothing is
  // drawn until the clip is removed. This differs from a NULL result, where no clip is in force.
  if (width > 0 && height > 0) {
    Rectangle rect{left, top, WORD(left + width - 1), WORD(top + height - 1)};
    OrRectRegion(r, &rect);
  }
  return platform::mui::addclipregion(mri, r);
}

void MUI_RemoveClipRegion(MUI_RenderInfo* mri, APTR handle) {
  // A NULL handle is accepted, so the result of a failed add can be passed straight back.
  if (!handle) return;
  auto* h = static_cast<platform::mui::cliphandle*>(handle);
  // The earlier region goes back in before ours is disposed of, so the layer does not keep a
  // pointer to a freed region. Without a layer the handle and its region are still released.
  if (mri && mri->mri_RastPort && mri->mri_RastPort->Layer) InstallClipRegion(mri->mri_RastPort->Layer, h->previous);
  DisposeRegion(h->mine);
  delete h;
}

void MUI_RemoveClipping(MUI_RenderInfo* mri, APTR handle) { MUI_RemoveClipRegion(mri, handle); }

APTR MUI_AddClipRegion(MUI_RenderInfo* mri, Region* region) { return platform::mui::addclipregion(mri, region); }

// Turns a background spec into one ARGB colour. 0 stands for no colour, and MUIM_DrawBackground
// then paints nothing. Numbers and texts share the argument: up to 0xFFFF it is a number, above
// that a pointer to text.
ULONG mui_backgroundcolour(IPTR spec) {
  auto table = [](LONG n) -> ULONG {
    switch (n) {
      case MUII_WindowBack: case MUII_RequesterBack: case MUII_PopupBack: case MUII_GroupBack: return LOOK_BACKGROUND;
      case MUII_ButtonBack: return 0xFFC0C0C0;
      case MUII_ListBack: return 0xFFFFFFFF;
      case MUII_TextBack: return 0xFFD0D0D0;
      case MUII_PropBack: case MUII_SliderBack: return 0xFF909090;
      case MUII_SelectedBack: return 0xFF8090B0;
      case MUII_ListCursor: case MUII_ListSelect: case MUII_ListSelCur: return platform::mui::LOOK_FILL;
      case MUII_RegisterBack: return 0xFFB8B8B8;
      case 36: return 0xFFA0A0A0;
      default: return LOOK_BACKGROUND;
    }
  };
  // The marker ~0 has to be caught before the pointer case, since it is no address.
  if (spec == IPTR(~0)) return 0;
  if (spec <= 0xFFFF) return table(LONG(spec));
  const char* s = reinterpret_cast<const char*>(spec);
  if (!*s) return 0;
  // Three hex numbers of 32 bits each, for red, green and blue; the top byte of each is used, so
  // "2:FF000000,80000000,00000000" gives 0xFFFF8000. If a number is missing the result is 0.
  if (std::strncmp(s, "2:", 2) == 0) {
    ULONG c = 0xFF000000;
    const char* p = s + 2;
    for (int sh = 16; sh >= 0; sh -= 8) {
      char* end = nullptr;
      const unsigned long v = std::strtoul(p, &end, 16);
      if (end == p) return 0;
      c |= ULONG(v >> 24 & 0xFF) << sh;
      p = *end == ',' ? end + 1 : end;
    }
    return c;
  }
  // Where a single colour is needed for a gradient, its first one stands in.
  if (std::strncmp(s, "7:", 2) == 0) {
    const char* bar = std::strchr(s, '|');
    return bar ? 0xFF000000 | ULONG(std::strtoul(bar + 1, nullptr, 16) & 0xFFFFFF) : 0;
  }
  if (std::strncmp(s, "0:", 2) == 0) return table(std::atoi(s + 2));
  if (*s >= '0' && *s <= '9') return table(std::atoi(s));
  return table(MUII_WindowBack);
}
