/*
 * Plays a closing and reopening iris over a copy of the front screen. runiris checks memory, takes
 * the picture, opens the copy behind the others and hands both to iris, which sets up TinyGL on a
 * square bitmap larger than the screen. Each timed frame restores the picture there, draws the
 * ring and eight curved lines over it, and blits the screen-sized part to the copy. The caller
 * keeps ownership of picture and copy, while iris frees what it opens itself.
 */
#include "grab/iris.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frame/runtime.h"
#include "grab/grabprocess.h"
#include "grab/grabresult.h"
#include "grab/loopticker.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/exec/exec.h"
#include "platform/graphics/graphics.h"
#include "platform/intuition/intuition.h"
#include "platform/tinygl/tinygl.h"

namespace {

constexpr double HALFPI = double(1.5707963f);
constexpr double PI = 3.14159265358979323846;

void setcolour(uint32_t argb) {
  glColor4ub(GLubyte(argb >> 16), GLubyte(argb >> 8), GLubyte(argb), GLubyte(argb >> 24));
}

}  // namespace

// Estimates the bytes for count bitmaps plus one spare, each a column and a row larger: 1920 x
// 1080 at depth 32 with count 1 needs 1921 x 1081 x 4 x 2 = 16612808. Negative arguments count as
// 0, and the product is formed in 64 bits.
BOOL vmemcheck(LONG width, LONG height, LONG depth, LONG count) {
  IPTR freemem = 0;
  const TagItem tags[] = {{BOARDINFO_FreeMemory, IPTR(&freemem)}, {TAG_DONE, 0}};
  if (GetBoardDataTagList(0, tags) == 0) return TRUE;  // cannot tell
  const uint64_t need = uint64_t(std::max<LONG>(width, 0) + 1) * uint64_t(std::max<LONG>(height, 0) + 1) *
                        uint64_t(std::max<LONG>(depth, 0) / 8) * uint64_t(std::max<LONG>(count, 0) + 1);
  return uint64_t(freemem) >= need;
}

// Makes a clamped knot vector of n + degree + 1 values for n greater than degree; the repeated end
// knots pin the curve to its first and last control points. n = 3 with degree 2 gives 0 0 0 1 1 1,
// and n = 4 gives 0 0 0 1 2 2 2.
std::vector<double> irisknot(int n, int degree) {
  std::vector<double> k;
  for (int i = 0; i <= degree; ++i) k.push_back(0);
  for (int i = 1; i < n - degree; ++i) k.push_back(i);
  for (int i = 0; i <= degree; ++i) k.push_back(std::max(n - degree, 0));
  return k;
}

// De Boor's algorithm: blends the degree + 1 control points that influence t until one is left.
// There must be more control points than the degree. With three points, degree 2 and t = 0.5, both
// rounds use alpha 0.5, giving a quarter of the first, half of the second and a quarter of the
// third.
irispoint irisdeboor(int degree, const std::vector<double>& knots, const std::vector<irispoint>& control, double t) {
  const int n = int(control.size());
  int k = degree;  // the knot span holding t
  while (k < n - 1 && t >= knots[size_t(k) + 1]) ++k;
  std::vector<irispoint> d(size_t(degree) + 1);
  for (int j = 0; j <= degree; ++j) d[size_t(j)] = control[size_t(j + k - degree)];
  // j runs downwards because each step needs d[j - 1] as the previous round left it.
  for (int r = 1; r <= degree; ++r)
    for (int j = degree; j >= r; --j) {
      const double left = knots[size_t(j + k - degree)], right = knots[size_t(j + 1 + k - r)];
      // Repeated knots make a span of no width; alpha 0 avoids the division by zero.
      const double alpha = right > left ? (t - left) / (right - left) : 0;
      d[size_t(j)] = {(1 - alpha) * d[size_t(j) - 1].x + alpha * d[size_t(j)].x,
                      (1 - alpha) * d[size_t(j) - 1].y + alpha * d[size_t(j)].y};
    }
  return d[size_t(degree)];
}

