// countdownclass and rendertextargb (see countdown.h).
#include "widgets/countdown.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/runtime.h"
#include "frame/textbuffer.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"
#include "widgets/classkit.h"

namespace {

// Picture and size are cleared together, so a slot without a picture always measures 0 x 0.
// countdowndraw relies on this when it places the small number beside an empty count.
void emptyslot(countdowndata* d, LONG slot) {
  taskfree(d->slotpixels[slot]);
  d->slotpixels[slot] = nullptr;
  d->slotwidth[slot] = d->slotheight[slot] = 0;
}

}  // namespace

// The slot and the font are chosen independently: small picks the font and nothing else, so
// callers have to pair it with the right slot.
void rendertextargb(countdowndata* d, const char* text, LONG slot, BOOL small) {
  if (!d || slot < 0 || slot > COUNTDOWNSMALLSLOT) return;
  TextFont* font = small ? d->smallfont : d->bigfont;
  const size_t length = text ? std::strlen(text) : 0;
  if (!font || length == 0) {
    emptyslot(d, slot);
    return;
  }
  // Measuring needs just the font, so the rastport has no bitmap until the size is known and one
  // has been allocated.
  RastPort rp;
  InitRastPort(&rp);
  SetFont(&rp, font);
  const LONG width = TextLength(&rp, text, ULONG(length));
  const LONG height = font->tf_YSize;
  const size_t bytes = widgetkit::argbbufferbytes(width, height);
  if (!bytes) {
    emptyslot(d, slot);
    return;
  }
  // The old picture is reused if the new text is no larger in either direction. The slot records
  // the size of the last text, not of the allocation: a buffer made 100 wide that now holds a text
  // of 60 is replaced for one of 80. The recorded size therefore never exceeds the memory behind
  // it.
  if (d->slotpixels[slot] && (d->slotwidth[slot] < width || d->slotheight[slot] < height)) emptyslot(d, slot);
  if (!d->slotpixels[slot]) d->slotpixels[slot] = static_cast<uint32_t*>(taskalloc(bytes));
  // BMF_CLEAR matters: pixels that the text does not touch must read back as 0, which becomes
  // alpha 0.
  BitMap* bm = d->slotpixels[slot] ? AllocBitMap(width, height, 32, BMF_CLEAR, nullptr) : nullptr;
  if (!bm) {  // nothing to read back from: the slot stays empty
    emptyslot(d, slot);
    return;
  }
  d->slotwidth[slot] = width;
  d->slotheight[slot] = height;
  rp.BitMap = bm;
  // White text blended onto the cleared bitmap leaves the glyph coverage in each colour channel. A
  // half covered pixel has about 0x80 in blue, and the shift below makes it 0x80000000, half
  // transparent black.
  SetRPAttrs(&rp, RPTAG_PenMode, FALSE, RPTAG_AlphaBlend, -1, RPTAG_FgColor, 0xFFFFFFFF, TAG_DONE);
  // Text draws from the baseline, so the pen starts tf_Baseline rows down; at row 0 the upper part
  // of the glyphs would fall outside the bitmap.
  Move(&rp, 0, font->tf_Baseline);
  Text(&rp, text, ULONG(length));
  uint32_t* pixels = d->slotpixels[slot];
  ReadPixelArray(pixels, 0, 0, width * 4, &rp, 0, 0, width, height, RECTFMT_ARGB);
  for (LONG i = 0; i < width * height; i++) pixels[i] <<= 24;  // blue is the coverage: alpha of black
  FreeBitMap(bm);
}

