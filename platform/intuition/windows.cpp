// intuition: windows, the window class, their frames and geometry.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/exec/faults.h"
#include "platform/intuition/intuitionstate.h"

namespace platform::ipriv {

// Tool windows count as frameless too, because OpenWindowTagList gives them the borderless flag.
bool hasframe(const Window* w) { return !(w->Flags & WFLG_BORDERLESS); }

// The size gadget fills the right end of the bottom border, a little wider than tall.
LONG sizegadgetwidth(const Window* w) { return w->BorderBottom + 4; }

// rx and ry are relative to the window's top left corner. In a 200 x 100 window with a bottom
// border of 10, the gadget is 14 wide and covers x 186 to 199 and y 90 to 99.
bool insizegadget(const Window* w, LONG rx, LONG ry) {
  if (!(w->Flags & WFLG_SIZEGADGET) || !hasframe(w)) return false;
  return rx >= w->Width - sizegadgetwidth(w) && rx < w->Width && ry >= w->Height - w->BorderBottom && ry < w->Height;
}

// Brings a wanted size within the window's limits, in place. The upper bound is raised to the
// lower one where they cross, because std::clamp is undefined for a reversed range, and the
// smallest result is 1 x 1.
void clamptolimits(const Window* w, LONG* nw, LONG* nh) {
  const LONG minw = std::max<LONG>(1, w->MinWidth), minh = std::max<LONG>(1, w->MinHeight);
  *nw = std::clamp<LONG>(*nw, minw, std::max<LONG>(minw, w->MaxWidth));
  *nh = std::clamp<LONG>(*nh, minh, std::max<LONG>(minh, w->MaxHeight));
}

// Paints the frame from back to front: side and bottom borders, the bar over their top corners,
// the outline, the gadgets, then the title. The colours follow WFLG_WINDOWACTIVE, so callers
// change the flag or the size first and call this afterwards. It draws through the window's own
// RastPort, and the title uses whatever font is set there.
void drawframe(Window* w) {
  if (!hasframe(w) || !w->RPort) return;
  RastPort* rp = w->RPort;
  bool active = w->Flags & WFLG_WINDOWACTIVE;
  ULONG edge = 0xFF303030, bar = active ? 0xFF3D6BA5u : 0xFF9C9C9Cu, side = active ? 0xFF6B8FC0u : 0xFFB8B8B8u;
  LONG W = w->Width, H = w->Height;
  // The window's user shares this RastPort and may have left blending or another draw mode on, so
  // both are set before the fills.
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, side, RPTAG_AlphaBlend, FALSE);
  SetDrMd(rp, JAM1);
  RectFill(rp, 0, 0, w->BorderLeft - 1, H - 1);
  RectFill(rp, W - w->BorderRight, 0, W - 1, H - 1);
  RectFill(rp, 0, H - w->BorderBottom, W - 1, H - 1);
  SetRPAttrs(rp, RPTAG_FgColor, bar);
  RectFill(rp, 0, 0, W - 1, w->BorderTop - 1);
  SetRPAttrs(rp, RPTAG_FgColor, edge);
  Move(rp, 0, 0);
  Draw(rp, W - 1, 0);
  Draw(rp, W - 1, H - 1);
  Draw(rp, 0, H - 1);
  Draw(rp, 0, 0);
  LONG tx = 6;
  if (w->Flags & WFLG_CLOSEGADGET) {  // a close box at the left of the bar
    // With a top border of 18, b is 12: the box covers x 4 to 16 and y 3 to 15, its dot x 9 to 11
    // and y 8 to 10, and the title starts at x 22.
    LONG b = w->BorderTop - 6;
    SetRPAttrs(rp, RPTAG_FgColor, 0xFFF0F0F0u);
    RectFill(rp, 4, 3, 4 + b, 3 + b);
    SetRPAttrs(rp, RPTAG_FgColor, edge);
    RectFill(rp, 4 + b / 2 - 1, 3 + b / 2 - 1, 4 + b / 2 + 1, 3 + b / 2 + 1);
    tx = 10 + b;
  }
  if ((w->Flags & WFLG_SIZEGADGET) && w->BorderBottom >= 6) {  // a box with a smaller one in its corner
    // For a 200 x 100 window with a bottom border of 10 the box is x 187 to 197, y 91 to 97. The
    // inner corner lies a third of the way in, at (190, 93).
    LONG x0 = W - sizegadgetwidth(w) + 1, y0 = H - w->BorderBottom + 1, x1 = W - 3, y1 = H - 3;
    SetRPAttrs(rp, RPTAG_FgColor, 0xFFF0F0F0u);
    RectFill(rp, x0, y0, x1, y1);
    SetRPAttrs(rp, RPTAG_FgColor, edge);
    LONG mx = x0 + (x1 - x0) / 3, my = y0 + (y1 - y0) / 3;
    Move(rp, mx, y1 - 1);
    Draw(rp, mx, my);
    Draw(rp, x1 - 1, my);
    Move(rp, x0 + 1, y1 - 1);
    Draw(rp, x1 - 1, y1 - 1);
    Draw(rp, x1 - 1, y0 + 1);
  }
  if (rp->Font)
    filltext(rp, tx, (w->BorderTop - rp->Font->tf_YSize) / 2, reinterpret_cast<CONST_STRPTR>(w->Title),
             active ? 0xFFFFFFFFu : 0xFF202020u, W - tx - 6);
}

