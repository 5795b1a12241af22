/*
 * Renders text into a new ARGB picture, with an optional background layer beneath it. texttobrush
 * draws the lines in white into a bitmap, reads them back and turns their brightness into alpha,
 * so that the same pixels serve both as the coloured text and as the mask of a shadow. The layer
 * is built in its own buffer with a clear margin, blurred there, and then placed relative to the
 * text. Both are composited into a picture large enough to hold them, layer first. Scratch buffers
 * free themselves on each return path, while the returned picture belongs to the caller.
 */
#include "editor/canvas/textbrush.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/runtime.h"
#include "imaging/argbimage.h"
#include "imaging/blur.h"
#include "imaging/composite.h"
#include "imaging/imagememory.h"
#include "imaging/resample.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/diskfont/diskfont.h"
#include "platform/graphics/graphics.h"
#include "platform/intuition/intuition.h"

namespace {

constexpr size_t TEXTMAX = 2499;
constexpr size_t FONTMAX = 255;
constexpr size_t LINEMAX = 255;
constexpr int64_t SIDEMAX = 32767;

// The modulo counts bytes, so the row step is made on a byte pointer and only x is counted in
// pixels.
inline uint32_t* pixelat(uint32_t* base, LONG modulo, LONG x, LONG y) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(base) + int64_t(y) * modulo) + x;
}
inline const uint32_t* pixelat(const uint32_t* base, LONG modulo, LONG x, LONG y) {
  return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(base) + int64_t(y) * modulo) + x;
}

// The point (x, y) turned clockwise by angle degrees on the screen (y pointing down).
void rotatepoint(LONG x, LONG y, LONG angle, LONG* ox, LONG* oy) {
  if (angle < 0) angle += 360;
  const float r = float(angle) * 0.017453292f;
  // With y pointing down this turns clockwise: (0, -10), straight up, at 90 degrees becomes (10,
  // 0), to the right.
  const float c = std::cos(r), s = std::sin(r);
  *ox = LONG(std::trunc(float(x) * c - float(y) * s));
  *oy = LONG(std::trunc(float(x) * s + float(y) * c));
}

// A size in the digits after the slash: decimal, "$" hexadecimal, "%" binary; 0 without digits.
LONG parsesize(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  int base = 10;
  if (*p == '$') { base = 16; p++; }
  else if (*p == '%') { base = 2; p++; }
  int64_t v = 0;
  for (;; p++) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else break;
    // A digit too large for the base ends the number: "%102" gives 2, while "$1F" gives 31.
    if (d >= base) break;
    // The cap keeps a long run of digits from overflowing.
    v = std::min<int64_t>(v * base + d, 1 << 20);
  }
  return LONG(v);
}

// Owns one scratch allocation. Calling make again frees the previous block first, and a failed
// make leaves p null; release hands the block over, so the destructor no longer frees it.
struct buffer {
  uint32_t* p = nullptr;
  ~buffer() { scratchfree(p); }
  bool make(int64_t w, int64_t h) {
    scratchfree(p);
    p = (w < 1 || h < 1) ? nullptr : static_cast<uint32_t*>(scratchalloc(uint64_t(w) * uint64_t(h), 4));
    return p != nullptr;
  }
  uint32_t* release() { uint32_t* r = p; p = nullptr; return r; }
};

void failure(CONST_STRPTR fmt, int64_t a, int64_t b) {
  debugline(fmt, LONG(a), LONG(b));
  DisplayBeep(nullptr);
}

}  // namespace

void parsefonttext(const char* text, char* name, size_t namesize, LONG* size) {
  std::string t = text ? std::string(text).substr(0, FONTMAX) : std::string();
  *size = 8;
  if (!t.empty()) {
    // The search starts at the second character, so a leading slash stays part of the name.
    // "Name/12" gives "Name.font" and 12; an empty text gives an empty name and size 8.
    const size_t slash = t.find('/', 1);
    if (slash != std::string::npos) {
      *size = parsesize(t.c_str() + slash + 1);
      t.resize(slash);
    }
    if (t.find(".font") == std::string::npos) t += ".font";
  }
  std::snprintf(name, namesize, "%s", t.c_str());
}

LONG colourisemask(const uint32_t* source, LONG sourcemodulo, uint32_t* destination, LONG destmodulo, LONG x, LONG y,
                   LONG width, LONG height, uint32_t rgb) {
  // The mask replaces what lies below instead of blending: a pixel that is not zero brings its own
  // alpha with the new colour, and a zero pixel leaves the destination untouched.
  rgb &= 0xFFFFFFu;
  for (LONG r = 0; r < height; r++) {
    const uint32_t* s = pixelat(source, sourcemodulo, 0, r);
    uint32_t* d = pixelat(destination, destmodulo, x, y + r);
    for (LONG c = 0; c < width; c++)
      if (s[c]) d[c] = (s[c] & 0xFF000000u) | rgb;
  }
  return 0;
}

