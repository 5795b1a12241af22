// rotopictureclass (see rotopicture.h).
#include "widgets/rotopicture.h"

#include <cmath>
#include <cstdint>

#include "frame/runtime.h"
#include "imaging/argbimage.h"
#include "imaging/texture.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/mui/application.h"
#include "widgets/classkit.h"

namespace {

using rotodata = rotopicturedata;

IPTR rotonew(IClass* cl, Object* obj, Msg msg) {
  // The zero inner margins let the picture reach the edges of the frame. With MUIA_FillArea off
  // the superclass does not clear the box before each draw, so rotodraw has to cover it itself.
  Object* o = widgetkit::supernew(cl, obj, msg,
                                  {{MUIA_InnerLeft, 0}, {MUIA_InnerRight, 0}, {MUIA_InnerTop, 0}, {MUIA_InnerBottom, 0},
                                   {MUIA_ShowSelState, FALSE}, {MUIA_DoubleBuffer, TRUE}, {MUIA_FillArea, FALSE}});
  if (!o) return 0;
  const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  auto* d = INST_DATA<rotodata>(cl, o);
  d->ticker.ihn_Object = o;
  d->ticker.ihn_Flags = MUIIHNF_TIMER;
  d->ticker.ihn_Millis = ROTOPICTURETICKMS;
  d->ticker.ihn_Method = MUIM_ROTOPICTURE_TICK;
  // A picture wins over the three pixel tags, which are then not read. Ownership starts here: when
  // the superclass creation fails, the return above leaves the picture unfreed.
  d->picture = reinterpret_cast<argbimage*>(GetTagData(MUIA_ROTOPICTURE_PICTURE, 0, tags));
  if (d->picture) {
    d->pixels = d->picture->pixels;
    d->picwidth = d->picture->width;
    d->picheight = d->picture->height;
  } else {
    d->pixels = reinterpret_cast<const uint32_t*>(GetTagData(MUIA_ROTOPICTURE_PIXELS, 0, tags));
    d->picwidth = LONG(GetTagData(MUIA_ROTOPICTURE_WIDTH, 0, tags));
    d->picheight = LONG(GetTagData(MUIA_ROTOPICTURE_HEIGHT, 0, tags));
  }
  d->angle = 0.0f;
  // Only a starting value; rotodraw computes the zoom anew before it uses it.
  d->zoom = 1.0f;
  d->phase = 0.0f;
  return IPTR(o);
}

IPTR rotodispose(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<rotodata>(cl, obj);
  // Freed before the superclass call, which releases the instance data holding the pointer.
  // Borrowed pixels are left alone.
  if (d->picture) freepicture(d->picture);
  d->picture = nullptr;
  return DoSuperMethodA(cl, obj, msg);
}

IPTR rotoaskminmax(IClass* cl, Object* obj, Msg msg) {
  // The superclass fills in MinMaxInfo first, and this class's sizes are then added to it.
  DoSuperMethodA(cl, obj, msg);
  widgetkit::addminmax(reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo, 16, 48, 48, 16, 10000, 10000);
  return 0;
}

IPTR rotoshow(IClass* cl, Object* obj, Msg msg) {
  if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
  auto* d = INST_DATA<rotodata>(cl, obj);
  // The inner size is settled only once the object is shown, so the buffer is sized here and made
  // afresh at each show. A missing buffer does not fail the method; the timer still runs and
  // rotodraw falls back to the background.
  const size_t bytes = widgetkit::argbbufferbytes(_mwidth(obj), _mheight(obj));
  d->work = bytes ? static_cast<uint32_t*>(taskalloc(bytes)) : nullptr;
  if (Object* app = _app(obj)) DoMethod(app, MUIM_Application_AddInputHandler, &d->ticker);
  return TRUE;
}

IPTR rotohide(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<rotodata>(cl, obj);
  // The timer goes first, so no tick can ask for a redraw once the buffer is gone; the null
  // pointer then sends any later draw to the background.
  if (Object* app = _app(obj)) DoMethod(app, MUIM_Application_RemInputHandler, &d->ticker);
  taskfree(d->work);
  d->work = nullptr;
  return DoSuperMethodA(cl, obj, msg);
}

IPTR rototick(IClass* cl, Object* obj) {
  auto* d = INST_DATA<rotodata>(cl, obj);
  d->angle += 3.0f;
  // The angle runs 0, 3 up to 357, and the next step, 360, wraps to 0: 120 ticks a turn, or 2.4
  // seconds at 20 ms.
  if (d->angle > 359.0f) d->angle -= 360.0f;
  d->phase += 0.005f;
  // The jump from 1 to -1 does not show, because rotodraw uses only the absolute value: the zoom
  // falls and rises again smoothly.
  if (d->phase > 1.0f) d->phase = -1.0f;
  MUI_Redraw(obj, MADF_DRAWOBJECT);
  return 0;
}

IPTR rotodraw(IClass* cl, Object* obj, Msg msg) {
  DoSuperMethodA(cl, obj, msg);
  RastPort* rp = _rp(obj);
  if (!(reinterpret_cast<MUIP_Draw*>(msg)->flags & (MADF_DRAWOBJECT | MADF_DRAWUPDATE)) || !rp) return 0;
  auto* d = INST_DATA<rotodata>(cl, obj);
  const LONG W = _mwidth(obj), H = _mheight(obj);
  if (!d->work || !d->pixels || d->picwidth <= 0 || d->picheight <= 0 || W <= 0 || H <= 0) {
    // Nothing else paints the background, so it is drawn here for the whole box, frame margins
    // included.
    DoMethod(obj, MUIM_DrawBackground, _left(obj), _top(obj), _width(obj), _height(obj), 0, 0, 0);
    return 0;
  }
  const float turn = std::fabs(d->angle);
  const float c = std::cos(turn * 3.1415918f / 180.0f);
  // The anchor swings along the diagonal once per turn. For W = 100 it lies at 100 at 0 degrees,
  // at 50 at 90 degrees and at 0 at 180 degrees, then travels back.
  const LONG ox = W / 2 + LONG(c * float(W / 2));
  const LONG oy = H / 2 + LONG(c * float(H / 2));
  // A phase of 0 gives 0.75 and a phase of 1 or -1 gives 2.25, so the picture looks largest in the
  // middle of the pulse.
  d->zoom = (std::fabs(d->phase) + 0.5f) * 1.5f;
  texturefill(d->pixels, d->picwidth, d->picheight, ox, oy, d->work, 0, 0, W, W, H, turn, d->zoom);
  // The rows in the work buffer are W pixels apart, hence W * 4 bytes a row; this has to agree
  // with the W given to texturefill.
  WritePixelArray(d->work, 0, 0, W * 4, rp, _mleft(obj), _mtop(obj), W, H, RECTFMT_ARGB);
  return 0;
}

IPTR rotodispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return rotonew(cl, obj, msg);
      case OM_DISPOSE: return rotodispose(cl, obj, msg);
      case MUIM_AskMinMax: return rotoaskminmax(cl, obj, msg);
      case MUIM_Draw: return rotodraw(cl, obj, msg);
      case MUIM_Show: return rotoshow(cl, obj, msg);
      case MUIM_Hide: return rotohide(cl, obj, msg);
      case MUIM_ROTOPICTURE_TICK: return rototick(cl, obj);
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

// The emblem tile: a stylised feather over soft rings, periodic in 120 pixels both ways so the
// tiled picture shows no seams.
uint32_t emblempixel(LONG x, LONG y) {
  const double tau = 6.283185307179586;
  const double u = double(x) / EMBLEMSIZE, v = double(y) / EMBLEMSIZE;
  // The sines are zero at 0 and at 60 of 120 pixels, so the rings gather round four centres per
  // tile, not one.
  const double dx = std::sin(tau * u) * 0.5, dy = std::sin(tau * v) * 0.5;  // periodic offsets from the centre
  const double r = std::sqrt(dx * dx + dy * dy);
  const double rings = 0.5 + 0.5 * std::cos(tau * 3 * r);
  // The factors on u and v must stay whole numbers: one tile further adds full turns to each
  // cosine, and a fraction would leave a visible seam.
  const double vane = 0.5 + 0.5 * std::cos(tau * (u + v)) * std::cos(tau * 2 * (u - v));
  // Rings and vane both lie in 0 to 1, so the shade runs from 0.35 to 1.
  const double shade = 0.35 + 0.65 * rings * (0.6 + 0.4 * vane);
  const auto channel = [&](double base, double spread) {
    // Clamping keeps a channel within its byte, so it cannot spill into its neighbour when
    // shifted. Full shade gives red 255 * 0.95, rounded to 242.
    return uint32_t(std::lround(std::fmin(255.0, std::fmax(0.0, 255.0 * (base + spread * shade)))));
  };
  // From 160 between the rings to 255 on their crests, so the emblem is nowhere fully transparent.
  const uint32_t alpha = uint32_t(std::lround(160 + 95 * rings));
  return alpha << 24 | channel(0.45, 0.5) << 16 | channel(0.25, 0.45) << 8 | channel(0.1, 0.25);
}

}  // namespace

MUI_CustomClass* makerotopictureclass() {
  return newcustomclass(MUIC_Area, nullptr, sizeof(rotodata), rotodispatch);
}

argbimage* makeemblempicture() {
  argbimage* p = newimage(EMBLEMSIZE, EMBLEMSIZE);
  if (!p) return nullptr;
  // An image can come back without its pixels; the image itself is then released, so the caller
  // gets either a complete picture or NULL.
  if (!p->pixels) {
    freepicture(p);
    return nullptr;
  }
  for (LONG y = 0; y < EMBLEMSIZE; y++)
    for (LONG x = 0; x < EMBLEMSIZE; x++) p->pixels[y * EMBLEMSIZE + x] = emblempixel(x, y);
  return p;
}