// Copies the window's shadow sizes to its layer. The damage call runs once with the old sizes in
// force and once with the new, so a shrinking shadow has its former edge redrawn as well. The
// datalock covers all three steps.
void applyshadow(Window* w) {
  if (!w->WLayer) return;
  std::lock_guard d(w->WLayer->LayerInfo->datalock);
  damagelayer(w->WLayer);
  for (int i = 0; i < 4; i++) w->WLayer->shadow[i] = w->Shadow[i];
  damagelayer(w->WLayer);
}

// Class dispatcher for window objects, with a C++ Window built and destroyed by hand inside the
// superclass's memory. Reading attributes works on a closed window as well, while OM_SET and
// WM_ObtainEvents return 0 for one.
IPTR windowdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (o) new (INST_DATA(cl, o)) Window;
      return IPTR(o);
    }
    case OM_DISPOSE: {
      // The destructor runs while the memory is still there; the superclass call releases it.
      INST_DATA<Window>(cl, obj)->~Window();
      return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      auto* w = INST_DATA<Window>(cl, obj);
      IPTR v;
      switch (g->opg_AttrID) {
        case WA_PointerType: v = w->PointerType; break;
        case WA_Pointer: v = IPTR(w->Pointer); break;
        case WA_Opacity: v = w->Opacity; break;
        case WA_ShadowTop: v = IPTR(w->Shadow[0]); break;
        case WA_ShadowLeft: v = IPTR(w->Shadow[1]); break;
        case WA_ShadowRight: v = IPTR(w->Shadow[2]); break;
        case WA_ShadowBottom: v = IPTR(w->Shadow[3]); break;
        case WA_Borderless: v = (w->Flags & WFLG_BORDERLESS) ? 1 : 0; break;
        case WA_Activate: v = (w->Flags & WFLG_WINDOWACTIVE) ? 1 : 0; break;
        case WA_ToolWindow: v = w->ToolWindow; break;
        case WA_StayTop: v = w->StayTop; break;
        case WA_ShapeByAlpha: v = w->ShapeByAlpha; break;
        // Window positions can be negative, so the value is widened with its sign: -20 reads back
        // as -20 once the caller casts it to a signed type.
        case WA_Left: v = IPTR(SIPTR(w->LeftEdge)); break;
        case WA_Top: v = IPTR(SIPTR(w->TopEdge)); break;
        case WA_Width: v = IPTR(w->Width); break;
        case WA_Height: v = IPTR(w->Height); break;
        case WA_IDCMP: v = w->IDCMPFlags; break;
        default: return DoSuperMethodA(cl, obj, msg);
      }
      if (g->opg_Storage) *g->opg_Storage = v;
      return TRUE;
    }
    case OM_SET: {
      auto* w = INST_DATA<Window>(cl, obj);
      guard g(st().lock);
      // A closed window has lost its layer and buffer, so nothing may be set on it.
      if (!w->Open) return 0;
      for (const TagItem* t = reinterpret_cast<opSet*>(msg)->ops_AttrList; t && t->ti_Tag != TAG_DONE; t++) {
        switch (t->ti_Tag) {
          case WA_Opacity:
            w->Opacity = ULONG(t->ti_Data);
            if (w->WLayer) {
              // The layer keeps its own opacity, changed under the datalock together with the
              // damage that gets it redrawn.
              std::lock_guard d(w->WLayer->LayerInfo->datalock);
              w->WLayer->opacity = w->Opacity;
              damagelayer(w->WLayer);
            }
            break;
          // Shadow indexes run top, left, right, bottom here, in OM_GET and in OpenWindowTagList.
          // Setting all four sides in one list updates the layer four times.
          case WA_ShadowTop: w->Shadow[0] = LONG(t->ti_Data); applyshadow(w); break;
          case WA_ShadowLeft: w->Shadow[1] = LONG(t->ti_Data); applyshadow(w); break;
          case WA_ShadowRight: w->Shadow[2] = LONG(t->ti_Data); applyshadow(w); break;
          case WA_ShadowBottom: w->Shadow[3] = LONG(t->ti_Data); applyshadow(w); break;
          case WA_PointerType:
            w->PointerType = ULONG(t->ti_Data);
            record(windowevent::pointer, w, LONG(w->PointerType));
            break;
          case WA_Activate:
            // A false value is ignored; it does not deactivate the window.
            if (t->ti_Data) ActivateWindow(w);
            break;
          default: break;
        }
      }
      changed(w->WScreen);
      return 1;
    }
    case WM_ObtainEvents: {
      auto* w = INST_DATA<Window>(cl, obj);
      guard g(st().lock);
      if (!w->Open || faultpoint("ObtainEvents")) return 0;
      // There is one grab per screen, so a second window that asks takes it over from the first.
      st().grabs[w->WScreen] = w;
      record(windowevent::obtainevents, w);
      return TRUE;
    }
    case WM_ReleaseEvents: {
      auto* w = INST_DATA<Window>(cl, obj);
      guard g(st().lock);
      auto it = st().grabs.find(w->WScreen);
      // Releases the grab if this window still holds it. A window that has been replaced as the
      // holder leaves the other's grab alone and still gets TRUE.
      if (it != st().grabs.end() && it->second == w) st().grabs.erase(it);
      record(windowevent::releaseevents, w);
      return TRUE;
    }
    default: return DoSuperMethodA(cl, obj, msg);
  }
}

