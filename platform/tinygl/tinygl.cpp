// tinygl.library: the rasteriser behind the immediate-mode calls.
#include "platform/tinygl/tinygl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "platform/exec/boot.h"
#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "platform/layers/layers.h"

namespace {

using mat4 = std::array<double, 16>;  // column-major, as GL keeps it

mat4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Returns a*b, so b acts on a vertex first. The product is built in a local of its own, which lets
// callers assign the result over one of the operands.
mat4 multiply(const mat4& a, const mat4& b) {
  mat4 r{};
  for (int c = 0; c < 4; c++)
    for (int row = 0; row < 4; row++) {
      double s = 0;
      for (int k = 0; k < 4; k++) s += a[k * 4 + row] * b[c * 4 + k];
      r[c * 4 + row] = s;
    }
  return r;
}

// A vertex already projected, with the colour that was current when it was issued. ok is false
// when the projection gave no usable position; the drawing helpers then drop any primitive that
// touches it.
struct vertex {
  double x, y;  // window pixels, y down
  ULONG colour;
  bool ok;
};

}  // namespace

// All state of one context. The bitmap is borrowed: detaching or closing forgets it but never
// frees it. verts holds the vertices between glBegin and glEnd, already in window pixels.
struct GLContext {
  BitMap* bm = nullptr;
  std::set<GLenum> enabled;
  GLenum src = GL_ONE, dst = GL_ZERO;
  GLenum matrixmode = GL_MODELVIEW;
  mat4 projection = identity(), modelview = identity();
  ULONG clear = 0;
  ULONG colour = 0xFFFFFFFF;
  bool inside = false;
  GLenum prim = 0;
  std::vector<vertex> verts;
  GLenum error = GL_NO_ERROR;
};

