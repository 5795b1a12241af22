// brushpreviewclass: one brush drawn centred in the box, over the background or a checkerboard.
#include "editor/shell/gadgets.h"

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"
#include "widgets/classkit.h"

namespace {

// The brush is borrowed: the class never frees it, so whoever sets it must keep it alive until
// another is set. checker is read only at creation.
struct previewdata {
  brushrecord* brush;
  WORD checker;
};

IPTR previewnew(IClass* cl, Object* obj, Msg msg) {
  // The superclass makes the object first, because the instance data exists only afterwards.
  // Filling is turned off since previewdraw paints the whole box itself.
  Object* o = widgetkit::supernew(cl, obj, msg, {{MUIA_DoubleBuffer, TRUE}, {MUIA_FillArea, FALSE}});
  if (!o) return 0;
  auto* d = INST_DATA<previewdata>(cl, o);
  const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  d->brush = reinterpret_cast<brushrecord*>(GetTagData(MUIA_BRUSHPREVIEW_BRUSH, 0, tags));
  // The comparison reduces any nonzero value to 1 before the cast; 0x10000 would otherwise be cut
  // to 0 in a WORD.
  d->checker = WORD(GetTagData(MUIA_BRUSHPREVIEW_CHECKER, FALSE, tags) != 0);
  return IPTR(o);
}

IPTR previewset(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<previewdata>(cl, obj);
  TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  while (TagItem* t = NextTagItem(&state))
    if (t->ti_Tag == MUIA_BRUSHPREVIEW_BRUSH) {
      d->brush = reinterpret_cast<brushrecord*>(t->ti_Data);
      // The old pointer is already replaced when this redraw runs. rendertextpreview relies on
      // that and frees the previous text brush after setting the new one.
      MUI_Redraw(obj, MADF_DRAWUPDATE);
    }
  return DoSuperMethodA(cl, obj, msg);
}

IPTR previewget(IClass* cl, Object* obj, Msg msg) {
  auto* g = reinterpret_cast<opGet*>(msg);
  if (g->opg_AttrID == MUIA_BRUSHPREVIEW_BRUSH) {
    *g->opg_Storage = IPTR(INST_DATA<previewdata>(cl, obj)->brush);
    return TRUE;
  }
  return DoSuperMethodA(cl, obj, msg);
}

IPTR previewaskminmax(IClass* cl, Object* obj, Msg msg) {
  // The superclass goes first so that its own values are there to be added to. Without a brush, 10
  // by 10 stands in for the brush size.
  DoSuperMethodA(cl, obj, msg);
  const brushrecord* b = INST_DATA<previewdata>(cl, obj)->brush;
  const LONG w = b ? b->width : 10, h = b ? b->height : 10;
  widgetkit::addminmax(reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo, w, h, 10000, 10000, 10000, 10000);
  return 0;
}

IPTR previewdraw(IClass* cl, Object* obj, Msg msg) {
  DoSuperMethodA(cl, obj, msg);
  auto* d = INST_DATA<previewdata>(cl, obj);
  RastPort* rp = _rp(obj);
  if (!(reinterpret_cast<MUIP_Draw*>(msg)->flags & (MADF_DRAWOBJECT | MADF_DRAWUPDATE)) || !d->brush || !rp) return 0;
  const LONG L = _mleft(obj), T = _mtop(obj), W = _mwidth(obj), H = _mheight(obj);
  if (W <= 0 || H <= 0) return 0;
  // A brush larger than the box would otherwise paint over its surroundings. Every path from here
  // on must reach MUI_RemoveClipping.
  APTR clip = MUI_AddClipping(_renderinfo(obj), WORD(L), WORD(T), WORD(W), WORD(H));
  if (d->checker) {
    // With pen mode off, the foreground colour is taken as ARGB instead of a pen number. It is
    // turned on again after the tiles for later drawing in the same RastPort.
    SetRPAttrs(rp, RPTAG_PenMode, FALSE, TAG_DONE);
    for (LONG y = 0; y < H; y += 16)
      for (LONG x = 0; x < W; x += 16) {
        const bool dark = ((x / 16) + (y / 16)) % 2 == 0;
        SetRPAttrs(rp, RPTAG_FgColor, dark ? 0xFF202020 : 0xFF808080, TAG_DONE);
        // RectFill includes its end coordinates, so tiles end at +15 and the last one is cut at
        // the edge: with W = 40 the third tile covers 32 to 39.
        RectFill(rp, L + x, T + y, L + std::min<LONG>(x + 15, W - 1), T + std::min<LONG>(y + 15, H - 1));
      }
    SetRPAttrs(rp, RPTAG_PenMode, TRUE, TAG_DONE);
  } else {
    DoMethod(obj, MUIM_DrawBackground, L, T, W, H, 0, 0, 0);
  }
  const brushrecord* b = d->brush;
  // The brush is centred: 40 pixels in a box of 100 start at 30, and 140 pixels start at -20, with
  // the clipping cutting both sides.
  if (b->pixels)
    WritePixelArrayAlpha(b->pixels, 0, 0, b->width * 4, rp, L + (W - b->width) / 2, T + (H - b->height) / 2, b->width,
                         b->height, 0xFFFFFFFF);
  MUI_RemoveClipping(_renderinfo(obj), clip);
  return 0;
}

IPTR previewdispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return previewnew(cl, obj, msg);
      case OM_SET: return previewset(cl, obj, msg);
      case OM_GET: return previewget(cl, obj, msg);
      case MUIM_AskMinMax: return previewaskminmax(cl, obj, msg);
      case MUIM_Draw: return previewdraw(cl, obj, msg);
      // OM_DISPOSE needs no case of its own, because the instance data owns nothing.
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

MUI_CustomClass* makebrushpreviewclass() {
  return newcustomclass(MUIC_Area, nullptr, sizeof(previewdata), previewdispatch);
}
