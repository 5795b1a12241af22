// The rectangle grab's magnifier lens.
#include "grab/magnifier.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/runtime.h"
#include "grab/compositing.h"
#include "grab/selectwindows.h"
#include "platform/cybergraphics/cybergraphics.h"

namespace {

constexpr ULONG LENSFOREGROUND = 0x80FF0000;
constexpr ULONG CROSSHAIRFILL = 0x80000000;
constexpr ULONG CROSSHAIRFRAME = 0x80FFFFFF;
constexpr ULONG LENSRING = 0x80808080;

// With PenMode off the drawing calls use the ARGB value in FgColor instead of a palette pen.
void setcolour(RastPort* rp, ULONG colour) { SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, colour, TAG_DONE); }

// One side of the lens: the offset flips to -lens when the lens would leave the far edge, back to
// 0 within lens pixels of the near edge, and stays otherwise.
LONG flip(LONG offset, LONG p, LONG extent) {
  // On an extent of 1920 the offset becomes -192 from p = 1729 on and returns to 0 only below p =
  // 192. Between the two it keeps its value, so the lens does not jump to and fro at one
  // threshold. The sums are 64-bit so that they cannot overflow.
  if (int64_t(p) + MAGNIFIER_LENS > extent) return -MAGNIFIER_LENS;
  if (int64_t(p) - MAGNIFIER_LENS < 0) return 0;
  return offset;
}

// The lens position kept on the screen (at 0 on a screen smaller than the lens).
LONG onscreen(LONG pos, LONG extent) { return std::max<LONG>(0, std::min<LONG>(pos, extent - MAGNIFIER_LENS)); }

}  // namespace

// Pixels nearer than r - edge / 2 get the full value, those from r + edge / 2 on get 0, and the
// band between falls off linearly. For the lens (r 88, edge 0.5) the band runs from 87.75 to
// 88.25, and a pixel at distance 88 gets 127.5, rounded to 128. Distances are compared squared, so
// only pixels in the band need a square root.
void discmask(ULONG* buffer, LONG width, LONG height, LONG modulo, double cx, double cy, double r, double edge,
              double intensity) {
  if (!buffer || width <= 0 || height <= 0 || edge <= 0) return;
  double outer = r + edge / 2, inner = r - edge / 2;
  // The box is one edge wider than the radius, then clipped: centre 96, radius 88 and edge 0.5
  // give columns 7 to 185. Pixels outside it keep what the buffer held.
  LONG x0 = std::max<LONG>(0, LONG(std::floor(cx - r - edge)));
  LONG x1 = std::min<LONG>(width - 1, LONG(std::ceil(cx + r + edge)));
  LONG y0 = std::max<LONG>(0, LONG(std::floor(cy - r - edge)));
  LONG y1 = std::min<LONG>(height - 1, LONG(std::ceil(cy + r + edge)));
  if (x1 < x0 || y1 < y0) return;
  std::vector<double> dx2(size_t(x1 - x0 + 1));
  for (LONG x = x0; x <= x1; x++) dx2[size_t(x - x0)] = (x - cx) * (x - cx);
  auto full = ULONG(std::clamp(std::trunc(intensity * 255), 0.0, 255.0));
  for (LONG y = y0; y <= y1; y++) {
    // modulo counts bytes, not pixels, hence the step through a byte pointer.
    auto* row = reinterpret_cast<ULONG*>(reinterpret_cast<UBYTE*>(buffer) + size_t(y) * size_t(modulo));
    double dy2 = (y - cy) * (y - cy);
    for (LONG x = x0; x <= x1; x++) {
      double d2 = dx2[size_t(x - x0)] + dy2;
      ULONG v;
      if (d2 < inner * inner) v = full;
      else if (d2 >= outer * outer) v = 0;
      else {
        double t = ((r - std::sqrt(d2)) * 2 / edge) * 127.5 + 127.5;
        v = ULONG(std::clamp(std::trunc(std::round(t) * intensity), 0.0, 255.0));
      }
      // The multiplication copies the value into all four bytes: 0x80 becomes 0x80808080.
      row[x] = v * 0x01010101u;
    }
  }
}

