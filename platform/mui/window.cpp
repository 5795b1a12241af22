// Window.mui (see window.h).
#include "platform/mui/window.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/intuition/intuition.h"
#include "platform/layers/layers.h"
#include "platform/mui/children.h"
#include "platform/mui/classes.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/controls.h"
#include "platform/mui/drag.h"
#include "platform/mui/menu.h"
#include "platform/mui/muidriver.h"
#include "platform/timer/clock.h"
#include "platform/workbench/workbench.h"

namespace platform::mui {
namespace {

struct windowdata {
  childlist children;  // the root object
  std::string title;
  bool hastitle = false;
  IPTR id = 0;
  bool open = false, activate = true, closerequest = false;
  bool appwindow = false, issub = false, noshadow = false;
  bool closegadget = true, depthgadget = true, dragbar = true, sizegadget = true, borderless = false;
  bool rightscroller = false, bottomscroller = false;
  LONG width = 0, height = 0, left = 0, top = 0;  // 0: from the root
  IPTR activeobject = 0, defaultobject = 0, refwindow = 0, menustrip = 0;
  MUI_RenderInfo mri{};
  ULONG pens[MPEN_COUNT] = {};  // mri_Pens: the plain look's table
  BitMap* buffer = nullptr;
  LayerInfo* li = nullptr;
  Layer* layer = nullptr;
  MsgPort* appport = nullptr;   // app messages of an open MUIA_Window_AppWindow
  AppWindow* appwin = nullptr;  // its workbench registration
  std::vector<MUI_EventHandlerNode*> handlers;
  Object* held = nullptr;
  int changes = 0;
  bool rootsetup = false;
  uint64_t timerdue = UINT64_MAX;  // the next MUIA_Timer tick of the held object
  Window* window = nullptr;  // the intuition window, when one could be opened
  Screen* screen = nullptr;  // locked while the window is open
  LONG offx = 0, offy = 0;   // the root's place in the rastport (the window's borders)
  dragstate drag;            // a mouse drag from one of the window's objects
  Screen* wantscreen = nullptr;  // MUIA_Window_Screen: the screen to open on, or NULL
  bool fromintuition = false;  // Activate is being set from an IDCMP (in)active message
  bool resized = false;        // the size came from intuition (NEWSIZE) since the window opened
  std::vector<std::pair<Object*, LONG>> borderprops;  // border scrollers and their edges
  LONG stripleft = 0, stripright = 0, stripbottom = 0;  // the scroller strips, as laid out
};

IPTR windowdispatch(IClass* cl, Object* obj, Msg msg);
const builtinclass registration{{MUIC_Window, MUIC_Notify, sizeof(windowdata), windowdispatch}};

IClass* windowclass() {
  static IClass* cl = MUI_GetClass(MUIC_Window);
  return cl;
}

windowdata* data(Object* obj) {
  IClass* cl = windowclass();
  return obj && isa(obj, cl) ? INST_DATA<windowdata>(cl, obj) : nullptr;
}

Object* rootof(windowdata* d) {
  APTR state = d->children.list.mlh_Head;
  return NextObject(&state);
}

// An app window registers its intuition window with workbench while open; drops then wait on
// appport for the application's input round. Without the registration the window still opens.
void addappwindow(windowdata* d) {
  if (!d->appwindow || !d->window || !(d->appport = CreateMsgPort())) return;
  if (!(d->appwin = AddAppWindowA(0, 0, d->window, d->appport, nullptr))) {
    DeleteMsgPort(d->appport);
    d->appport = nullptr;
  }
}

void removeappwindow(windowdata* d) {
  if (d->appwin) RemoveAppWindow(d->appwin);
  d->appwin = nullptr;
  if (!d->appport) return;
  while (Message* m = GetMsg(d->appport)) ReplyMsg(m);  // drops that came too late
  DeleteMsgPort(d->appport);
  d->appport = nullptr;
}

void freebuffer(windowdata* d) {
  removeappwindow(d);
  if (d->window) CloseWindow(d->window);
  if (d->screen) UnlockPubScreen(nullptr, d->screen);
  d->window = nullptr;
  d->screen = nullptr;
  d->mri.mri_Window = nullptr;
  d->mri.mri_Screen = nullptr;
  if (d->layer) DeleteLayer(0, d->layer);
  if (d->li) DisposeLayerInfo(d->li);
  if (d->buffer) FreeBitMap(d->buffer);
  d->layer = nullptr;
  d->li = nullptr;
  d->buffer = nullptr;
  d->mri.mri_RastPort = nullptr;
}

// Sets up, sizes, lays out, shows and draws the root (the window's buffer exists).
bool bringup(Object* obj, windowdata* d, bool resize) {
  Object* root = rootof(d);
  if (!root) return true;
  if (!DoMethod(root, MUIM_Setup, &d->mri)) return false;
  d->rootsetup = true;
  // The border Props have told about themselves in their Setup.
  auto wants = [d](LONG side) {
    return std::any_of(d->borderprops.begin(), d->borderprops.end(), [side](const auto& b) { return b.second == side; });
  };
  d->stripleft = wants(MUIV_Prop_UseWinBorder_Left) ? MUI_SCROLLER_SIZE : 0;
  d->stripright = d->rightscroller || wants(MUIV_Prop_UseWinBorder_Right) ? MUI_SCROLLER_SIZE : 0;
  d->stripbottom = d->bottomscroller || wants(MUIV_Prop_UseWinBorder_Bottom) ? MUI_SCROLLER_SIZE : 0;
  MUI_MinMax mm = askminmax(root);
  if (resize) {
    const LONG sw = d->stripleft + d->stripright, sh = d->stripbottom;
    LONG w = d->width > 0 ? d->width : mm.DefWidth + sw, h = d->height > 0 ? d->height : mm.DefHeight + sh;
    w = std::clamp<LONG>(w, std::max<LONG>(1, mm.MinWidth + sw), std::max<LONG>(1, mm.MaxWidth + sw));
    h = std::clamp<LONG>(h, std::max<LONG>(1, mm.MinHeight + sh), std::max<LONG>(1, mm.MaxHeight + sh));
    d->width = w;
    d->height = h;
  }
  return true;
}

// The intuition window's size limits follow the root's minimum and maximum sizes (with the
// scroller strips and the borders), so that the size gadget cannot make the window smaller than
// its contents need. Where the window's size lies outside new limits they stay as they were.
void setlimits(windowdata* d) {
  Object* root = rootof(d);
  Window* w = d->window;
  if (!root || !w || !d->rootsetup) return;
  const LONG bw = w->BorderLeft + w->BorderRight + d->stripleft + d->stripright;
  const LONG bh = w->BorderTop + w->BorderBottom + d->stripbottom;
  const LONG maxw = _maxwidth(root) >= MUI_MAXMAX ? 0xFFFF : std::min<LONG>(0xFFFF, _maxwidth(root) + bw);
  const LONG maxh = _maxheight(root) >= MUI_MAXMAX ? 0xFFFF : std::min<LONG>(0xFFFF, _maxheight(root) + bh);
  WindowLimits(w, std::max<LONG>(1, _minwidth(root) + bw), std::max<LONG>(1, _minheight(root) + bh), ULONG(maxw),
               ULONG(maxh));
}

void showroot(windowdata* d) {
  Object* root = rootof(d);
  if (!root || !d->mri.mri_RastPort) return;
  const LONG l = d->offx, t = d->offy, w = d->width, h = d->height;
  LONG rw = w - d->stripleft - d->stripright, rh = h - d->stripbottom;
  if (d->resized) {
    // Sized from outside (intuition), the window may be larger or smaller than its root can be:
    // the root stays within its limits, at the top left.
    const LONG minw = _minwidth(root), minh = _minheight(root);
    rw = std::clamp<LONG>(rw, minw, std::max<LONG>(minw, _maxwidth(root)));
    rh = std::clamp<LONG>(rh, minh, std::max<LONG>(minh, _maxheight(root)));
  }
  layoutobject(root, l + d->stripleft, t, rw, rh);
  for (const auto& [prop, side] : d->borderprops) {
    if (side == MUIV_Prop_UseWinBorder_Bottom)
      layoutobject(prop, l + d->stripleft, t + h - d->stripbottom, w - d->stripleft - d->stripright, d->stripbottom);
    else
      layoutobject(prop, side == MUIV_Prop_UseWinBorder_Left ? l : l + w - d->stripright, t,
                   side == MUIV_Prop_UseWinBorder_Left ? d->stripleft : d->stripright, h - d->stripbottom);
  }
  fillrect(d->mri.mri_RastPort, d->offx, d->offy, d->width, d->height, mui_backgroundcolour(MUII_WindowBack));
  DoMethod(root, MUIM_Show);
  MUI_Redraw(root, MADF_DRAWOBJECT);
}

void takedown(windowdata* d) {
  Object* root = rootof(d);
  d->held = nullptr;
  const ULONG drops = d->drag.drops;
  d->drag = dragstate{};
  d->drag.drops = drops;
  if (root && d->rootsetup) {
    if (_flags(root) & MADF_SHOWN) DoMethod(root, MUIM_Hide);
    DoMethod(root, MUIM_Cleanup);
  }
  d->rootsetup = false;
}

bool openwindow(Object* obj, windowdata* d) {
  d->mri = MUI_RenderInfo{};
  d->mri.mri_WindowObject = obj;
  d->resized = false;
  std::copy(std::begin(LOOK_PENS), std::end(LOOK_PENS), d->pens);
  d->mri.mri_Pens = d->pens;
  // An intuition window on the default public screen; without a screen, a buffer of our own.
  // The screen is known before Setup and AskMinMax: objects read their screen's attributes there.
  // A given screen is held as a lock while open (freebuffer lets it go); one that is closed fails.
  d->screen = d->wantscreen ? platform::lockscreen(d->wantscreen) : LockPubScreen(nullptr);
  if (d->wantscreen && !d->screen) return false;
  d->mri.mri_Screen = d->screen;
  if (!bringup(obj, d, true)) {
    d->rootsetup = false;
    if (d->screen) UnlockPubScreen(nullptr, d->screen);
    d->screen = nullptr;
    d->mri.mri_Screen = nullptr;
    return false;
  }
  if (d->screen) {
    const ULONG idcmp = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_RAWKEY | IDCMP_VANILLAKEY | IDCMP_CLOSEWINDOW |
                        IDCMP_ACTIVEWINDOW | IDCMP_INACTIVEWINDOW | IDCMP_NEWSIZE | IDCMP_CHANGEWINDOW;
    d->window = OpenWindowTags(nullptr, WA_PubScreen, d->screen, WA_Left, d->left, WA_Top, d->top, WA_InnerWidth,
                               d->width, WA_InnerHeight, d->height, WA_Title, d->hastitle ? d->title.c_str() : nullptr,
                               WA_Borderless, d->borderless, WA_CloseGadget, d->closegadget && !d->borderless,
                               WA_DepthGadget, d->depthgadget && !d->borderless, WA_DragBar,
                               d->dragbar && !d->borderless, WA_SizeGadget, d->sizegadget && !d->borderless,
                               WA_Activate, d->activate, WA_ReportMouse, TRUE, WA_RMBTrap, TRUE, WA_IDCMP, idcmp,
                               TAG_DONE);
    if (!d->window) {
      UnlockPubScreen(nullptr, d->screen);
      d->screen = nullptr;
      takedown(d);
      return false;
    }
    {
      const ULONG lock = LockIBase(0);  // other tasks look for it under the same lock (windowobject)
      d->window->UserData = obj;
      UnlockIBase(lock);
    }
    d->offx = d->window->BorderLeft;
    d->offy = d->window->BorderTop;
    d->mri.mri_Window = d->window;
    d->mri.mri_Screen = d->screen;
    d->mri.mri_RastPort = d->window->RPort;
    d->mri.mri_ScreenBitMap = d->window->Buffer;
    addappwindow(d);
    setlimits(d);
    showroot(d);
    return true;
  }
  d->offx = d->offy = 0;
  d->buffer = AllocBitMap(ULONG(d->width), ULONG(d->height), 32, BMF_CLEAR, nullptr);
  d->li = d->buffer ? NewLayerInfo() : nullptr;
  d->layer = d->li ? CreateUpfrontLayer(d->li, d->buffer, 0, 0, d->width - 1, d->height - 1, LAYERSUPER,
                                        d->buffer)
                   : nullptr;
  if (!d->layer) {
    takedown(d);
    freebuffer(d);
    return false;
  }
  d->mri.mri_RastPort = d->layer->rp;
  d->mri.mri_ScreenBitMap = d->buffer;
  showroot(d);
  return true;
}

// IDCMP_NEWSIZE: the intuition window has a new inner size. The root is laid out into it again
// (hidden, placed, shown and drawn; it stays set up) and Width/Height notify what changed.
void newsize(Object* obj) {
  windowdata* d = data(obj);
  Window* w = d && d->open ? d->window : nullptr;
  if (!w || !w->Open) return;
  const LONG iw = std::max<LONG>(1, w->Width - w->BorderLeft - w->BorderRight);
  const LONG ih = std::max<LONG>(1, w->Height - w->BorderTop - w->BorderBottom);
  d->mri.mri_RastPort = w->RPort;
  d->mri.mri_ScreenBitMap = w->Buffer;  // intuition gave the window a new buffer
  if (iw == d->width && ih == d->height) return;
  const bool neww = iw != d->width, newh = ih != d->height;
  d->width = iw;
  d->height = ih;
  d->resized = true;
  Object* root = rootof(d);
  if (root && d->rootsetup && d->changes == 0) {
    d->held = nullptr;
    if (_flags(root) & MADF_SHOWN) DoMethod(root, MUIM_Hide);
    showroot(d);
  }
  if (neww && newh) SetAttrs(obj, MUIA_Window_Width, iw, MUIA_Window_Height, ih, TAG_DONE);
  else SetAttrs(obj, neww ? MUIA_Window_Width : MUIA_Window_Height, neww ? iw : ih, TAG_DONE);
}

void closewindow(Object* obj, windowdata* d) {
  menuclose(obj);
  takedown(d);
  freebuffer(d);
}

IPTR windowdispatch(IClass* cl, Object* obj, Msg msg) {
  if (msg->MethodID == OM_NEW) {
    Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
    if (!o) return 0;
    auto* d = new (INST_DATA(cl, o)) windowdata{};
    const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    const TagItem* state = tags;
    while (const TagItem* t = NextTagItem(&state)) {
      const IPTR v = t->ti_Data;
      switch (t->ti_Tag) {
        case MUIA_Window_Title:
          d->hastitle = v != 0;
          if (v) d->title = reinterpret_cast<const char*>(v);
          break;
        case MUIA_Window_ID: d->id = v; break;
        case MUIA_Window_Activate: d->activate = v != 0; break;
        case MUIA_Window_AppWindow: d->appwindow = v != 0; break;
        case MUIA_Window_IsSubWindow: d->issub = v != 0; break;
        case MUIA_Window_NoShadowFlag: d->noshadow = v != 0; break;
        case MUIA_Window_CloseGadget: d->closegadget = v != 0; break;
        case MUIA_Window_DepthGadget: d->depthgadget = v != 0; break;
        case MUIA_Window_DragBar: d->dragbar = v != 0; break;
        case MUIA_Window_SizeGadget: d->sizegadget = v != 0; break;
        case MUIA_Window_Borderless: d->borderless = v != 0; break;
        case MUIA_Window_UseRightBorderScroller: d->rightscroller = v != 0; break;
        case MUIA_Window_UseBottomBorderScroller: d->bottomscroller = v != 0; break;
        case MUIA_Window_Width: d->width = LONG(v); break;
        case MUIA_Window_Height: d->height = LONG(v); break;
        case MUIA_Window_LeftEdge: d->left = LONG(v); break;
        case MUIA_Window_TopEdge: d->top = LONG(v); break;
        case MUIA_Window_DefaultObject: d->defaultobject = v; break;
        case MUIA_Window_ActiveObject: d->activeobject = v; break;
        case MUIA_Window_RefWindow: d->refwindow = v; break;
        case MUIA_Window_Menustrip: d->menustrip = v; break;
        case MUIA_Window_Screen: d->wantscreen = reinterpret_cast<Screen*>(v); break;
      }
    }
    initchildren(&d->children, o, tags, MUIA_Window_RootObject);
    setnotifylinks(o, o, nullptr);
    return IPTR(o);
  }
  auto* d = INST_DATA<windowdata>(cl, obj);
  switch (msg->MethodID) {
    case MUIM_ConnectParent: {
      DoSuperMethodA(cl, obj, msg);
      setnotifylinks(obj, obj, _app(_parent(obj)));
      return TRUE;
    }
    case MUIM_DisconnectParent: {
      DoSuperMethodA(cl, obj, msg);
      setnotifylinks(obj, obj, nullptr);
      return TRUE;
    }
    case OM_DISPOSE: {
      if (d->open) closewindow(obj, d);
      IPTR r = 0;
      childmethod(&d->children, cl, obj, msg, &r);
      if (d->menustrip) DisposeObject(reinterpret_cast<Object*>(d->menustrip));
      d->~windowdata();
      return DoSuperMethodA(cl, obj, msg);
    }
  }
  IPTR result = 0;
  if (childmethod(&d->children, cl, obj, msg, &result)) return result;
  switch (msg->MethodID) {
    case OM_SET: {
      auto* set = reinterpret_cast<opSet*>(msg);
      std::vector<const TagItem*> drop;
      const TagItem* state = set->ops_AttrList;
      while (const TagItem* t = NextTagItem(&state)) {
        const IPTR v = t->ti_Data;
        switch (t->ti_Tag) {
          case MUIA_Window_Open:
            if (d->open == (v != 0)) drop.push_back(t);
            else if (v) {
              if (openwindow(obj, d)) d->open = true;
              else drop.push_back(t);
            } else {
              closewindow(obj, d);
              d->open = false;
            }
            break;
          case MUIA_Window_Title:
            d->hastitle = v != 0;
            d->title = v ? reinterpret_cast<const char*>(v) : "";
            break;
          case MUIA_Window_ID: d->id = v; break;
          case MUIA_Window_Activate:
            d->activate = v != 0;
            // An open window becomes intuition's active one; the window that was active hears
            // it in its next input round.
            if (v && d->open && d->window && !d->fromintuition) ActivateWindow(d->window);
            break;
          // The place is used at the next opening and moves an open window; the size only
          // counts for the next opening (0: the root's default).
          case MUIA_Window_LeftEdge:
          case MUIA_Window_TopEdge:
            (t->ti_Tag == MUIA_Window_LeftEdge ? d->left : d->top) = LONG(v);
            if (d->open && d->window) ChangeWindowBox(d->window, d->left, d->top, d->window->Width, d->window->Height);
            break;
          case MUIA_Window_Width:
            if (!d->open) d->width = LONG(v);
            break;
          case MUIA_Window_Height:
            if (!d->open) d->height = LONG(v);
            break;
          case MUIA_Window_Screen: d->wantscreen = reinterpret_cast<Screen*>(v); break;
          case MUIA_Window_ActiveObject: {
            Object* old = reinterpret_cast<Object*>(d->activeobject);
            d->activeobject = v;
            if (d->open && old != reinterpret_cast<Object*>(v)) {
              // The old outline goes first: a frameless object does not paint its own edge.
              if (old && muiAreaData(old) && (_flags(old) & MADF_SHOWN) && _rp(old) && !isstring(old)) {
                const ULONG back = mui_backgroundcolour(MUII_WindowBack);
                const LONG l = _left(old), t = _top(old), w = _width(old), h = _height(old);
                fillrect(_rp(old), l, t, w, 1, back);
                fillrect(_rp(old), l, t + h - 1, w, 1, back);
                fillrect(_rp(old), l, t, 1, h, back);
                fillrect(_rp(old), l + w - 1, t, 1, h, back);
              }
              MUI_Redraw(old, MADF_DRAWOBJECT);
              MUI_Redraw(reinterpret_cast<Object*>(v), MADF_DRAWOBJECT);
            }
            break;
          }
          case MUIA_Window_DefaultObject: d->defaultobject = v; break;
          case MUIA_Window_IsSubWindow: d->issub = v != 0; break;
          case MUIA_Window_RefWindow: d->refwindow = v; break;
          case MUIA_Window_CloseRequest: d->closerequest = v != 0; break;
          case MUIA_Window_RootObject: {
            Object* old = rootof(d);
            if (IPTR(old) == v) break;
            const bool wasopen = d->open;
            if (wasopen) takedown(d);
            if (old) removechild(&d->children, old);
            if (v) addchild(&d->children, obj, reinterpret_cast<Object*>(v), nullptr, true);
            if (wasopen && bringup(obj, d, false)) {
              setlimits(d);
              showroot(d);
            }
            break;
          }
        }
      }
      return DoSuperSetWithout(cl, obj, set, drop);
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      IPTR v;
      switch (g->opg_AttrID) {
        case MUIA_Window_Open: v = d->open; break;
        case MUIA_Window_Title: v = d->hastitle ? IPTR(d->title.c_str()) : 0; break;
        case MUIA_Window_ID: v = d->id; break;
        case MUIA_Window_Activate: v = d->activate; break;
        case MUIA_Window_ActiveObject: v = d->activeobject; break;
        case MUIA_Window_DefaultObject: v = d->defaultobject; break;
        case MUIA_Window_RootObject: v = IPTR(rootof(d)); break;
        case MUIA_Window_Width: v = IPTR(d->width); break;
        case MUIA_Window_Height: v = IPTR(d->height); break;
        case MUIA_Window_LeftEdge: v = IPTR(d->left); break;
        case MUIA_Window_TopEdge: v = IPTR(d->top); break;
        case MUIA_Window_Window: v = IPTR(d->mri.mri_Window); break;
        case MUIA_Window_CloseRequest: v = d->closerequest; break;
        case MUIA_Window_AppWindow: v = d->appwindow; break;
        case MUIA_Window_IsSubWindow: v = d->issub; break;
        case MUIA_Window_RefWindow: v = d->refwindow; break;
        case MUIA_Window_Menustrip: v = d->menustrip; break;
        case MUIA_Window_Borderless: v = d->borderless; break;
        case MUIA_Window_CloseGadget: v = d->closegadget; break;
        case MUIA_Window_NoShadowFlag: v = d->noshadow; break;
        case MUIA_Window_Screen: v = IPTR(d->open ? d->screen : d->wantscreen); break;
        case MUIA_Window_UseRightBorderScroller: v = d->rightscroller; break;
        case MUIA_Window_UseBottomBorderScroller: v = d->bottomscroller; break;
        default: return DoSuperMethodA(cl, obj, msg);
      }
      *g->opg_Storage = v;
      return TRUE;
    }
    case MUIM_Window_AddEventHandler: {
      auto* n = reinterpret_cast<MUI_EventHandlerNode*>(reinterpret_cast<IPTR*>(msg)[1]);
      if (!n || std::find(d->handlers.begin(), d->handlers.end(), n) != d->handlers.end()) return 0;
      auto at = std::find_if(d->handlers.begin(), d->handlers.end(),
                             [n](const MUI_EventHandlerNode* h) { return h->ehn_Priority < n->ehn_Priority; });
      d->handlers.insert(at, n);
      return TRUE;
    }
    case MUIM_Window_RemEventHandler: {
      auto* n = reinterpret_cast<MUI_EventHandlerNode*>(reinterpret_cast<IPTR*>(msg)[1]);
      std::erase(d->handlers, n);
      return TRUE;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

bool hasinputmode(Object* o) {
  IPTR mode = 0;
  return GetAttr(MUIA_InputMode, o, &mode) && mode != IPTR(MUIV_InputMode_None);
}

// The cycle chain: shown, enabled objects with MUIA_CycleChain, depth first in window order.
void chainof(Object* o, std::vector<Object*>& out) {
  MUI_AreaData* ad = muiAreaData(o);
  if (ad && !(ad->mad_Flags & MADF_SHOWN)) return;
  IPTR v = 0;
  if (ad && GetAttr(MUIA_CycleChain, o, &v) && v && !(GetAttr(MUIA_Disabled, o, &(v = 0)) && v)) out.push_back(o);
  for (Object* c : platform::mui::children(o)) chainof(c, out);
}

// Tab (forward) or Shift-Tab (back) along the cycle chain, wrapping; from no active object (or
// one outside the chain) Tab starts at the first, Shift-Tab at the last.
void cycle(Object* win, windowdata* d, bool back) {
  std::vector<Object*> chain;
  if (Object* root = rootof(d)) chainof(root, chain);
  if (chain.empty()) return;
  auto at = std::find(chain.begin(), chain.end(), reinterpret_cast<Object*>(d->activeobject));
  Object* next;
  if (at == chain.end()) next = back ? chain.back() : chain.front();
  else if (back) next = at == chain.begin() ? chain.back() : *(at - 1);
  else next = at + 1 == chain.end() ? chain.front() : *(at + 1);
  SetAttrs(win, MUIA_Window_ActiveObject, next, TAG_DONE);
}

// Presses and releases obj in the middle of its box through its input mode, as a click would.
void presskey(Object* obj, const IntuiMessage* like) {
  IntuiMessage im = *like;
  im.Class = IDCMP_MOUSEBUTTONS;
  im.Qualifier = 0;
  im.MouseX = WORD(_left(obj) + _width(obj) / 2);
  im.MouseY = WORD(_top(obj) + _height(obj) / 2);
  im.Code = SELECTDOWN;
  if (!areainput(obj, &im)) return;
  im.Code = SELECTUP;
  areainput(obj, &im);
}

// Return: an active string acknowledges (and, with AdvanceOnCR, hands on along the chain); an
// active object with an input mode is pressed; otherwise the default object is pressed, or made
// active when it is a string.
void returnkey(Object* win, windowdata* d, const IntuiMessage* imsg) {
  Object* active = reinterpret_cast<Object*>(d->activeobject);
  if (active && isstring(active)) {
    stringkey(active, 13);
    IPTR advance = 0, chained = 0;
    if ((d = data(win)) && d->activeobject == IPTR(active) && GetAttr(MUIA_String_AdvanceOnCR, active, &advance) &&
        advance && GetAttr(MUIA_CycleChain, active, &chained) && chained)
      cycle(win, d, false);
    return;
  }
  if (active && hasinputmode(active)) {
    presskey(active, imsg);
    return;
  }
  Object* def = reinterpret_cast<Object*>(d->defaultobject);
  if (!def || !muiAreaData(def) || !(_flags(def) & MADF_SHOWN)) return;
  if (isstring(def)) SetAttrs(win, MUIA_Window_ActiveObject, def, TAG_DONE);
  else if (hasinputmode(def)) presskey(def, imsg);
}

bool kindof(Object* o, const char* name) {
  IClass* cl = MUI_GetClass(name);
  return o && cl && isa(o, cl);
}

// Keys of the active control: a Cycle steps with Space or cursor down (cursor up or Shift-Space
// back, both wrapping); a Radio moves with the cursor keys (up/left back, down/right on, clamped);
// a Numeric or Slider steps by one with cursor left/right (a List takes its keys through its own
// event handler node, list.h). TRUE when the key was taken.
bool controlkey(Object* o, const IntuiMessage* imsg) {
  if (!o || isstring(o) || get(o, MUIA_Disabled)) return false;
  const bool raw = imsg->Class == IDCMP_RAWKEY, shift = imsg->Qualifier & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT);
  const UWORD c = imsg->Code;
  if (kindof(o, MUIC_Cycle)) {
    bool back;
    if (raw && (c == RAWKEY_UP || c == RAWKEY_DOWN)) back = c == RAWKEY_UP;
    else if (!raw && c == ' ') back = shift;
    else return false;
    SetAttrs(o, MUIA_Cycle_Active, back ? MUIV_Cycle_Active_Prev : MUIV_Cycle_Active_Next, TAG_DONE);
    return true;
  }
  if (kindof(o, MUIC_Radio)) {
    if (!raw) return false;
    const LONG at = LONG(get(o, MUIA_Radio_Active));
    if (c == RAWKEY_UP || c == RAWKEY_LEFT) SetAttrs(o, MUIA_Radio_Active, std::max<LONG>(0, at - 1), TAG_DONE);
    else if (c == RAWKEY_DOWN || c == RAWKEY_RIGHT) SetAttrs(o, MUIA_Radio_Active, at + 1, TAG_DONE);
    else return false;
    return true;
  }
  if (kindof(o, MUIC_Numeric)) {
    if (!raw || (c != RAWKEY_LEFT && c != RAWKEY_RIGHT)) return false;
    DoMethod(o, c == RAWKEY_LEFT ? MUIM_Numeric_Decrease : MUIM_Numeric_Increase, 1);
    return true;
  }
  return false;
}

// Cursor keys in an active string move its cursor.
bool stringcursor(Object* str, UWORD code) {
  IPTR pos = 0, text = 0;
  if (!isstring(str) || !GetAttr(MUIA_String_BufferPos, str, &pos) || !GetAttr(MUIA_String_Contents, str, &text))
    return false;
  const LONG len = text ? LONG(std::char_traits<char>::length(reinterpret_cast<const char*>(text))) : 0;
  LONG p = LONG(pos);
  switch (code) {
    case RAWKEY_LEFT: p = std::max<LONG>(0, p - 1); break;
    case RAWKEY_RIGHT: p = std::min<LONG>(len, p + 1); break;
    case RAWKEY_HOME: p = 0; break;
    case RAWKEY_END: p = len; break;
    default: return false;
  }
  SetAttrs(str, MUIA_String_BufferPos, p, TAG_DONE);
  return true;
}

}  // namespace

BOOL windowinput(Object* win, IntuiMessage* imsg) {
  if (imsg && imsg->Class == IDCMP_NEWSIZE) newsize(win);  // first: the handlers see the new layout
  windowdata* d = data(win);
  if (!d || !d->open || !imsg) return FALSE;
  if (popinput(win, imsg)) return TRUE;  // a press that closes open pop-ups is theirs
  if (!(d = data(win)) || !d->open) return TRUE;
  const std::vector<MUI_EventHandlerNode*> snapshot = d->handlers;
  for (MUI_EventHandlerNode* n : snapshot) {
    d = data(win);
    if (!d || std::find(d->handlers.begin(), d->handlers.end(), n) == d->handlers.end()) continue;
    if (!(n->ehn_Events & imsg->Class)) continue;
    const IPTR r = n->ehn_Class ? CoerceMethod(n->ehn_Class, n->ehn_Object, MUIM_HandleEvent, imsg, 0)
                                : DoMethod(n->ehn_Object, MUIM_HandleEvent, imsg, 0);
    if (r & MUI_EventHandlerRC_Eat) return TRUE;
  }
  d = data(win);
  if (!d || !d->open) return TRUE;
  if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTDOWN) {
    Object* root = rootof(d);
    Object* target = root ? hittest(root, imsg->MouseX, imsg->MouseY, hasinputmode) : nullptr;
    d->held = nullptr;
    if (root)
      if (Object* str = hittest(root, imsg->MouseX, imsg->MouseY, isstring))
        if (d->activeobject != IPTR(str)) SetAttrs(win, MUIA_Window_ActiveObject, str, TAG_DONE);
    if (!(d = data(win))) return TRUE;
    dragpress(d->drag, root, imsg);
    if (target && areainput(target, imsg)) {
      if ((d = data(win))) {
        d->held = target;
        d->timerdue = platform::now() + MUI_TIMER_DELAY;
      }
    }
  } else if (imsg->Class == IDCMP_MOUSEMOVE && menuheld(win)) {
    menumove(win, imsg->MouseX, imsg->MouseY);
  } else if (imsg->Class == IDCMP_MOUSEMOVE && dragmove(d->drag, rootof(d), imsg)) {
    if ((d = data(win)) && d->held) {  // a drag is no click: the hold ends without a release
      Object* held = d->held;
      d->held = nullptr;
      areacancel(held);
    }
  } else if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTUP && dragrelease(d->drag, rootof(d), imsg)) {
    // the drag ended (dropped or not)
  } else if (d->held && (imsg->Class == IDCMP_MOUSEMOVE ||
                         (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTUP))) {
    Object* held = d->held;
    const bool still = areainput(held, imsg);
    if ((d = data(win)) && d->held == held && !still) d->held = nullptr;
  } else if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == MENUDOWN) {
    // A waiting scripted choice answers at once (tests); otherwise the menu is held live.
    if (menuscriptwaiting()) contextmenu(win, imsg->MouseX, imsg->MouseY);
    else menupress(win, imsg->MouseX, imsg->MouseY);
  } else if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == MENUUP) {
    menurelease(win, imsg->MouseX, imsg->MouseY);
  } else if ((imsg->Class == IDCMP_VANILLAKEY || imsg->Class == IDCMP_RAWKEY) && menukey(win, imsg)) {
    // taken by the held menu
  } else if (imsg->Class == IDCMP_VANILLAKEY && (imsg->Qualifier & IEQUALIFIER_RCOMMAND)) {
    if (!(imsg->Qualifier & IEQUALIFIER_REPEAT)) menushortcut(win, imsg->Code);  // once per press
  } else if (imsg->Class == IDCMP_VANILLAKEY && (imsg->Qualifier & IEQUALIFIER_REPEAT) &&
             (imsg->Code == 13 || (imsg->Code == ' ' && !isstring(reinterpret_cast<Object*>(d->activeobject))))) {
    // a held Return or Space acts once: no second click, acknowledge or double-click
  } else if ((imsg->Class == IDCMP_VANILLAKEY || imsg->Class == IDCMP_RAWKEY) &&
             controlkey(reinterpret_cast<Object*>(d->activeobject), imsg)) {
    // taken by the active control
  } else if (imsg->Class == IDCMP_VANILLAKEY && imsg->Code == 9) {
    cycle(win, d, (imsg->Qualifier & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT)) != 0);
  } else if (imsg->Class == IDCMP_VANILLAKEY && imsg->Code == 13) {
    returnkey(win, d, imsg);
  } else if (imsg->Class == IDCMP_VANILLAKEY && imsg->Code == ' ' && d->activeobject &&
             !isstring(reinterpret_cast<Object*>(d->activeobject)) &&
             hasinputmode(reinterpret_cast<Object*>(d->activeobject))) {
    presskey(reinterpret_cast<Object*>(d->activeobject), imsg);  // Space clicks the active button
  } else if (imsg->Class == IDCMP_VANILLAKEY && d->activeobject) {
    stringkey(reinterpret_cast<Object*>(d->activeobject), imsg->Code);
  } else if (imsg->Class == IDCMP_RAWKEY && d->activeobject) {
    if (!stringrawkey(reinterpret_cast<Object*>(d->activeobject), imsg->Code))
      stringcursor(reinterpret_cast<Object*>(d->activeobject), imsg->Code);
  } else if (imsg->Class == IDCMP_ACTIVEWINDOW || imsg->Class == IDCMP_INACTIVEWINDOW) {
    // What intuition says already happened: told on, not asked of intuition again (a stale
    // "active" message must not take the activation back from a newer window).
    d->fromintuition = true;
    SetAttrs(win, MUIA_Window_Activate, imsg->Class == IDCMP_ACTIVEWINDOW, TAG_DONE);
    if ((d = data(win))) d->fromintuition = false;
  } else if (imsg->Class == IDCMP_CLOSEWINDOW) {
    closerequest(win);
  } else if (imsg->Class == IDCMP_CHANGEWINDOW && d->window) {
    d->left = d->window->LeftEdge;  // moved by the user: it reopens there
    d->top = d->window->TopEdge;
  }
  return TRUE;
}

