// Coloradjust.mui: four labelled sliders and a swatch over a checker, in step with the colour
// attributes (classes.h).
#include <algorithm>
#include <new>
#include <vector>

#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/notify.h"

namespace platform::mui {
namespace {

// ours: a slider of the adjuster moved {index (0 red .. 3 alpha), value}
constexpr ULONG MUIM_Coloradjust_Slid = 0x80DF0E01;

struct colourdata {
  ULONG rgb[3] = {0, 0, 0};
  ULONG alpha = 0xFF;
  Object* sliders[4] = {};
  Object* swatch = nullptr;
};

ULONG argbof(const ULONG rgb[3], ULONG alpha) {
  return (alpha & 0xFF) << 24 | (rgb[0] >> 24) << 16 | (rgb[1] >> 24) << 8 | rgb[2] >> 24;
}
ULONG argbof(const colourdata* d) { return argbof(d->rgb, d->alpha); }

// The 8-bit value slider i shows.
LONG channelof(const colourdata* d, int i) { return LONG(i < 3 ? d->rgb[i] >> 24 : d->alpha & 0xFF); }

// Applies one colour tag to the state; false when the tag is none of ours.
bool applytag(colourdata* d, const TagItem* t) {
  switch (t->ti_Tag) {
    case MUIA_Coloradjust_RGB:
      if (t->ti_Data) {
        const ULONG* c = reinterpret_cast<const ULONG*>(t->ti_Data);
        const ULONG copy[3] = {c[0], c[1], c[2]};  // the caller may pass our own array back
        std::copy(copy, copy + 3, d->rgb);
      }
      return true;
    case MUIA_Coloradjust_Red: d->rgb[0] = ULONG(t->ti_Data); return true;
    case MUIA_Coloradjust_Green: d->rgb[1] = ULONG(t->ti_Data); return true;
    case MUIA_Coloradjust_Blue: d->rgb[2] = ULONG(t->ti_Data); return true;
    case MUIA_Coloradjust_ARGB: {
      const ULONG c = ULONG(t->ti_Data);
      d->alpha = c >> 24;
      for (int i = 0; i < 3; ++i) d->rgb[i] = ((c >> (16 - 8 * i)) & 0xFF) * 0x01010101u;
      return true;
    }
  }
  return false;
}

ULONG blend(ULONG over, ULONG under, ULONG alpha) {
  ULONG out = 0xFF000000;
  for (int s = 0; s <= 16; s += 8) {
    const ULONG a = (over >> s) & 0xFF, b = (under >> s) & 0xFF;
    out |= ((a * alpha + b * (255 - alpha) + 127) / 255) << s;
  }
  return out;
}

void drawswatch(Object* swatch, ULONG argb) {
  RastPort* rp = _rp(swatch);
  if (!rp || !(_flags(swatch) & MADF_SHOWN)) return;
  const LONG l = _mleft(swatch), t = _mtop(swatch), w = _mwidth(swatch), h = _mheight(swatch);
  const ULONG alpha = argb >> 24;
  const ULONG light = blend(argb, COLORADJUST_CHECKLIGHT, alpha), dark = blend(argb, COLORADJUST_CHECKDARK, alpha);
  if (light == dark) {
    fillrect(rp, l, t, w, h, light);
    return;
  }
  constexpr LONG n = COLORADJUST_CHECKSIZE;
  for (LONG y = 0; y < h; y += n)
    for (LONG x = 0; x < w; x += n)
      fillrect(rp, l + x, t + y, std::min(n, w - x), std::min(n, h - y), ((x / n + y / n) & 1) ? dark : light);
}

IPTR coloradjustnew(IClass* cl, Object* obj, Msg msg) {
  // The start colour first, so that the sliders are made showing it.
  colourdata start;
  const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  while (const TagItem* t = NextTagItem(&state)) applytag(&start, t);

  static const char* const names[4] = {"Red", "Green", "Blue", "Alpha"};
  std::vector<Object*> made;  // disposed when anything fails
  auto fail = [&made] {
    for (Object* o : made)
      if (o) MUI_DisposeObject(o);
    return IPTR(0);
  };
  Object* sliders[4] = {};
  std::vector<TagItem> rows{{MUIA_Group_Columns, 2}};
  for (int i = 0; i < 4; ++i) {
    Object* label = MUI_MakeObject(MUIO_Label, names[i], 0);
    made.push_back(label);
    sliders[i] = MUI_NewObject(MUIC_Slider, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 255, MUIA_Numeric_Value,
                               IPTR(channelof(&start, i)), MUIA_CycleChain, 1, TAG_DONE);
    made.push_back(sliders[i]);
    if (!label || !sliders[i]) return fail();
    rows.push_back({MUIA_Group_Child, IPTR(label)});
    rows.push_back({MUIA_Group_Child, IPTR(sliders[i])});
  }
  rows.push_back({TAG_DONE, 0});
  Object* grid = MUI_NewObjectA(MUIC_Group, rows.data());
  if (!grid) return fail();
  made = {grid};  // the grid owns the labels and sliders now
  Object* swatch = MUI_NewObject(MUIC_Rectangle, MUIA_Frame, MUIV_Frame_Text, MUIA_FillArea, FALSE, MUIA_FixWidth,
                                 COLORADJUST_SWATCHWIDTH, TAG_DONE);
  made.push_back(swatch);
  if (!swatch) return fail();

  // The caller's tags follow ours, so that a subclass hands its own attributes through.
  std::vector<TagItem> front{{MUIA_Group_Horiz, TRUE}, {MUIA_Group_Child, IPTR(grid)}, {MUIA_Group_Child, IPTR(swatch)},
                             {TAG_MORE, IPTR(reinterpret_cast<opSet*>(msg)->ops_AttrList)}};
  opSet m = *reinterpret_cast<opSet*>(msg);
  m.ops_AttrList = front.data();
  Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m)));
  if (!o) return fail();

  auto* d = new (INST_DATA(cl, o)) colourdata{start};
  d->swatch = swatch;
  for (int i = 0; i < 4; ++i) {
    d->sliders[i] = sliders[i];
    DoMethod(sliders[i], MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, o, 3, MUIM_Coloradjust_Slid, i,
             MUIV_TriggerValue);
  }
  return IPTR(o);
}

