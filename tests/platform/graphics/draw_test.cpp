/*
 * Draws small figures and compares the result with exact pixels or with text pictures. A Canvas
 * supplies a cleared bitmap and a rastport; a test chooses a colour, draws, and reads back through
 * the Canvas helpers. Because the background starts at 0, a non-zero pixel means that something
 * was drawn there. Area fills also need a vector buffer and a TmpRas attached to the rastport
 * before AreaEnd can fill. The last test works on regions alone and checks them by summing
 * rectangle areas.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/layers/layers.h"

namespace {

// A cleared ARGB bitmap with a rastport on it.
struct Canvas {
  // Owned by the Canvas and freed in its destructor, so a Canvas must not be copied: both copies
  // would free the same bitmap.
  BitMap* bm;
  RastPort rp;
  Canvas(LONG w, LONG h) : bm(AllocBitMap(w, h, 32, BMF_CLEAR | BMF_MINPLANES, nullptr)) {
    // Initialising comes first because it resets the rastport, which would drop a bitmap attached
    // earlier.
    InitRastPort(&rp);
    rp.BitMap = bm;
  }
  ~Canvas() { FreeBitMap(bm); }
  // Rows are stride pixels apart, which need not equal the width.
  ULONG at(LONG x, LONG y) const { return bm->pixels[size_t(y) * bm->stride + x]; }
  void fillpattern() {
    // The product wraps at 32 bits and the shift leaves 24, so the hash fills only the colour and
    // alpha stays 0x80. Index 1 gives 0x809E3779.
    for (LONG i = 0; i < bm->stride * bm->height; i++) bm->pixels[i] = 0x80000000u | ULONG(i * 2654435761u >> 8);
  }
  std::vector<ULONG> snapshot() const { return {bm->pixels, bm->pixels + size_t(bm->stride) * bm->height}; }
  // The pixels as rows of '#' (the given colour) and '.' (anything else).
  std::string picture(ULONG colour) const {
    std::string s;
    for (LONG y = 0; y < bm->height; y++) {
      // The match covers all 32 bits, so a pixel with the right colour but another alpha still
      // shows as '.'.
      for (LONG x = 0; x < bm->width; x++) s += at(x, y) == colour ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  // Switches the rastport from pens to a fixed ARGB colour. The blend tag is passed every time, so
  // a call without the second argument also turns blending off again.
  void direct(ULONG colour, ULONG blend = 0) {
    SetRPAttrs(&rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, colour, RPTAG_AlphaBlend, blend, 0);
  }
};

TEST(Complement, DrawingTwiceRestoresEveryPixel) {
  // Figures made of lines or text begin with Move, so the second pass starts from the same point
  // as the first. Pixels where lines meet may flip several times in one pass, but two equal passes
  // always make an even number of flips.
  struct { const char* name; std::function<void(RastPort*)> draw; } figures[] = {
      {"rectfill", [](RastPort* rp) { RectFill(rp, 2, 3, 17, 11); }},
      {"lines", [](RastPort* rp) { Move(rp, 0, 0); Draw(rp, 19, 13); Draw(rp, 3, 15); Draw(rp, 0, 0); }},
      {"ellipse", [](RastPort* rp) { DrawEllipse(rp, 10, 8, 7, 4); }},
      {"circle off the edge", [](RastPort* rp) { DrawEllipse(rp, 1, 1, 6, 6); }},
      {"pixel", [](RastPort* rp) { WritePixel(rp, 5, 5); }},
      {"text", [](RastPort* rp) { Move(rp, 1, 12); Text(rp, "Aj", 2); }},
  };
  for (bool pens : {true, false}) {
    for (auto& f : figures) {
      Canvas c(20, 16);
      c.fillpattern();
      if (!pens) c.direct(0x40FF8000);
      SetDrMd(&c.rp, COMPLEMENT);
      auto before = c.snapshot();
      f.draw(&c.rp);
      auto once = c.snapshot();
      // Without this, a figure that drew nothing would pass the restore check below.
      EXPECT_NE(once, before) << f.name;
      // Alpha is kept by COMPLEMENT.
      for (size_t i = 0; i < once.size(); i++) ASSERT_EQ(once[i] >> 24, before[i] >> 24) << f.name;
      f.draw(&c.rp);
      EXPECT_EQ(c.snapshot(), before) << f.name << (pens ? " (pens)" : " (direct)");
    }
  }
}

TEST(RectFill, InclusiveEdgesAndClipping) {
  // Both corners belong to the rectangle: 1,1 to 3,2 covers 3 by 2 pixels, and -5,-5 to 1,1 leaves
  // 2 by 2 visible. Reversed corners draw nothing; they are not swapped.
  struct { LONG x1, y1, x2, y2; const char* want; } cases[] = {
      {1, 1, 3, 2, "......\n.###..\n.###..\n......\n"},
      {0, 0, 0, 0, "#.....\n......\n......\n......\n"},
      {-5, -5, 1, 1, "##....\n##....\n......\n......\n"},
      {4, 2, 6, 4, "......\n......\n....##\n....##\n"},  // one past the edge, clipped
      {3, 1, 2, 1, "......\n......\n......\n......\n"},  // x2 < x1
      {2, 3, 2, 2, "......\n......\n......\n......\n"},  // y2 < y1
      {10, 10, 20, 20, "......\n......\n......\n......\n"},
  };
  for (auto& k : cases) {
    Canvas c(6, 4);
    c.direct(0xFF00FF00);
    RectFill(&c.rp, k.x1, k.y1, k.x2, k.y2);
    EXPECT_EQ(c.picture(0xFF00FF00), k.want) << k.x1 << "," << k.y1 << "-" << k.x2 << "," << k.y2;
  }
}

TEST(RectFill, ClipsToTheLayerAndItsClipRegion) {
  Canvas c(8, 6);
  LayerInfo* li = NewLayerInfo();
  // The bounds are inclusive, so the layer is 5 by 4 pixels and its own (0,0) is bitmap pixel
  // (2,1).
  Layer* l = CreateUpfrontLayer(li, c.bm, 2, 1, 6, 4, 0, nullptr);
  ASSERT_NE(l, nullptr);
  RastPort* rp = l->rp;
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFFFFFFFF, 0);
  RectFill(rp, -10, -10, 100, 100);  // layer coordinates: the whole layer
  EXPECT_EQ(c.picture(0xFFFFFFFF), "........\n..#####.\n..#####.\n..#####.\n..#####.\n........\n");
  // Wipes all 8 * 6 pixels directly, so the next picture shows only what the clip region lets
  // through.
  std::fill(c.bm->pixels, c.bm->pixels + 48, 0u);
  Region* r = NewRegion();
  // The first rectangle is layer column 0. The second reaches to column 9, but the layer ends at
  // 4, so only columns 3 and 4 of row 2 remain, which are bitmap x 5 and 6 at y 3.
  Rectangle a{0, 0, 0, 3}, b{3, 2, 9, 2};
  OrRectRegion(r, &a);
  OrRectRegion(r, &b);
  EXPECT_EQ(InstallClipRegion(l, r), nullptr);
  RectFill(rp, 0, 0, 4, 3);
  EXPECT_EQ(c.picture(0xFFFFFFFF), "........\n..#.....\n..#.....\n..#..##.\n..#.....\n........\n");
  // Installing returns the previous region and leaves it with the caller. It has to be taken off
  // the layer before it is disposed of, or the layer would keep a dangling pointer.
  EXPECT_EQ(InstallClipRegion(l, nullptr), r);
  DisposeRegion(r);
  DeleteLayer(0, l);
  DisposeLayerInfo(li);
}

TEST(DirectColour, WritesVerbatimWithoutTheBlendTag) {
  Canvas c(2, 1);
  // A non-zero background, so that writing a fully transparent 0 is visible as a change.
  c.bm->pixels[0] = c.bm->pixels[1] = 0xFF123456;
  c.direct(0x00000000);
  RectFill(&c.rp, 0, 0, 0, 0);
  EXPECT_EQ(c.at(0, 0), 0x00000000u);  // alpha included, no blending
  c.direct(0x80FF0000);
  WritePixel(&c.rp, 1, 0);
  EXPECT_EQ(c.at(1, 0), 0x80FF0000u);
  // Back in pen mode the direct colour set above no longer counts; the pixel comes from the pen
  // table.
  SetRPAttrs(&c.rp, RPTAG_PenMode, TRUE, 0);
  SetAPen(&c.rp, 2);
  WritePixel(&c.rp, 1, 0);
  EXPECT_EQ(c.at(1, 0), platform::pencolour(2));
}

// The blend tag: D' = (S*a + D*(255-a) + 127) / 255 per channel, a = the colour's alpha, the colour's
// alpha channel counting as 255.
TEST(DirectColour, BlendTagLerpsAllFourChannels) {
  // Adding 127 rounds the division to nearest. In the fourth row a = 48 and both greys are 64: (64
  // * 48 + 64 * 207 + 127) / 255 = 64, so blending a colour onto itself changes nothing.
  struct { ULONG dst, fg, want; } cases[] = {
      {0x00000000, 0xFFFFFFFF, 0xFFFFFFFF},
      {0x00000000, 0x80FFFFFF, 0x80808080},  // (255*128 + 127) / 255 = 128 in every channel
      {0xFF000000, 0x80FFFFFF, 0xFF808080},  // over opaque: source-over
      {0xFF404040, 0x30404040, 0xFF404040},
      {0xFFFFFFFF, 0x80000000, 0xFF7F7F7F},  // (255*127 + 127) / 255 = 127
      {0x12345678, 0x00FFFFFF, 0x12345678},  // alpha 0 leaves the pixel
      {0x00000000, 0x01FFFFFF, 0x01010101},
  };
  for (auto& k : cases) {
    Canvas c(1, 1);
    c.bm->pixels[0] = k.dst;
    c.direct(k.fg, 0xFFFFFFFF);
    RectFill(&c.rp, 0, 0, 0, 0);
    EXPECT_EQ(c.at(0, 0), k.want) << std::hex << k.dst << " " << k.fg;
  }
}

TEST(AreaFill, EvenOddStarKeepsItsCentreEmptyAndFillsItsBoundary) {
  Canvas c(41, 41);
  // Each stored vector takes 5 bytes, so this has room for 20.
  std::vector<UBYTE> buf(5 * 20);
  AreaInfo ai;
  InitArea(&ai, buf.data(), 20);
  TmpRas tr;
  PLANEPTR ras = AllocRaster(41, 41);
  InitTmpRas(&tr, ras, RASSIZE(41, 41));
  c.rp.AreaInfo = &ai;
  c.rp.TmpRas = &tr;
  c.direct(0xFFFFFFFF);
  // A five-pointed star drawn point to every second point.
  const LONG px[5] = {20, 39, 2, 38, 1}, py[5] = {0, 39, 14, 14, 39};
  // The points are already listed in star order, so the order is the identity. AreaEnd closes the
  // outline from the last point back to the first.
  const int order[5] = {0, 1, 2, 3, 4};
  AreaMove(&c.rp, px[order[0]], py[order[0]]);
  for (int i = 1; i < 5; i++) AreaDraw(&c.rp, px[order[i]], py[order[i]]);
  EXPECT_EQ(AreaEnd(&c.rp), 0);
  EXPECT_EQ(c.at(20, 24), 0u);            // centre pentagon: crossed twice, empty
  EXPECT_EQ(c.at(20, 3), 0xFFFFFFFFu);    // inside the top point
  EXPECT_EQ(c.at(20, 0), 0xFFFFFFFFu);    // the tip vertex itself (boundary)
  EXPECT_EQ(c.at(39, 39), 0xFFFFFFFFu);   // another tip
  EXPECT_EQ(c.at(0, 0), 0u);              // outside
  EXPECT_EQ(c.at(20, 38), 0u);            // between the two lower points
  // The boundary of the empty centre is drawn: walking down the centre column we meet the
  // horizontal edge at y = 14, then empty inside, then the crossing lower edges.
  EXPECT_EQ(c.at(20, 14), 0xFFFFFFFFu);
  // The size has to match the one given to AllocRaster.
  FreeRaster(ras, 41, 41);
}

TEST(AreaFill, VectorLimitAndMissingTmpRas) {
  Canvas c(10, 10);
  // Room for three vectors of 5 bytes, plus one byte for the shift to an odd address.
  alignas(4) UBYTE storage[5 * 3 + 1];
  UBYTE* buf = storage + 1;  // an odd address: the vectors are stored unaligned
  AreaInfo ai;
  InitArea(&ai, buf, 3);
  c.rp.AreaInfo = &ai;
  EXPECT_EQ(AreaMove(&c.rp, 0, 0), 0);
  EXPECT_EQ(AreaDraw(&c.rp, 9, 0), 0);
  EXPECT_EQ(AreaDraw(&c.rp, 9, 9), 0);
  EXPECT_EQ(AreaDraw(&c.rp, 0, 9), -1);  // beyond capacity: dropped
  // The failed call must also leave the bitmap untouched, as the next check shows.
  EXPECT_EQ(AreaEnd(&c.rp), -1);         // no TmpRas
  EXPECT_EQ(c.at(5, 1), 0u);
  TmpRas tr;
  UBYTE ras[RASSIZE(10, 10)];
  InitTmpRas(&tr, ras, sizeof ras);
  c.rp.TmpRas = &tr;
  c.direct(0xFF000000);
  AreaMove(&c.rp, 0, 0);
  AreaDraw(&c.rp, 9, 0);
  AreaDraw(&c.rp, 9, 9);
  EXPECT_EQ(AreaEnd(&c.rp), 0);
  // The edges are part of the fill, so row y covers x from y to 9 and the last row is the single
  // corner pixel.
  EXPECT_EQ(c.picture(0xFF000000),
            "##########\n.#########\n..########\n...#######\n....######\n.....#####\n......####\n.......###\n"
            "........##\n.........#\n");
}

// Midpoint ellipses for small radii: outlines and filled discs are pinned.
TEST(Ellipse, SmallRadiiArePinned) {
  struct { LONG r; const char* outline; } cases[] = {
      {1, ".....\n..#..\n.#.#.\n..#..\n.....\n"},
      {2, ".......\n..###..\n.#...#.\n.#...#.\n.#...#.\n..###..\n.......\n"},
      {3, ".........\n...###...\n..#...#..\n.#.....#.\n.#.....#.\n.#.....#.\n..#...#..\n...###...\n.........\n"},
  };
  for (auto& k : cases) {
    // The outline is 2r + 1 wide; two more pixels leave an empty border on each side, where a
    // stray pixel would show. For r = 1 that gives 5, with the centre at 2.
    LONG n = 2 * k.r + 3;
    Canvas c(n, n);
    c.direct(0xFFFFFFFF);
    DrawEllipse(&c.rp, k.r + 1, k.r + 1, k.r, k.r);
    EXPECT_EQ(c.picture(0xFFFFFFFF), k.outline) << "r=" << k.r;
  }
  // Filled discs r = 1..7: symmetric, every row one span, the widest row 2r+1 and the outline's rows.
  for (LONG r = 1; r <= 7; r++) {
    LONG n = 2 * r + 1;
    // One canvas for the filled disc and one for the outline, both exactly as wide as the figure,
    // with the centre at r.
    Canvas c(n, n), o(n, n);
    std::vector<UBYTE> buf(5 * 4);
    AreaInfo ai;
    InitArea(&ai, buf.data(), 4);
    // Sized for the largest disc in the loop: 2 * 7 + 1 = 15.
    UBYTE ras[RASSIZE(15, 15)];
    TmpRas tr;
    InitTmpRas(&tr, ras, sizeof ras);
    c.rp.AreaInfo = &ai;
    c.rp.TmpRas = &tr;
    c.direct(0xFF000000);
    AreaEllipse(&c.rp, r, r, r, r);
    AreaEnd(&c.rp);
    o.direct(0xFF000000);
    DrawEllipse(&o.rp, r, r, r, r);
    for (LONG y = 0; y < n; y++) {
      // -1 stands for a row where no pixel was found.
      LONG first = -1, last = -1, ofirst = -1, olast = -1;
      for (LONG x = 0; x < n; x++) {
        if (c.at(x, y)) { if (first < 0) first = x; last = x; }
        if (o.at(x, y)) { if (ofirst < 0) ofirst = x; olast = x; }
      }
      EXPECT_EQ(first, ofirst) << "r=" << r << " y=" << y;
      EXPECT_EQ(last, olast) << "r=" << r << " y=" << y;
      // The test on first covers an empty row: first and last would both be -1, and the loop would
      // read x = -1.
      for (LONG x = first; x <= last && first >= 0; x++) EXPECT_NE(c.at(x, y), 0u);
      // Mirror symmetry about x = r: for r = 3 the middle row runs from 0 to 6, and 0 + 6 = 2 * 3.
      EXPECT_EQ(first + last, 2 * r) << "r=" << r << " y=" << y;
    }
    EXPECT_EQ(c.at(0, r), 0xFF000000u);
    EXPECT_EQ(c.at(r, 0), 0xFF000000u);
  }
}

TEST(Lines, BothEndsDrawnAndPenAdvances) {
  Canvas c(7, 3);
  c.direct(0xFFFFFFFF);
  Move(&c.rp, 0, 0);
  Draw(&c.rp, 6, 2);
  // The line falls 2 rows over 6 columns, so y is x / 3 rounded: x 0 and 1 are in row 0, 2 to 4 in
  // row 1, 5 and 6 in row 2.
  EXPECT_EQ(c.picture(0xFFFFFFFF), "##.....\n..###..\n.....##\n");
  // The pen rests on the end point, which is where a following Draw would start.
  EXPECT_EQ(c.rp.cp_x, 6);
  EXPECT_EQ(c.rp.cp_y, 2);
}

TEST(Regions, OperationsKeepDisjointRectangles) {
  Region* r = NewRegion();
  Rectangle a{0, 0, 9, 9}, b{5, 5, 14, 14}, hole{2, 2, 3, 3};
  OrRectRegion(r, &a);
  OrRectRegion(r, &b);
  ClearRectRegion(r, &hole);
  LONG area = 0;
  // The sum equals the covered area only while the rectangles are disjoint; an overlap would be
  // counted twice.
  for (RegionRectangle* rr = r->RegionRectangle; rr; rr = rr->Next)
    area += (rr->bounds.MaxX - rr->bounds.MinX + 1) * (rr->bounds.MaxY - rr->bounds.MinY + 1);
  // Two 10 by 10 squares share 5 by 5 pixels, counted once, and the hole removes 2 by 2: 171 in
  // all.
  EXPECT_EQ(area, 100 + 100 - 25 - 4);
  EXPECT_EQ(r->bounds.MinX, 0);
  EXPECT_EQ(r->bounds.MaxX, 14);
  Rectangle cut{0, 0, 6, 6};
  AndRectRegion(r, &cut);
  area = 0;
  for (RegionRectangle* rr = r->RegionRectangle; rr; rr = rr->Next)
    area += (rr->bounds.MaxX - rr->bounds.MinX + 1) * (rr->bounds.MaxY - rr->bounds.MinY + 1);
  // The cut is 7 by 7 and lies wholly inside the first square, so only the 4 pixels of the hole
  // are missing: 45.
  EXPECT_EQ(area, 49 - 4);
  ClearRegion(r);
  // Clearing drops the rectangles but not the region itself, which still has to be disposed of.
  EXPECT_EQ(r->RegionRectangle, nullptr);
  DisposeRegion(r);
  DisposeRegion(nullptr);
}

}  // namespace
