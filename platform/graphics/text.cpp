// Fonts through FreeType and fontconfig, and text drawing.
//
// A font opened at size N is N rows high (tf_YSize): the face is scaled so that its ascender plus
// descender fill N rows, and the baseline row is tf_Baseline = round(N * ascender / (ascender +
// descender)) - 1. Advances are the hinted ones rounded to whole pixels; no kerning, so TextLength is
// the sum of the advances and the same on every rastport. Glyphs are anti-aliased 8-bit coverage.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/exec/faults.h"
#include "platform/graphics/gfxinternal.h"

namespace platform {

// One cached glyph. ready means that loading was tried, not that it worked: after a failure w and
// h stay 0 and nothing is drawn. cov holds w * h bytes, row after row without padding.
struct glyphimage {
  bool ready = false;
  LONG advance = 0;
  LONG left = 0, top = 0;  // FreeType's bitmap_left and bitmap_top
  LONG w = 0, h = 0;
  std::vector<UBYTE> cov;
};

// An open font with its glyph cache. font.tf_Name points into name and font.face back at this
// object, so it must stay at one address and not be copied. embolden and oblique mark styles that
// have to be synthesised because the matched file lacks them.
struct fontface {
  FT_Face face = nullptr;
  std::string name;  // with ".font"
  std::string key;   // lower-case family without ".font"
  std::string file;
  UWORD ysize = 0;
  UBYTE style = 0;
  bool embolden = false, oblique = false;
  glyphimage glyphs[257];  // 256: the "not defined" glyph
  TextFont font{};
  bool permanent = false;
};

namespace {

// lock guards the open list, the FreeType faces and the glyph caches. The two tried flags make a
// failed start-up final instead of repeating it on every call.
struct fontengine {
  std::recursive_mutex lock;
  FT_Library ft = nullptr;
  bool tried = false;
  std::vector<fontface*> open;
  fontface* deffont = nullptr;
  bool defaulttried = false;
};

// Allocated once and not destroyed, so it can still be used from exit handlers and static
// destructors.
fontengine& engine() {
  static fontengine* e = new fontengine;
  return *e;
}

// The key under which open fonts are compared: "DejaVu Sans.font" and "dejavu sans" give the same
// one. Style words stay in it, so a name ending in " Bold" is a different entry from the plain
// name with FSF_BOLD.
std::string lowerkey(CONST_STRPTR name) {
  std::string s = name ? name : "";
  size_t p = s.find(".font");
  if (p != std::string::npos) s.erase(p);
  for (char& c : s) c = char(std::tolower(UBYTE(c)));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Unlike the key this keeps the case and drops any directory part: "fonts/Foo.font" becomes "Foo".
std::string family(CONST_STRPTR name) {
  std::string s = name ? name : "";
  size_t p = s.find(".font");
  if (p != std::string::npos) s.erase(p);
  size_t slash = s.find_last_of('/');
  if (slash != std::string::npos) s.erase(0, slash + 1);
  return s;
}

bool ftready() {
  fontengine& e = engine();
  if (!e.tried) {
    e.tried = true;
    if (FT_Init_FreeType(&e.ft) != 0) e.ft = nullptr;
  }
  return e.ft != nullptr;
}

// Resolves a family (optionally ending in " Bold", " Italic", ...) to a file; synth tells what the
// matched face lacks of the asked style.
std::string resolve(const std::string& fam, UBYTE style, bool& wantbold, bool& wantitalic, bool& matchedfamily) {
  std::string base = fam;
  wantbold = style & FSF_BOLD;
  wantitalic = style & FSF_ITALIC;
  // Strips one style word per round, so "Foo Bold Italic" loses Italic, then Bold, and leaves
  // "Foo". A word counts only after a space, so a family called just "Bold" keeps its name.
  for (;;) {
    auto ends = [&](const char* w) {
      size_t n = std::strlen(w);
      if (base.size() > n && strcasecmp(base.c_str() + base.size() - n, w) == 0 && base[base.size() - n - 1] == ' ') {
        base.erase(base.size() - n - 1);
        return true;
      }
      return false;
    };
    if (ends("Bold")) wantbold = true;
    else if (ends("Italic") || ends("Oblique")) wantitalic = true;
    else break;
  }
  std::string out;
  matchedfamily = false;
  static bool fcready = [] {
    bool ok = FcInit();
    if (ok) std::atexit([] { FcFini(); });  // fontconfig keeps caches that only FcFini releases
    return ok;
  }();
  if (!fcready) return out;
  FcPattern* pat = FcPatternCreate();
  if (!pat) return out;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(base.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, wantbold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, wantitalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // Fontconfig expects both substitutions, in this order, before a match.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  // The match is the closest font, not necessarily the requested one, which is why the family name
  // is compared below.
  FcPattern* m = FcFontMatch(nullptr, pat, &res);
  if (m) {
    // Both strings belong to m, so they are copied or compared before m is destroyed.
    FcChar8* file = nullptr;
    FcChar8* fam2 = nullptr;
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) out = reinterpret_cast<char*>(file);
    if (FcPatternGetString(m, FC_FAMILY, 0, &fam2) == FcResultMatch)
      matchedfamily = strcasecmp(reinterpret_cast<char*>(fam2), base.c_str()) == 0;
    int w = 0, sl = 0;
    // A flag is cleared when the file itself has the style; one that survives asks for synthesis.
    // Weights heavier than bold count as bold.
    if (FcPatternGetInteger(m, FC_WEIGHT, 0, &w) == FcResultMatch && w >= FC_WEIGHT_BOLD) wantbold = false;
    if (FcPatternGetInteger(m, FC_SLANT, 0, &sl) == FcResultMatch && sl != FC_SLANT_ROMAN) wantitalic = false;
    FcPatternDestroy(m);
  }
  FcPatternDestroy(pat);
  return out;
}

// Fills one cache slot; the engine lock must be held. ready is set first, so a glyph that fails to
// load is not tried again at each use.
void loadglyph(fontface* f, int index) {
  glyphimage& g = f->glyphs[index];
  g.ready = true;
  if (!f->face) {
    g.advance = f->font.tf_XSize;
    return;
  }
  FT_UInt gi = index == 256 ? 0 : FT_Get_Char_Index(f->face, FT_ULong(index));
  // FreeType returns index 0 for a character the face lacks. Such a slot gets a copy of slot 256,
  // and the recursion ends there because 256 skips this branch.
  if (gi == 0 && index != 256) {
    if (!f->glyphs[256].ready) loadglyph(f, 256);
    g = f->glyphs[256];
    return;
  }
  if (FT_Load_Glyph(f->face, gi, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return;
  FT_GlyphSlot slot = f->face->glyph;
  // Both change the outline, so they come before rendering; emboldening also widens the advance,
  // so it comes before that is read.
  if (f->embolden) FT_GlyphSlot_Embolden(slot);
  if (f->oblique) FT_GlyphSlot_Oblique(slot);
  // Advances are in 1/64 pixel and 32 is half a pixel: 480 (7.5 pixels) gives 8, 479 gives 7.
  g.advance = LONG((slot->advance.x + 32) >> 6);
  // If rendering fails the advance is kept, so the glyph takes up room but shows no ink.
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& b = slot->bitmap;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.w = LONG(b.width);
  g.h = LONG(b.rows);
  g.cov.assign(size_t(g.w) * g.h, 0);
  for (LONG y = 0; y < g.h; y++)
    for (LONG x = 0; x < g.w; x++) {
      UBYTE v;
      // Monochrome bitmaps pack eight pixels to a byte, leftmost in the top bit, and become
      // coverage 0 or 255. Rows are stepped by pitch since they may be padded.
      if (b.pixel_mode == FT_PIXEL_MODE_MONO) v = (b.buffer[y * b.pitch + (x >> 3)] & (0x80 >> (x & 7))) ? 255 : 0;
      else v = b.buffer[y * b.pitch + x];
      g.cov[size_t(y) * g.w + x] = v;
    }
}

// The reference points into the face's cache, so it is good only while the font stays open;
// callers hold the engine lock.
const glyphimage& glyphfor(fontface* f, UBYTE c) {
  int index = (c < f->font.tf_LoChar || c > f->font.tf_HiChar) ? 256 : c;
  if (!f->glyphs[index].ready) loadglyph(f, index);
  return f->glyphs[index];
}

// Builds a face but does not register it: the caller adds it to the open list and sets its open
// count. NULL on any failure.
fontface* makeface(CONST_STRPTR name, UWORD ysize, UBYTE style, bool needfamily) {
  if (ysize == 0 || ysize > 1000) return nullptr;
  if (!ftready()) return nullptr;
  std::string fam = family(name);
  if (fam.empty()) return nullptr;
  bool bold, italic, matched;
  std::string file = resolve(fam, style, bold, italic, matched);
  if (file.empty() || (needfamily && !matched)) return nullptr;
  auto f = std::make_unique<fontface>();
  if (FT_New_Face(engine().ft, file.c_str(), 0, &f->face) != 0) return nullptr;
  FT_Face face = f->face;
  f->name = fam + ".font";
  f->key = lowerkey(name);
  f->file = file;
  f->ysize = ysize;
  f->style = style;
  f->embolden = bold;
  f->oblique = italic;
  LONG asc = face->ascender, desc = -face->descender;
  // The unique_ptr frees only the struct, so each failure from here on must release the FreeType
  // face itself.
  if (!FT_IS_SCALABLE(face) || asc + desc <= 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  // The em size, in 1/64 pixel at 72 dpi, that makes ascender plus descender fill ysize rows. For
  // ysize 20, 1000 units per em, ascender 900 and descender 300 it is 20 * 64 * 1000 / 1200 =
  // 1067, an em of about 16.7 pixels; a below is then 15 and the baseline row 14.
  FT_F26Dot6 h = FT_F26Dot6(std::llround(double(ysize) * 64.0 * face->units_per_EM / double(asc + desc)));
  if (FT_Set_Char_Size(face, 0, h, 72, 72) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  LONG a = LONG(std::lround(double(ysize) * asc / double(asc + desc)));
  TextFont& tf = f->font;
  tf.tf_Name = f->name.c_str();
  tf.tf_YSize = ysize;
  tf.tf_Style = style;
  tf.tf_Flags = FPF_DISKFONT | FPF_PROPORTIONAL;
  tf.tf_Baseline = UWORD(std::max<LONG>(a - 1, 0));
  tf.tf_BoldSmear = 1;
  tf.tf_Accessors = 0;
  tf.tf_LoChar = 32;
  tf.tf_HiChar = 255;
  tf.face = f.get();
  // Comes last because glyphfor needs the character range and the scaled face set up above.
  tf.tf_XSize = UWORD(glyphfor(f.get(), 'n').advance);
  return f.release();
}

// Needs the engine lock. The TextFont lives inside f, so pointers to it die here too.
void dropface(fontface* f) {
  fontengine& e = engine();
  e.open.erase(std::remove(e.open.begin(), e.open.end(), f), e.open.end());
  if (f->face) FT_Done_Face(f->face);
  delete f;
}

}  // namespace

// A font already open with the same key, size and style is shared and only its count rises;
// otherwise a new face is made and starts at 1.
TextFont* openfontfile(CONST_STRPTR name, UWORD ysize, UBYTE style, bool needfamily) {
  if (!name || !*name) return nullptr;
  if (faultpoint("OpenFont")) return nullptr;
  fontengine& e = engine();
  std::lock_guard g(e.lock);
  std::string key = lowerkey(name);
  for (fontface* f : e.open)
    if (f->key == key && f->ysize == ysize && f->style == style) {
      f->font.tf_Accessors++;
      return &f->font;
    }
  fontface* f = makeface(name, ysize, style, needfamily);
  if (!f) return nullptr;
  f->font.tf_Accessors = 1;
  e.open.push_back(f);
  return &f->font;
}

// The string is kept per thread and overwritten by that thread's next call, so copy it to keep it.
const char* fontfilefor(CONST_STRPTR name, UBYTE style) {
  static thread_local std::string out;
  std::lock_guard g(engine().lock);
  bool b, i, m;
  out = resolve(family(name), style, b, i, m);
  return out.c_str();
}

TextFont* defaultfont() {
  fontengine& e = engine();
  std::lock_guard g(e.lock);
  if (!e.defaulttried) {
    e.defaulttried = true;
    fontface* f = makeface("DejaVu Sans.font", 13, 0, true);
    if (!f) {
      // No engine or no font: a face-less font that advances and draws nothing.
      f = new fontface;
      f->name = "DejaVu Sans.font";
      f->key = "dejavu sans";
      f->ysize = 13;
      // face must be set even here, as the text calls refuse a font without one. With no FreeType
      // face, loadglyph uses the width of 7 as every advance.
      f->font = TextFont{f->name.c_str(), 13, 0, FPF_ROMFONT, 7, 10, 1, 0, 32, 255, f};
    }
    // Keeps CloseFont from freeing it even when its count falls to 0.
    f->permanent = true;
    f->font.tf_Accessors = 1;
    e.open.push_back(f);
    e.deffont = f;
  }
  return e.deffont ? &e.deffont->font : nullptr;
}

bool isfont(const void* p) {
  if (!p) return false;
  fontengine& e = engine();
  std::lock_guard g(e.lock);
  for (fontface* f : e.open)
    if (static_cast<const void*>(&f->font) == p) return true;
  return false;
}

}  // namespace platform

using namespace platform;
using namespace platform::gfx;

TextFont* OpenFont(const TextAttr* ta) {
  if (!ta || !ta->ta_Name) return nullptr;
  // Puts the default font in the open list, so it can be found even before anything else has asked
  // for it.
  defaultfont();
  fontengine& e = engine();
  std::lock_guard g(e.lock);
  std::string key = lowerkey(ta->ta_Name);
  for (fontface* f : e.open)
    if (f->key == key && f->ysize == ta->ta_YSize && f->style == ta->ta_Style) {
      f->font.tf_Accessors++;
      return &f->font;
    }
  return nullptr;
}

// A font whose face is not in the open list is left alone. The last close frees the face and tf
// with it, unless it is permanent.
void CloseFont(TextFont* tf) {
  if (!tf || !tf->face) return;
  fontengine& e = engine();
  std::lock_guard g(e.lock);
  fontface* f = tf->face;
  if (std::find(e.open.begin(), e.open.end(), f) == e.open.end()) return;
  if (tf->tf_Accessors > 0) tf->tf_Accessors--;
  if (tf->tf_Accessors == 0 && !f->permanent) dropface(f);
}

// Copies the metrics but does not raise the open count, so the font must stay open for as long as
// the rastport uses it.
void SetFont(RastPort* rp, TextFont* tf) {
  if (!rp || !tf) return;
  rp->Font = tf;
  rp->TxHeight = tf->tf_YSize;
  rp->TxBaseline = tf->tf_Baseline;
  rp->TxWidth = tf->tf_XSize;
}

// Reads exactly count bytes and does not stop at a NUL. Spacing follows each glyph, the last
// included: three advances of 7 with TxSpacing 1 give 24.
WORD TextLength(RastPort* rp, CONST_STRPTR s, ULONG count) {
  if (!rp || !rp->Font || !rp->Font->face || !s) return 0;
  std::lock_guard g(engine().lock);
  LONG w = 0;
  for (ULONG i = 0; i < count; i++) w += glyphfor(rp->Font->face, UBYTE(s[i])).advance + rp->TxSpacing;
  return WORD(std::clamp<LONG>(w, -32768, 32767));
}

void TextExtent(RastPort* rp, CONST_STRPTR s, LONG count, struct TextExtent* te) {
  if (!te) return;
  *te = {};
  if (!rp || !rp->Font || !rp->Font->face || !s || count < 0) return;
  std::lock_guard g(engine().lock);
  TextFont* tf = rp->Font;
  // These starting values give an empty string the extent 0..-1, which has no width.
  LONG x = 0, minx = 0, maxx = -1;
  for (LONG i = 0; i < count; i++) {
    const glyphimage& gl = glyphfor(tf->face, UBYTE(s[i]));
    if (gl.w > 0) {
      minx = std::min(minx, x + gl.left);
      maxx = std::max(maxx, x + gl.left + gl.w - 1);
    }
    x += gl.advance + rp->TxSpacing;
  }
  // The box covers at least the advance, so trailing spaces count. One glyph with advance 7, left
  // -1 and width 9 gives -1..7 while te_Width is 7.
  maxx = std::max(maxx, x - 1);
  te->te_Width = UWORD(std::max<LONG>(x, 0));
  te->te_Height = tf->tf_YSize;
  // Row 0 is the baseline row: 13 rows with baseline 10 give -10..2.
  te->te_Extent = {WORD(minx), WORD(-LONG(tf->tf_Baseline)), WORD(maxx), WORD(tf->tf_YSize - tf->tf_Baseline - 1)};
}

void Text(RastPort* rp, CONST_STRPTR s, ULONG count) {
  if (!rp || !s || !rp->Font || !rp->Font->face) return;
  TextFont* tf = rp->Font;
  LONG x = rp->cp_x, y = rp->cp_y;
  LONG width = TextLength(rp, s, count);
  // Done before the target is checked, so the pen advances even when the text is fully clipped.
  rp->cp_x = WORD(x + width);
  target t = maketarget(rp);
  if (!t.valid()) return;
  // The background covers the whole line height and advance width, and goes first because glyph
  // edges blend with what lies beneath. With y 20, baseline 10 and 13 rows it fills rows 10..22.
  if ((rp->DrawMode & JAM2) && !(rp->DrawMode & COMPLEMENT)) {
    paintmode bg = background(rp, t.bm);
    bg.penlerp = false;
    for (LONG r = 0; r < tf->tf_YSize; r++) fillspan(t, bg, y - tf->tf_Baseline + r, x, x + width - 1);
  }
  paintmode fg = foreground(rp, t.bm);
  // The target already holds the layer lock, so the order is layer, then engine; code that needs
  // both must keep it or risk a deadlock.
  std::lock_guard g(engine().lock);
  LONG pen = x;
  for (ULONG i = 0; i < count; i++) {
    const glyphimage& gl = glyphfor(tf->face, UBYTE(s[i]));
    // top counts rows from the baseline upwards and row y is the first of them, hence the 1: top
    // 10 at y 20 starts at row 11.
    LONG gx = pen + gl.left, gy = y + 1 - gl.top;
    for (LONG r = 0; r < gl.h; r++)
      t.span(gy + r, gx, gx + gl.w - 1, [&](LONG a, LONG b, LONG by) {
        const UBYTE* cov = gl.cov.data() + size_t(r) * gl.w;
        for (LONG bx = a; bx <= b; bx++) {
          // Turns a bitmap x back into a glyph column: with ox 100 and gx 5, bx 107 is column 2.
          // The span is clipped to the glyph's width, so the index stays in the row.
          UBYTE c = cov[bx - t.ox - gx];
          if (!c) continue;
          // Read afresh for each glyph, so where two overlap the second is applied over the first.
          ULONG old = chunky(t.bm) ? t.bm->pixels[size_t(by) * t.bm->stride + bx] : rawget(t.bm, bx, by);
          rawput(t.bm, bx, by, fg.apply(old, c));
        }
      });
    // The same step that TextLength adds up, which keeps the glyphs in line with the background
    // and the new cp_x.
    pen += gl.advance + rp->TxSpacing;
  }
}
