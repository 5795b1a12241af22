// intuition: screens, the screen class, their title bars and backgrounds, public screens.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/exec/faults.h"
#include "platform/intuition/intuitionstate.h"

namespace platform::ipriv {

// Draws one line of text whose top edge is y, dropping characters from the end until the rest
// measures at most maxw pixels. The pen moves to y plus the font's baseline because Text draws
// from there. Null or empty text, or a RastPort without a font, draws nothing. Both drawbar and
// the window code's drawframe use it for titles.
void filltext(RastPort* rp, LONG x, LONG y, CONST_STRPTR text, ULONG colour, LONG maxw) {
  if (!text || !*text || !rp->Font) return;
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, colour, RPTAG_AlphaBlend, TRUE);
  SetDrMd(rp, JAM1);
  ULONG n = ULONG(std::strlen(text));
  while (n > 0 && TextLength(rp, text, n) > maxw) n--;
  Move(rp, x, y + rp->Font->tf_Baseline);
  Text(rp, text, n);
  // Blending is needed for the glyphs alone. A window's own RastPort can be passed in here, so
  // leaving it on would carry over into whatever its owner draws next.
  SetRPAttrs(rp, RPTAG_AlphaBlend, FALSE);
}

// Paints the bar directly into the screen's bitmap through a temporary RastPort, so scr->RastPort
// keeps its own pens and font. RectFill takes inclusive corners: with BarHeight 18, rows 0 to 16
// are light and row 17 is the dark line. A 13 pixel font then starts at (18 - 1 - 13) / 2 = 2.
void drawbar(Screen* scr) {
  auto& p = st().screens[scr];
  if (!p.showtitle || scr->BarHeight <= 0) return;
  RastPort rp;
  InitRastPort(&rp);
  rp.BitMap = &scr->BitMap;
  SetRPAttrs(&rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFFEAEAEAu);
  RectFill(&rp, 0, 0, scr->Width - 1, scr->BarHeight - 2);
  SetRPAttrs(&rp, RPTAG_FgColor, 0xFF202020u);
  RectFill(&rp, 0, scr->BarHeight - 1, scr->Width - 1, scr->BarHeight - 1);
  CONST_STRPTR t = reinterpret_cast<CONST_STRPTR>(scr->Title);
  filltext(&rp, 6, (scr->BarHeight - 1 - (rp.Font ? rp.Font->tf_YSize : 0)) / 2, t, 0xFF000000u, scr->Width - 12);
}

// Rewrites every pixel of the screen bitmap, from the tile in p.back if there is one, else from
// BackColor, then puts the bar on top. The tile repeats by remainder: with a 64 pixel wide tile,
// column 70 shows tile column 6. Hiding the title bar relies on this, as the bar's pixels are
// simply covered by background again.
void drawbackground(Screen* scr) {
  auto& p = st().screens[scr];
  ULONG* px = scr->BitMap.pixels;
  for (LONG y = 0; y < scr->Height; y++)
    for (LONG x = 0; x < scr->Width; x++)
      px[size_t(y) * scr->BitMap.stride + x] =
          p.back.empty() ? scr->BackColor : p.back[size_t(y % p.backh) * p.backw + (x % p.backw)];
  damagescreen(&scr->LayerInfo, 0, 0, scr->Width - 1, scr->Height - 1);
  drawbar(scr);
}