// Fills the part of the bitmap outside the top left fromx by fromy area, an L shape to its right
// and below. With 0, 0 it fills everything, as at opening.
void fillnew(Window* w, BitMap* bm, LONG fromx, LONG fromy) {
  ULONG fill = w->BackFillColor;
  for (LONG y = 0; y < bm->height; y++)
    for (LONG x = 0; x < bm->width; x++)
      if (x >= fromx || y >= fromy) bm->pixels[size_t(y) * bm->stride + x] = fill;
}

// Gives the window a buffer of the new size, carrying over the old contents. The new bitmap is
// allocated first, so a failure returns false with the window unchanged. Limits are the caller's
// business: SizeWindow and ChangeWindowBox clamp before they come here.
bool resize(Window* w, LONG nw, LONG nh) {
  if (nw < 1) nw = 1;
  if (nh < 1) nh = 1;
  if (nw == w->Width && nh == w->Height) return true;
  BitMap* nb = AllocBitMap(nw, nh, 32, BMF_CLEAR, nullptr);
  if (!nb) return false;
  BitMap* ob = w->Buffer;
  // The old right and bottom borders are not kept, or they would stay behind as stripes inside a
  // grown window. Going from 200 to 300 wide with a right border of 4 keeps 196 columns; shrinking
  // to 150 keeps 150.
  LONG keepw = std::min<LONG>(nw, w->Width - (hasframe(w) ? w->BorderRight : 0));
  LONG keeph = std::min<LONG>(nh, w->Height - (hasframe(w) ? w->BorderBottom : 0));
  fillnew(w, nb, keepw, keeph);
  BltBitMap(ob, 0, 0, nb, 0, 0, keepw, keeph, 0xC0, 0xFF, nullptr);
  {
    LayerInfo* li = w->WLayer->LayerInfo;
    std::lock_guard l(li->lock);
    // The layer's size, its bitmap and the RastPort's bitmap change together under both locks, so
    // no holder of either sees a new size with the old buffer. The order is lock, then datalock.
    std::lock_guard d(li->datalock);
    // Takes differences from the old size, which is why Width and Height are updated further down.
    SizeLayer(0, w->WLayer, nw - w->Width, nh - w->Height);
    w->WLayer->SuperBitMap = nb;
    nb->layer = w->WLayer;
    ob->layer = nullptr;
    w->WLayer->rp->BitMap = nb;
    w->Buffer = nb;
  }
  // Freed once the layer, the RastPort and the window all point to the new bitmap.
  FreeBitMap(ob);
  w->Width = WORD(nw);
  w->Height = WORD(nh);
  w->GZZWidth = WORD(nw - w->BorderLeft - w->BorderRight);
  w->GZZHeight = WORD(nh - w->BorderTop - w->BorderBottom);
  // Needs the new Width and Height, and paints the right and bottom borders at their new place.
  drawframe(w);
  return true;
}

}  // namespace platform::ipriv

namespace platform {

using namespace ipriv;

// Returns a copy of the tags the window was opened with, without the closing TAG_DONE; an unknown
// window gives an empty list. Values that are pointers are as the caller passed them, so what they
// point to may be gone.
std::vector<TagItem> windowtags(const Window* w) {
  guard g(st().lock);
  auto it = st().windows.find(const_cast<Window*>(w));
  return it == st().windows.end() ? std::vector<TagItem>{} : it->second.tags;
}

// Takes tag and value pairs ending in TAG_DONE and builds the TagItem list that OpenWindowTagList
// reads.
Window* openwindowtags(const NewWindow* nw, const IPTR* pairs) {
  std::vector<TagItem> t;
  for (const IPTR* p = pairs; p[0] != TAG_DONE; p += 2) t.push_back(TagItem{Tag(p[0]), p[1]});
  t.push_back(TagItem{TAG_DONE, 0});
  return OpenWindowTagList(nw, t.data());
}

// The same pair format as openwindowtags, for SetWindowPointerA.
void setwindowpointer(Window* w, const IPTR* pairs) {
  std::vector<TagItem> t;
  for (const IPTR* p = pairs; p[0] != TAG_DONE; p += 2) t.push_back(TagItem{Tag(p[0]), p[1]});
  t.push_back(TagItem{TAG_DONE, 0});
  SetWindowPointerA(w, t.data());
}

}  // namespace platform