void drawframe(RastPort* rp, LONG x1, LONG y1, LONG x2, LONG y2) {
  Move(rp, x1, y1);
  Draw(rp, x2, y1);
  Draw(rp, x2, y2);
  Draw(rp, x1, y2);
  Draw(rp, x1, y1);
}

magnifier* newmagnifier(screenref screen, LONG sourcesize, LONG zoom) {
  screensnapshot snap;
  if (!snapshotscreen(screen, &snap) || !snap.compositing) return nullptr;
  // Only the one size is accepted, because the bitmaps, the mask and the cross-hair's coordinates
  // are all fixed to it.
  if (sourcesize != MAGNIFIER_SOURCE || zoom != MAGNIFIER_ZOOM) return nullptr;
  auto* m = static_cast<magnifier*>(taskalloc(sizeof(magnifier)));
  if (!m) return nullptr;
  m->screen = screen;
  m->screenwidth = snap.width;
  m->screenheight = snap.height;
  // A negative x makes drawmagnifier return at once until movemagnifier has given a position.
  m->x = m->y = -1;
  // The lock spans the check and both allocations, because the screen's bitmap is read for the
  // depth and passed as the friend bitmap. The screen may have closed since the snapshot, so it is
  // looked up again.
  ULONG key = LockIBase(0);
  if (Screen* s = screenstillopen(screen)) {
    ULONG depth = GetBitMapAttr(&s->BitMap, BMA_DEPTH);
    m->source = AllocBitMap(MAGNIFIER_SOURCE, MAGNIFIER_SOURCE, depth, BMF_CLEAR | BMF_DISPLAYABLE, &s->BitMap);
    m->zoomed = AllocBitMap(MAGNIFIER_LENS, MAGNIFIER_LENS, depth, BMF_CLEAR | BMF_DISPLAYABLE, &s->BitMap);
  }
  UnlockIBase(key);
  m->lens = openmagnifierwindow(screen);
  m->mask = static_cast<ULONG*>(taskalloc(size_t(MAGNIFIER_LENS + 1) * (MAGNIFIER_LENS + 1) * 4));
  if (!m->source || !m->zoomed || !m->lens || !m->mask) {
    freemagnifier(m);
    return nullptr;
  }
  discmask(m->mask, MAGNIFIER_LENS, MAGNIFIER_LENS, MAGNIFIER_LENS * 4, MAGNIFIER_CENTRE, MAGNIFIER_CENTRE,
           MAGNIFIER_RADIUS, 0.5, 1.0);
  setcolour(m->lens->RPort, LENSFOREGROUND);
  return m;
}

// Only places the window; the picture in it changes with the next drawmagnifier.
void movemagnifier(magnifier* m, LONG x, LONG y) {
  if (!m) return;
  m->x = x;
  m->y = y;
  m->offsetx = flip(m->offsetx, x, m->screenwidth);
  m->offsety = flip(m->offsety, y, m->screenheight);
  // On a screen 300 wide, x = 150 flips the offset to -192 and gives -42, which onscreen raises to
  // 0.
  ChangeWindowBox(m->lens, onscreen(x + m->offsetx, m->screenwidth), onscreen(y + m->offsety, m->screenheight),
                  MAGNIFIER_LENS, MAGNIFIER_LENS);
}