// Class dispatcher for screen objects. The instance data is a C++ Screen living in memory that the
// superclass allocates and frees, so construction and destruction are done by hand around the
// superclass calls. Methods and attributes not handled here go on to the superclass.
IPTR screendispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      // The constructor has to run before anything uses the object, since Screen holds members
      // such as the LayerInfo with its locks.
      if (o) new (INST_DATA(cl, o)) Screen;
      return IPTR(o);
    }
    case OM_DISPOSE: {
      auto* s = INST_DATA<Screen>(cl, obj);
      // Must come before the superclass call, which gives the memory back. A delete would be
      // wrong, as the memory did not come from a plain new.
      s->~Screen();
      return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      auto* s = INST_DATA<Screen>(cl, obj);
      IPTR v;
      switch (g->opg_AttrID) {
        case SA_Compositing: v = s->Compositing ? 1 : 0; break;
        case SA_SCREENBARSIGNAL: v = IPTR(s->BarSignal); break;
        case SA_SkinPresent: v = s->SkinDrawer ? 1 : 0; break;
        case SA_SkinDrawer: v = IPTR(s->SkinDrawer); break;
        case SA_Width: v = IPTR(s->Width); break;
        case SA_Height: v = IPTR(s->Height); break;
        case SA_Depth: v = 32; break;
        case SA_DisplayID: v = s->ViewPort.modeid; break;
        case SA_ShadowSize: v = IPTR(s->ShadowSize); break;
        default: return DoSuperMethodA(cl, obj, msg);
      }
      // Unknown attributes have already returned through the default case, so v is set here. A
      // null storage pointer skips the write and still reports TRUE.
      if (g->opg_Storage) *g->opg_Storage = v;
      return TRUE;
    }
    case OM_SET: {
      auto* s = INST_DATA<Screen>(cl, obj);
      guard g(st().lock);
      for (const TagItem* t = reinterpret_cast<opSet*>(msg)->ops_AttrList; t && t->ti_Tag != TAG_DONE; t++) {
        if (t->ti_Tag == SA_Compositing) {
          s->Compositing = t->ti_Data ? TRUE : FALSE;
          // The layers keep their own copy of the switch, so both are changed together, and the
          // whole screen is damaged because the pixels on show were put together under the old
          // setting.
          s->LayerInfo.composite = s->Compositing;
          damagescreen(&s->LayerInfo, 0, 0, s->Width - 1, s->Height - 1);
        } else if (t->ti_Tag == SA_ShadowSize) {
          s->ShadowSize = LONG(t->ti_Data);
        }
      }
      changed(s);
      return 1;
    }
    default: return DoSuperMethodA(cl, obj, msg);
  }
}

}  // namespace platform::ipriv

namespace platform {

using namespace ipriv;

// Takes effect at the next opening; a screen already open is not altered. If the new defaults
// carry another public name, GetDefaultPubScreen looks for that name and may open a second screen.
void setdefaultscreen(const screenoptions& o) {
  guard g(st().lock);
  st().defaults = o;
}

// Turns a flat array of tag, value, tag, value into TagItems. The array must end with TAG_DONE,
// whose value is not read.
Screen* openscreentags(const NewScreen* ns, const IPTR* pairs) {
  std::vector<TagItem> t;
  for (const IPTR* p = pairs; p[0] != TAG_DONE; p += 2) t.push_back(TagItem{Tag(p[0]), p[1]});
  t.push_back(TagItem{TAG_DONE, 0});
  return OpenScreenTagList(ns, t.data());
}

}  // namespace platform

using platform::st;
using platform::guard;

// ---- screens -------------------------------------------------------------------------------------------

Screen* OpenScreen(const NewScreen* ns) { return OpenScreenTagList(ns, nullptr); }

