// makelogobutton: the badge is drawn by code at compile time into an uncompressed interleaved
// body (each row holds the five planes' rows of 8 bytes) and a 32-colour table.
#include "widgets/logobutton.h"

#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/mui.h"

namespace {

constexpr LONG ROWBYTES = ((LOGOWIDTH + 15) / 16) * 2;
constexpr LONG TRANSPARENT = 1;
constexpr LONG SHADE0 = 2, SHADES = 16, BORDER = 18, AMBER = 30, CREAM = 31;

constexpr LONG maxof(LONG a, LONG b) { return a > b ? a : b; }

// Inside the badge, a rounded rectangle with corners of radius 7, shrunk by m on every side.
constexpr bool inbadge(LONG x, LONG y, LONG m) {
  if (x < m || y < m || x > LOGOWIDTH - 1 - m || y > LOGOHEIGHT - 1 - m) return false;
  const LONG dx = maxof(0, maxof(7 - x, x - (LOGOWIDTH - 8)));
  const LONG dy = maxof(0, maxof(7 - y, y - (LOGOHEIGHT - 8)));
  return dx * dx + dy * dy <= (7 - m) * (7 - m);
}

// A "K" of 5 x 7 cells, each cell 3 x 3 pixels, from (7, 5).
constexpr const char* kglyph[7] = {"X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"};
constexpr bool inletter(LONG x, LONG y) {
  const LONG cx = x - 7, cy = y - 5;
  if (cx < 0 || cy < 0 || cx >= 15 || cy >= 21) return false;
  return kglyph[cy / 3][cx / 3] == 'X';
}

// A wing: a band along a parabola from x 24 to 56, thickest in its middle.
constexpr LONG wingcolour(LONG x, LONG y) {
  if (x <= 24 || x >= 56) return 0;
  const LONG lift = (x - 24) * (56 - x);
  const LONG top = 21 - lift / 22;
  const LONG thick = 1 + lift / 100;
  if (y >= top && y < top + thick) return CREAM;
  if (y >= top + thick && y < top + thick + 2) return AMBER;
  return 0;
}

constexpr LONG penat(LONG x, LONG y) {
  if (!inbadge(x, y, 0)) return TRANSPARENT;
  if (!inbadge(x, y, 1)) return BORDER;
  if (inletter(x, y)) return CREAM;
  if (LONG w = wingcolour(x, y)) return w;
  return SHADE0 + y * SHADES / LOGOHEIGHT;
}

struct logobody {
  UBYTE bytes[LOGOHEIGHT * LOGODEPTH * ROWBYTES];
};

constexpr logobody makebody() {
  logobody b{};
  for (LONG y = 0; y < LOGOHEIGHT; y++)
    for (LONG x = 0; x < LOGOWIDTH; x++) {
      const LONG pen = penat(x, y);
      for (LONG p = 0; p < LOGODEPTH; p++)
        if (pen & (1 << p)) b.bytes[(y * LOGODEPTH + p) * ROWBYTES + x / 8] |= UBYTE(0x80 >> (x % 8));
    }
  return b;
}

struct logocolours {
  ULONG rgb[32 * 3];  // 32-bit components
};

constexpr ULONG component(LONG byte) { return ULONG(byte) * 0x01010101u; }

constexpr logocolours makecolours() {
  logocolours c{};
  auto put = [&c](LONG pen, LONG r, LONG g, LONG b) {
    c.rgb[pen * 3] = component(r);
    c.rgb[pen * 3 + 1] = component(g);
    c.rgb[pen * 3 + 2] = component(b);
  };
  for (LONG pen = 0; pen < 32; pen++) put(pen, 0x80, 0x80, 0x80);
  put(0, 0, 0, 0);
  put(TRANSPARENT, 0xFF, 0x00, 0xFF);
  for (LONG i = 0; i < SHADES; i++)  // slate blue at the top to deep navy at the bottom
    put(SHADE0 + i, 0x2E - (0x2E - 0x12) * i / (SHADES - 1), 0x5E - (0x5E - 0x2A) * i / (SHADES - 1),
        0x8C - (0x8C - 0x44) * i / (SHADES - 1));
  put(BORDER, 0x0A, 0x14, 0x22);
  put(AMBER, 0xF0, 0xA0, 0x30);
  put(CREAM, 0xFA, 0xF4, 0xE4);
  return c;
}

constexpr logobody body = makebody();
constexpr logocolours colours = makecolours();

}  // namespace

LONG logopen(LONG x, LONG y) { return x < 0 || y < 0 || x >= LOGOWIDTH || y >= LOGOHEIGHT ? -1 : penat(x, y); }

Object* makelogobutton() {
  return MUI_NewObject(MUIC_Bodychunk, MUIA_Bodychunk_Body, body.bytes, MUIA_Bodychunk_Compression, 0,
                       MUIA_Bodychunk_Depth, LOGODEPTH, MUIA_Bodychunk_Masking, 2, MUIA_Bitmap_Transparent,
                       TRANSPARENT, MUIA_Bitmap_SourceColors, colours.rgb, MUIA_Bitmap_Width, LOGOWIDTH,
                       MUIA_Bitmap_Height, LOGOHEIGHT, MUIA_FixWidth, LOGOWIDTH, MUIA_FixHeight, LOGOHEIGHT,
                       MUIA_InputMode, MUIV_InputMode_RelVerify, TAG_DONE);
}
