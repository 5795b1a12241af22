/*
 * Computes where a box goes in a picture and paints a text block there. The text is expanded, cut
 * into lines, measured, and rendered once into a bitmap that is read back as a coverage mask. That
 * one mask is then painted at shifted positions for the effect and a last time for the text
 * itself, so the effect must come first. Every failure jumps to one shared cleanup.
 */
#include "grab/overlay.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/runtime.h"
#include "grab/textvars.h"
#include "imaging/composite.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"
#include "widgets/countdown.h"

// Position 5 is column 2, row 1: right edge, middle height. A 50 wide box centred in 101 goes to
// 51 / 2 = 25; one 105 wide in 100 goes to -2 when centred and -5 when right-aligned.
void placeinpicture(LONG position, LONG W, LONG H, LONG w, LONG h, LONG* x, LONG* y) {
  const LONG p = std::clamp<LONG>(position, 0, 8);
  const int64_t col = p % 3, row = p / 3;
  const int64_t dx = int64_t(W) - w, dy = int64_t(H) - h;
  *x = LONG(col == 0 ? 0 : col == 1 ? dx / 2 : dx);
  *y = LONG(row == 0 ? 0 : row == 1 ? dy / 2 : dy);
}

// The percentage is clamped before the multiplication, which therefore cannot overflow; 50 gives
// 12750 / 100 = 127.
LONG percentlevel(LONG percent) { return std::clamp<LONG>(percent, 0, 100) * 255 / 100; }

void drawoverlaytext(const grabjob* job, uint32_t* pixels, CONST_STRPTR drawer, CONST_STRPTR filename,
                     const grabtimes* t, LONG width, LONG height) {
  // One character short of the buffer, so the closing line feed always fits.
  textbuf<OVERLAYTEXTSIZE - 1> expanded;
  expandtextvars(&expanded, job->overlaytext, job, drawer, filename, t, width, height);
  std::string text = expanded.text;
  // The closing line feed means the find below always succeeds. An empty text becomes one empty
  // line, whose zero width ends the drawing at the size check.
  if (text.empty() || text.back() != '\n') text += '\n';

  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size() && lines.size() < size_t(OVERLAYMAXLINES);) {
    const size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }

  RastPort rp;
  InitRastPort(&rp);
  // If the font does not open, rp keeps the one InitRastPort gave it, and only a font opened here
  // is closed at the end.
  TextFont* font = openfontspec(job->overlayfont);
  if (font) SetFont(&rp, font);
  const LONG lineheight = rp.Font ? rp.Font->tf_YSize : 0;
  const LONG baseline = rp.Font ? rp.Font->tf_Baseline : 0;
  int64_t blockw = 0;
  for (const std::string& l : lines) blockw = std::max<int64_t>(blockw, TextLength(&rp, l.c_str(), ULONG(l.size())));
  const int64_t blockh = int64_t(lineheight) * int64_t(lines.size());
  // Both are declared before the first goto, since C++ forbids jumping past an initialisation into
  // a variable's scope and the cleanup at done uses them. The locals further down sit in a block
  // of their own for the same reason.
  uint32_t* mask = nullptr;
  BitMap* bm = nullptr;
  if (blockw < 1 || blockh < 1 || blockw > 32767 || blockh > 32767) goto done;
  mask = static_cast<uint32_t*>(taskalloc(size_t(uint64_t(blockw + 1) * 4 * uint64_t(blockh + 1))));
  if (!mask) goto done;
  bm = AllocBitMap(LONG(blockw), LONG(blockh), 32, BMF_CLEAR | BMF_SPECIALFMT, nullptr);
  if (!bm) goto done;
  {
    rp.BitMap = bm;
    SetRPAttrs(&rp, RPTAG_PenMode, FALSE, RPTAG_AlphaBlend, IPTR(-1), RPTAG_FgColor, 0xFFFFFFFFu, TAG_DONE);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      // Text draws from the baseline, not the top: with height 16 and baseline 12 the third line
      // goes to y = 44.
      Move(&rp, 0, LONG(baseline + int64_t(i) * lineheight));
      Text(&rp, lines[i].c_str(), ULONG(lines[i].size()));
    }
    ReadPixelArray(mask, 0, 0, LONG(blockw) * 4, &rp, 0, 0, LONG(blockw), LONG(blockh), RECTFMT_ARGB);

    const LONG effect = job->overlayeffect;
    const bool grow = job->overlayeffectamount > 0;
    // The extra pixels are part of the placed box, so a right- or bottom-aligned effect stays
    // inside the picture. A 50 wide outlined block in a picture 200 wide is placed at 148, and its
    // outline fills 148 to 199.
    const LONG extra = grow ? (effect == 1 ? 2 : effect == 2 ? 1 : 0) : 0;
    LONG x = 0, y = 0;
    placeinpicture(job->overlaypos, width, height, LONG(blockw) + extra, LONG(blockh) + extra, &x, &y);
    const LONG level = percentlevel(job->overlayopacity);
    const uint32_t effectcolour = uint32_t(job->overlayeffectcolour);
    const LONG bw = LONG(blockw), bh = LONG(blockh), mod = bw * 4;
    auto paint = [&](LONG px, LONG py, uint32_t colour) {
      maskfillrect(mask, 0, 0, mod, pixels, px, py, width, height, bw, bh, colour, level);
    };
    switch (effect) {
      case 1:
        // Moves the text in by one, so that the outline's left and top pixels fall on the placed
        // corner.
        x += 1, y += 1;
        for (LONG dy = -1; dy <= 1; ++dy)
          for (LONG dx = -1; dx <= 1; ++dx) paint(x + dx, y + dy, effectcolour);
        break;
      case 2:
        for (LONG dy = 0; dy <= 1; ++dy)
          for (LONG dx = 0; dx <= 1; ++dx) paint(x + dx, y + dy, effectcolour);
        break;
      case 3: {
        // The box, clipped to the picture (blendcolour draws where it is told).
        const LONG x0 = std::max<LONG>(x, 0), y0 = std::max<LONG>(y, 0);
        // The sum is 64-bit and cut to the picture before it is narrowed to LONG.
        const LONG x1 = LONG(std::min<int64_t>(int64_t(x) + bw, width));
        const LONG y1 = LONG(std::min<int64_t>(int64_t(y) + bh, height));
        // The colour's own alpha is overridden, so the box's strength comes from the job's opacity
        // alone.
        if (x1 > x0 && y1 > y0) blendcolour(pixels, x0, y0, width, x1 - x0, y1 - y0, effectcolour | 0xFF000000u, level);
        break;
      }
      default: break;
    }
    paint(x, y, uint32_t(job->overlaycolour));
  }
done:
  FreeBitMap(bm);
  taskfree(mask);
  if (font) CloseFont(font);
}