LONG blendalphamask(const uint32_t* source, LONG sourcemodulo, uint32_t* destination, LONG destmodulo, LONG x, LONG y,
                    LONG width, LONG height, uint32_t rgb) {
  const uint32_t cr = (rgb >> 16) & 0xFF, cg = (rgb >> 8) & 0xFF, cb = rgb & 0xFF;
  for (LONG r = 0; r < height; r++) {
    const uint32_t* s = pixelat(source, sourcemodulo, 0, r);
    uint32_t* d = pixelat(destination, destmodulo, x, y + r);
    for (LONG c = 0; c < width; c++) {
      const uint32_t a = s[c] >> 24, p = d[c];
      const uint32_t da = p >> 24, dr = (p >> 16) & 0xFF, dg = (p >> 8) & 0xFF, db = p & 0xFF;
      // Coverage adds up without passing 255: a = 128 over da = 128 gives 256 - 64 = 192. The
      // colours below are weighted by the mask's alpha alone.
      const uint32_t oa = a + da - a * da / 255;
      const uint32_t orr = (dr * (255 - a) + cr * a) / 255, og = (dg * (255 - a) + cg * a) / 255,
                     ob = (db * (255 - a) + cb * a) / 255;
      d[c] = (oa << 24) | (orr << 16) | (og << 8) | ob;
    }
  }
  return 0;
}

LONG spreadalpha(const uint32_t* source, LONG sourcemodulo, uint32_t* destination, LONG destmodulo, LONG x, LONG y,
                 LONG width, LONG height, LONG n, uint32_t rgb) {
  // The mask is blended at n by n offsets to the right and down, so the result is n - 1 pixels
  // wider and higher than the mask, and the destination needs that much room.
  for (LONG i = 0; i < n; i++)
    for (LONG j = 0; j < n; j++)
      blendalphamask(source, sourcemodulo, destination, destmodulo, x + j, y + i, width, height, rgb & 0xFFFFFFu);
  return 0;
}