using platform::st;
using platform::guard;

// ---- windows -------------------------------------------------------------------------------------------

Window* OpenWindow(const NewWindow* nw) { return OpenWindowTagList(nw, nullptr); }

// Opens a window in stages: screen, flags, borders, size, object and buffer, fields, layer, frame,
// port, list, activation. Later stages use the results of earlier ones, such as inner sizes that
// need the borders. Each failure return undoes what was made before it. Tags take precedence over
// the NewWindow fields.
Window* OpenWindowTagList(const NewWindow* nw, const TagItem* tags) {
  auto& s = st();
  guard g(s.lock);
  if (!platform::ipriv::makeclasses() || platform::faultpoint("OpenWindow")) return nullptr;
  // The screen is looked for in order: custom screen, public screen by pointer, public screen by
  // name, default public screen. A name that is not found fails the call unless
  // WA_PubScreenFallBack is set.
  Screen* scr = reinterpret_cast<Screen*>(GetTagData(WA_CustomScreen, IPTR(nw ? nw->Screen : nullptr), tags));
  if (!scr) scr = reinterpret_cast<Screen*>(GetTagData(WA_PubScreen, 0, tags));
  if (!scr) {
    const char* name = reinterpret_cast<const char*>(GetTagData(WA_PubScreenName, 0, tags));
    if (name) {
      scr = platform::ipriv::findpub(name);
      if (!scr && !GetTagData(WA_PubScreenFallBack, FALSE, tags)) return nullptr;
    }
    if (!scr) scr = GetDefaultPubScreen(nullptr);
  }
  if (!scr || !platform::ipriv::screenopen(scr)) return nullptr;

  ULONG flags = ULONG(GetTagData(WA_Flags, nw ? nw->Flags : 0, tags));
  // A tag that is present sets or clears its bit, and an absent one leaves it as it was. So
  // WA_DragBar FALSE removes a drag bar that the flags asked for.
  auto flag = [&](Tag tag, ULONG bit) {
    if (const TagItem* t = FindTagItem(tag, tags)) flags = t->ti_Data ? (flags | bit) : (flags & ~bit);
  };
  flag(WA_SizeGadget, WFLG_SIZEGADGET);
  flag(WA_DragBar, WFLG_DRAGBAR);
  flag(WA_DepthGadget, WFLG_DEPTHGADGET);
  flag(WA_CloseGadget, WFLG_CLOSEGADGET);
  flag(WA_Backdrop, WFLG_BACKDROP);
  flag(WA_ReportMouse, WFLG_REPORTMOUSE);
  flag(WA_NoCareRefresh, WFLG_NOCAREREFRESH);
  flag(WA_RMBTrap, WFLG_RMBTRAP);
  flag(WA_Borderless, WFLG_BORDERLESS);
  flag(WA_Activate, WFLG_ACTIVATE);
  flag(WA_SimpleRefresh, WFLG_SIMPLE_REFRESH);
  flag(WA_GimmeZeroZero, WFLG_GIMMEZEROZERO);
  BOOL tool = GetTagData(WA_ToolWindow, FALSE, tags) ? TRUE : FALSE;
  // Done after the flag tags, so WA_Borderless FALSE cannot give a tool window a frame.
  if (tool) flags |= WFLG_BORDERLESS;
  // This bit is state that ActivateWindow keeps in step with s.active, so a caller's value is
  // dropped.
  flags &= ~WFLG_WINDOWACTIVE;
  const char* title = reinterpret_cast<const char*>(GetTagData(WA_Title, IPTR(nw ? nw->Title : nullptr), tags));

  BYTE bl = 0, bt = 0, br = 0, bb = 0;
  if (!(flags & WFLG_BORDERLESS)) {
    bl = scr->WBorLeft;
    br = scr->WBorRight;
    bb = scr->WBorBottom;
    // Makes the bottom border tall enough to hold the size gadget: a bar of 18 gives 10, a bar of
    // 24 gives 16.
    if (flags & WFLG_SIZEGADGET) bb = BYTE(std::max<LONG>(bb, std::max<LONG>(10, scr->BarHeight - 8)));
    bool bar = title || (flags & (WFLG_DRAGBAR | WFLG_DEPTHGADGET | WFLG_CLOSEGADGET));
    // A title or any of the bar's gadgets calls for a full title bar; otherwise the top is a thin
    // border.
    bt = bar ? scr->BarHeight : scr->WBorTop;
  }
  LONG left = LONG(SIPTR(GetTagData(WA_Left, IPTR(SIPTR(nw ? nw->LeftEdge : 0)), tags)));
  LONG top = LONG(SIPTR(GetTagData(WA_Top, IPTR(SIPTR(nw ? nw->TopEdge : 0)), tags)));
  // Without a NewWindow the default is the room from the left edge to the screen's right side: 540
  // for a window at 100 on a 640 wide screen.
  LONG width = LONG(GetTagData(WA_Width, IPTR(nw ? nw->Width : std::max<LONG>(scr->Width - left, 1)), tags));
  LONG height = LONG(GetTagData(WA_Height, IPTR(nw ? nw->Height : std::max<LONG>(scr->Height - top, 1)), tags));
  // Inner sizes win over WA_Width and WA_Height. An inner width of 300 with borders of 4 and 4
  // opens a window 308 wide.
  if (const TagItem* t = FindTagItem(WA_InnerWidth, tags)) width = LONG(t->ti_Data) + bl + br;
  if (const TagItem* t = FindTagItem(WA_InnerHeight, tags)) height = LONG(t->ti_Data) + bt + bb;
  // Keeps the size positive and within the 16-bit Width and Height fields.
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return nullptr;

  Object* o = NewObjectA(s.windowclass, nullptr, nullptr);
  if (!o) return nullptr;
  Window* w = reinterpret_cast<Window*>(o);
  BitMap* buf = AllocBitMap(width, height, 32, BMF_CLEAR, nullptr);
  if (!buf) {
    DisposeObject(o);
    return nullptr;
  }
  platform::winpriv& p = s.windows[w];
  p = platform::winpriv{};
  // The list is copied for windowtags, item by item, not the data behind it.
  for (const TagItem* t = tags; t && t->ti_Tag != TAG_DONE; t++) p.tags.push_back(*t);
  if (title) p.title = title;
  const char* stitle = reinterpret_cast<const char*>(GetTagData(WA_ScreenTitle, 0, tags));
  if (stitle) p.screentitle = stitle;
  // Title and ScreenTitle point into the record's own strings, so the caller may free its texts
  // after the call.
  w->Title = title ? reinterpret_cast<UBYTE*>(p.title.data()) : nullptr;
  w->ScreenTitle = stitle ? reinterpret_cast<UBYTE*>(p.screentitle.data()) : nullptr;
  w->LeftEdge = WORD(left);
  w->TopEdge = WORD(top);
  w->Width = WORD(width);
  w->Height = WORD(height);
  w->Flags = flags;
  w->BorderLeft = bl;
  w->BorderTop = bt;
  w->BorderRight = br;
  w->BorderBottom = bb;
  w->GZZWidth = WORD(width - bl - br);
  w->GZZHeight = WORD(height - bt - bb);
  {
    // Limits as asked for, widened where they would not admit the opening size.
    LONG minw = LONG(GetTagData(WA_MinWidth, IPTR(nw ? nw->MinWidth : 0), tags));
    LONG minh = LONG(GetTagData(WA_MinHeight, IPTR(nw ? nw->MinHeight : 0), tags));
    ULONG maxw = ULONG(GetTagData(WA_MaxWidth, IPTR(nw ? nw->MaxWidth : 0xFFFF), tags));
    ULONG maxh = ULONG(GetTagData(WA_MaxHeight, IPTR(nw ? nw->MaxHeight : 0xFFFF), tags));
    // A maximum of 0 means the opening size, and 0xFFFF in the low 16 bits means no limit, which
    // also takes in -1. For a window opened 300 wide, 0 gives 300 and -1 gives 65535.
    auto maxof = [](ULONG v, LONG now) { return v == 0 ? now : UWORD(v) == 0xFFFF ? 0xFFFF : LONG(UWORD(v)); };
    minw = minw <= 0 ? std::max<LONG>(1, bl + br) : minw;
    minh = minh <= 0 ? std::max<LONG>(1, bt + bb) : minh;
    // The opening size must lie within the limits: a minimum of 400 on a window opened 300 wide
    // becomes 300, and a maximum of 200 becomes 300.
    w->MinWidth = WORD(std::min(minw, width));
    w->MinHeight = WORD(std::min(minh, height));
    w->MaxWidth = UWORD(std::max(maxof(maxw, width), width));
    w->MaxHeight = UWORD(std::max(maxof(maxh, height), height));
  }
  w->WScreen = scr;
  w->ToolWindow = tool;
  w->StayTop = GetTagData(WA_StayTop, FALSE, tags) ? TRUE : FALSE;
  w->ShapeByAlpha = GetTagData(WA_ShapeByAlpha, FALSE, tags) ? TRUE : FALSE;
  w->Opacity = ULONG(GetTagData(WA_Opacity, 0xFFFFFFFF, tags));
  w->PointerType = ULONG(GetTagData(WA_PointerType, POINTERTYPE_NORMAL, tags));
  w->Pointer = reinterpret_cast<const PointerImage*>(GetTagData(WA_Pointer, 0, tags));
  // The screen's shadow size is the default for framed windows. The four shadow tags can still
  // give a borderless one a shadow.
  LONG shadow = (flags & WFLG_BORDERLESS) ? 0 : scr->ShadowSize;
  w->Shadow[0] = LONG(GetTagData(WA_ShadowTop, IPTR(shadow), tags));
  w->Shadow[1] = LONG(GetTagData(WA_ShadowLeft, IPTR(shadow), tags));
  w->Shadow[2] = LONG(GetTagData(WA_ShadowRight, IPTR(shadow), tags));
  w->Shadow[3] = LONG(GetTagData(WA_ShadowBottom, IPTR(shadow), tags));
  ULONG alpha = ULONG(GetTagData(WA_BufferAlpha, tool ? 0 : 255, tags)) & 0xFF;
  ULONG fill = ULONG(GetTagData(WA_BackFillColor, tool ? 0x00000000 : 0xFFD8D8D8, tags));
  // The alpha byte in WA_BackFillColor is replaced by WA_BufferAlpha, so a translucent fill needs
  // the latter. By default a framed window is filled with opaque grey and a tool window with fully
  // clear pixels.
  w->BackFillColor = (fill & 0x00FFFFFF) | (alpha << 24);
  w->Buffer = buf;
  platform::ipriv::fillnew(w, buf, 0, 0);

  ULONG lflags = LAYERSMART | (w->StayTop ? LAYERTOPMOST : 0) | ((flags & WFLG_BACKDROP) ? LAYERBACKDROP : 0);
  // The layer's right and bottom edges are inclusive, hence the - 1. The buffer has been filled by
  // now, so the layer starts with defined contents.
  Layer* l = CreateUpfrontLayer(&scr->LayerInfo, &scr->BitMap, left, top, left + width - 1, top + height - 1, lflags, buf);
  if (!l) {
    FreeBitMap(buf);
    // Ends the life of the record that p refers to, so p must not be used after this.
    s.windows.erase(w);
    DisposeObject(o);
    return nullptr;
  }
  {
    std::lock_guard d(scr->LayerInfo.datalock);
    l->Window = w;
    l->opacity = w->Opacity;
    l->hittransparent = tool;
    for (int i = 0; i < 4; i++) l->shadow[i] = w->Shadow[i];
  }
  w->WLayer = l;
  w->RPort = l->rp;
  w->Open = TRUE;
  platform::ipriv::drawframe(w);

  ULONG idcmp = ULONG(GetTagData(WA_IDCMP, nw ? nw->IDCMPFlags : 0, tags));
  if (idcmp) {
    // The port signals the task that opens the window, so that same task has to wait on it.
    // Without IDCMP flags no port is made and UserPort is left alone.
    w->UserPort = CreateMsgPort();
    p.ownport = w->UserPort != nullptr;
  }
  // If the port could not be made the window still opens, but with no message classes. Callers
  // that need messages check UserPort, as runrequesterwindow does.
  w->IDCMPFlags = w->UserPort ? idcmp : 0;
  // New windows go to the head of the screen's list. WindowToFront and WindowToBack do not reorder
  // it, so it does not tell the depth order.
  w->NextWindow = scr->FirstWindow;
  scr->FirstWindow = w;
  platform::ipriv::record(platform::windowevent::open, w, left, top, width, height);
  // Left until the window is marked open and listed, because ActivateWindow ignores a window that
  // is not open.
  if (flags & WFLG_ACTIVATE) ActivateWindow(w);
  platform::ipriv::changed(scr);
  return w;
}