std::vector<irispoint> irissplinepoints(const std::vector<irispoint>& control) {
  constexpr int degree = 2;
  std::vector<irispoint> out;
  // Too few points for a quadratic curve come back unchanged.
  if (int(control.size()) <= degree) return control;
  const std::vector<double> knots = irisknot(int(control.size()), degree);
  const double first = knots[degree], last = knots[knots.size() - 1 - degree];
  // For three control points t runs from 0 to 0.95, which with the end point added below makes 21
  // points.
  for (int step = 0; step < 20; ++step) {
    const double t = first + 0.05 * step;
    if (t >= last) break;
    out.push_back(irisdeboor(degree, knots, control, t));
  }
  out.push_back(control.back());
  return out;
}

void irisring(BitMap* target, const irisclip& clip, double x, double y, double R, double a, uint32_t ringcolour,
              uint32_t edgecolour) {
  // The ring, from the aperture out to 1.5 R, is opaque: it is filled row by row into the part of
  // the bitmap that is shown, which draws the same picture as a fan of quads for a fraction of
  // the work of a software rasteriser.
  const double outer = 1.5 * R, outer2 = outer * outer, a2 = a * a;
  // Writing pixels directly needs access to them and an opaque colour, as nothing is blended;
  // otherwise the quads below draw the ring. Rows and columns are limited by clip alone, so clip
  // has to lie within the bitmap.
  if (target && target->pixels && (ringcolour >> 24) == 0xFF) {
    for (LONG row = clip.y; row < clip.y + clip.height; ++row) {
      uint32_t* line = target->pixels + size_t(row) * size_t(target->stride);
      const double dy = row + 0.5 - y, dy2 = dy * dy;
      auto fill = [&](double from, double to) {  // pixel centres in [from, to)
        // A pixel belongs to the span when its centre does: from 10.2 to 20.6 fills pixels 10 to
        // 20, whose centres run from 10.5 to 20.5.
        const LONG x0 = std::max<LONG>(clip.x, LONG(std::ceil(from - 0.5)));
        const LONG x1 = std::min<LONG>(clip.x + clip.width, LONG(std::ceil(to - 0.5)));
        if (x1 > x0) std::fill(line + x0, line + x1, ringcolour);
      };
      if (dy2 >= outer2) continue;
      const double o = std::sqrt(outer2 - dy2);
      // A row that misses the aperture is one span, any other is two with a gap. For R = 100 and a
      // = 60, a row 80 away is filled 126.9 to each side, while one 36 away stays open for 48 to
      // each side.
      if (dy2 >= a2) {
        fill(x - o, x + o);
      } else {
        const double i = std::sqrt(a2 - dy2);
        fill(x - o, x - i);
        fill(x + i, x + o);
      }
    }
  } else {
    auto at = [&](double r, int d) {
      const double rad = d * PI / 180;
      return irispoint{x + r * std::sin(rad), y + r * std::cos(rad)};
    };
    setcolour(ringcolour);
    glBegin(GL_QUADS);
    for (int d = 1; d <= 360; ++d) {
      const irispoint i0 = at(a, d - 1), i1 = at(a, d), o0 = at(outer, d - 1), o1 = at(outer, d);
      glVertex3f(GLfloat(i0.x), GLfloat(i0.y), 0);
      glVertex3f(GLfloat(o0.x), GLfloat(o0.y), 0);
      glVertex3f(GLfloat(o1.x), GLfloat(o1.y), 0);
      glVertex3f(GLfloat(i1.x), GLfloat(i1.y), 0);
    }
    glEnd();
  }
  // The aperture's outline.
  setcolour(edgecolour);
  glBegin(GL_LINES);
  for (int d = 1; d <= 360; ++d) {
    const double r0 = (d - 1) * PI / 180, r1 = d * PI / 180;
    glVertex3f(GLfloat(x + a * std::sin(r0)), GLfloat(y + a * std::cos(r0)), 0);
    glVertex3f(GLfloat(x + a * std::sin(r1)), GLfloat(y + a * std::cos(r1)), 0);
  }
  glEnd();
}

// Half the longer side, plus 10, plus the centre's larger offset from the middle: 1920 x 1080
// around (400, 300) gives 960 + 10 + 560 = 1530. The ring's outer edge at 1.5 times this passes
// the farthest corner, which is at most about 1.42 times as far as the two halves added.
double irisradius(LONG w, LONG h, double cx, double cy) {
  return std::max(w, h) / 2 + 10 +
         std::max(std::abs(w / 2 - LONG(std::trunc(cx))), std::abs(h / 2 - LONG(std::trunc(cy))));
}

