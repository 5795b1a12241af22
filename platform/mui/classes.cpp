// Register, Virtgroup, Scrollgroup, Balance, Radio, Numericbutton, NumericString.mcc, Popstring
// and Popobject (see classes.h; Prop.mui is in prop.cpp).
#include "platform/mui/classes.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/exec/boot.h"
#include "platform/exec/exec.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"

namespace platform::mui {
namespace {

// Falls back to 8 pixels while the object has no font, so the size and row computations below
// don't meet a null font.
LONG fontheight(Object* obj) { return _font(obj) ? _font(obj)->tf_YSize : 8; }

// Calls the superclass's OM_NEW with tags put in front of the caller's.
Object* newwith(IClass* cl, Object* obj, Msg msg, std::vector<TagItem> front) {
  // front is the function's own copy, so it can be extended here. TAG_MORE carries on into the
  // caller's list, so a reader that takes the first match, as GetTagData does, finds the tags in
  // front before the caller's. Children given in front also come before the caller's.
  front.push_back(TagItem{TAG_MORE, IPTR(reinterpret_cast<opSet*>(msg)->ops_AttrList)});
  // Only a copy of the message gets the new list. Callers still read their own attributes from the
  // untouched msg afterwards. The vector must live until the superclass returns, because the copy
  // points into it.
  opSet m = *reinterpret_cast<opSet*>(msg);
  m.ops_AttrList = front.data();
  return reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m)));
}

// Copies a NULL-terminated array of C strings. A NULL array gives an empty vector, so a missing
// attribute needs no check by the caller.
std::vector<std::string> strings(IPTR v) {
  std::vector<std::string> out;
  for (auto** p = reinterpret_cast<const char**>(v); p && *p; ++p) out.emplace_back(*p);
  return out;
}

// ---- Register.mui ------------------------------------------------------------------------------

struct registerdata {
  // The number of titles sets the tab width. With no titles the class draws no tabs and ignores
  // clicks.
  std::vector<std::string> titles;
  MUI_EventHandlerNode node{};
};

// A group in page mode whose inner top spacing leaves room for a strip of tabs. A click in the
// strip only sets MUIA_Group_ActivePage; the active page is held by the group, and drawing reads
// it back from there.
IPTR registerdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      // The strip is sized here from the default font, as the object has no font of its own yet.
      // An 8-pixel font reserves 14 pixels.
      const LONG fh = platform::defaultfont() ? platform::defaultfont()->tf_YSize : 8;
      Object* o = newwith(cl, obj, msg, {{MUIA_Group_PageMode, TRUE}, {MUIA_InnerTop, IPTR(fh + 6)},
                                         {MUIA_Frame, IPTR(MUIV_Frame_Group)}, {MUIA_Background, IPTR(MUII_RegisterBack)}});
      if (!o) return 0;
      // Instance data is raw memory, so the vector inside has to be constructed in place.
      // OM_DISPOSE runs the matching destructor.
      auto* d = new (INST_DATA(cl, o)) registerdata{};
      d->titles = strings(GetTagData(MUIA_Register_Titles, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList));
      d->node.ehn_Object = o;
      d->node.ehn_Class = cl;
      d->node.ehn_Events = IDCMP_MOUSEBUTTONS;
      return IPTR(o);
    }
    case OM_DISPOSE:
      // Must come before the superclass gets OM_DISPOSE, since that call frees the memory the data
      // lives in.
      INST_DATA<registerdata>(cl, obj)->~registerdata();
      break;
    case MUIM_Setup:
      // The superclass goes first: _win is valid only between Setup and Cleanup. If it fails, no
      // handler is added and so none has to be removed.
      if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
      DoMethod(_win(obj), MUIM_Window_AddEventHandler, &INST_DATA<registerdata>(cl, obj)->node);
      return TRUE;
    case MUIM_Cleanup:
      // Removed before the superclass cleans up, while _win still works. The window refers to the
      // node inside the instance data, so it mustn't stay registered past this point.
      DoMethod(_win(obj), MUIM_Window_RemEventHandler, &INST_DATA<registerdata>(cl, obj)->node);
      break;
    case MUIM_HandleEvent: {
      auto* d = INST_DATA<registerdata>(cl, obj);
      auto* im = reinterpret_cast<MUIP_HandleEvent*>(msg)->imsg;
      if (!im || im->Class != IDCMP_MOUSEBUTTONS || im->Code != SELECTDOWN || d->titles.empty()) return 0;
      // The strip is whatever lies between the outer top edge and the inner area, so it includes
      // the frame and the reserved spacing.
      const LONG tabh = _mtop(obj) - _top(obj);
      if (im->MouseX < _left(obj) || im->MouseX > _right(obj) || im->MouseY < _top(obj) || im->MouseY >= _top(obj) + tabh)
        return 0;
      // At least 1, so that more titles than pixels can't lead to a division by zero in the next
      // step.
      const LONG tw = std::max<LONG>(1, _width(obj) / LONG(d->titles.size()));
      // The division leaves a remainder at the right edge, which belongs to the last tab: with a
      // width of 100 and 3 titles tw is 33, and a click at offset 99 gives 3, cut to 2.
      SetAttrs(obj, MUIA_Group_ActivePage, IPTR(std::min<LONG>((im->MouseX - _left(obj)) / tw, LONG(d->titles.size()) - 1)),
               TAG_DONE);
      return MUI_EventHandlerRC_Eat;
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<registerdata>(cl, obj);
      RastPort* rp = _rp(obj);
      // Tabs are painted only on a full draw. The superclass has already drawn the frame,
      // background and page by then, so the tabs end up on top.
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT) || d->titles.empty()) return 0;
      const LONG tw = _width(obj) / LONG(d->titles.size()), tabh = _mtop(obj) - _top(obj) - 2;
      const LONG active = LONG(get(obj, MUIA_Group_ActivePage));
      for (size_t i = 0; i < d->titles.size(); ++i) {
        const LONG x = _left(obj) + LONG(i) * tw;
        // The last argument is true for a sunken bevel, so the active tab stands out and the
        // others are pressed in.
        drawbevel(rp, x, _top(obj), tw, tabh, LONG(i) != active);
        const std::string s = plaintext(d->titles[i].c_str());
        drawtext(rp, _font(obj), x + 3, _top(obj) + 2, s.c_str(), s.size(), LOOK_TEXT, LONG(i) == active);
      }
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass registerregistration{{MUIC_Register, MUIC_Group, sizeof(registerdata), registerdispatch}};

// ---- Virtgroup.mui and Scrollgroup.mui ---------------------------------------------------------

struct virtdata {
  // left and top are the scroll position, vwidth and vheight the default size of the contents in
  // pixels, without the group's own frame and inner spacing. The struct has nothing to destroy,
  // which is why the dispatcher has no OM_DISPOSE case.
  LONG left = 0, top = 0, vwidth = 0, vheight = 0;
};