void drawmagnifier(magnifier* m) {
  if (!m || m->x < 0) return;
  const LONG half = MAGNIFIER_SOURCE / 2;
  // Held until ComposeLayers is done, since that reads the screen's layers. The later steps use
  // only the magnifier's own bitmaps and window, so the lock is released before them.
  ULONG key = LockIBase(0);
  Screen* s = screenstillopen(m->screen);
  if (!s) {
    UnlockIBase(key);
    return;
  }
  // The source square: black where it leaves the screen, the composed screen (without the lens)
  // where it is on it.
  RastPort srp;
  InitRastPort(&srp);
  srp.BitMap = m->source;
  // The black has to come first: ComposeLayers fills only the part of the square that lies on the
  // screen.
  FillPixelArray(&srp, 0, 0, MAGNIFIER_SOURCE, MAGNIFIER_SOURCE, 0xFF000000);
  // The square covers x - 6 to x + 5. At x = 2 the screen columns 0 to 7 land in columns 4 to 11
  // of the bitmap, and columns 0 to 3 stay black.
  LONG sx0 = std::max<LONG>(m->x - half, 0), sy0 = std::max<LONG>(m->y - half, 0);
  LONG sx1 = std::min<LONG>(m->x + half - 1, s->Width - 1), sy1 = std::min<LONG>(m->y + half - 1, s->Height - 1);
  if (sx0 <= sx1 && sy0 <= sy1) {
    Layer* exclude[] = {m->lens->WLayer, nullptr};
    Rectangle dst{WORD(sx0 - (m->x - half)), WORD(sy0 - (m->y - half)), WORD(sx1 - (m->x - half)),
                  WORD(sy1 - (m->y - half))};
    Rectangle src{WORD(sx0), WORD(sy0), WORD(sx1), WORD(sy1)};
    ComposeLayers(&s->LayerInfo, LCTAG_DestBitMap, m->source, LCTAG_DestRect, &dst, LCTAG_SourceRect, &src,
                  LCTAG_Exclude, exclude, LCTAG_Background, TRUE, TAG_DONE);
  }
  UnlockIBase(key);

  BitScaleArgs args{};
  args.bsa_SrcWidth = args.bsa_SrcHeight = MAGNIFIER_SOURCE;
  args.bsa_XSrcFactor = args.bsa_YSrcFactor = 1;
  args.bsa_XDestFactor = args.bsa_YDestFactor = MAGNIFIER_ZOOM;
  args.bsa_SrcBitMap = m->source;
  args.bsa_DestBitMap = m->zoomed;
  BitMapScale(&args);

  RastPort* rp = m->lens->RPort;
  LockLayer(0, m->lens->WLayer);
  // The mask is written again for each drawing, because the enlarged picture, the bars and the
  // ring are painted over it.
  WritePixelArray(m->mask, 0, 0, MAGNIFIER_LENS * 4, rp, 0, 0, MAGNIFIER_LENS, MAGNIFIER_LENS, RECTFMT_ARGB);
  const TagItem blit[] = {{BLTBMA_MixLevel, IPTR(ULONG(-1))}, {BLTBMA_Mode, 3}, {TAG_DONE, 0}};
  // The pointer's pixel is column 6 of the source, so columns 96 to 111 when enlarged. Skipping 8
  // moves it to 88 to 103, around the lens centre at 96.
  const LONG skip = MAGNIFIER_ZOOM / 2;
  BltBitMapRastPortAlpha(m->zoomed, skip, skip, rp, 0, 0, MAGNIFIER_LENS - skip, MAGNIFIER_LENS - skip, blit);
  // The bars stop at 84 and start again at 108, which leaves the pointer's pixel (88 to 103)
  // uncovered.
  const LONG bars[4][4] = {{16, 92, 84, 100}, {108, 92, 176, 100}, {92, 16, 100, 84}, {92, 108, 100, 176}};
  setcolour(rp, CROSSHAIRFILL);
  for (const auto& b : bars) RectFill(rp, b[0], b[1], b[2], b[3]);
  setcolour(rp, CROSSHAIRFRAME);
  for (const auto& b : bars) drawframe(rp, b[0], b[1], b[2], b[3]);
  setcolour(rp, LENSRING);
  // Four circles with centres one pixel apart make the ring thicker than a single outline.
  DrawCircle(rp, 96, 96, MAGNIFIER_RADIUS);
  DrawCircle(rp, 97, 96, MAGNIFIER_RADIUS);
  DrawCircle(rp, 97, 97, MAGNIFIER_RADIUS);
  DrawCircle(rp, 96, 97, MAGNIFIER_RADIUS);
  setcolour(rp, LENSFOREGROUND);
  UnlockLayer(m->lens->WLayer);
}

// Also the failure path of newmagnifier, so a record can arrive with some parts missing. The
// record goes last, as it holds the pointers to the rest.
void freemagnifier(magnifier* m) {
  if (!m) return;
  closegrabwindow(m->lens);
  FreeBitMap(m->source);
  FreeBitMap(m->zoomed);
  taskfree(m->mask);
  taskfree(m);
}