// Takes the window out of all shared state, then frees its port, layer and buffer. Closing a
// window that is not open does nothing. The object goes to quarantine with its pointers cleared.
void CloseWindow(Window* w) {
  auto& s = st();
  guard g(s.lock);
  if (!platform::ipriv::windowopen(w)) return;
  auto& p = s.windows[w];
  if (s.active == w) {
    // No other window is activated in its place.
    s.active = nullptr;
    w->Flags &= ~WFLG_WINDOWACTIVE;
  }
  if (s.dragging.window == w) s.dragging = {};
  auto gi = s.grabs.find(w->WScreen);
  // The grab goes with the window if it was the holder; another window's grab on the same screen
  // stays.
  if (gi != s.grabs.end() && gi->second == w) s.grabs.erase(gi);
  Screen* scr = w->WScreen;
  for (Window** pp = &scr->FirstWindow; *pp; pp = &(*pp)->NextWindow)
    if (*pp == w) {
      *pp = w->NextWindow;
      break;
    }
  w->NextWindow = nullptr;
  // Has to come before DeleteMsgPort, while the port still exists.
  platform::ipriv::stripmessages(w, p);
  // Deletes the port if OpenWindowTagList made it, which is what ownport records.
  if (p.ownport && w->UserPort) DeleteMsgPort(w->UserPort);
  w->UserPort = nullptr;
  w->IDCMPFlags = 0;
  // The layer shows the buffer, so it goes first and the bitmap after it.
  DeleteLayer(0, w->WLayer);
  FreeBitMap(w->Buffer);
  w->Buffer = nullptr;
  w->WLayer = nullptr;
  w->RPort = nullptr;
  w->Open = FALSE;
  platform::ipriv::record(platform::windowevent::close, w);
  platform::ipriv::quarantine(reinterpret_cast<Object*>(w));
  platform::ipriv::syncbase();
  platform::ipriv::changed(scr);
}