namespace {

IPTR countdownnew(IClass* cl, Object* obj, Msg msg) {
  Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
  if (!o) return 0;
  auto* d = INST_DATA<countdowndata>(cl, o);
  *d = countdowndata{};
  // The first text set flips this to slot 0 and leaves slot 1, still empty, as the previous count,
  // so nothing zooms out behind the first number.
  d->current = 1;
  return IPTR(o);
}

// The slots are freed before the superclass call, because the instance data is gone after it.
IPTR countdowndispose(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<countdowndata>(cl, obj);
  for (LONG slot = 0; slot <= COUNTDOWNSMALLSLOT; slot++) emptyslot(d, slot);
  return DoSuperMethodA(cl, obj, msg);
}

IPTR countdownset(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<countdowndata>(cl, obj);
  const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  while (const TagItem* t = NextTagItem(&state)) {
    if (t->ti_Tag != MUIA_COUNTDOWN_TEXT) continue;
    const char* text = reinterpret_cast<const char*>(t->ti_Data);
    // The copy stops after 5 characters to leave room for the final 0: "123456" is kept as
    // "12345". A NULL text becomes the empty string, which empties its slot.
    const size_t n = text ? strnlen(text, sizeof d->text - 1) : 0;
    std::memcpy(d->text, text ? text : "", n);
    d->text[n] = 0;
    // The flip comes before the rendering, so the new count overwrites the older of the two
    // pictures and the one shown until now stays for the zoom.
    d->current = 1 - d->current;
    rendertextargb(d, d->text, d->current, FALSE);
  }
  return DoSuperMethodA(cl, obj, msg);
}

// The answer points into the instance data: it is valid while the object lives, and the next set
// changes the characters behind it.
IPTR countdownget(IClass* cl, Object* obj, opGet* msg) {
  if (msg->opg_AttrID != MUIA_COUNTDOWN_TEXT) return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  *msg->opg_Storage = IPTR(INST_DATA<countdowndata>(cl, obj)->text);
  return TRUE;
}

// A font that does not open does not fail the method; rendertextargb then leaves the slots that
// need it empty.
IPTR countdownshow(IClass* cl, Object* obj, Msg msg) {
  if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
  auto* d = INST_DATA<countdowndata>(cl, obj);
  d->bigfont = openfontspec("Bitstream Vera Sans/63");
  d->bigopened = d->bigfont != nullptr;
  d->smallfont = openfontspec("Bitstream Vera Sans/30");
  d->smallopened = d->smallfont != nullptr;
  return TRUE;
}

// The slot pictures outlive the fonts, since they are plain pixels; they are freed at OM_DISPOSE
// or when a slot is emptied.
IPTR countdownhide(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<countdowndata>(cl, obj);
  if (d->bigopened) CloseFont(d->bigfont);
  if (d->smallopened) CloseFont(d->smallfont);
  d->bigfont = d->smallfont = nullptr;  // closed fonts are gone
  d->bigopened = d->smallopened = FALSE;
  return DoSuperMethodA(cl, obj, msg);
}

IPTR countdownaskminmax(IClass* cl, Object* obj, Msg msg) {
  DoSuperMethodA(cl, obj, msg);
  widgetkit::addminmax(reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo, 80, 80, 80, 80, 10000, 10000);
  return 0;
}

IPTR countdownupdate(IClass* cl, Object* obj, MUIP_COUNTDOWN_UPDATE* msg) {
  auto* d = INST_DATA<countdowndata>(cl, obj);
  d->fade = msg->fade;
  d->fadefraction = double(msg->fade) / 255.0;
  d->percent = msg->percent;
  textbuf<16> small;
  // The upper bound keeps the number at two digits: percent 0 gives 99 instead of 100, 37 gives 63
  // and 100 gives 0.
  textformat(&small, "%ld", LONG(std::clamp<LONG>(100 - msg->percent, 0, 99)));
  rendertextargb(d, small.text, COUNTDOWNSMALLSLOT, TRUE);
  MUI_Redraw(obj, MADF_DRAWOBJECT);
  return 0;
}

// The layers go from back to front: the superclass's background, the fading white, the current
// count, the small number and last the previous count.
IPTR countdowndraw(IClass* cl, Object* obj, Msg msg) {
  DoSuperMethodA(cl, obj, msg);
  RastPort* rp = _rp(obj);
  if (!(reinterpret_cast<MUIP_Draw*>(msg)->flags & (MADF_DRAWOBJECT | MADF_DRAWUPDATE)) || !rp) return 0;
  auto* d = INST_DATA<countdowndata>(cl, obj);
  const LONG x0 = _mleft(obj), y0 = _mtop(obj), w = _mwidth(obj), h = _mheight(obj);
  // The white is gone well before the second ends: percent 0 gives 255, 25 gives 155, and from 64
  // on the difference is negative and held at 0.
  const LONG alpha = std::max<LONG>(0, 255 - 4 * d->percent);
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_AlphaBlend, -1, RPTAG_FgColor, ULONG(alpha) << 24 | 0xFFFFFF, TAG_DONE);
  RectFill(rp, x0, y0, x0 + w - 1, y0 + h - 1);
  SetRPAttrs(rp, RPTAG_AlphaBlend, FALSE, RPTAG_PenMode, TRUE, TAG_DONE);
  // The zoomed count can grow far beyond the object, so drawing is clipped to the inner box. The
  // clip must be removed again on every way out, so a return added below has to go through
  // MUI_RemoveClipping.
  APTR clip = MUI_AddClipping(_renderinfo(obj), WORD(x0), WORD(y0), WORD(w), WORD(h));
  const LONG cur = d->current;
  const LONG cw = d->slotwidth[cur], ch = d->slotheight[cur];
  const LONG cx = x0 + (w - cw) / 2, cy = y0 + (h - ch) / 2;
  if (d->slotpixels[cur]) WritePixelArrayAlpha(d->slotpixels[cur], 0, 0, cw * 4, rp, cx, cy, cw, ch, 0xFFFFFFFF);
  if (uint32_t* small = d->slotpixels[COUNTDOWNSMALLSLOT]) {
    const LONG sw = d->slotwidth[COUNTDOWNSMALLSLOT], sh = d->slotheight[COUNTDOWNSMALLSLOT];
    // The small number stands 8 pixels to the right of the count, with its bottom edge level with
    // the count's.
    WritePixelArrayAlpha(small, 0, 0, sw * 4, rp, cx + cw + 8, cy + ch - sh, sw, sh, 0xFFFFFFFF);
  }
  const LONG prev = 1 - cur;
  if (d->slotpixels[prev] && d->fade < 255) {
    const LONG pw = d->slotwidth[prev], ph = d->slotheight[prev];
    // The cosine makes the zoom start slowly and then speed up, with z going from 0 to 7. A
    // picture 40 wide is drawn 39 wide at fade 0, 121 at fade 128 and 319 at fade 255.
    const float z = (1.0f - std::cos(float(d->fade) / 255.0f * 1.5707964f)) * 7.0f;
    const LONG dw = pw + LONG(float(pw) * z) - 1, dh = ph + LONG(float(ph) * z) - 1;
    const LONG level = std::clamp<LONG>(255 - d->fade, 0, 255);
    // A picture one pixel wide or high comes out as 0 at fade 0 and is skipped.
    if (dw > 0 && dh > 0)
      ScalePixelArrayAlpha(d->slotpixels[prev], pw, ph, pw * 4, rp, x0 + (w - dw) / 2, y0 + (h - dh) / 2, dw, dh,
                           ULONG(level) << 24);
  }
  MUI_RemoveClipping(_renderinfo(obj), clip);
  return 0;
}

IPTR countdowndispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return countdownnew(cl, obj, msg);
      case OM_DISPOSE: return countdowndispose(cl, obj, msg);
      case OM_SET: return countdownset(cl, obj, msg);
      case OM_GET: return countdownget(cl, obj, reinterpret_cast<opGet*>(msg));
      case MUIM_Show: return countdownshow(cl, obj, msg);
      case MUIM_Hide: return countdownhide(cl, obj, msg);
      case MUIM_AskMinMax: return countdownaskminmax(cl, obj, msg);
      case MUIM_Draw: return countdowndraw(cl, obj, msg);
      case MUIM_COUNTDOWN_UPDATE: return countdownupdate(cl, obj, reinterpret_cast<MUIP_COUNTDOWN_UPDATE*>(msg));
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

MUI_CustomClass* makecountdownclass() {
  return newcustomclass(MUIC_Area, nullptr, sizeof(countdowndata), countdowndispatch);
}