LONG iris(double cx, double cy, LONG w, LONG h, const uint32_t* picture, Screen* copy, statuschannel* port,
          CONST_STRPTR samplepath, iriscallback callback) {
  // The square has a margin of at least 10 pixels around the picture: 1920 x 1080 gives S = 1940,
  // ox = 10 and oy = 430.
  const LONG M = std::max(w, h), S = M + 20;
  const LONG ox = (S - w) / 2, oy = (S - h) / 2;
  // The centre in the square: the screen picture lies at (ox, oy) in it.
  const double x = cx + ox, y = cy + oy;
  const double R = irisradius(w, h, cx, cy);

  Library* gl = OpenLibrary("tinygl.library", 0);
  if (!gl) return IRIS_NOLIBRARY;
  GLContext* ctx = GLInit();
  if (!ctx) {
    CloseLibrary(gl);
    return IRIS_NOCONTEXT;
  }
  BitMap* square = AllocBitMap(S, S, GetBitMapAttr(&copy->BitMap, BMA_DEPTH), BMF_CLEAR | BMF_DISPLAYABLE, &copy->BitMap);
  if (!square) {
    GLClose(ctx);
    CloseLibrary(gl);
    return IRIS_NOBITMAP;
  }
  if (!GLAttachBitMap(ctx, square)) {
    FreeBitMap(square);
    GLClose(ctx);
    CloseLibrary(gl);
    return IRIS_NOCONTEXTINIT;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Puts the origin at the top left with y growing downwards, so GL coordinates match the bitmap's
  // rows and columns.
  glOrtho(0, S, S, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(0x1906);
  glEnable(GL_BLEND);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(1.0f);
  // Moves whole coordinates to pixel centres.
  glTranslatef(0.5f, 0.5f, 0);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);

  RastPort squarerp;
  InitRastPort(&squarerp);
  squarerp.BitMap = square;
  auto putpicture = [&] { WritePixelArray(picture, 0, 0, w * 4, &squarerp, ox, oy, w, h, RECTFMT_ARGB); };

  loopticker ticker;
  ticker.make(0, 1);
  ticker.start();
  putpicture();
  // The copy already shows the same picture, so bringing it to the front changes nothing visible
  // before the first frame.
  ScreenToFront(copy);
  if (callback) callback(port, samplepath);

  for (LONG frame = 1; frame <= IRISFRAMES;) {
    const tickwait wt = ticker.wait(0);
    if (wt.signals & SIGBREAKF_CTRL_C) {
      SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);  // the grab stops as after the countdown
      break;
    }
    if (!wt.ticked) continue;
    // Spreads all frames over about half a second. Restarting the timer before drawing lets the
    // drawing time count towards the interval.
    ticker.set(0, 1000000 / (2 * IRISFRAMES));
    ticker.start();
    // u falls from near 1 to 0 halfway and is back at 1 on the last frame, so the aperture closes
    // and opens again. Both easing curves map 0 to 0 and 1 to about 1; a thus runs between 0.5 and
    // about 0.9 R + 0.5.
    const double u = std::abs(200 * (IRISFRAMES - frame) / IRISFRAMES - 100) * 0.01;
    const double s = frame < 8 ? std::sin(u * HALFPI) : 1 - std::cos(u * HALFPI);
    const double a = R * s * 0.9 + 0.5;
    // The lines' inner ends turn by up to one radian as the aperture closes.
    const double twist = PI / 4 * 0.5 + (1 - s);
    // Only the screen's part of the square is shown, and the picture covers all of it: the
    // margin needs no clearing each frame.
    putpicture();
    irisring(square, {ox, oy, w, h}, x, y, R, a, 0xFF000000u, 0xFFDDDDDDu);
    glEnable(GL_BLEND);
    glColor4ub(255, 255, 255, 255);
    for (int i = 0; i < 8; ++i) {
      const double t = i * PI / 4;
      const irispoint p1{x + a * std::cos(t + twist), y + a * std::sin(t + twist)};
      const irispoint pm{x + (a + R) * std::cos(t), y + (a + R) * std::sin(t)};
      const irispoint d{(pm.x - p1.x) / 2, (pm.y - p1.y) / 2};
      const double L = std::hypot(d.x, d.y);
      if (L <= 0) continue;
      // The control point lies 300 pixels to the side of the chord's middle. From (0, 0) to (200,
      // 0), d is (100, 0), L is 100 and c is (100, 300), so the curve bulges by 150 at its middle.
      const irispoint c{p1.x + d.x - 300 * d.y / L, p1.y + d.y + 300 * d.x / L};
      const std::vector<irispoint> pts = irissplinepoints({p1, c, pm});
      glBegin(GL_LINES);
      for (size_t k = 1; k < pts.size(); ++k) {
        glVertex3f(GLfloat(pts[k - 1].x), GLfloat(pts[k - 1].y), 0);
        glVertex3f(GLfloat(pts[k].x), GLfloat(pts[k].y), 0);
      }
      glEnd();
    }
    glDisable(GL_BLEND);
    // 0xC0 is the plain copy minterm; the source offset leaves the margin out.
    BltBitMapRastPort(square, ox, oy, &copy->RastPort, 0, 0, w, h, 0xC0);
    glFinish();
    WaitBOVP(&copy->ViewPort);
    ++frame;
  }
  glDisable(GL_LINE_SMOOTH);
  // The context has to let go of the bitmap before either is freed.
  GLDetachBitMap(ctx);
  GLClose(ctx);
  FreeBitMap(square);
  CloseLibrary(gl);
  return IRIS_RAN;
}