// Moves by a distance, not to a position, and does not hold the window within the screen. A move
// by 0, 0 sends no message.
void MoveWindow(Window* w, LONG dx, LONG dy) {
  guard g(st().lock);
  if (!platform::ipriv::windowopen(w) || (!dx && !dy)) return;
  MoveLayer(0, w->WLayer, dx, dy);
  w->LeftEdge = WORD(w->LeftEdge + dx);
  w->TopEdge = WORD(w->TopEdge + dy);
  platform::ipriv::record(platform::windowevent::move, w, w->LeftEdge, w->TopEdge, w->Width, w->Height);
  platform::ipriv::send(w, IDCMP_CHANGEWINDOW, 0, 0);
  platform::ipriv::changed(w->WScreen);
}

// Changes the size by a difference, held to the limits: a 300 wide window with a maximum of 320
// asked to grow by 50 becomes 320. If the limits leave nothing to change, or resize fails, no
// message goes out. Otherwise IDCMP_NEWSIZE comes before IDCMP_CHANGEWINDOW.
void SizeWindow(Window* w, LONG dw, LONG dh) {
  guard g(st().lock);
  if (!platform::ipriv::windowopen(w)) return;
  LONG nw = w->Width + dw, nh = w->Height + dh;
  platform::ipriv::clamptolimits(w, &nw, &nh);
  if (nw == w->Width && nh == w->Height) return;
  if (!platform::ipriv::resize(w, nw, nh)) return;
  platform::ipriv::record(platform::windowevent::size, w, w->LeftEdge, w->TopEdge, w->Width, w->Height);
  platform::ipriv::send(w, IDCMP_NEWSIZE, 0, 0);
  platform::ipriv::send(w, IDCMP_CHANGEWINDOW, 0, 0);
  platform::ipriv::changed(w->WScreen);
}