namespace {

// Each thread has its own current context, set by GLAttachBitMap. Detaching clears only the
// calling thread's pointer, so attach, draw and close a context on the same thread.
thread_local GLContext* current = nullptr;

// Keeps the first error until glGetError reads it; later ones are dropped meanwhile.
void seterror(GLContext* c, GLenum e) {
  if (c->error == GL_NO_ERROR) c->error = e;
}

// Clamps before scaling, then rounds half up: 0.5 gives 127.5 and so 128, 1.7 gives 255.
UBYTE tobyte(GLfloat f) { return UBYTE(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

// One pixel of colour s at coverage cov (0..1).
void plot(GLContext* c, LONG x, LONG y, ULONG s, double cov) {
  BitMap* bm = c->bm;
  // Points and unsmoothed lines arrive unclipped, so this test is what keeps their writes inside
  // the bitmap.
  if (x < 0 || y < 0 || x >= bm->width || y >= bm->height || cov <= 0) return;
  ULONG& d = bm->pixels[size_t(y) * bm->stride + x];
  bool blend = c->enabled.count(GL_BLEND) && c->src == GL_SRC_ALPHA && c->dst == GL_ONE_MINUS_SRC_ALPHA;
  double sa = (s >> 24) / 255.0;
  if (c->enabled.count(GL_LINE_SMOOTH) || cov < 1) sa *= std::min(cov, 1.0);
  if (!blend) {
    if (cov < 1 && !c->enabled.count(GL_BLEND)) {
      // Smoothing without blending only reaches the alpha channel, as in GL.
      d = (ULONG(std::lround(sa * 255)) << 24) | (s & 0xFFFFFF);
    } else {
      d = s;
    }
    return;
  }
  // Example: s = 0x80FF0000 over opaque black 0xFF000000 at full coverage. sa is 128/255, red
  // becomes 255*sa = 128 and alpha 128 + 255*(1-sa) = 255, giving 0xFF800000. Opaque pixels
  // therefore stay opaque.
  ULONG out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    double sv = shift == 24 ? sa * 255 : ((s >> shift) & 0xFF);
    double dv = (d >> shift) & 0xFF;
    double v = shift == 24 ? sv + dv * (1 - sa) : sv * sa + dv * (1 - sa);
    out |= ULONG(std::clamp<long>(std::lround(v), 0, 255)) << shift;
  }
  d = out;
}

// Projects with the matrices as they are now, so a matrix change between two vertices affects only
// the later one. Depth is not computed because nothing reads it.
vertex transform(GLContext* c, double x, double y, double z) {
  mat4 m = multiply(c->projection, c->modelview);
  double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
  double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
  double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
  vertex v{0, 0, c->colour, false};
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(cw) || cw == 0) return v;
  double W = c->bm ? c->bm->width : 0, H = c->bm ? c->bm->height : 0;
  // Maps -1..1 to the bitmap's size and flips y. With glOrtho(0, 100, 100, 0, -1, 1) on a 100x100
  // bitmap, the point (25, 25) becomes (-0.5, 0.5) and lands on pixel position (25, 25).
  v.x = (cx / cw + 1) * W / 2;
  v.y = (1 - cy / cw) * H / 2;
  // The bound keeps the later conversions to LONG and int in range.
  v.ok = std::fabs(v.x) < 1e7 && std::fabs(v.y) < 1e7;
  return v;
}

void triangle(GLContext* c, const vertex& a, const vertex& b, const vertex& d) {
  if (!a.ok || !b.ok || !d.ok) return;
  double area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
  if (area == 0) return;
  const vertex* p[3] = {&a, &b, &d};
  // The swap changes only the order of the edges; the fill colour still comes from d, the last
  // vertex passed in.
  if (area < 0) std::swap(p[1], p[2]);  // one winding for the edge tests
  // The box is cut to the bitmap, so even a huge triangle tests no more pixels than the bitmap
  // has.
  LONG x0 = std::max<LONG>(0, LONG(std::floor(std::min({a.x, b.x, d.x}))));
  LONG x1 = std::min<LONG>(c->bm->width - 1, LONG(std::ceil(std::max({a.x, b.x, d.x}))));
  LONG y0 = std::max<LONG>(0, LONG(std::floor(std::min({a.y, b.y, d.y}))));
  LONG y1 = std::min<LONG>(c->bm->height - 1, LONG(std::ceil(std::max({a.y, b.y, d.y}))));
  ULONG colour = d.colour;  // flat: the last vertex's colour
  for (LONG y = y0; y <= y1; y++)
    for (LONG x = x0; x <= x1; x++) {
      double px = x + 0.5, py = y + 0.5;
      bool inside = true;
      for (int e = 0; e < 3 && inside; e++) {
        const vertex& u = *p[e];
        const vertex& v = *p[(e + 1) % 3];
        // Positive when the pixel centre lies on the inner side of edge u-v, zero when it is
        // exactly on it. Two triangles sharing an edge walk it in opposite directions, so the rule
        // below gives such a centre to just one of them.
        double w = (v.x - u.x) * (py - u.y) - (v.y - u.y) * (px - u.x);
        // Top-left rule (y down, this winding): a pixel centre on an edge belongs to the
        // triangle only for a top or left edge.
        bool topleft = (v.y == u.y && v.x > u.x) || v.y < u.y;
        inside = w > 0 || (w == 0 && topleft);
      }
      if (inside) plot(c, x, y, colour, 1.0);
    }
}

void line(GLContext* c, const vertex& a, const vertex& b) {
  if (!a.ok || !b.ok) return;
  ULONG colour = b.colour;
  double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  if (!c->enabled.count(GL_LINE_SMOOTH)) {
    // One sample per pixel along the longer axis. From (0, 0.5) to (3, 0.5) there are 3 steps,
    // sampled at x = 0.5, 1.5 and 2.5, which fills pixels 0 to 2. A zero-length line has no steps
    // and draws nothing.
    int steps = int(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    if (steps > 1 << 16) return;
    for (int i = 0; i < steps; i++) {  // the last pixel is left for the next segment, as in GL
      double t = steps ? (i + 0.5) / steps : 0;
      plot(c, LONG(std::floor(a.x + dx * t)), LONG(std::floor(a.y + dy * t)), colour, 1.0);
    }
    return;
  }
  LONG x0 = std::max<LONG>(0, LONG(std::floor(std::min(a.x, b.x) - 1)));
  LONG x1 = std::min<LONG>(c->bm->width - 1, LONG(std::ceil(std::max(a.x, b.x) + 1)));
  LONG y0 = std::max<LONG>(0, LONG(std::floor(std::min(a.y, b.y) - 1)));
  LONG y1 = std::min<LONG>(c->bm->height - 1, LONG(std::ceil(std::max(a.y, b.y) + 1)));
  for (LONG y = y0; y <= y1; y++)
    for (LONG x = x0; x <= x1; x++) {
      double px = x + 0.5, py = y + 0.5;
      // t is the nearest point of the segment to this pixel centre. The clamp rounds off the ends,
      // and a zero-length line becomes a dot around a. A centre 0.25 pixels away gets coverage
      // 0.75; from one pixel on it gets none.
      double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0;
      double ex = a.x + dx * t - px, ey = a.y + dy * t - py;
      double cov = 1 - std::sqrt(ex * ex + ey * ey);  // a one-pixel-wide line
      if (cov > 0) plot(c, x, y, colour, cov);
    }
}

// Draws the collected vertices and empties the list. Needs an attached bitmap, which glEnd checks.
// Vertices left over from an incomplete primitive are ignored: five under GL_TRIANGLES draw one
// triangle.
void flush(GLContext* c) {
  auto& v = c->verts;
  size_t n = v.size();
  switch (c->prim) {
    case GL_POINTS:
      for (const vertex& p : v)
        if (p.ok) plot(c, LONG(std::floor(p.x)), LONG(std::floor(p.y)), p.colour, 1.0);
      break;
    case GL_LINES:
      for (size_t i = 0; i + 1 < n; i += 2) line(c, v[i], v[i + 1]);
      break;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
      for (size_t i = 0; i + 1 < n; i++) line(c, v[i], v[i + 1]);
      // With two vertices the closing segment would only retrace the first.
      if (c->prim == GL_LINE_LOOP && n > 2) line(c, v[n - 1], v[0]);
      break;
    case GL_TRIANGLES:
      for (size_t i = 0; i + 2 < n; i += 3) triangle(c, v[i], v[i + 1], v[i + 2]);
      break;
    case GL_TRIANGLE_FAN:
      for (size_t i = 1; i + 1 < n; i++) triangle(c, v[0], v[i], v[i + 1]);
      break;
    case GL_QUADS:
      for (size_t i = 0; i + 3 < n; i += 4) {
        // The quad is cut along the diagonal from its first to its third corner, which suits
        // convex quads.
        triangle(c, v[i], v[i + 1], v[i + 2]);
        triangle(c, v[i], v[i + 2], v[i + 3]);
      }
      break;
  }
  // Reports the whole bitmap, once per batch, rather than tracking what was touched.
  if (n) platform::damagebitmap(c->bm, 0, 0, c->bm->width - 1, c->bm->height - 1);
  v.clear();
}

mat4& matrix(GLContext* c) { return c->matrixmode == GL_PROJECTION ? c->projection : c->modelview; }

GLContext* ready() { return current && current->bm ? current : nullptr; }

// The initialiser runs for its side effect, registering the library at program start; the value
// itself is not read.
[[maybe_unused]] const bool registered = [] {
  platform::addbuiltinlibrary("tinygl.library", 1, 0);
  return true;
}();

}  // namespace

GLContext* GLInit() {
  if (platform::faultpoint("GLInit")) return nullptr;
  return new GLContext;
}

void GLClose(GLContext* ctx) {
  if (!ctx) return;
  // Must come before the delete, so that current does not keep pointing at the freed context.
  GLDetachBitMap(ctx);
  delete ctx;
}

BOOL GLAttachBitMap(GLContext* ctx, BitMap* bm) {
  // All checks precede any change: after a failure the context keeps its earlier bitmap and the
  // thread its current context.
  if (!ctx || !bm || !(bm->kflags & BMKF_CHUNKY) || !bm->pixels || platform::faultpoint("GLAttachBitMap")) return FALSE;
  ctx->bm = bm;
  current = ctx;
  return TRUE;
}

void GLDetachBitMap(GLContext* ctx) {
  if (!ctx) return;
  ctx->bm = nullptr;
  if (current == ctx) current = nullptr;
}

void GLSwap(GLContext*) {}

void glEnable(GLenum cap) {
  if (current) current->enabled.insert(cap);
}
void glDisable(GLenum cap) {
  if (current) current->enabled.erase(cap);
}
unsigned char glIsEnabled(GLenum cap) { return current && current->enabled.count(cap) ? 1 : 0; }
void glHint(GLenum, GLenum) {}
void glLineWidth(GLfloat) {}
void glBlendFunc(GLenum s, GLenum d) {
  if (!current) return;
  current->src = s;
  current->dst = d;
}
void glMatrixMode(GLenum mode) {
  // Any mode other than GL_PROJECTION selects the modelview matrix, so matrix() has two cases to
  // tell apart.
  if (current) current->matrixmode = mode == GL_PROJECTION ? GL_PROJECTION : GL_MODELVIEW;
}
void glLoadIdentity() {
  if (current) matrix(current) = identity();
}
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  // Equal bounds would divide by zero below; the call is ignored and records no error.
  if (!current || l == r || b == t || n == f) return;
  mat4 o = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0,
            -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
  matrix(current) = multiply(matrix(current), o);
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  if (!current) return;
  mat4 t = identity();
  t[12] = x;
  t[13] = y;
  t[14] = z;
  // Multiplying on the right makes the latest call act first: after glTranslatef(10, 0, 0) and
  // glScalef(2, 1, 1), x = 3 becomes 3*2 + 10 = 16.
  matrix(current) = multiply(matrix(current), t);
}
void glScalef(GLfloat x, GLfloat y, GLfloat z) {
  if (!current) return;
  mat4 s = identity();
  s[0] = x;
  s[5] = y;
  s[10] = z;
  matrix(current) = multiply(matrix(current), s);
}
void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  if (current) current->clear = ULONG(tobyte(a)) << 24 | ULONG(tobyte(r)) << 16 | ULONG(tobyte(g)) << 8 | tobyte(b);
}
void glClear(GLbitfield mask) {
  GLContext* c = ready();
  if (!c || !(mask & GL_COLOR_BUFFER_BIT)) return;
  // Goes row by row because stride may exceed width. Blending does not apply to a clear.
  for (LONG y = 0; y < c->bm->height; y++) std::fill_n(c->bm->pixels + size_t(y) * c->bm->stride, c->bm->width, c->clear);
  platform::damagebitmap(c->bm, 0, 0, c->bm->width - 1, c->bm->height - 1);
}
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
  if (current) current->colour = ULONG(a) << 24 | ULONG(r) << 16 | ULONG(g) << 8 | b;
}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { glColor4ub(tobyte(r), tobyte(g), tobyte(b), tobyte(a)); }
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { glColor4f(r, g, b, 1.0f); }
void glBegin(GLenum mode) {
  if (!current) return;
  // Tested before the mode, and both refusals leave an open batch as it was.
  if (current->inside) return seterror(current, GL_INVALID_OPERATION);
  // 5 lies within the range but has no constant in the header, so it is refused like the numbers
  // above GL_QUADS.
  if (mode > GL_QUADS || mode == 5) return seterror(current, GL_INVALID_ENUM);
  current->inside = true;
  current->prim = mode;
  current->verts.clear();
}
void glEnd() {
  if (!current) return;
  if (!current->inside) return seterror(current, GL_INVALID_OPERATION);
  current->inside = false;
  // Nothing is drawn before this point. If the bitmap was detached since glBegin, the vertices are
  // discarded.
  if (current->bm) flush(current);
  current->verts.clear();
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  if (!current || !current->inside || !current->bm) return;
  if (current->verts.size() >= (1u << 20)) return;  // a runaway strip is cut, not grown without end
  // Vertices that are not ok are stored too; leaving one out would shift the grouping of those
  // after it.
  current->verts.push_back(transform(current, x, y, z));
}
void glVertex2f(GLfloat x, GLfloat y) { glVertex3f(x, y, 0); }
void glFinish() {}
void glFlush() {}
GLenum glGetError() {
  if (!current) return GL_NO_ERROR;
  GLenum e = current->error;
  current->error = GL_NO_ERROR;
  return e;
}