// Opens a screen in stages: size, object, pixels, private record, fields, first painting, display,
// screen list. The failure returns all come before the record is made, so they have at most the
// object to undo. Tags override the NewScreen fields, which override the stored defaults.
Screen* OpenScreenTagList(const NewScreen* ns, const TagItem* tags) {
  auto& s = st();
  guard g(s.lock);
  if (!platform::ipriv::makeclasses() || platform::faultpoint("OpenScreen")) return nullptr;
  auto& d = s.defaults;
  LONG w = ns && ns->Width > 0 ? ns->Width : d.width, h = ns && ns->Height > 0 ? ns->Height : d.height;
  w = LONG(GetTagData(SA_Width, IPTR(w), tags));
  h = LONG(GetTagData(SA_Height, IPTR(h), tags));
  // The bound keeps both sizes within the 16-bit Width and Height fields and the pixel buffer at
  // 8192 x 8192 x 4 bytes, or 256 MiB, at most.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
  Object* o = NewObjectA(s.screenclass, nullptr, nullptr);
  if (!o) return nullptr;
  Screen* scr = reinterpret_cast<Screen*>(o);
  auto* px = new (std::nothrow) ULONG[size_t(w) * size_t(h)];
  if (!px) {
    DisposeObject(o);
    return nullptr;
  }
  platform::scrpriv& p = s.screens[scr];
  // Indexing returns an existing record if this address already has one, so it is reset before
  // use.
  p = platform::scrpriv{};
  const char* title = reinterpret_cast<const char*>(GetTagData(SA_Title, IPTR(ns ? ns->DefaultTitle : nullptr), tags));
  const char* dtitle = reinterpret_cast<const char*>(GetTagData(SA_DefaultTitle, IPTR(title), tags));
  const char* pub = reinterpret_cast<const char*>(GetTagData(SA_PubName, 0, tags));
  const char* skin = reinterpret_cast<const char*>(GetTagData(SA_SkinDrawer, 0, tags));
  if (title) p.title = title;
  if (dtitle) p.defaulttitle = dtitle;
  if (pub) p.pubname = pub;
  if (skin) p.skindrawer = skin;
  // The public pointers refer to the record's own string copies, so the caller's strings may go
  // once the call returns. They must be set after the strings are assigned, since assignment can
  // move the text.
  scr->Title = title ? reinterpret_cast<UBYTE*>(p.title.data()) : nullptr;
  scr->DefaultTitle = dtitle ? reinterpret_cast<UBYTE*>(p.defaulttitle.data()) : nullptr;
  scr->PubName = pub ? p.pubname.data() : nullptr;
  scr->SkinDrawer = skin ? p.skindrawer.data() : nullptr;
  scr->Width = WORD(w);
  scr->Height = WORD(h);
  scr->LeftEdge = WORD(GetTagData(SA_Left, 0, tags));
  scr->TopEdge = WORD(GetTagData(SA_Top, 0, tags));
  scr->Compositing = GetTagData(SA_Compositing, FALSE, tags) ? TRUE : FALSE;
  scr->ShadowSize = LONG(GetTagData(SA_ShadowSize, 0, tags));
  scr->BackColor = ULONG(GetTagData(SA_BackColor, 0xFF4A6A8A, tags));
  if (auto* bb = reinterpret_cast<const BitMap*>(GetTagData(SA_BackBitMap, 0, tags))) {
    LONG bw = LONG(GetBitMapAttr(bb, BMA_WIDTH)), bh = LONG(GetBitMapAttr(bb, BMA_HEIGHT));
    // The product is taken in 64 bits so it cannot overflow before the test against 2^26 pixels. A
    // bitmap that fails the test is ignored and BackColor fills the screen instead. The tile is a
    // copy, so the caller's bitmap is not needed afterwards.
    if (bw > 0 && bh > 0 && int64_t(bw) * bh <= (int64_t(1) << 26)) {
      p.back.assign(size_t(bw) * size_t(bh), 0);
      RastPort trp;
      InitRastPort(&trp);
      trp.BitMap = const_cast<BitMap*>(bb);
      ReadPixelArray(p.back.data(), 0, 0, bw * 4, &trp, 0, 0, bw, bh, RECTFMT_ARGB);
      p.backw = bw;
      p.backh = bh;
    }
  }
  bool quiet = GetTagData(SA_Quiet, FALSE, tags);
  // SA_Quiet wins over SA_ShowTitle.
  p.showtitle = !quiet && GetTagData(SA_ShowTitle, TRUE, tags);
  scr->Flags = UWORD((pub ? PUBLICSCREEN : CUSTOMSCREEN) | (p.showtitle ? SHOWTITLE : 0) | (quiet ? SCREENQUIET : 0));
  TextFont* font = platform::defaultfont();
  LONG fh = font ? font->tf_YSize : 13;
  // Capped at 100 so it fits the signed 8-bit field; a 13 pixel font gives 18. Windows with a
  // title bar take this same value as their top border.
  scr->BarHeight = BYTE(std::min<LONG>(fh + 5, 100));
  scr->BarVBorder = 1;
  scr->BarHBorder = 5;
  scr->WBorTop = 2;
  scr->WBorLeft = 4;
  scr->WBorRight = 4;
  scr->WBorBottom = 4;
  scr->ViewPort.modeid = ULONG(GetTagData(SA_DisplayID, platform::DEFAULT_MODEID, tags));
  scr->ViewPort.width = w;
  scr->ViewPort.height = h;
  BitMap& bm = scr->BitMap;
  bm.kflags = BMKF_CHUNKY;
  bm.Depth = 32;
  bm.width = w;
  bm.height = h;
  bm.BytesPerRow = UWORD(std::min<LONG>(w * 4, 0xFFFF));
  bm.Rows = UWORD(h);
  bm.pixels = px;
  // Counted in pixels, not bytes: drawbackground finds a pixel at y * stride + x.
  bm.stride = w;
  InitRastPort(&scr->RastPort);
  scr->RastPort.BitMap = &scr->BitMap;
  scr->LayerInfo.composite = scr->Compositing;
  // The buffer came from new[] without initial values, so it is painted before attachdisplay can
  // put it on show.
  platform::ipriv::drawbackground(scr);
  platform::attachdisplay(&scr->LayerInfo, &scr->BitMap);
  scr->Open = TRUE;
  // s.first is the front screen. With A, B open, SA_Behind gives A, B, new; otherwise the order is
  // new, A, B. With no screen open, SA_Behind makes no difference.
  if (GetTagData(SA_Behind, FALSE, tags) && s.first) {
    Screen* last = s.first;
    while (last->NextScreen) last = last->NextScreen;
    last->NextScreen = scr;
  } else {
    scr->NextScreen = s.first;
    s.first = scr;
  }
  platform::ipriv::syncbase();
  platform::ipriv::changed(scr);
  return scr;
}