// Takes an absolute position and size; the size is clamped, the position is not. The move is done
// first and stands even if the resize then fails. IDCMP_CHANGEWINDOW is sent once at the end, also
// when the box is unchanged, so a caller waiting for it gets an answer.
void ChangeWindowBox(Window* w, LONG left, LONG top, LONG width, LONG height) {
  guard g(st().lock);
  if (!platform::ipriv::windowopen(w)) return;
  platform::ipriv::clamptolimits(w, &width, &height);
  bool sized = width != w->Width || height != w->Height;
  if (left != w->LeftEdge || top != w->TopEdge) {
    MoveLayer(0, w->WLayer, left - w->LeftEdge, top - w->TopEdge);
    w->LeftEdge = WORD(left);
    w->TopEdge = WORD(top);
    platform::ipriv::record(platform::windowevent::move, w, w->LeftEdge, w->TopEdge, w->Width, w->Height);
  }
  if (sized && platform::ipriv::resize(w, width, height)) {
    platform::ipriv::record(platform::windowevent::size, w, w->LeftEdge, w->TopEdge, w->Width, w->Height);
    platform::ipriv::send(w, IDCMP_NEWSIZE, 0, 0);
  }
  platform::ipriv::send(w, IDCMP_CHANGEWINDOW, 0, 0);
  platform::ipriv::changed(w->WScreen);
}

// Checks all four limits before storing any, so FALSE leaves the old ones whole. A minimum of 0 or
// less, or a maximum of 0, keeps the current value. The window is not resized to fit: asking for a
// minimum of 320 on a 300 wide window fails.
BOOL WindowLimits(Window* w, LONG minwidth, LONG minheight, ULONG maxwidth, ULONG maxheight) {
  guard g(st().lock);
  if (!platform::ipriv::windowopen(w)) return FALSE;
  // Larger values are cut to 0xFFFF rather than wrapped: 70000 becomes 65535.
  auto maxof = [](ULONG v, UWORD now) { return v == 0 ? LONG(now) : LONG(std::min<ULONG>(v, 0xFFFF)); };
  const LONG minw = minwidth > 0 ? minwidth : w->MinWidth, minh = minheight > 0 ? minheight : w->MinHeight;
  const LONG maxw = maxof(maxwidth, w->MaxWidth), maxh = maxof(maxheight, w->MaxHeight);
  // Minimums are stored in signed 16-bit fields, hence 0x7FFF, while maximums are unsigned.
  if (minw > 0x7FFF || minh > 0x7FFF || minw > maxw || minh > maxh) return FALSE;
  if (w->Width < minw || w->Width > maxw || w->Height < minh || w->Height > maxh) return FALSE;
  w->MinWidth = WORD(minw);
  w->MinHeight = WORD(minh);
  w->MaxWidth = UWORD(maxw);
  w->MaxHeight = UWORD(maxh);
  return TRUE;
}