IPTR coloradjustset(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<colourdata>(cl, obj);
  const ULONG before = argbof(d);
  const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  while (const TagItem* t = NextTagItem(&state)) applytag(d, t);
  // The sliders follow silently (no way back into here); notifications on the colour fire on
  // every set, from the superclass.
  for (int i = 0; i < 4; ++i)
    SetAttrs(d->sliders[i], MUIA_NoNotify, TRUE, MUIA_Numeric_Value, IPTR(channelof(d, i)), TAG_DONE);
  if (argbof(d) != before) MUI_Redraw(obj, MADF_DRAWUPDATE);
  return DoSuperMethodA(cl, obj, msg);
}

IPTR coloradjustget(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<colourdata>(cl, obj);
  auto* g = reinterpret_cast<opGet*>(msg);
  switch (g->opg_AttrID) {
    case MUIA_Coloradjust_RGB: return *g->opg_Storage = IPTR(d->rgb), TRUE;
    case MUIA_Coloradjust_Red: return *g->opg_Storage = d->rgb[0], TRUE;
    case MUIA_Coloradjust_Green: return *g->opg_Storage = d->rgb[1], TRUE;
    case MUIA_Coloradjust_Blue: return *g->opg_Storage = d->rgb[2], TRUE;
    case MUIA_Coloradjust_ARGB: return *g->opg_Storage = argbof(d), TRUE;
  }
  return DoSuperMethodA(cl, obj, msg);
}

// A user moved slider i: the whole colour first (the 8-bit channels), then the components, which
// keep the full 32 bits of the channels that did not move. Both notify.
IPTR coloradjustslid(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<colourdata>(cl, obj);
  const IPTR* w = reinterpret_cast<const IPTR*>(msg);
  const IPTR i = w[1];
  if (i > 3) return 0;
  const ULONG v = ULONG(std::clamp<LONG>(LONG(w[2]), 0, 255));
  ULONG rgb[3] = {d->rgb[0], d->rgb[1], d->rgb[2]};
  ULONG alpha = d->alpha;
  if (i < 3) rgb[i] = v * 0x01010101u;
  else alpha = v;
  SetAttrs(obj, MUIA_Coloradjust_ARGB, IPTR(argbof(rgb, alpha)), MUIA_Coloradjust_RGB, IPTR(rgb), TAG_DONE);
  return 0;
}

IPTR colourdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: return coloradjustnew(cl, obj, msg);
    case OM_DISPOSE:
      INST_DATA<colourdata>(cl, obj)->~colourdata();
      break;
    case OM_SET: return coloradjustset(cl, obj, msg);
    case OM_GET: return coloradjustget(cl, obj, msg);
    case MUIM_Coloradjust_Slid: return coloradjustslid(cl, obj, msg);
    case MUIM_Draw: {
      // DRAWUPDATE: the colour changed, only the swatch is painted again.
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<colourdata>(cl, obj);
      if (reinterpret_cast<MUIP_Draw*>(msg)->flags & (MADF_DRAWOBJECT | MADF_DRAWUPDATE)) drawswatch(d->swatch, argbof(d));
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass colourregistration{{MUIC_Coloradjust, MUIC_Group, sizeof(colourdata), colourdispatch}};

colourdata* coloradjustdata(Object* obj) {
  IClass* cl = MUI_GetClass(MUIC_Coloradjust);
  return cl && obj && isa(obj, cl) ? INST_DATA<colourdata>(cl, obj) : nullptr;
}

}  // namespace

Object* coloradjustslider(Object* coloradjust, int index) {
  colourdata* d = coloradjustdata(coloradjust);
  return d && index >= 0 && index < 4 ? d->sliders[index] : nullptr;
}

Object* coloradjustswatch(Object* coloradjust) {
  colourdata* d = coloradjustdata(coloradjust);
  return d ? d->swatch : nullptr;
}

}  // namespace platform::mui