// Refuses with FALSE while the screen has a window or a public lock. Otherwise it leaves the list,
// loses its display and pixels, and the object itself is handed to quarantine rather than disposed
// of here.
BOOL CloseScreen(Screen* scr) {
  auto& s = st();
  guard g(s.lock);
  if (!scr || !platform::ipriv::screenopen(scr) || scr->FirstWindow || scr->PubLocks > 0) return FALSE;
  for (Screen** pp = &s.first; *pp; pp = &(*pp)->NextScreen)
    if (*pp == scr) {
      *pp = scr->NextScreen;
      break;
    }
  scr->NextScreen = nullptr;
  scr->Open = FALSE;
  s.grabs.erase(scr);
  // The display must let go of the bitmap before its pixels are deleted below.
  platform::attachdisplay(&scr->LayerInfo, nullptr);
  InitLayers(&scr->LayerInfo);
  delete[] scr->BitMap.pixels;
  scr->BitMap.pixels = nullptr;
  scr->BitMap.width = scr->BitMap.height = 0;
  // the texts stay readable until the object goes (closed screens are kept)
  platform::ipriv::quarantine(reinterpret_cast<Object*>(scr));
  platform::ipriv::syncbase();
  if (s.first) platform::ipriv::changed(s.first);
  return TRUE;
}

void ScreenToFront(Screen* scr) {
  auto& s = st();
  guard g(s.lock);
  if (!platform::ipriv::screenopen(scr) || s.first == scr) return;
  for (Screen** pp = &s.first; *pp; pp = &(*pp)->NextScreen)
    if (*pp == scr) {
      *pp = scr->NextScreen;
      break;
    }
  scr->NextScreen = s.first;
  s.first = scr;
  platform::ipriv::syncbase();
  platform::ipriv::changed(scr);
}

// Does nothing for the last screen in the list. That test also means another screen is left after
// the unlinking, so s.first is not null when the loop looks for the new end.
void ScreenToBack(Screen* scr) {
  auto& s = st();
  guard g(s.lock);
  if (!platform::ipriv::screenopen(scr) || !scr->NextScreen) return;
  for (Screen** pp = &s.first; *pp; pp = &(*pp)->NextScreen)
    if (*pp == scr) {
      *pp = scr->NextScreen;
      break;
    }
  Screen* last = s.first;
  while (last->NextScreen) last = last->NextScreen;
  last->NextScreen = scr;
  scr->NextScreen = nullptr;
  platform::ipriv::syncbase();
  platform::ipriv::changed(s.first);
}

