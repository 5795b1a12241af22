/*
 * Works out the target size and resamples the grab to it. resizeimage asks resizesize first, then
 * picks the scaler through resizekernel. The caller must go on with the returned pointer and the
 * updated sizes, because the buffer it passed in may have been freed.
 */
#include "grab/resize.h"

#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/runtime.h"
#include "imaging/argbimage.h"

BOOL resizesize(const grabjob* job, LONG width, LONG height, LONG* newwidth, LONG* newheight) {
  const int64_t W = width, H = height, TW = job->resizewidth, TH = job->resizeheight;
  if (job->resize == 0 || TW < 1 || TH < 1 || W < 1 || H < 1) return FALSE;
  enum { none, bywidth, byheight } drive = none;
  // One side is enough for either test, so both can hold: 200 x 50 against 100 x 100 is larger and
  // smaller. Mode 3 then treats it as larger.
  const bool larger = W > TW || H > TH, smaller = H < TH || W < TW;
  switch (job->resize) {
    case 1:
      if (larger) drive = W > TW ? bywidth : byheight;
      break;
    case 2:
      if (smaller) drive = H < TH ? bywidth : byheight;
      break;
    case 3:
      // The driving side is the opposite of mode 1's. With aspect kept, 400 x 300 and a 200 x 200
      // target give 200 x 150 in mode 1, but 266 x 200 here.
      if (larger) drive = W > TW ? byheight : bywidth;
      else if (smaller) drive = H < TH ? byheight : bywidth;
      break;
    default: break;
  }
  if (drive == none) return FALSE;
  double nw = double(TW), nh = double(TH);
  // Without keepaspect the target is used as it is, and drive only decides whether to resize at
  // all.
  if (job->keepaspect) {
    if (drive == bywidth) nh = double(H) * double(TW) / double(W);
    else nw = double(W) * double(TH) / double(H);
  }
  // Refused, not cut, beyond the limit; truncated toward zero and at least 1.
  if (nw >= double(RESIZEMAXSIDE) + 1 || nh >= double(RESIZEMAXSIDE) + 1) return FALSE;
  int64_t w = int64_t(nw), h = int64_t(nh);
  // A 1000 x 1 strip scaled to a width of 100 has a height of 0.1, which truncates to 0 and is
  // raised to 1.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  if (w == W && h == H) return FALSE;
  *newwidth = LONG(w);
  *newheight = LONG(h);
  return TRUE;
}

LONG resizekernel(LONG interpolation) {
  // The settings are not the kernel numbers: 3 gives kernel 2, while 4 gives kernel 4.
  static constexpr LONG kernels[] = {-1, 0, 1, 2, 4, 5};
  return kernels[interpolation < 0 ? 0 : interpolation > 5 ? 5 : interpolation];
}

uint32_t* resizeimage(const grabjob* job, uint32_t* pixels, LONG* width, LONG* height) {
  LONG nw = 0, nh = 0;
  if (!pixels || !resizesize(job, *width, *height, &nw, &nh)) return pixels;
  auto* out = static_cast<uint32_t*>(taskalloc(size_t(uint64_t(nw + 1) * 4 * uint64_t(nh + 1))));
  if (!out) return pixels;
  const LONG kernel = resizekernel(job->interpolation);
  if (kernel < 0) {
    scalenearest(pixels, out, *width, *height, nw, nh);
  } else {
    globalblock* g = currentglobal();
    if (!scalerect(pixels, 0, 0, *width * 4, *width, *height, out, 0, 0, nw * 4, nw, nh, kernel,
                   g ? &g->scalecache : nullptr)) {
      taskfree(out);
      return pixels;
    }
  }
  // The old buffer is the scaler's source, so it is freed only after scaling succeeded.
  taskfree(pixels);
  *width = nw;
  *height = nh;
  return out;
}