// Changes the depth and leaves the active window as it is.
void WindowToFront(Window* w) {
  guard g(st().lock);
  if (!platform::ipriv::windowopen(w)) return;
  UpfrontLayer(0, w->WLayer);
  platform::ipriv::record(platform::windowevent::tofront, w);
  platform::ipriv::changed(w->WScreen);
}

// Also keeps the window active if it was, so the active window can be the rearmost.
void WindowToBack(Window* w) {
  guard g(st().lock);
  if (!platform::ipriv::windowopen(w)) return;
  BehindLayer(0, w->WLayer);
  platform::ipriv::record(platform::windowevent::toback, w);
  platform::ipriv::changed(w->WScreen);
}

// Moves the activation from one window to another; null leaves no window active. The old window is
// redrawn and told before the new one. s.active is changed before either message is sent, and each
// flag before its frame is drawn, since drawframe picks its colours from it.
void ActivateWindow(Window* w) {
  auto& s = st();
  guard g(s.lock);
  if (w && !platform::ipriv::windowopen(w)) return;
  if (s.active == w) return;
  Window* old = s.active;
  s.active = w;
  if (old && platform::ipriv::windowopen(old)) {
    old->Flags &= ~WFLG_WINDOWACTIVE;
    platform::ipriv::drawframe(old);
    platform::ipriv::send(old, IDCMP_INACTIVEWINDOW, 0, 0);
  }
  if (w) {
    w->Flags |= WFLG_WINDOWACTIVE;
    platform::ipriv::drawframe(w);
    platform::ipriv::send(w, IDCMP_ACTIVEWINDOW, 0, 0);
    platform::ipriv::record(platform::windowevent::activate, w);
  }
  platform::ipriv::syncbase();
  if (w) platform::ipriv::changed(w->WScreen);
}

void SetWindowTitles(Window* w, CONST_STRPTR title, CONST_STRPTR screentitle) {
  auto& s = st();
  guard g(s.lock);
  if (!platform::ipriv::windowopen(w)) return;
  auto& p = s.windows[w];
  // A pointer value of -1 means leave this title alone, while null removes it. The two titles are
  // handled separately.
  CONST_STRPTR keep = reinterpret_cast<CONST_STRPTR>(-1);
  if (title != keep) {
    if (title) p.title = title;
    // Set again after each assignment, because the string may have moved its text.
    w->Title = title ? reinterpret_cast<UBYTE*>(p.title.data()) : nullptr;
    platform::ipriv::drawframe(w);
  }
  if (screentitle != keep) {
    if (screentitle) p.screentitle = screentitle;
    w->ScreenTitle = screentitle ? reinterpret_cast<UBYTE*>(p.screentitle.data()) : nullptr;
  }
  platform::ipriv::changed(w->WScreen);
}

// Repaints the borders, gadgets and title after something was drawn over them; the inside is not
// touched.
void RefreshWindowFrame(Window* w) {
  guard g(st().lock);
  if (platform::ipriv::windowopen(w)) platform::ipriv::drawframe(w);
}

// Sets the pointer as a whole: a list without WA_PointerType returns to the normal type, and one
// without WA_Pointer drops the image. The image's address is stored, not a copy, so it must stay
// valid while it is set.
void SetWindowPointerA(Window* w, const TagItem* tags) {
  guard g(st().lock);
  if (!platform::ipriv::windowopen(w)) return;
  w->PointerType = ULONG(GetTagData(WA_PointerType, POINTERTYPE_NORMAL, tags));
  w->Pointer = reinterpret_cast<const PointerImage*>(GetTagData(WA_Pointer, 0, tags));
  platform::ipriv::record(platform::windowevent::pointer, w, LONG(w->PointerType));
}

// Takes no lock itself, as each function it calls does so and checks the window. Unknown actions
// are ignored and the tag list is not read.
void WindowAction(Window* w, ULONG action, const TagItem*) {
  switch (action) {
    case WAC_ACTIVATE: ActivateWindow(w); break;
    case WAC_TOFRONT: WindowToFront(w); break;
    case WAC_TOBACK: WindowToBack(w); break;
    default: break;
  }
}