MsgPort* windowport(Object* win) {
  windowdata* d = data(win);
  return d && d->open && d->window ? d->window->UserPort : nullptr;
}

RastPort* windowrastport(Object* win) {
  windowdata* d = data(win);
  return d && d->open ? d->mri.mri_RastPort : nullptr;
}

void closerequest(Object* win) {
  if (data(win)) SetAttrs(win, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
}

void windowchange(Object* win, bool begin) {
  windowdata* d = data(win);
  if (!d) return;
  if (begin) {
    if (d->changes++ == 0 && d->open) takedown(d);
  } else if (d->changes > 0 && --d->changes == 0 && d->open) {
    if (bringup(win, d, false)) {
      setlimits(d);
      showroot(d);
    }
  }
}

void windowforget(Object* win, Object* obj, bool gone) {
  windowdata* d = data(win);
  if (!d) return;
  if (d->held == obj) d->held = nullptr;
  dragforget(d->drag, obj);
  if (gone && d->activeobject == IPTR(obj)) d->activeobject = 0;
  if (gone && d->defaultobject == IPTR(obj)) d->defaultobject = 0;
}

MsgPort* windowappport(Object* win) {
  windowdata* d = data(win);
  return d && d->open ? d->appport : nullptr;
}

namespace {
bool appmessagetarget(Object* o) {
  if (!muiAreaData(o)) return false;
  const std::vector<notifyinfo> n = notifications(o);
  return std::any_of(n.begin(), n.end(), [](const notifyinfo& i) { return i.attr == MUIA_AppMessage; });
}
}  // namespace

bool windowappmessage(Object* win) {
  MsgPort* port = windowappport(win);
  auto* am = port ? reinterpret_cast<AppMessage*>(GetMsg(port)) : nullptr;
  if (!am) return false;
  Object* root = rootof(data(win));
  Object* target = root ? hittest(root, am->am_MouseX, am->am_MouseY, appmessagetarget) : nullptr;
  SetAttrs(target ? target : win, MUIA_AppMessage, IPTR(am), TAG_DONE);
  ReplyMsg(&am->am_Message);
  return true;
}

uint64_t windowtimerdue(Object* win) {
  windowdata* d = data(win);
  if (!d || !d->held) return UINT64_MAX;
  IPTR mode = 0;
  GetAttr(MUIA_InputMode, d->held, &mode);
  return mode == IPTR(MUIV_InputMode_RelVerify) ? d->timerdue : UINT64_MAX;
}

void windowtimers(Object* win) {
  const uint64_t due = windowtimerdue(win);
  const uint64_t t = platform::now();
  if (due == UINT64_MAX || due > t) return;
  windowdata* d = data(win);
  d->timerdue = t + MUI_TIMER_REPEAT;
  areatimertick(d->held);
}

void windowmark(Object* obj) {
  Object* win = obj ? _win(obj) : nullptr;
  windowdata* d = data(win);
  if (!d || !d->open || d->activeobject != IPTR(obj) || isstring(obj)) return;
  RastPort* rp = _rp(obj);
  if (!rp || _width(obj) < 2 || _height(obj) < 2) return;
  const LONG l = _left(obj), t = _top(obj), w = _width(obj), h = _height(obj);
  fillrect(rp, l, t, w, 1, LOOK_ACTIVE);
  fillrect(rp, l, t + h - 1, w, 1, LOOK_ACTIVE);
  fillrect(rp, l, t, 1, h, LOOK_ACTIVE);
  fillrect(rp, l + w - 1, t, 1, h, LOOK_ACTIVE);
}

const dragstate* windowdrag(Object* win) {
  windowdata* d = data(win);
  return d && d->open ? &d->drag : nullptr;
}

void windowborder(Object* win, Object* obj, LONG side) {
  windowdata* d = data(win);
  if (!d || !obj) return;
  std::erase_if(d->borderprops, [obj](const auto& b) { return b.first == obj; });
  if (side != MUIV_Prop_UseWinBorder_None) d->borderprops.emplace_back(obj, side);
}

std::vector<MUI_EventHandlerNode*> eventhandlers(Object* win) {
  windowdata* d = data(win);
  return d ? d->handlers : std::vector<MUI_EventHandlerNode*>{};
}

}  // namespace platform::mui
