// Skin shadow sizes from the skin's shadow images.
#include "grab/skinshadow.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "frame/textbuffer.h"
#include "imaging/argbimage.h"
#include "imaging/pictureload.h"
#include "platform/dos/dos.h"

namespace {

constexpr CONST_STRPTR SKINKEY = "FILEEXTENSION";
// Must equal the length of SKINKEY, as it serves both the comparison and the start of the value.
constexpr size_t SKINKEYLENGTH = 13;
constexpr ULONG SKINPATHSIZE = 512;
constexpr size_t SKINLINESIZE = 512;

// These numbers are also the indexes of windowshadowsize's result: out[0] is left and out[3] is
// bottom.
enum side { LEFT = 0, TOP = 1, RIGHT = 2, BOTTOM = 3 };

// One side's shadow: the window attribute that tells whether it is present, and the name parts of
// its three images. The thickness is the image height for top and bottom, the width for left and
// right.
struct sideimages {
  side s;
  Tag attribute;
  const char* edges[3];
  bool useheight;
};
const sideimages sides[] = {
    {TOP, WA_ShadowTop, {"TL", "TM", "TR"}, true},
    {LEFT, WA_ShadowLeft, {"LT", "LM", "LB"}, false},
    {RIGHT, WA_ShadowRight, {"RT", "RM", "RB"}, false},
    {BOTTOM, WA_ShadowBottom, {"BL", "BM", "BR"}, true},
};

// The size of the first image that loads, from the most specific name to the plain one; -1 when
// none loads.
LONG imagedimension(CONST_STRPTR drawer, const char* edge, bool active, bool borderless, CONST_STRPTR ext,
                    bool useheight) {
  const char* variants[3];
  int count = 0;
  // An active borderless window tries "ActiveBorderless", "Active" and the plain name, but not
  // "Borderless".
  if (active && borderless) variants[count++] = "ActiveBorderless";
  if (active) variants[count++] = "Active";
  else if (borderless) variants[count++] = "Borderless";
  variants[count++] = "";
  for (int i = 0; i < count; i++) {
    // For edge "TL", variant "Active" and extension ".PNG" the name is WindowShadowTLActive.PNG.
    // No dot is added, so the extension must bring its own.
    textbuf<SKINPATHSIZE - 1> name;
    textcopy(&name, "WindowShadow");
    textappend(&name, edge);
    textappend(&name, variants[i]);
    textappend(&name, ext);
    char path[SKINPATHSIZE] = {0};
    std::strncpy(path, drawer, SKINPATHSIZE - 1);
    // A name too long for the path is skipped, as a later variant is shorter and may fit.
    if (!AddPart(path, name.text, SKINPATHSIZE)) continue;
    LONG w, h;
    if (imagesize(path, &w, &h)) return useheight ? h : w;
  }
  return -1;
}

}  // namespace

BOOL imagesize(CONST_STRPTR path, LONG* width, LONG* height) {
  LONG w = -1, h = -1;
  argbimage* image = path && *path ? loadpicturefile(path) : nullptr;
  // A picture without pixels counts as not loaded, and both sizes are then -1.
  if (image && image->pixels) {
    w = image->width;
    h = image->height;
  }
  freepicture(image);
  if (width) *width = w;
  if (height) *height = h;
  return w >= 0 ? TRUE : FALSE;
}

// ext must hold SKINEXTSIZE bytes. It is emptied first, so it stays an empty string on every early
// return.
void skinfileext(CONST_STRPTR skindrawer, STRPTR ext) {
  if (!ext) return;
  ext[0] = 0;
  if (!skindrawer) return;
  char path[SKINPATHSIZE] = {0};
  std::strncpy(path, skindrawer, SKINPATHSIZE - 1);
  if (!AddPart(path, "SkinConfig", SKINPATHSIZE)) return;
  BPTR fh = Open(path, MODE_OLDFILE);
  if (!fh) return;
  char line[SKINLINESIZE];
  while (FGets(fh, line, sizeof line)) {
    // The whole line is upper-cased so that the key matches in any case; the value changes with
    // it. The UBYTE cast keeps characters above 127 valid for toupper.
    for (char* c = line; *c; c++) *c = char(std::toupper(UBYTE(*c)));
    if (std::strncmp(line, SKINKEY, SKINKEYLENGTH) != 0) continue;
    // The value: after the first blank (or else the first tab) from the 14th character on.
    size_t length = std::strlen(line);
    // "FileExtension= .png" has its first blank after the equals sign and gives ".PNG". A line
    // that ends right after the key gives an empty rest and so no value.
    const char* from = length > SKINKEYLENGTH ? line + SKINKEYLENGTH : line + length;
    const char* gap = std::strchr(from, ' ');
    if (!gap) gap = std::strchr(from, '\t');
    if (gap) {
      const char* v = gap;
      while (*v && UBYTE(*v) <= 0x20) v++;
      size_t n = 0;
      while (v[n] && v[n] != '\n' && v[n] != '\r' && n < SKINEXTSIZE - 1) n++;
      std::memcpy(ext, v, n);
      ext[n] = 0;
      // A value cut at its size may still end in a carriage return left by an edited file.
      while (n && (ext[n - 1] == '\r' || ext[n - 1] == '\n')) ext[--n] = 0;
    }
    // The first line with the key decides, even if it holds no value.
    break;
  }
  Close(fh);
}

void windowshadowsize(Layer* layer, LONG out[4]) {
  // Cleared first, so each early return below reports no shadow.
  for (int i = 0; i < 4; i++) out[i] = 0;
  if (!layer || !layer->Window) return;
  auto* w = static_cast<Window*>(layer->Window);
  Screen* s = w->WScreen;
  if (!s) return;
  IPTR skin = 0, drawer = 0;
  GetAttr(SA_SkinPresent, s, &skin);
  GetAttr(SA_SkinDrawer, s, &drawer);
  if (!skin || !drawer) return;
  char ext[SKINEXTSIZE];
  skinfileext(reinterpret_cast<CONST_STRPTR>(drawer), ext);
  IPTR active = 0, borderless = 0;
  GetAttr(WA_Activate, w, &active);
  GetAttr(WA_Borderless, w, &borderless);
  for (const sideimages& side : sides) {
    IPTR has = 0;
    GetAttr(side.attribute, w, &has);
    // Images are loaded only for the sides on which the window has a shadow.
    if (!has) continue;
    LONG size = 0;
    // The thickest of the three pieces counts: 12, 14 and 12 give 14. A missing piece returns -1
    // and loses to the starting 0.
    for (const char* edge : side.edges)
      size = std::max(size, imagedimension(reinterpret_cast<CONST_STRPTR>(drawer), edge, active, borderless, ext,
                                           side.useheight));
    out[side.s] = size;
  }
}
