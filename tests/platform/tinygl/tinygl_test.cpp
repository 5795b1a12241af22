// tinygl.library: the iris's calls draw into the bitmap's own pixels, over what was there.
#include "platform/tinygl/tinygl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/exec/faults.h"
#include "tests/support/platformtest.h"

namespace {

constexpr LONG S = 64;

class tinygl : public platformtest {
 protected:
  BitMap* bm = nullptr;
  GLContext* gl = nullptr;
  // The platform boots first and the context gets its bitmap before the state calls; the asserts
  // stop here if a step fails, and then the test body does not run.
  void SetUp() override {
    platformtest::SetUp();
    bm = AllocBitMap(S, S, 32, BMF_CLEAR, nullptr);
    gl = GLInit();
    ASSERT_TRUE(bm && gl);
    ASSERT_TRUE(GLAttachBitMap(gl, bm));
    // The iris's set-up, in its order.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is S and top is 0, so y grows downward and one unit is one pixel, matching the rows
    // of px().
    glOrtho(0, S, S, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(0);      // the state call with 0
    glEnable(0x1906);  // not a cap: accepted, no effect
    glEnable(GL_BLEND);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    // Whole coordinates now land on pixel centres: vertex (4, 4) becomes (4.5, 4.5).
    glTranslatef(0.5f, 0.5f, 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Also proves that the two odd state calls above raised no error.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
  }
  // Undoes SetUp in reverse: the context goes before the bitmap it draws into, and both go before
  // the platform shuts down.
  void TearDown() override {
    glDisable(GL_LINE_SMOOTH);
    GLClose(gl);
    FreeBitMap(bm);
    platformtest::TearDown();
  }
  // The stride counts ULONGs, not bytes, and nothing checks the range, so keep x and y within
  // 0..S-1. Reads and writes bypass GL.
  ULONG& px(LONG x, LONG y) { return bm->pixels[y * bm->stride + x]; }
  void fill(ULONG c) {
    for (LONG y = 0; y < S; y++)
      for (LONG x = 0; x < S; x++) px(x, y) = c;
  }
};

// Red becomes 255 * 128 / 255 = 0x80 and blue 255 * 127 / 255 = 0x7F. A pixel on the diagonal
// blended twice would hold about 192 red and 63 blue and fail. Alpha must stay 0xFF, though the
// same factors applied to alpha would give about 191.
TEST_F(tinygl, BlendedQuadLiesOverEarlierContent) {
  fill(0xFF0000FF);  // what the screen blit put there
  glColor4ub(255, 0, 0, 128);
  glBegin(GL_QUADS);
  glVertex2f(9.5f, 9.5f);  // with the half-pixel translation: pixels 10..19
  glVertex2f(19.5f, 9.5f);
  glVertex2f(19.5f, 19.5f);
  glVertex2f(9.5f, 19.5f);
  glEnd();
  // 128/255 red over blue, once per pixel even on the quad's diagonal.
  const ULONG want = 0xFF80007F;
  for (LONG y = 0; y < S; y++)
    for (LONG x = 0; x < S; x++) {
      bool in = x >= 10 && x < 20 && y >= 10 && y < 20;
      ASSERT_EQ(px(x, y), in ? want : 0xFF0000FFu) << x << "," << y;
    }
}

TEST_F(tinygl, SmoothLineIsAntiAliasedAndBlended) {
  fill(0xFF000000);
  glColor4ub(255, 255, 255, 255);
  glBegin(GL_LINES);
  glVertex3f(4, 4, 0);
  glVertex3f(50, 20, 0);
  glEnd();
  int full = 0, partial = 0;
  for (LONG y = 0; y < S; y++)
    for (LONG x = 0; x < S; x++) {
      ULONG c = px(x, y);
      ASSERT_EQ(c >> 24, 0xFFu) << "opaque stays opaque";
      ULONG r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      ASSERT_TRUE(r == g && g == b) << "grey levels only";
      if (r == 255) full++;
      else if (r > 0) partial++;
    }
  EXPECT_GT(partial, 40) << "the edges are anti-aliased";
  // The line spans columns 4 to 50, which is 47 columns, so an unbroken line touches at least 47
  // pixels.
  EXPECT_GT(full + partial, 46) << "the line is continuous";
  EXPECT_EQ(px(60, 60), 0xFF000000u) << "away from the line nothing changes";
  // Its middle lies on the line: (27, 12) at pixel centre 27.5, 12.5 is on it.
  EXPECT_GT((px(27, 12) >> 16) & 0xFF, 200u);
}

TEST_F(tinygl, ClearTakesEffectAtOnceAndIrisRingDraws) {
  fill(0xFF123456);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(px(0, 0), 0u);
  EXPECT_EQ(px(S - 1, S - 1), 0u);
  fill(0xFFFFFFFF);
  // The ring: quads between two radii for each degree.
  glColor4ub(0, 0, 0, 255);
  glBegin(GL_QUADS);
  double cx = 32, cy = 32, a = 20, r = 30;
  // Each quad ends at the angle where the next begins, so the ring closes at 360 degrees. The
  // translation puts its centre on the middle of pixel (32, 32); pixels (32, 7) and (7, 32) are 25
  // away, halfway between the radii.
  for (int d = 0; d < 360; d++) {
    double t0 = d * M_PI / 180, t1 = (d + 1) * M_PI / 180;
    glVertex3f(float(cx + a * std::sin(t0)), float(cy + a * std::cos(t0)), 0);
    glVertex3f(float(cx + r * std::sin(t0)), float(cy + r * std::cos(t0)), 0);
    glVertex3f(float(cx + r * std::sin(t1)), float(cy + r * std::cos(t1)), 0);
    glVertex3f(float(cx + a * std::sin(t1)), float(cy + a * std::cos(t1)), 0);
  }
  glEnd();
  EXPECT_EQ(px(32, 32), 0xFFFFFFFFu) << "the hole shows the picture below";
  EXPECT_EQ(px(32, 7), 0xFF000000u) << "inside the ring";
  EXPECT_EQ(px(7, 32), 0xFF000000u);
  EXPECT_EQ(px(0, 0), 0xFFFFFFFFu) << "outside the ring";
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(tinygl, ErrorsAndRefusals) {
  glBegin(GL_LINES);
  glBegin(GL_LINES);
  EXPECT_EQ(glGetError(), GL_INVALID_OPERATION);
  // This closes the first glBegin; the next glEnd has nothing open and raises the error. Reading
  // an error clears it, so each check sees a fresh one.
  glEnd();
  glEnd();
  EXPECT_EQ(glGetError(), GL_INVALID_OPERATION);
  glBegin(0x1234);
  EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
  // Vertices far away or not finite are dropped, not drawn wrapped.
  fill(0);
  glColor4ub(255, 255, 255, 255);
  glBegin(GL_LINES);
  // One line has a NaN end, the other would cross row 5 if it were clipped. Neither may leave a
  // pixel, nor may the good vertex (10, 3) pair up with a later one.
  glVertex2f(NAN, 3);
  glVertex2f(10, 3);
  glVertex2f(-1e30f, 5);
  glVertex2f(1e30f, 5);
  glEnd();
  for (LONG y = 0; y < S; y++)
    for (LONG x = 0; x < S; x++) ASSERT_EQ(px(x, y), 0u);
  EXPECT_FALSE(GLAttachBitMap(gl, nullptr));
  BitMap* planar = AllocBitMap(8, 8, 4, 0, nullptr);
  EXPECT_FALSE(GLAttachBitMap(gl, planar));
  FreeBitMap(planar);
  // The count starts when the fault is armed, so SetUp's own GLInit does not matter. It fires
  // once, and the GLInit for the second context succeeds.
  platform::failnth("GLInit", 1);
  EXPECT_EQ(GLInit(), nullptr);
  GLContext* other = GLInit();
  platform::failnth("GLAttachBitMap", 1);
  EXPECT_FALSE(GLAttachBitMap(other, bm));
  GLClose(other);
}

}  // namespace