// Scrolls by laying the children out in a box that is larger than the visible one and shifted
// against it, then clipping the drawing to the visible part. AskMinMax measures the contents,
// OM_SET moves the position, and Layout applies both.
IPTR virtdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (o) new (INST_DATA(cl, o)) virtdata{};
      return IPTR(o);
    }
    case OM_SET: {
      auto* d = INST_DATA<virtdata>(cl, obj);
      bool moved = false;
      const TagItem* s = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      while (const TagItem* t = NextTagItem(&s)) {
        // Clamped to the contents once the visible part is known (laid out).
        const bool known = _mwidth(obj) > 0 || _mheight(obj) > 0;
        // With contents 300 wide and 100 visible the range is 0 to 200, so 250 becomes 200.
        // Contents smaller than the view give the range 0 to 0. Before the first layout the value
        // is stored as given. The comma keeps moved = true inside the if.
        if (t->ti_Tag == MUIA_Virtgroup_Left)
          d->left = known ? std::clamp<LONG>(LONG(t->ti_Data), 0, std::max<LONG>(0, d->vwidth - _mwidth(obj)))
                          : LONG(t->ti_Data),
          moved = true;
        if (t->ti_Tag == MUIA_Virtgroup_Top)
          d->top = known ? std::clamp<LONG>(LONG(t->ti_Data), 0, std::max<LONG>(0, d->vheight - _mheight(obj)))
                         : LONG(t->ti_Data),
          moved = true;
      }
      IPTR r = DoSuperMethodA(cl, obj, msg);
      // Children get their shifted positions only in MUIM_Layout, so a move on screen needs a new
      // layout in the same box and then a full redraw. A hidden group just keeps the position for
      // its next layout.
      if (moved && (_flags(obj) & MADF_SHOWN)) {
        layoutobject(obj, _left(obj), _top(obj), _width(obj), _height(obj));
        MUI_Redraw(obj, MADF_DRAWOBJECT);
      }
      return r;
    }
    case OM_GET: {
      auto* d = INST_DATA<virtdata>(cl, obj);
      auto* g = reinterpret_cast<opGet*>(msg);
      switch (g->opg_AttrID) {
        case MUIA_Virtgroup_Left: return *g->opg_Storage = IPTR(d->left), TRUE;
        case MUIA_Virtgroup_Top: return *g->opg_Storage = IPTR(d->top), TRUE;
        case MUIA_Virtgroup_Width: return *g->opg_Storage = IPTR(d->vwidth), TRUE;
        case MUIA_Virtgroup_Height: return *g->opg_Storage = IPTR(d->vheight), TRUE;
      }
      break;
    }
    case MUIM_AskMinMax: {
      auto* d = INST_DATA<virtdata>(cl, obj);
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      // The superclass adds the sizes of the contents to a separate, zeroed record. Writing
      // straight into mm would raise the minimum to that of the contents, and the group couldn't
      // be made smaller than what it scrolls.
      MUI_MinMax inner{};
      DoSuperMethod(cl, obj, MUIM_AskMinMax, &inner);  // the group's own sizes (children asked)
      d->vwidth = inner.DefWidth;
      d->vheight = inner.DefHeight;
      // The minimum in mm is left as it came in, while the default grows to show the contents in
      // full: with 4 already there and contents of 300, the default is 304 and the minimum stays
      // 4.
      mm->DefWidth = WORD(mm->DefWidth + inner.DefWidth);
      mm->DefHeight = WORD(mm->DefHeight + inner.DefHeight);
      mm->MaxWidth = WORD(mm->MaxWidth + MUI_MAXMAX);
      mm->MaxHeight = WORD(mm->MaxHeight + MUI_MAXMAX);
      return 0;
    }
    case MUIM_Layout: {
      auto* d = INST_DATA<virtdata>(cl, obj);
      // Lay the contents out at their virtual size, shifted by the scroll position.
      const IBox keep = muiAreaData(obj)->mad_Box;
      MUI_AreaData* a = muiAreaData(obj);
      // mad_Box is the outer box, so the frame and inner spacing (mad_subwidth, mad_subheight) are
      // added back to the contents' size. With Left 10, a scroll position of 50, contents of 300
      // and a subwidth of 8, the box starts at -40 and is 308 wide. When the view is larger than
      // that, its own size is used.
      a->mad_Box = IBox{WORD(keep.Left - d->left), WORD(keep.Top - d->top),
                        WORD(std::max<LONG>(keep.Width, d->vwidth + a->mad_subwidth)),
                        WORD(std::max<LONG>(keep.Height, d->vheight + a->mad_subheight))};
      DoSuperMethodA(cl, obj, msg);
      a->mad_Box = keep;
      return TRUE;
    }
    case MUIM_Draw: {
      // Scrolled children may lie partly or wholly outside the inner area, and this clip keeps
      // them from painting over the neighbours. It has to be taken off again with the handle
      // returned here, or later drawing would stay clipped.
      APTR clip = MUI_AddClipping(_renderinfo(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
      DoSuperMethodA(cl, obj, msg);
      MUI_RemoveClipping(_renderinfo(obj), clip);
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass virtregistration{{MUIC_Virtgroup, MUIC_Group, sizeof(virtdata), virtdispatch}};

// The scroll group: {{contents, vertical prop}, horizontal prop}. The props' First follow the
// contents' Virtgroup Left/Top both ways (notifications); Entries and Visible are refreshed, silently,
// after every layout.
struct scrolldata {
  // Borrowed pointers: the objects are children of the scroll group or of its inner row and are
  // disposed with them. vprop or hprop is null when scrolling in that direction is turned off.
  Object *contents = nullptr, *vprop = nullptr, *hprop = nullptr;
};

void scrollsync(scrolldata* d) {
  // Reads the sizes that the last layout left in the contents, so it must run after the superclass
  // has handled MUIM_Layout.
  if (!d->contents || !muiAreaData(d->contents)) return;
  // MUIA_NoNotify matters here: a notifying change of First would set the contents' Virtgroup_Top
  // and start another layout from within this one. Contents 300 high in a view of 100 give Entries
  // 300 and Visible 100.
  if (d->vprop)
    SetAttrs(d->vprop, MUIA_NoNotify, TRUE, MUIA_Prop_Entries, get(d->contents, MUIA_Virtgroup_Height),
             MUIA_Prop_Visible, _mheight(d->contents), MUIA_Prop_First, get(d->contents, MUIA_Virtgroup_Top), TAG_DONE);
  if (d->hprop)
    SetAttrs(d->hprop, MUIA_NoNotify, TRUE, MUIA_Prop_Entries, get(d->contents, MUIA_Virtgroup_Width),
             MUIA_Prop_Visible, _mwidth(d->contents), MUIA_Prop_First, get(d->contents, MUIA_Virtgroup_Left), TAG_DONE);
}

IPTR scrolldispatch(IClass* cl, Object* obj, Msg msg) {
  // Handled before anything touches the instance data: in OM_NEW obj isn't an object yet but
  // stands for the class being created.
  if (msg->MethodID == OM_NEW) {
    const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    Object* contents = reinterpret_cast<Object*>(GetTagData(MUIA_Scrollgroup_Contents, 0, tags));
    // Contents are required. Without them creation fails before any scroller is made.
    if (!contents) return 0;
    const bool freev = GetTagData(MUIA_Scrollgroup_FreeVert, TRUE, tags) != 0;
    const bool freeh = GetTagData(MUIA_Scrollgroup_FreeHoriz, TRUE, tags) != 0;
    const bool inborder = GetTagData(MUIA_Scrollgroup_UseWinBorder, FALSE, tags) != 0;
    // The arrows step by a line of the default font: the contents are measured in pixels.
    const LONG step = platform::defaultfont() ? platform::defaultfont()->tf_YSize : 8;
    Object* vprop = freev ? MUI_NewObject(MUIC_Prop, MUIA_Prop_Arrows, TRUE, MUIA_Prop_Step, step,
                                          MUIA_Prop_UseWinBorder,
                                          inborder ? MUIV_Prop_UseWinBorder_Right : MUIV_Prop_UseWinBorder_None, TAG_DONE)
                          : nullptr;
    Object* hprop = freeh ? MUI_NewObject(MUIC_Prop, MUIA_Prop_Horiz, TRUE, MUIA_Prop_Arrows, TRUE, MUIA_Prop_Step, step,
                                          MUIA_Prop_UseWinBorder,
                                          inborder ? MUIV_Prop_UseWinBorder_Bottom : MUIV_Prop_UseWinBorder_None, TAG_DONE)
                          : nullptr;
    // vprop may be null here, and hprop below; a NULL child is skipped by the group.
    Object* row = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child, contents,
                                MUIA_Group_Child, vprop, TAG_DONE);
    // Without a row there is no parent to dispose the parts, so they are freed one by one.
    if (!row) {
      DisposeObject(contents);
      if (vprop) DisposeObject(vprop);
      if (hprop) DisposeObject(hprop);
      return 0;
    }
    Object* o = newwith(cl, obj, msg, {{MUIA_Group_Child, IPTR(row)}, {MUIA_Group_Child, IPTR(hprop)},
                                       {MUIA_Group_Spacing, 0}});
    // From here the row owns the contents and the vertical scroller, and disposing it takes them
    // along. Only the horizontal scroller is still separate. Disposing contents here as well would
    // free it twice.
    if (!o) {
      DisposeObject(row);
      if (hprop) DisposeObject(hprop);
      return 0;
    }
    auto* d = new (INST_DATA(cl, o)) scrolldata{contents, vprop, hprop};
    if (d->vprop) {
      // Dragging the scroller sets the contents' position, which lays them out again and redraws
      // them.
      DoMethod(d->vprop, MUIM_Notify, MUIA_Prop_First, MUIV_EveryTime, contents, 3, MUIM_Set, MUIA_Virtgroup_Top,
               MUIV_TriggerValue);
      // The way back uses MUIM_NoNotifySet, so the scroller follows without reporting the change
      // again. With a plain set the two notifications would keep triggering each other.
      DoMethod(contents, MUIM_Notify, MUIA_Virtgroup_Top, MUIV_EveryTime, d->vprop, 3, MUIM_NoNotifySet,
               MUIA_Prop_First, MUIV_TriggerValue);
    }
    if (d->hprop) {
      DoMethod(d->hprop, MUIM_Notify, MUIA_Prop_First, MUIV_EveryTime, contents, 3, MUIM_Set, MUIA_Virtgroup_Left,
               MUIV_TriggerValue);
      DoMethod(contents, MUIM_Notify, MUIA_Virtgroup_Left, MUIV_EveryTime, d->hprop, 3, MUIM_NoNotifySet,
               MUIA_Prop_First, MUIV_TriggerValue);
    }
    return IPTR(o);
  }
  auto* d = INST_DATA<scrolldata>(cl, obj);
  if (msg->MethodID == OM_GET && reinterpret_cast<opGet*>(msg)->opg_AttrID == MUIA_Scrollgroup_Contents) {
    *reinterpret_cast<opGet*>(msg)->opg_Storage = IPTR(d->contents);
    return TRUE;
  }
  if (msg->MethodID == MUIM_Layout) {
    // The superclass must lay out the children first, since scrollsync reads the new visible size.
    IPTR r = DoSuperMethodA(cl, obj, msg);
    scrollsync(d);
    return r;
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass scrollregistration{{MUIC_Scrollgroup, MUIC_Group, sizeof(scrolldata), scrolldispatch}};

// A drag on the balance moves the border between its neighbours: their sizes at the press are
// a and b; after a pointer move of delta the first gets a' = a + delta (clamped so that both keep
// their minimum and stay within their maximum) and the weights become W * a' / (a + b) and the
// rest of W, where W is the sum of their weights at the press (at least 2). The parent group is
// laid out and drawn again.
// Mouse buttons and moves for a draggable object, from its Show to its Hide.
void addmousehandler(IClass* cl, Object* obj, MUI_EventHandlerNode& ehn, bool& added) {
  // A second Show without a Hide in between does nothing, so the node isn't linked into the
  // window's list twice.
  if (added || !_win(obj)) return;
  ehn = MUI_EventHandlerNode{};
  ehn.ehn_Object = obj;
  ehn.ehn_Class = cl;
  ehn.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE;
  // added records whether the window took the handler, so that remmousehandler removes only what
  // was really added. The node must stay at the same address until then; it lives in the object's
  // instance data.
  added = DoMethod(_win(obj), MUIM_Window_AddEventHandler, &ehn) != 0;
}

void remmousehandler(Object* obj, MUI_EventHandlerNode& ehn, bool& added) {
  if (added && _win(obj)) DoMethod(_win(obj), MUIM_Window_RemEventHandler, &ehn);
  // Cleared even when there is no window left, so the next Show can add the handler afresh.
  added = false;
}

constexpr LONG BALANCE_SIZE = 6;   // the divider's thickness
constexpr LONG BALANCE_GRIP = 24;  // the length of its grip

struct balancedata {
  MUI_EventHandlerNode ehn{};
  bool added = false, dragging = false, horiz = true;
  Object *prev = nullptr, *next = nullptr;
  // Taken at the button press and left alone during the drag: the pointer position, the two
  // neighbours' sizes, the allowed range for the first one's size and the sum of both weights.
  // They mean something only while dragging is set.
  LONG start = 0, a = 0, b = 0, amin = 0, amax = 0, weights = 0;
};

// Whether the balance stands between objects side by side: its group is horizontal.
bool sidebyside(Object* obj) {
  Object* parent = _parent(obj);
  return parent && get(parent, MUIA_Group_Horiz) != 0;
}

// The balance's neighbours in its parent group, and whether they sit side by side.
bool neighbours(Object* obj, balancedata* d) {
  Object* parent = _parent(obj);
  if (!parent) return false;
  // Works on a copy of the child list, so taking out the border scrollers doesn't change the
  // group.
  std::vector<Object*> k = children(parent);
  std::erase_if(k, isborderprop);  // not in the layout: no neighbour
  auto at = std::find(k.begin(), k.end(), obj);
  // A balance at either end of the group has nothing to resize on one side. d is written only
  // after this check, so a failed call leaves the earlier values alone.
  if (at == k.end() || at == k.begin() || at + 1 == k.end()) return false;
  d->prev = *(at - 1);
  d->next = *(at + 1);
  d->horiz = sidebyside(obj);
  return true;
}

void balancemove(Object* obj, balancedata* d, LONG pos) {
  const LONG total = d->a + d->b;
  if (total <= 0) return;
  // Computed from the sizes at the press and not from the previous move, so rounding doesn't add
  // up over a long drag. std::clamp needs its lower bound not to exceed the upper; when the limits
  // contradict each other, the inner max lets amin win.
  const LONG na = std::clamp<LONG>(d->a + pos - d->start, d->amin, std::max(d->amin, d->amax));
  // Rounded to the nearest weight, in 64 bits so the product can't overflow. With a = b = 100,
  // weights 200 and a move of 50, na is 150, wa is (200 * 150 + 100) / 200 = 150, and the other
  // neighbour gets 50.
  const LONG wa = LONG((int64_t(d->weights) * na + total / 2) / total);
  const ULONG attr = d->horiz ? MUIA_HorizWeight : MUIA_VertWeight;
  SetAttrs(d->prev, attr, wa, TAG_DONE);
  SetAttrs(d->next, attr, d->weights - wa, TAG_DONE);
  // Weights take effect only in a layout of the parent, which is given its present box again so
  // that nothing outside it moves.
  Object* parent = _parent(obj);
  layoutobject(parent, _left(parent), _top(parent), _width(parent), _height(parent));
  MUI_Redraw(parent, MADF_DRAWOBJECT);
}

IPTR balancedispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      // A weight of 0 keeps the divider at its minimum size and out of the sharing of spare room,
      // so only its neighbours grow and shrink.
      Object* o = newwith(cl, obj, msg, {{MUIA_Weight, 0}});
      if (o) new (INST_DATA(cl, o)) balancedata{};
      return IPTR(o);
    }
    case MUIM_AskMinMax: {
      // Thin along the group, as long as the group is broad.
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      const bool upright = sidebyside(obj);
      // Pointers to the width and height limits let one loop serve both directions; index 2 is the
      // maximum. Across the group the maximum becomes practically unlimited, while along it all
      // three grow by the same 6 pixels, so the thickness is fixed.
      WORD* thin[] = {&mm->MinWidth, &mm->DefWidth, &mm->MaxWidth};
      WORD* broad[] = {&mm->MinHeight, &mm->DefHeight, &mm->MaxHeight};
      for (int i = 0; i < 3; ++i) {
        WORD* t = upright ? thin[i] : broad[i];
        WORD* b = upright ? broad[i] : thin[i];
        *t = WORD(*t + BALANCE_SIZE);
        *b = WORD(*b + (i == 2 ? MUI_MAXMAX : BALANCE_SIZE));
      }
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Draw: {
      // A groove along the divider, and a raised grip across its middle.
      DoSuperMethodA(cl, obj, msg);
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return 0;
      const bool upright = sidebyside(obj);
      const LONG l = _mleft(obj), t = _mtop(obj), w = _mwidth(obj), h = _mheight(obj);
      if (upright) {
        // Centres the two-pixel groove: for a width of 6 the shadow line is at l + 2 and the shine
        // line at l + 3.
        const LONG x = l + (w - 2) / 2;
        fillrect(rp, x, t, 1, h, LOOK_SHADOW);
        fillrect(rp, x + 1, t, 1, h, LOOK_SHINE);
        // A divider shorter than the grip gets a grip of its own length. At a height of 100 the
        // grip is 24 long and starts 38 pixels down.
        const LONG g = std::min<LONG>(h, BALANCE_GRIP);
        drawbevel(rp, l, t + (h - g) / 2, w, g, false);
      } else {
        const LONG y = t + (h - 2) / 2;
        fillrect(rp, l, y, w, 1, LOOK_SHADOW);
        fillrect(rp, l, y + 1, w, 1, LOOK_SHINE);
        const LONG g = std::min<LONG>(w, BALANCE_GRIP);
        drawbevel(rp, l + (w - g) / 2, t, g, h, false);
      }
      return 0;
    }
    case MUIM_Show: {
      IPTR r = DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<balancedata>(cl, obj);
      addmousehandler(cl, obj, d->ehn, d->added);
      return r;
    }
    case MUIM_Hide: {
      auto* d = INST_DATA<balancedata>(cl, obj);
      // Hiding during a drag ends it, because the button release can no longer arrive once the
      // handler is gone.
      remmousehandler(obj, d->ehn, d->added);
      d->dragging = false;
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_HandleEvent: {
      auto* d = INST_DATA<balancedata>(cl, obj);
      const IntuiMessage* im = reinterpret_cast<MUIP_HandleEvent*>(msg)->imsg;
      if (!im) return 0;
      if (im->Class == IDCMP_MOUSEBUTTONS && im->Code == SELECTDOWN && inbox(obj, im->MouseX, im->MouseY)) {
        // Neighbours are looked up at each press, as children may have been added or removed since
        // the last drag.
        if (!neighbours(obj, d)) return 0;
        const MUI_MinMax ma = askminmax(d->prev), mb = askminmax(d->next);
        const ULONG attr = d->horiz ? MUIA_HorizWeight : MUIA_VertWeight;
        d->a = d->horiz ? _width(d->prev) : _height(d->prev);
        d->b = d->horiz ? _width(d->next) : _height(d->next);
        const LONG mina = d->horiz ? ma.MinWidth : ma.MinHeight, minb = d->horiz ? mb.MinWidth : mb.MinHeight;
        const LONG maxa = d->horiz ? ma.MaxWidth : ma.MaxHeight, maxb = d->horiz ? mb.MaxWidth : mb.MaxHeight;
        const LONG total = d->a + d->b;
        // The first neighbour's lower limit also covers the second one's maximum: what the first
        // gives up, the second has to take. With a total of 200, minimums of 20 and 30 and very
        // large maximums, the first may range from 20 to 170.
        d->amin = std::max<LONG>(mina, total - maxb);
        d->amax = std::min<LONG>(maxa, total - minb);
        // At least 2, so that even neighbours that both had weight 0 have something to divide
        // between them.
        d->weights = std::max<LONG>(2, LONG(get(d->prev, attr, 100) + get(d->next, attr, 100)));
        d->start = d->horiz ? im->MouseX : im->MouseY;
        d->dragging = true;
        return MUI_EventHandlerRC_Eat;
      }
      // Moves and releases matter only after a press on the divider. Once dragging, the pointer
      // may leave the object without ending the drag.
      if (!d->dragging) return 0;
      if (im->Class == IDCMP_MOUSEMOVE) {
        balancemove(obj, d, d->horiz ? im->MouseX : im->MouseY);
        return MUI_EventHandlerRC_Eat;
      }
      if (im->Class == IDCMP_MOUSEBUTTONS && im->Code == SELECTUP) {
        // The release position is applied too, as it may differ from that of the last move event.
        balancemove(obj, d, d->horiz ? im->MouseX : im->MouseY);
        d->dragging = false;
        return MUI_EventHandlerRC_Eat;
      }
      return 0;
    }
    case OM_DISPOSE: INST_DATA<balancedata>(cl, obj)->~balancedata(); break;
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass balanceregistration{{MUIC_Balance, MUIC_Area, sizeof(balancedata), balancedispatch}};

// ---- Radio.mui ---------------------------------------------------------------------------------

struct radiodata {
  std::vector<std::string> entries;
  // columns is at least 1 from OM_NEW on, which the divisions below depend on. active is an index
  // into entries, or 0 when there are none.
  LONG active = 0, columns = 1;
  MUI_EventHandlerNode node{};
};

// Rounds up: 5 entries in 2 columns need 3 rows. Entries fill column by column, so 0 to 2 stand in
// the first column and 3 and 4 in the second.
LONG radiorows(const radiodata* d) {
  const LONG n = LONG(d->entries.size());
  return (n + d->columns - 1) / std::max<LONG>(1, d->columns);
}

IPTR radiodispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) radiodata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      d->entries = strings(GetTagData(MUIA_Radio_Entries, 0, tags));
      d->columns = std::max<LONG>(1, LONG(GetTagData(MUIA_Radio_Columns, 1, tags)));
      // An index outside the list is pulled to the nearest entry. The inner max keeps the range
      // valid for an empty list, where active becomes 0.
      d->active = std::clamp<LONG>(LONG(GetTagData(MUIA_Radio_Active, 0, tags)), 0,
                                   std::max<LONG>(0, LONG(d->entries.size()) - 1));
      d->node.ehn_Object = o;
      d->node.ehn_Class = cl;
      d->node.ehn_Events = IDCMP_MOUSEBUTTONS;
      return IPTR(o);
    }
    case OM_DISPOSE:
      INST_DATA<radiodata>(cl, obj)->~radiodata();
      break;
    case OM_SET: {
      auto* d = INST_DATA<radiodata>(cl, obj);
      auto* set = reinterpret_cast<opSet*>(msg);
      std::vector<const TagItem*> drop;
      std::vector<std::pair<const TagItem*, IPTR>> edits;
      bool draw = false;
      const TagItem* s = set->ops_AttrList;
      while (const TagItem* t = NextTagItem(&s)) {
        // Other attributes aren't touched here and go on to the superclass with the rest of the
        // list.
        if (t->ti_Tag != MUIA_Radio_Active) continue;
        const LONG a = std::clamp<LONG>(LONG(t->ti_Data), 0, std::max<LONG>(0, LONG(d->entries.size()) - 1));
        // Records the corrected value for the superclass call: with 3 entries a request for 7 is
        // passed on as 2. Setting the entry that is already active puts the tag in drop instead of
        // marking a redraw.
        if (IPTR(a) != t->ti_Data) edits.emplace_back(t, IPTR(a));
        if (a == d->active) drop.push_back(t);
        else d->active = a, draw = true;
      }
      // active is already updated at this point, so anything that reads the attribute while the
      // superclass handles the set gets the new value.
      IPTR r = DoSuperSetEdited(cl, obj, set, drop, edits);
      if (draw) MUI_Redraw(obj, MADF_DRAWOBJECT);
      return r;
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      if (g->opg_AttrID == MUIA_Radio_Active) return *g->opg_Storage = IPTR(INST_DATA<radiodata>(cl, obj)->active), TRUE;
      break;
    }
    case MUIM_Setup:
      if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
      DoMethod(_win(obj), MUIM_Window_AddEventHandler, &INST_DATA<radiodata>(cl, obj)->node);
      return TRUE;
    case MUIM_Cleanup:
      DoMethod(_win(obj), MUIM_Window_RemEventHandler, &INST_DATA<radiodata>(cl, obj)->node);
      break;
    case MUIM_AskMinMax: {
      auto* d = INST_DATA<radiodata>(cl, obj);
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      // A private RastPort used only to measure text, since sizes are asked for without drawing
      // anything.
      RastPort m;
      InitRastPort(&m);
      if (_font(obj)) SetFont(&m, _font(obj));
      LONG w = 0;
      for (const std::string& e : d->entries) w = std::max<LONG>(w, TextLength(&m, e.c_str(), ULONG(e.size())));
      // Room for the widest text, a square button image as wide as the font is high, and 4 pixels
      // for gaps. A widest text of 40 and an 8-pixel font give a cell of 52, so two columns need
      // 104.
      const LONG fh = fontheight(obj), cell = w + fh + 4;
      mm->MinWidth = WORD(mm->MinWidth + cell * d->columns), mm->DefWidth = mm->MinWidth;
      mm->MaxWidth = WORD(mm->MaxWidth + MUI_MAXMAX);
      mm->MinHeight = WORD(mm->MinHeight + fh * radiorows(d)), mm->DefHeight = mm->MinHeight, mm->MaxHeight = mm->MinHeight;
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_HandleEvent: {
      auto* d = INST_DATA<radiodata>(cl, obj);
      auto* im = reinterpret_cast<MUIP_HandleEvent*>(msg)->imsg;
      if (!im || im->Class != IDCMP_MOUSEBUTTONS || im->Code != SELECTDOWN || !inbox(obj, im->MouseX, im->MouseY))
        return 0;
      // A click on a disabled or empty object isn't eaten, so it stays available to other
      // handlers.
      if (get(obj, MUIA_Disabled) || d->entries.empty()) return 0;
      const LONG row = (im->MouseY - _mtop(obj)) / std::max<LONG>(1, fontheight(obj));
      const LONG col = (im->MouseX - _mleft(obj)) / std::max<LONG>(1, _mwidth(obj) / d->columns);
      // The reverse of the placement in MUIM_Draw: with 5 entries in 2 columns, row 1 of column 1
      // is 1 + 1 * 3 = 4. The clamp gives the pixels left over at the right edge to the last
      // column.
      const LONG i = row + std::clamp<LONG>(col, 0, d->columns - 1) * radiorows(d);
      // The last column may be shorter than the others: row 2 of column 1 in that example gives 5,
      // which is no entry. Such a click changes nothing but is still eaten.
      if (i >= 0 && i < LONG(d->entries.size())) SetAttrs(obj, MUIA_Radio_Active, IPTR(i), TAG_DONE);
      return MUI_EventHandlerRC_Eat;
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<radiodata>(cl, obj);
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return 0;
      const LONG fh = fontheight(obj), rows = radiorows(d), cw = _mwidth(obj) / d->columns;
      IPTR disabled = 0;
      GetAttr(MUIA_Disabled, obj, &disabled);
      // With no entries rows is 0, but then the loop body doesn't run and nothing is divided by
      // it.
      for (LONG i = 0; i < LONG(d->entries.size()); ++i) {
        const LONG x = _mleft(obj) + (i / rows) * cw, y = _mtop(obj) + (i % rows) * fh;
        drawimagespec(rp, MUII_RadioButton, x, y, fh, fh, i == d->active, disabled != 0);
        drawtext(rp, _font(obj), x + fh + 2, y, d->entries[size_t(i)].c_str(), d->entries[size_t(i)].size(),
                 disabled ? LOOK_GHOST : LOOK_TEXT);
      }
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass radioregistration{{MUIC_Radio, MUIC_Area, sizeof(radiodata), radiodispatch}};

// ---- Numericbutton.mui and NumericString.mcc ---------------------------------------------------

IPTR numbuttondispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW:
      return IPTR(newwith(cl, obj, msg, {{MUIA_Frame, IPTR(MUIV_Frame_Button)}, {MUIA_Background, IPTR(MUII_ButtonBack)}}));
    case MUIM_AskMinMax: {
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      const LONG fh = fontheight(obj);
      // Sizes follow the font and not the value, so the button keeps its size while the number
      // changes: at least four font heights wide and one line high.
      mm->MinWidth = WORD(mm->MinWidth + 4 * fh), mm->DefWidth = WORD(mm->DefWidth + 4 * fh), mm->MaxWidth = WORD(mm->MaxWidth + MUI_MAXMAX);
      mm->MinHeight = WORD(mm->MinHeight + fh), mm->DefHeight = WORD(mm->DefHeight + fh), mm->MaxHeight = WORD(mm->MaxHeight + fh);
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return 0;
      const std::string s = plaintext(numerictext(obj).c_str());
      drawtext(rp, _font(obj), _mleft(obj) + 2, _mtop(obj) + (_mheight(obj) - fontheight(obj)) / 2, s.c_str(), s.size(), LOOK_TEXT);
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
// Instance size 0: this class has no data of its own, so INST_DATA mustn't be used in its
// dispatcher.
const builtinclass numbuttonregistration{{MUIC_Numericbutton, MUIC_Numeric, 0, numbuttondispatch}};

struct numstringdata {
  // The number is kept here next to the superclass's text, and OM_SET brings the two back into
  // step. Plain values only, so the struct can be copied by assignment and needs no destructor.
  LONG value = 0, min = 0, max = 0x7FFFFFFF, def = 0;
};

// Reads an optional minus sign and the digits after it, and ignores the rest: "12abc" gives 12.
// Text that starts otherwise, such as a space, a plus sign or a lone "-", returns false and leaves
// out unset.
bool leadingnumber(const char* s, LONG* out) {
  if (!s) return false;
  size_t i = 0;
  bool neg = false;
  if (s[i] == '-') neg = true, ++i;
  if (s[i] < '0' || s[i] > '9') return false;
  int64_t v = 0;
  // Stops at the largest LONG in each step, so a long row of digits can't overflow even the 64-bit
  // value: "99999999999" gives 2147483647, and with a minus sign -2147483647.
  for (; s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), 0x7FFFFFFF);
  *out = LONG(neg ? -v : v);
  return true;
}

IPTR numstringdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      numstringdata n;
      n.min = LONG(GetTagData(MUIA_Numeric_Min, 0, tags));
      n.max = LONG(GetTagData(MUIA_Numeric_Max, 0x7FFFFFFF, tags));
      n.def = LONG(GetTagData(MUIA_Numeric_Default, IPTR(n.min), tags));
      // Sorting the limits first allows for a minimum above the maximum, which std::clamp doesn't
      // accept.
      n.value = std::clamp(LONG(GetTagData(MUIA_Numeric_Value, IPTR(n.def), tags)), std::min(n.min, n.max), std::max(n.min, n.max));
      // A named variable, as the tag list holds a pointer to its characters until newwith returns.
      const std::string text = std::to_string(n.value);
      Object* o = newwith(cl, obj, msg, {{MUIA_String_Contents, IPTR(text.c_str())}});
      if (o) *INST_DATA<numstringdata>(cl, o) = n;
      return IPTR(o);
    }
    case OM_SET: {
      auto* d = INST_DATA<numstringdata>(cl, obj);
      auto* set = reinterpret_cast<opSet*>(msg);
      std::vector<const TagItem*> drop;
      std::vector<std::pair<const TagItem*, IPTR>> edits;
      LONG parsed = 0;
      bool ack = false, write = false;
      const TagItem* s = set->ops_AttrList;
      while (const TagItem* t = NextTagItem(&s)) {
        switch (t->ti_Tag) {
          case MUIA_Numeric_Min: d->min = LONG(t->ti_Data); break;
          case MUIA_Numeric_Max: d->max = LONG(t->ti_Data); break;
          case MUIA_Numeric_Default: d->def = LONG(t->ti_Data); break;
          case MUIA_Numeric_Value: {
            // Tags are handled in list order, so a Min or Max ahead of Value in the same list
            // already limits it.
            const LONG v = std::clamp(LONG(t->ti_Data), std::min(d->min, d->max), std::max(d->min, d->max));
            // Widened through SIPTR so that negative numbers keep their sign. The superclass call
            // gets the limited value: with a maximum of 100, a request for 500 goes on as 100.
            if (IPTR(SIPTR(v)) != t->ti_Data) edits.emplace_back(t, IPTR(SIPTR(v)));
            if (v == d->value) drop.push_back(t);
            d->value = v;
            // Set even when the number hasn't changed, because the text may have: if the value is
            // 5 and the user typed "5abc", the contents are written back as "5".
            write = true;
            break;
          }
          case MUIA_String_Acknowledge:
            ack = leadingnumber(reinterpret_cast<const char*>(t->ti_Data), &parsed);
            break;
        }
      }
      if (write) {
        const std::string text = std::to_string(d->value);
        // Goes to the superclass only, and without notification, so this doesn't run back through
        // the OM_SET here and doesn't look like an edit by the user.
        SetSuperAttrs(cl, obj, MUIA_String_Contents, text.c_str(), MUIA_NoNotify, TRUE, TAG_DONE);
      }
      IPTR r = DoSuperSetEdited(cl, obj, set, drop, edits);
      // An entered text becomes a value through a nested OM_SET, which applies the limits and
      // rewrites the contents: "500" with a maximum of 100 shows 100. Text without a leading
      // number leaves ack false and the value as it was.
      if (ack) SetAttrs(obj, MUIA_Numeric_Value, IPTR(SIPTR(parsed)), TAG_DONE);
      return r;
    }
    case OM_GET: {
      auto* d = INST_DATA<numstringdata>(cl, obj);
      auto* g = reinterpret_cast<opGet*>(msg);
      switch (g->opg_AttrID) {
        case MUIA_Numeric_Value: return *g->opg_Storage = IPTR(SIPTR(d->value)), TRUE;
        case MUIA_Numeric_Min: return *g->opg_Storage = IPTR(SIPTR(d->min)), TRUE;
        case MUIA_Numeric_Max: return *g->opg_Storage = IPTR(SIPTR(d->max)), TRUE;
        case MUIA_Numeric_Default: return *g->opg_Storage = IPTR(SIPTR(d->def)), TRUE;
      }
      break;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass numstringregistration{{MUIC_NumericString, MUIC_String, sizeof(numstringdata), numstringdispatch}};

// ---- Popstring.mui and Popobject.mui -----------------------------------------------------------

struct popdata {
  // string and button are children of the group and go with it. object belongs to the pop-up
  // itself until the panel is made, and to the panel as its root object after that. The hooks are
  // only borrowed.
  Object *string = nullptr, *button = nullptr, *object = nullptr;
  Hook *strobj = nullptr, *objstr = nullptr;
  bool light = true, follow = true, isvolatile = true;
  bool open = false;        // opened and not closed yet
  bool hidden = false;      // open, with the panel away while the parent window is hidden
  bool busy = false;        // the pop-up is closing its own panel
  Object* panel = nullptr;  // the pop-up window (made at the first opening, holds the object)
  Object* app = nullptr;    // the application the panel belongs to while it is shown
};

// The open pop-ups, each with the task it belongs to (objects are used only by their task); the
// list empties at shutdown.
struct openpop {
  Object* pop;
  Task* task;
};
struct popregistry {
  // Guards open against other tasks. It isn't recursive, so no method is called on an object while
  // it is held.
  std::mutex lock;
  std::vector<openpop> open;
};
popregistry& pops() {
  static popregistry* r = [] {
    // Kept on the heap and not deleted, so a pop-up disposed late in the shutdown still finds a
    // valid registry.
    auto* reg = new popregistry;
    platform::atshutdown([reg] {
      std::lock_guard<std::mutex> g(reg->lock);
      reg->open.clear();
    });
    return reg;
  }();
  return *r;
}
void addpop(Object* pop) {
  std::lock_guard<std::mutex> g(pops().lock);
  pops().open.push_back(openpop{pop, FindTask(nullptr)});
}
void removepop(Object* pop) {
  // Does nothing when the pop-up isn't listed, so disposal can call it without knowing whether the
  // pop-up was open.
  std::lock_guard<std::mutex> g(pops().lock);
  std::erase_if(pops().open, [pop](const openpop& p) { return p.pop == pop; });
}
// The open pop-ups of the calling task.
std::vector<Object*> mypops() {
  // Returns a copy, so callers can close pop-ups, which changes the registry and takes its lock,
  // while they walk the result.
  std::vector<Object*> out;
  Task* me = FindTask(nullptr);
  std::lock_guard<std::mutex> g(pops().lock);
  for (const openpop& p : pops().open)
    if (p.task == me) out.push_back(p.pop);
  return out;
}

IClass* popclass() {
  // Looked up once and kept for good; popof compares objects with it.
  static IClass* cl = MUI_GetClass(MUIC_Popstring);
  return cl;
}

popdata* popof(Object* o) {
  IClass* cl = popclass();
  // Gives null for null and for objects of other classes. Popobject objects pass as well, being a
  // subclass, and their data is found at the Popstring level.
  return o && isa(o, cl) ? INST_DATA<popdata>(cl, o) : nullptr;
}

// Just below the string part (above it when the screen has no room below), kept on the screen,
// as wide as the whole pop-up at least; the object's default size otherwise.
void placepanel(Object* obj, popdata* d) {
  // Needs an object and a panel; both callers make sure of that. Object positions are relative to
  // the window, so the parent window's position is added below.
  Object* anchor = d->string ? d->string : obj;
  const MUI_MinMax mm = askminmax(d->object);
  const LONG w = std::max<LONG>(_width(obj), mm.DefWidth), h = mm.DefHeight;
  LONG left = _left(anchor), top = _bottom(anchor) + 1;
  if (Window* pw = _window(obj)) {
    left += pw->LeftEdge;
    top += pw->TopEdge;
    if (Screen* s = pw->WScreen) {
      // Above is used only if the panel then starts on the screen. On a screen 256 high, with the
      // window at 50, the string from 160 to 171 and a panel 100 high, below would be 222 to 322,
      // so the panel goes to 50 + 160 - 100 = 110. If neither side has room it stays below.
      if (top + h > s->Height && pw->TopEdge + _top(anchor) - h >= 0) top = pw->TopEdge + _top(anchor) - h;
      // For a panel wider than the screen the range shrinks to 0, which puts its left edge at the
      // screen's.
      left = std::clamp<LONG>(left, 0, std::max<LONG>(0, s->Width - w));
    }
  }
  SetAttrs(d->panel, MUIA_Window_LeftEdge, left, MUIA_Window_TopEdge, top, MUIA_Window_Width, w, MUIA_Window_Height, h,
           TAG_DONE);
}

// Opens the panel on the pop-up's screen as a window of its application (so that notifications
// inside it reach the panel and the application).
bool showpanel(Object* obj, popdata* d) {
  Object* app = _app(obj);
  if (!app || !d->object) return false;
  // Built once and reused, so the notifications below are set up a single time and the object
  // isn't moved between windows at each opening.
  if (!d->panel) {
    Object* panel = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, d->light, MUIA_Window_CloseGadget, !d->light,
                                  MUIA_Window_DragBar, !d->light, MUIA_Window_DepthGadget, FALSE,
                                  MUIA_Window_SizeGadget, FALSE, TAG_DONE);
    if (!panel) return false;
    SetAttrs(panel, MUIA_Window_RootObject, d->object, TAG_DONE);
    // A refused root object isn't part of the panel, so the panel alone is disposed. d->panel is
    // still null then, and a later opening tries again.
    if (get(panel, MUIA_Window_RootObject) != IPTR(d->object)) {  // the object lives elsewhere
      MUI_DisposeObject(panel);
      return false;
    }
    d->panel = panel;
    // The close gadget and the loss of activation both end the pop-up with FALSE, which means an
    // abort: the ObjStr hook isn't called.
    DoMethod(panel, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, obj, 2, MUIM_Popstring_Close, FALSE);
    DoMethod(panel, MUIM_Notify, MUIA_Window_Activate, FALSE, obj, 2, MUIM_Popstring_Close, FALSE);
    // Also triggered by hidepanel's own closing; MUIM_Popstring_Gone tells the two apart by the
    // busy flag.
    DoMethod(panel, MUIM_Notify, MUIA_Window_Open, FALSE, obj, 1, MUIM_Popstring_Gone);
  }
  placepanel(obj, d);
  SetAttrs(d->panel, MUIA_Window_Screen, _screen(obj), MUIA_Window_Activate, TRUE, TAG_DONE);
  // The window has to be in the application before it can open. From here a non-null d->app marks
  // the panel as shown, and hidepanel, Gone and popinput go by it.
  if (!DoMethod(app, OM_ADDMEMBER, d->panel)) return false;
  d->app = app;
  SetAttrs(d->panel, MUIA_Window_Open, TRUE, TAG_DONE);
  // Opening can fail, for instance for lack of memory, and shows only in the attribute. The
  // membership is then undone, so the state is the same as before the call, with the panel kept
  // for another try.
  if (get(d->panel, MUIA_Window_Open)) return true;
  DoMethod(app, OM_REMMEMBER, d->panel);
  d->app = nullptr;
  return false;
}

// Closes the panel's window and takes it out of the application; the parent window gets the
// activation back when the panel had it.
void hidepanel(Object* obj, popdata* d, bool reactivate) {
  // Does nothing when the panel isn't shown, so OM_DISPOSE can call it in any state.
  if (!d->panel || !d->app) return;
  // Has to be read before closing, as the Window is gone afterwards.
  auto* w = reinterpret_cast<Window*>(get(d->panel, MUIA_Window_Window));
  const bool active = w && (w->Flags & WFLG_WINDOWACTIVE);
  // Setting Open to FALSE triggers MUIM_Popstring_Gone while this function is still at work. The
  // flag makes that call return at once; otherwise the panel would be removed from the application
  // twice.
  d->busy = true;
  SetAttrs(d->panel, MUIA_Window_Open, FALSE, TAG_DONE);
  DoMethod(d->app, OM_REMMEMBER, d->panel);
  d->app = nullptr;
  d->busy = false;
  // Only when the panel was active: if the user has already gone to another window, that one keeps
  // the activation.
  if (reactivate && active)
    if (Window* pw = _window(obj)) ActivateWindow(pw);
}

// Changes only the bookkeeping and is called before hidepanel, so that a Close arriving while the
// panel goes away finds nothing open.
void forgetpop(Object* obj, popdata* d) {
  d->open = false;
  d->hidden = false;
  removepop(obj);
}

// Whether win is the panel or a window inside it (the panel of a pop-up in the panel, ...).
bool within(Object* panel, Object* win) {
  // Climbs from win outwards: if win is the panel of an open pop-up, the next step is the window
  // that pop-up stands in. For a pop-up B inside panel A, B's panel leads to A, so a click there
  // counts as inside A. The depth limit ends the walk even if the links formed a circle.
  for (int depth = 0; win && depth < 16; ++depth) {
    if (win == panel) return true;
    Object* next = nullptr;
    for (Object* pop : mypops())
      if (popdata* d = popof(pop); d && d->panel == win) next = _win(pop);
    win = next;
  }
  return false;
}

IPTR popdispatch(IClass* cl, Object* obj, Msg msg) {
  // The message as plain words: w[0] is the method, w[1] its first argument.
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  switch (msg->MethodID) {
    case OM_NEW: {
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      auto* str = reinterpret_cast<Object*>(GetTagData(MUIA_Popstring_String, 0, tags));
      auto* button = reinterpret_cast<Object*>(GetTagData(MUIA_Popstring_Button, 0, tags));
      // The string and the button become children of the group, so the superclass lays them out,
      // draws them and disposes them.
      Object* o = newwith(cl, obj, msg, {{MUIA_Group_Horiz, TRUE}, {MUIA_Group_Spacing, 1},
                                         {MUIA_Group_Child, IPTR(str)}, {MUIA_Group_Child, IPTR(button)}});
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) popdata{};
      d->string = str;
      d->button = button;
      // The Popobject attributes are read at this level too, since Popobject has no instance data.
      // For an object without MUIA_Popobject_Object, opening returns FALSE.
      d->object = reinterpret_cast<Object*>(GetTagData(MUIA_Popobject_Object, 0, tags));
      d->strobj = reinterpret_cast<Hook*>(GetTagData(MUIA_Popobject_StrObjHook, 0, tags));
      d->objstr = reinterpret_cast<Hook*>(GetTagData(MUIA_Popobject_ObjStrHook, 0, tags));
      d->light = GetTagData(MUIA_Popobject_Light, TRUE, tags) != 0;
      d->follow = GetTagData(MUIA_Popobject_Follow, TRUE, tags) != 0;
      d->isvolatile = GetTagData(MUIA_Popobject_Volatile, TRUE, tags) != 0;
      // Pressed going to FALSE is the release of the button, so the panel opens then and not at
      // the press.
      if (button) DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, o, 1, MUIM_Popstring_Open);
      return IPTR(o);
    }
    case OM_DISPOSE: {
      auto* d = INST_DATA<popdata>(cl, obj);
      // The order matters: out of the registry first, then the panel out of the application, and
      // only then the disposal. Otherwise the application would still list a window that no longer
      // exists.
      forgetpop(obj, d);
      hidepanel(obj, d, false);
      // Either the panel or the object is disposed, not both, because a panel owns the object.
      // This also covers a pop-up that was never opened.
      if (d->panel) DisposeObject(d->panel);  // the object goes with it
      else if (d->object) DisposeObject(d->object);
      d->~popdata();
      break;
    }
    case OM_SET: {
      auto* d = INST_DATA<popdata>(cl, obj);
      // MUIA_Popobject_Light isn't taken here: it decides the panel's borders and gadgets, which
      // are fixed when the panel is made. The tags still go on to the superclass.
      const TagItem* s = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      while (const TagItem* t = NextTagItem(&s)) {
        if (t->ti_Tag == MUIA_Popobject_Follow) d->follow = t->ti_Data != 0;
        if (t->ti_Tag == MUIA_Popobject_Volatile) d->isvolatile = t->ti_Data != 0;
        if (t->ti_Tag == MUIA_Popobject_StrObjHook) d->strobj = reinterpret_cast<Hook*>(t->ti_Data);
        if (t->ti_Tag == MUIA_Popobject_ObjStrHook) d->objstr = reinterpret_cast<Hook*>(t->ti_Data);
      }
      break;
    }
    case OM_GET: {
      auto* d = INST_DATA<popdata>(cl, obj);
      auto* g = reinterpret_cast<opGet*>(msg);
      switch (g->opg_AttrID) {
        case MUIA_Popstring_String: return *g->opg_Storage = IPTR(d->string), TRUE;
        case MUIA_Popstring_Button: return *g->opg_Storage = IPTR(d->button), TRUE;
        case MUIA_Popobject_Object: return *g->opg_Storage = IPTR(d->object), TRUE;
        case MUIA_Popobject_Light: return *g->opg_Storage = d->light, TRUE;
        case MUIA_Popobject_Follow: return *g->opg_Storage = d->follow, TRUE;
        case MUIA_Popobject_Volatile: return *g->opg_Storage = d->isvolatile, TRUE;
        case MUIA_Popobject_Window: return *g->opg_Storage = IPTR(d->panel), TRUE;
      }
      break;
    }
    case MUIM_Popstring_Open: {
      auto* d = INST_DATA<popdata>(cl, obj);
      // Counts as success without running the hook again. This includes a pop-up whose panel is
      // hidden along with its parent window.
      if (d->open) return TRUE;
      if (!d->object || !(_flags(obj) & MADF_SHOWN) || !_app(obj)) return FALSE;
      // The StrObj hook brings the object in line with the string before the panel is seen, and
      // can refuse the opening by returning 0. Nothing has been changed by then, so there is
      // nothing to undo.
      if (d->strobj && !CallHookPkt(d->strobj, d->object, d->string)) return FALSE;
      if (!showpanel(obj, d)) return FALSE;
      // Marked open and registered only once the panel is really on screen, so failed attempts
      // leave no entry behind.
      d->open = true;
      addpop(obj);
      return TRUE;
    }
    case MUIM_Popstring_Close: {
      auto* d = INST_DATA<popdata>(cl, obj);
      if (!d->open) return FALSE;
      // Before hidepanel: closing the panel may also report a lost activation, which calls this
      // method again. With open already false that call returns FALSE.
      forgetpop(obj, d);
      hidepanel(obj, d, true);
      // w[1] is the success argument. The hook runs last, with the panel gone and the state
      // settled, so it may open the pop-up again.
      if (w[1] && d->objstr) CallHookPkt(d->objstr, d->object, d->string);
      return TRUE;
    }
    case MUIM_Popstring_Gone: {
      // Someone else closed the panel (its application going away): an abort.
      auto* d = INST_DATA<popdata>(cl, obj);
      if (d->busy) return 0;
      if (d->open) forgetpop(obj, d);
      // The panel is closed already, so only the membership is left to undo. It is kept for the
      // next opening.
      if (d->app) DoMethod(d->app, OM_REMMEMBER, d->panel);
      d->app = nullptr;
      return 0;
    }
    case MUIM_Show: {
      IPTR r = DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<popdata>(cl, obj);
      // The superclass has shown the object by now, so the panel can be placed by its position. If
      // the panel can't be opened, hidden stays set and the next Show tries again.
      if (d->open && d->hidden && showpanel(obj, d)) d->hidden = false;
      return r;
    }
    case MUIM_Hide: {
      // A volatile panel goes away with its parent window and comes back when it shows again.
      auto* d = INST_DATA<popdata>(cl, obj);
      // open stays true and the registry entry stays, so Close still works in the meantime. A
      // panel that isn't volatile is left on screen.
      if (d->open && d->isvolatile && d->app) {
        hidepanel(obj, d, false);
        d->hidden = true;
      }
      break;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass popregistration{{MUIC_Popstring, MUIC_Group, sizeof(popdata), popdispatch}};
// Passes everything on: Popstring's dispatcher does the work for both classes, and the separate
// class supplies the name.
const builtinclass popobjectregistration{{MUIC_Popobject, MUIC_Popstring, 0, [](IClass* cl, Object* o, Msg m) {
                                            return DoSuperMethodA(cl, o, m);
                                          }}};

}  // namespace

// Also true while a volatile panel is hidden with its parent window. Null and objects of other
// classes give false.
bool popopen(Object* pop) {
  popdata* d = popof(pop);
  return d && d->open;
}

bool popinput(Object* win, const IntuiMessage* imsg) {
  if (!win || !imsg) return false;
  // Only the calling task's pop-ups are considered, so another task's objects aren't touched.
  const std::vector<Object*> open = mypops();
  if (open.empty()) return false;
  if (imsg->Class == IDCMP_MOUSEBUTTONS && (imsg->Code == SELECTDOWN || imsg->Code == MENUDOWN)) {
    Object* app = _app(win);
    std::vector<Object*> closing;
    // Left alone are pop-ups of other applications, those whose panel isn't shown, and those with
    // the press inside their panel or in a panel nested in it. A press in the pop-up's own parent
    // window does close it.
    for (Object* pop : open)
      if (popdata* d = popof(pop); d && d->app && d->app == app && !within(d->panel, win)) closing.push_back(pop);
    // Closed as an abort, so the string keeps its contents. The result tells the caller whether
    // the press closed anything.
    for (Object* pop : closing) DoMethod(pop, MUIM_Popstring_Close, FALSE);
    return !closing.empty();
  }
  if (imsg->Class == IDCMP_CHANGEWINDOW) {
    // When the parent window moves or changes size, panels that follow are placed again by the
    // same rules as at opening. The function still returns false, so the event isn't reported as
    // used.
    for (Object* pop : open)
      if (popdata* d = popof(pop); d && d->follow && d->app && _win(pop) == win) placepanel(pop, d);
  }
  return false;
}

}  // namespace platform::mui