LONG runiris(statuschannel* port, CONST_STRPTR samplepath, const grabjob* job) {
  Screen* copy = nullptr;
  uint32_t* picture = nullptr;
  LONG w = 0, h = 0;
  {
    // The front screen is used only inside this lock: it cannot close meanwhile.
    const ULONG lock = LockIBase(0);
    Screen* front = platform::intuitionbase()->FirstScreen;
    if (front) {
      w = front->Width, h = front->Height;
      const LONG depth = LONG(GetBitMapAttr(&front->BitMap, BMA_DEPTH));
      // Tested before anything is allocated, so this way out has only the lock to give back.
      if (!vmemcheck(w, h, depth, 1)) {
        UnlockIBase(lock);
        grabreportlog(GRABREPORT_DEBUG, "SKIPPING IRIS, not enough vmem!");
        return IRIS_SKIPPED;
      }
      // The size is computed in 64 bits and has room for one more column and row than is read.
      picture = static_cast<uint32_t*>(taskalloc(size_t(uint64_t(w + 1) * 4 * uint64_t(h + 1))));
      if (picture) {
        ReadPixelArray(picture, 0, 0, w * 4, &front->RastPort, 0, 0, w, h, RECTFMT_ARGB);
        // Opens with the front screen's mode and depth, hidden behind the others until iris brings
        // it forward.
        copy = OpenScreenTags(nullptr, SA_Width, w, SA_Height, h, SA_DisplayID, GetVPModeID(&front->ViewPort),
                              SA_Behind, TRUE, SA_Depth, depth, TAG_DONE);
        if (copy) WritePixelArray(picture, 0, 0, w * 4, &copy->RastPort, 0, 0, w, h, RECTFMT_ARGB);
      }
    }
    UnlockIBase(lock);
  }
  // Reached without a front screen, without memory for the picture or when the copy would not
  // open.
  if (!copy) {
    taskfree(picture);
    return IRIS_SKIPPED;
  }
  double cx = w / 2, cy = h / 2;
  LONG rx, ry;
  if (job && grabregioncentre(job, &rx, &ry)) {  // the centre of all grabbed regions' union box
    cx = rx;
    cy = ry;
  }
  const LONG result = iris(cx, cy, w, h, picture, copy, port, samplepath, sendplaysample);
  static constexpr CONST_STRPTR failures[] = {
      "GLIRIS: failed for no specific reason",       "GLIRIS: failed to initialise tinygl context",
      "GLIRIS: failed to allocate bitmap",           "GLIRIS: failed to obtain tinygl context",
      "GLIRIS: failed to open tinygl.library"};
  // The table follows the order of the result codes from IRIS_FAILED to IRIS_NOLIBRARY, so a new
  // code in between needs its text at the same place. Results outside that range log nothing.
  if (result >= IRIS_FAILED && result <= IRIS_NOLIBRARY) grabreportlog(GRABREPORT_DEBUG, failures[result - IRIS_FAILED]);
  CloseScreen(copy);
  taskfree(picture);
  return result;
}