argbimage* texttobrush(const textbrushsettings& st, bool preview) {
  std::string text = st.text ? std::string(st.text).substr(0, TEXTMAX) : std::string();
  if (preview) {
    const size_t lf = text.find('\n');
    if (lf != std::string::npos) text.resize(lf);
    if (text.empty()) text = "Preview";
    if (text.size() > 8) text.resize(8);
  }
  if (text.find_first_not_of('\n') == std::string::npos) return nullptr;  // nothing to draw

  char fontname[FONTMAX + 8];
  LONG fontsize;
  parsefonttext(st.font, fontname, sizeof fontname, &fontsize);
  fontsize = std::clamp<LONG>(fontsize, 1, TEXTBRUSH_MAXFONTSIZE);
  if (st.antialias) fontsize *= 2;
  TextAttr ta{fontname, UWORD(fontsize), 0, 0};
  TextFont* font = OpenDiskFont(&ta);
  if (!font) return nullptr;
  // Closes the font on every return from here on. The RastPort below uses the font, so it must
  // stay open until the last line is drawn.
  struct fontcloser {
    TextFont* f;
    ~fontcloser() { CloseFont(f); }
  } closer{font};

  // Exactly one line break at the end, then at most 255 lines.
  if (text.back() != '\n') text += '\n';
  else if (text.size() >= 2 && text[text.size() - 2] == '\n') text.pop_back();
  std::vector<std::string> lines;
  // The text is known to end in a line break here, so find always succeeds and lf + 1 is a valid
  // next start.
  for (size_t a = 0; a < text.size() && lines.size() < LINEMAX;) {
    const size_t lf = text.find('\n', a);
    lines.push_back(text.substr(a, lf - a));
    a = lf + 1;
  }

  RastPort rp;
  InitRastPort(&rp);
  SetFont(&rp, font);
  int64_t W = 0;
  std::vector<LONG> widths;
  for (const std::string& l : lines) {
    // The count takes the terminating zero with the characters, as the renderer always measured.
    const LONG w = TextLength(&rp, l.c_str(), ULONG(l.size() + 1));
    widths.push_back(w);
    W = std::max<int64_t>(W, w);
  }
  int64_t H = int64_t(font->tf_YSize) * int64_t(lines.size());
  if (W < 1 || H < 1) return nullptr;
  if (W > SIDEMAX || H > SIDEMAX) {
    failure("textchunky could not be allocated, %ld %ld\n", W, H);
    return nullptr;
  }

  BitMap* bm = AllocBitMap(LONG(W), LONG(H), 32, BMF_CLEAR | BMF_MINPLANES, nullptr);
  if (!bm) return nullptr;
  rp.BitMap = bm;
  SetRPAttrs(&rp, RPTAG_PenMode, FALSE, RPTAG_AlphaBlend, -1, RPTAG_FgColor, 0xFFFFFFFFu, RPTAG_TextRender, 1, TAG_DONE);
  FillPixelArray(&rp, 0, 0, LONG(W), LONG(H), 0x00000000);
  for (size_t i = 0; i < lines.size(); i++) {
    // An empty line draws nothing but still counts in i, so the lines after it keep their place.
    if (lines[i].empty()) continue;
    LONG x = 0;
    if (st.align == TEXTALIGN_CENTER) x = LONG((W - widths[i]) / 2);
    else if (st.align == TEXTALIGN_RIGHT) x = LONG(W - widths[i]);
    Move(&rp, x, LONG(font->tf_Baseline + int64_t(i) * font->tf_YSize));
    Text(&rp, lines[i].c_str(), ULONG(lines[i].size()));
  }
  buffer pic;
  if (!pic.make(W, H)) {
    FreeBitMap(bm);
    failure("textchunky could not be allocated, %ld %ld\n", W, H);
    return nullptr;
  }
  ReadPixelArray(pic.p, 0, 0, LONG(W * 4), &rp, 0, 0, LONG(W), LONG(H), RECTFMT_ARGB);
  FreeBitMap(bm);

  if (st.antialias) {
    const int64_t W2 = W / 2, H2 = H / 2;
    if (W2 < 1 || H2 < 1) return nullptr;  // a text one pixel wide or high halves to nothing
    buffer half;
    if (half.make(W2, H2) &&
        scalerect(pic.p, 0, 0, LONG(W * 4), LONG(W), LONG(H), half.p, 0, 0, LONG(W2 * 4), LONG(W2), LONG(H2),
                  KERNEL_BOX, nullptr)) {
      // After the swap, half holds the double-size pixels and frees them at the end of this block.
      std::swap(pic.p, half.p);
      W = W2;
      H = H2;
    }
  }
  const uint32_t textrgb = st.textcolour & 0xFFFFFFu;
  const LONG textalpha = std::clamp<LONG>(st.textalpha, 0, 255);
  // White text on a zeroed bitmap leaves its coverage in the low byte as well. That byte becomes
  // the alpha, and the text colour fills the rest.
  for (int64_t i = 0; i < W * H; i++) pic.p[i] = ((pic.p[i] & 0xFF) << 24) | textrgb;

  auto finish = [](uint32_t* pixels, int64_t w, int64_t h) -> argbimage* {
    argbimage* img = newimage(LONG(w), LONG(h));
    if (!img || !img->pixels) {
      freepicture(img);
      DisplayBeep(nullptr);
      return nullptr;
    }
    for (int64_t y = 0; y < h; y++) std::memcpy(img->pixels + y * w, pixels + y * w, size_t(w) * 4);
    return img;
  };

  // Without a layer nothing is composited, so the text's opacity is multiplied in here: a coverage
  // of 200 at opacity 128 becomes 200 * 128 / 255 = 100.
  if (st.mode < TEXTBG_SMOOTHFILL || st.mode > TEXTBG_GAUSSSHADOW) {
    for (int64_t i = 0; i < W * H; i++) {
      const uint32_t a = (pic.p[i] >> 24) * uint32_t(textalpha) / 255;
      pic.p[i] = (a << 24) | (pic.p[i] & 0xFFFFFFu);
    }
    return finish(pic.p, W, H);
  }

  const LONG s = std::clamp<LONG>(st.smoothness, 0, 12), b = std::clamp<LONG>(st.boldness, 0, 10);
  const LONG p = std::clamp<LONG>(st.size, 30, 300);
  const LONG sp = st.mode == TEXTBG_SMOOTHFILL ? std::max<LONG>(s - 1, 0) : s;
  // The margin m gives the blur room to spread on every side, and b is the growth on each side.
  // With W = 100, size 150, a Gaussian fill, smoothness 4 and boldness 2: sw = 150, m = 8 and LW =
  // 150 + 16 + 4 = 170.
  const LONG m = 2 * sp;
  const int64_t sw = p == 100 ? W : std::max<int64_t>(W * p / 100, 1);
  const int64_t sh = p == 100 ? H : std::max<int64_t>(H * p / 100, 1);
  const int64_t LW = sw + 2 * m + 2 * b, LH = sh + 2 * m + 2 * b;
  const uint32_t bg = st.background | 0xFF000000u;
  buffer layer;
  if (LW > SIDEMAX || LH > SIDEMAX || !layer.make(LW, LH)) {
    failure("tempchunky could not be allocated, %ld %ld\n", LW, LH);
    return nullptr;
  }
  if (st.mode == TEXTBG_SMOOTHFILL || st.mode == TEXTBG_GAUSSFILL) {
    // The rectangle leaves the margin clear, so the blur has an edge to soften.
    for (int64_t y = m; y < m + sh + 2 * b; y++) std::fill_n(layer.p + y * LW + m, size_t(sw + 2 * b), bg);
  } else {
    buffer scaled;
    const uint32_t* mask = pic.p;
    bool ok = true;
    if (p != 100) {
      ok = scaled.make(sw, sh) && resample32(pic.p, 0, 0, LONG(W * 4), LONG(W), LONG(H), scaled.p, LONG(sw * 4),
                                             LONG(sw), LONG(sh), KERNEL_BOX, nullptr);
      mask = scaled.p;
    }
    if (!ok) {
      failure("temptextchunky could not be allocated, %ld %ld\n", sw, sh);
    } else if (b > 0) {
      // 2 * b + 1 offsets starting at m widen the mask by 2 * b, which exactly fills the area
      // between the margins.
      spreadalpha(mask, LONG(sw * 4), layer.p, LONG(LW * 4), m, m, LONG(sw), LONG(sh), 2 * b + 1, bg);
    } else {
      colourisemask(mask, LONG(sw * 4), layer.p, LONG(LW * 4), m, m, LONG(sw), LONG(sh), bg);
    }
  }
  if (m > 0) {
    buffer blurred;
    if (!blurred.make(LW, LH)) {
      failure("shadowchunky could not be allocated, %ld %ld\n", LW, LH);
      debugline("shadowchunky is NIL\n");
      DisplayBeep(nullptr);
      return nullptr;
    }
    if (st.mode == TEXTBG_SMOOTHFILL || st.mode == TEXTBG_SMOOTHSHADOW) {
      boxblur(layer.p, 0, 0, LONG(LW), blurred.p, 0, 0, LONG(LW), LONG(LW), LONG(LH), sp, BOXBLUR_BOTH);
    } else if (blurkernel* k = blurkernelnew(float(sp) * 0.5f + 1.0f)) {
      kernelblurargb(layer.p, 0, 0, LONG(LW), blurred.p, 0, 0, LONG(LW), LONG(LW), LONG(LH), k);
      blurkerneldispose(k);
    }
    std::swap(layer.p, blurred.p);
  }

  // Where the text lies over an unscaled, unmoved layer: past its margin and its growth.
  int64_t tx = m + b, ty = m + b;
  const LONG D = std::max<LONG>(st.distancemax, 1), d = std::clamp<LONG>(st.distance, 0, D);
  LONG ox, oy;
  rotatepoint(0, -d, st.direction, &ox, &oy);
  // The distance is a share of the scaled text's own size: d = 32 of D = 64 to the right with sw =
  // 200 moves the layer by 100 pixels, and the full distance moves it by its whole width.
  const int64_t oxs = int64_t(ox) * sw / D, oys = int64_t(oy) * sh / D;
  // Subtracting half the size difference centres the layer on the text before the offset counts.
  int64_t lx = oxs - (sw - W) / 2, ly = oys - (sh - H) / 2;
  // A picture has no negative positions, so the text moves instead: lx = -25 becomes 0 and tx
  // grows by 25, which keeps the two in the same relation.
  if (lx < 0) { tx += -lx; lx = 0; }
  if (ly < 0) { ty += -ly; ly = 0; }
  const int64_t FW = std::max(lx + LW, tx + W), FH = std::max(ly + LH, ty + H);
  if (FW > SIDEMAX || FH > SIDEMAX) return nullptr;
  argbimage* img = newimage(LONG(FW), LONG(FH));
  if (!img || !img->pixels) {
    freepicture(img);
    DisplayBeep(nullptr);
    return nullptr;
  }
  // The layer goes in first because the text must lie on top; each gets its own opacity here.
  composite(layer.p, 0, 0, LONG(LW * 4), img->pixels, LONG(lx), LONG(ly), LONG(FW), LONG(FH), LONG(LW), LONG(LH),
            std::clamp<LONG>(st.backgroundalpha, 0, 255));
  composite(pic.p, 0, 0, LONG(W * 4), img->pixels, LONG(tx), LONG(ty), LONG(FW), LONG(FH), LONG(W), LONG(H),
            textalpha);
  return img;
}