// Redraws the whole background, since the area under a hidden bar has to be filled again. The
// state lock is taken before the layers' datalock, the same order as in the window code.
void ShowTitle(Screen* scr, BOOL show) {
  guard g(st().lock);
  if (!platform::ipriv::screenopen(scr)) return;
  st().screens[scr].showtitle = show;
  std::lock_guard d(scr->LayerInfo.datalock);
  platform::ipriv::drawbackground(scr);
}

// A null title clears the pointer and leaves an empty bar. DefaultTitle has its own copy and is
// unaffected. While the bar is hidden the new title is stored but drawbar paints nothing.
void SetScreenTitle(Screen* scr, CONST_STRPTR title) {
  guard g(st().lock);
  if (!platform::ipriv::screenopen(scr)) return;
  auto& p = st().screens[scr];
  if (title) {
    p.title = title;
    scr->Title = reinterpret_cast<UBYTE*>(p.title.data());
  } else {
    scr->Title = nullptr;
  }
  std::lock_guard d(scr->LayerInfo.datalock);
  platform::ipriv::drawbar(scr);
}

// Finds the default public screen or opens it from the stored defaults. It adds no lock, so the
// result may be closed by others; LockPubScreen is the call that holds it. OpenScreenTagList takes
// the state lock again inside this one, so that lock must allow re-entry by its holder.
Screen* GetDefaultPubScreen(STRPTR namebuf) {
  auto& s = st();
  guard g(s.lock);
  auto& d = s.defaults;
  Screen* scr = platform::ipriv::findpub(d.pubname.c_str());
  if (!scr) {
    std::vector<TagItem> t = {{SA_Width, IPTR(d.width)},
                              {SA_Height, IPTR(d.height)},
                              {SA_Title, IPTR(d.title.c_str())},
                              {SA_PubName, IPTR(d.pubname.c_str())},
                              {SA_Compositing, d.compositing},
                              {SA_ShadowSize, IPTR(d.shadowsize)}};
    if (!d.skindrawer.empty()) t.push_back({SA_SkinDrawer, IPTR(d.skindrawer.c_str())});
    // With other screens open, the new one goes to the back and does not cover them.
    t.push_back({SA_Behind, IPTR(s.first ? 1 : 0)});
    t.push_back({TAG_DONE, 0});
    scr = OpenScreenTagList(nullptr, t.data());
  }
  if (scr && namebuf) {
    std::strncpy(namebuf, d.pubname.c_str(), MAXPUBSCREENNAME);
    // strncpy writes no terminator when the name fills the count, so namebuf needs room for
    // MAXPUBSCREENNAME + 1 bytes.
    namebuf[MAXPUBSCREENNAME] = 0;
  }
  return scr;
}

// Finding the screen and counting the lock happen under one guard, so it cannot close in between.
// A null name may open the default screen; an unknown name returns null. Each success needs one
// UnlockPubScreen.
Screen* LockPubScreen(CONST_STRPTR name) {
  guard g(st().lock);
  Screen* scr = name ? platform::ipriv::findpub(name) : GetDefaultPubScreen(nullptr);
  if (scr) scr->PubLocks++;
  return scr;
}

// Holds a screen given by pointer, whether or not it is public, and returns null if it is no
// longer open. UnlockPubScreen releases it.
Screen* platform::lockscreen(Screen* scr) {
  guard g(st().lock);
  if (!scr || !platform::ipriv::screenopen(scr)) return nullptr;
  scr->PubLocks++;
  return scr;
}

// The name is looked up if scr is null; otherwise scr decides. The count stops at zero, and
// reaching zero does not close the screen.
void UnlockPubScreen(CONST_STRPTR name, Screen* scr) {
  guard g(st().lock);
  if (!scr && name) scr = platform::ipriv::findpub(name);
  if (scr && platform::ipriv::screenopen(scr) && scr->PubLocks > 0) scr->PubLocks--;
}
