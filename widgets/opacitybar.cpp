// opacitybarclass (see opacitybar.h).
#include "widgets/opacitybar.h"

#include <cstdint>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/mui/controls.h"
#include "widgets/classkit.h"

namespace {

// Paints a numeric value as a marker over an opacity ramp. opacitynew fills a one-row gradient
// once per object, and opacitydraw stretches it over the inner box at each draw, then adds the
// ticks and the V. The value itself stays with the superclass, which is asked for the marker's
// place while drawing.
struct opacitydata {
  uint32_t gradient[256];  // white with alpha i
};

IPTR opacitynew(IClass* cl, Object* obj, Msg msg) {
  Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
  if (!o) return 0;
  auto* d = INST_DATA<opacitydata>(cl, o);
  for (uint32_t i = 0; i < 256; i++) d->gradient[i] = (i << 24) | 0xFFFFFF;
  return IPTR(o);
}

IPTR opacityaskminmax(IClass* cl, Object* obj, Msg msg) {
  DoSuperMethodA(cl, obj, msg);
  widgetkit::addminmax(reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo, 16, 1, 256, 3, 10000, 10000);
  return 0;
}

void line(RastPort* rp, ULONG colour, LONG x0, LONG y0, LONG x1, LONG y1) {
  SetRPAttrs(rp, RPTAG_FgColor, colour, TAG_DONE);
  Move(rp, x0, y0);
  Draw(rp, x1, y1);
}

IPTR opacitydraw(IClass* cl, Object* obj, Msg msg) {
  DoSuperMethodA(cl, obj, msg);
  RastPort* rp = _rp(obj);
  if (!(reinterpret_cast<MUIP_Draw*>(msg)->flags & (MADF_DRAWOBJECT | MADF_DRAWUPDATE)) || !rp) return 0;
  auto* d = INST_DATA<opacitydata>(cl, obj);
  const LONG L = _mleft(obj), T = _mtop(obj), W = _mwidth(obj), H = _mheight(obj);
  const LONG R = L + W - 1, B = T + H - 1;
  // Clears the old picture first; without it the translucent gradient and V would build up over
  // the previous draw and the old marker would remain.
  DoMethod(obj, MUIM_DrawBackground, _left(obj), _top(obj), _width(obj), _height(obj), 0, 0, 0);
  if (W > 0 && H > 0) ScalePixelArrayAlpha(d->gradient, 256, 1, 256 * 4, rp, L, T, W, H, 0xFFFFFFFF);
  // The V reaches H pixels to either side of its tip, so near the ends of the range it would run
  // outside the inner box.
  APTR clip = MUI_AddClipping(_renderinfo(obj), WORD(L), WORD(T), WORD(W), WORD(H));
  // Makes the pens ARGB colours that blend. Both settings are put back below, because the RastPort
  // is shared with other drawing.
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_AlphaBlend, TRUE, TAG_DONE);
  line(rp, 0x30404040, L, T, R, T);
  // With W 102 the step is 10, so tick 3 is a darker line at L + 31 with a lighter one beside it
  // at L + 32.
  const float step = float(W - 2) * 0.1f;
  for (LONG i = 1; i <= 9; i++) {
    const LONG base = L + LONG(step * float(i));
    const LONG bottom = i == 5 ? B : T + H / 2;
    line(rp, 0xFFAAAAAA, base + 1, T, base + 1, bottom);
    line(rp, 0xFFEEEEEE, base + 2, T, base + 2, bottom);
  }
  // Scales the value to a column from L at the minimum to R at the maximum, unless the object is
  // reversed.
  const LONG x = LONG(DoMethod(obj, MUIM_Numeric_ValueToScale, L, R));
  SetRPAttrs(rp, RPTAG_FgColor, 0x80000000, TAG_DONE);
  Move(rp, x - H, T);
  Draw(rp, x, B);
  Draw(rp, x + H, T);
  SetRPAttrs(rp, RPTAG_AlphaBlend, FALSE, RPTAG_PenMode, TRUE, TAG_DONE);
  MUI_RemoveClipping(_renderinfo(obj), clip);
  return 0;
}

IPTR opacitydispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return opacitynew(cl, obj, msg);
      case MUIM_AskMinMax: return opacityaskminmax(cl, obj, msg);
      case MUIM_Draw: return opacitydraw(cl, obj, msg);
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

MUI_CustomClass* makeopacitybarclass() {
  return newcustomclass(MUIC_Numeric, nullptr, sizeof(opacitydata), opacitydispatch);
}
