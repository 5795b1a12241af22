// Numeric.mui and Slider.mui (see controls.h).
#include <algorithm>
#include <new>
#include <string>

#include "platform/mui/controls.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"

namespace platform::mui {

// Keeps a number between two limits, turns it into text and maps it to and from other ranges, then
// builds a slider on top of that. After creation the value changes through OM_SET of the numeric
// class, which clamps it, holds back sets that change nothing and redraws; stepping, resetting and
// dragging just compute a value and set the attribute. The slider stores no value of its own: it
// asks the numeric methods for the fill position when drawing and for the value under the pointer
// when handling the mouse. Displayed text comes from MUIM_Numeric_Stringify, so a subclass can
// replace it.
std::string formatvalue(const char* format, LONG value) {
  std::string out;
  if (!format) format = "%ld";
  for (const char* p = format; *p;) {
    // The format "%ld%%" with 50 gives "50%". Other sequences, such as %3ld, are copied literally.
    // Each test fails at the terminating zero before a character beyond it is read.
    if (p[0] == '%' && p[1] == '%') out += '%', p += 2;
    else if (p[0] == '%' && p[1] == 'l' && (p[2] == 'd' || p[2] == 'u')) out += std::to_string(value), p += 3;
    else if (p[0] == '%' && p[1] == 'd') out += std::to_string(value), p += 2;
    else out += *p++;
  }
  return out;
}

namespace {

struct numericdata {
  LONG value = 0, min = 0, max = 100, def = 0;
  std::string format = "%ld";
  // Owns the text whose address MUIM_Numeric_Stringify returns.
  std::string shown;
  bool reverse = false;
};

// The limits are ordered first because min may lie above max, and std::clamp is undefined for
// reversed bounds. With min 10 and max 0, a value of 12 becomes 10.
LONG clampv(const numericdata* d, LONG v) { return std::clamp(v, std::min(d->min, d->max), std::max(d->min, d->max)); }

IPTR numericdispatch(IClass* cl, Object* obj, Msg msg) {
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) numericdata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      d->min = LONG(GetTagData(MUIA_Numeric_Min, 0, tags));
      d->max = LONG(GetTagData(MUIA_Numeric_Max, 100, tags));
      // Each fallback builds on the one before: with only a minimum of 10 given, the default
      // becomes 10 and so does the value. The value comes last because clamping needs both limits.
      d->def = LONG(GetTagData(MUIA_Numeric_Default, IPTR(d->min), tags));
      d->value = clampv(d, LONG(GetTagData(MUIA_Numeric_Value, IPTR(d->def), tags)));
      d->reverse = GetTagData(MUIA_Numeric_Reverse, FALSE, tags) != 0;
      if (IPTR f = GetTagData(MUIA_Numeric_Format, 0, tags)) d->format = reinterpret_cast<const char*>(f);
      return IPTR(o);
    }
    case OM_DISPOSE:
      // Pairs with the placement new in OM_NEW and must run before the superclass releases the
      // instance.
      INST_DATA<numericdata>(cl, obj)->~numericdata();
      return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
      auto* d = INST_DATA<numericdata>(cl, obj);
      auto* set = reinterpret_cast<opSet*>(msg);
      std::vector<const TagItem*> drop;
      std::vector<std::pair<const TagItem*, LONG>> clamped;
      bool limits = false, changed = false;
      const TagItem* state = set->ops_AttrList;
      while (const TagItem* t = NextTagItem(&state)) {
        switch (t->ti_Tag) {
          case MUIA_Numeric_Value: {
            // Tags take effect in list order, so the value is clamped to limits set earlier in the
            // same list. With max at 100, a list of max 200 and then value 150 gives 150.
            const LONG v = clampv(d, LONG(t->ti_Data));
            // A tag that leaves the value as it is must not reach Notify, or it would fire again.
            // At value 100 with max 100, setting 150 ends up here.
            if (v == d->value) drop.push_back(t);
            else d->value = v, changed = true;
            // Notifications must see the clamped value.
            if (v != LONG(t->ti_Data)) clamped.emplace_back(t, v);
            break;
          }
          case MUIA_Numeric_Min: d->min = LONG(t->ti_Data); limits = true; break;
          case MUIA_Numeric_Max: d->max = LONG(t->ti_Data); limits = true; break;
          case MUIA_Numeric_Default: d->def = LONG(t->ti_Data); break;
          case MUIA_Numeric_Format:
            // The text is copied, so the caller's buffer need not last; NULL brings back the plain
            // number.
            d->format = t->ti_Data ? reinterpret_cast<const char*>(t->ti_Data) : "%ld";
            changed = true;
            break;
        }
      }
      std::vector<std::pair<const TagItem*, IPTR>> edits;
      // Widened through the signed type, so that -5 stays -5 in the pointer-sized word.
      for (auto& [tag, v] : clamped) edits.emplace_back(tag, IPTR(SIPTR(v)));
      IPTR r = DoSuperSetEdited(cl, obj, set, drop, edits);
      // New limits may shut out the current value. With value 80 and a new max of 50, this second
      // set stores 50, notifies and redraws, which is why the other branch is not needed then.
      if (limits && clampv(d, d->value) != d->value) SetAttrs(obj, MUIA_Numeric_Value, IPTR(SIPTR(clampv(d, d->value))), TAG_DONE);
      else if (changed || limits) MUI_Redraw(obj, MADF_DRAWOBJECT);
      return r;
    }
    case OM_GET: {
      auto* d = INST_DATA<numericdata>(cl, obj);
      auto* g = reinterpret_cast<opGet*>(msg);
      IPTR v;
      switch (g->opg_AttrID) {
        case MUIA_Numeric_Value: v = IPTR(SIPTR(d->value)); break;
        case MUIA_Numeric_Min: v = IPTR(SIPTR(d->min)); break;
        case MUIA_Numeric_Max: v = IPTR(SIPTR(d->max)); break;
        case MUIA_Numeric_Default: v = IPTR(SIPTR(d->def)); break;
        // Points into the object's own string, so a later format change or disposal makes it
        // invalid.
        case MUIA_Numeric_Format: v = IPTR(d->format.c_str()); break;
        case MUIA_Numeric_Reverse: v = d->reverse; break;
        default: return DoSuperMethodA(cl, obj, msg);
      }
      *g->opg_Storage = v;
      return TRUE;
    }
    case MUIM_Numeric_Increase:
    case MUIM_Numeric_Decrease: {
      auto* d = INST_DATA<numericdata>(cl, obj);
      const int64_t n = LONG(w[1]) * (msg->MethodID == MUIM_Numeric_Increase ? 1 : -1);
      // Added in 64 bits, so a step near the end of the LONG range cannot wrap before the clamp.
      // At 95 with max 100, increasing by 10 gives 100.
      const LONG v = LONG(std::clamp<int64_t>(int64_t(d->value) + n, std::min(d->min, d->max), std::max(d->min, d->max)));
      SetAttrs(obj, MUIA_Numeric_Value, IPTR(SIPTR(v)), TAG_DONE);
      return TRUE;
    }
    case MUIM_Numeric_SetDefault:
      // The default is stored unclamped; OM_SET brings it inside the limits.
      SetAttrs(obj, MUIA_Numeric_Value, IPTR(SIPTR(INST_DATA<numericdata>(cl, obj)->def)), TAG_DONE);
      return TRUE;
    case MUIM_Numeric_Stringify: {
      auto* d = INST_DATA<numericdata>(cl, obj);
      // Overwrites the previous result, so a returned pointer is good only until the next call on
      // this object.
      d->shown = formatvalue(d->format.c_str(), LONG(w[1]));
      return IPTR(d->shown.c_str());
    }
    case MUIM_AskMinMax:
    case MUIM_Draw: {
      // A plain Numeric (not a subclass, which draws its own way) shows its text, centred.
      if (OCLASS(obj) != cl) break;
      // The superclass goes first: the sizes below are added to what it wrote, and the text is
      // drawn after it.
      IPTR r = DoSuperMethodA(cl, obj, msg);
      const LONG fh = _font(obj) ? _font(obj)->tf_YSize : 8;
      if (msg->MethodID == MUIM_AskMinMax) {
        MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
        mm->MinWidth = WORD(mm->MinWidth + 3 * fh), mm->DefWidth = WORD(mm->DefWidth + 4 * fh);
        mm->MaxWidth = WORD(mm->MaxWidth + MUI_MAXMAX);
        mm->MinHeight = WORD(mm->MinHeight + fh), mm->DefHeight = WORD(mm->DefHeight + fh);
        mm->MaxHeight = WORD(mm->MaxHeight + fh);
        return r;
      }
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return r;
      const std::string s = plaintext(numerictext(obj).c_str());
      // A scratch RastPort does the measuring, so the font of the real one is not changed for it.
      RastPort m;
      InitRastPort(&m);
      if (_font(obj)) SetFont(&m, _font(obj));
      const LONG tw = TextLength(&m, s.c_str(), ULONG(s.size()));
      drawtext(rp, _font(obj), _mleft(obj) + (_mwidth(obj) - tw) / 2, _mtop(obj) + (_mheight(obj) - fh) / 2, s.c_str(),
               s.size(), LOOK_TEXT);
      return r;
    }
    case MUIM_Numeric_ValueToScale: {
      auto* d = INST_DATA<numericdata>(cl, obj);
      const int64_t smin = LONG(w[1]), smax = LONG(w[2]);
      const int64_t range = int64_t(d->max) - d->min;
      // With equal limits the division below would be by zero.
      if (range == 0) return IPTR(SIPTR(smin));
      // Adding half the range rounds to the nearest step. For value 50 in 0 to 100 on a scale of 0
      // to 255, (50 * 255 + 50) / 100 gives 128.
      return IPTR(SIPTR(smin + ((int64_t(d->value) - d->min) * (smax - smin) + range / 2) / range));
    }
    case MUIM_Numeric_ScaleToValue: {
      auto* d = INST_DATA<numericdata>(cl, obj);
      const int64_t smin = LONG(w[1]), smax = LONG(w[2]), s = LONG(w[3]);
      const int64_t srange = smax - smin;
      if (srange == 0) return IPTR(SIPTR(d->min));
      // The inverse mapping, rounded the same way: on a scale of 0 to 200 with limits 0 and 100,
      // position 51 gives (5100 + 100) / 200 = 26. A position off the scale is caught by the clamp
      // that follows.
      const int64_t v = d->min + ((s - smin) * (int64_t(d->max) - d->min) + srange / 2) / srange;
      return IPTR(SIPTR(LONG(std::clamp<int64_t>(v, std::min(d->min, d->max), std::max(d->min, d->max)))));
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

const builtinclass numericregistration{{MUIC_Numeric, MUIC_Area, sizeof(numericdata), numericdispatch}};

// ---- Slider.mui --------------------------------------------------------------------------------

struct sliderdata {
  // held is true from a press inside the box until the release or MUIM_Cleanup.
  bool horiz = true, quiet = false, held = false;
  // Part of the instance because the window is given its address, which has to stay valid until
  // MUIM_Cleanup removes it.
  MUI_EventHandlerNode node{};
};

LONG valueof(Object* obj) {
  IPTR v = 0;
  GetAttr(MUIA_Numeric_Value, obj, &v);
  return LONG(v);
}

void setfrompointer(Object* obj, sliderdata* d, LONG x, LONG y) {
  const LONG pos = d->horiz ? x - _mleft(obj) : y - _mtop(obj);
  // The last pixel stands for the far end, hence size minus 1, and at least 1 so that the scale is
  // not empty. In a box 101 wide, offset 50 is position 50 of 100, and a pointer past an edge
  // counts as 0 or 100.
  const LONG len = std::max<LONG>(1, (d->horiz ? _mwidth(obj) : _mheight(obj)) - 1);
  const LONG v = LONG(DoMethod(obj, MUIM_Numeric_ScaleToValue, 0, len, std::clamp<LONG>(pos, 0, len)));
  // OM_SET drops an unchanged value, so small moves that yield the same number cause no
  // notification and no redraw.
  SetAttrs(obj, MUIA_Numeric_Value, IPTR(SIPTR(v)), TAG_DONE);
}

IPTR sliderdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      // The caller's tags follow through TAG_MORE. They go up in a copy of the message, so the
      // caller's own stays unaltered, and this array only has to last for the superclass call.
      TagItem extra[] = {{MUIA_Frame, IPTR(MUIV_Frame_Slider)}, {MUIA_Background, IPTR(MUII_SliderBack)},
                         {TAG_MORE, IPTR(reinterpret_cast<opSet*>(msg)->ops_AttrList)}};
      opSet m = *reinterpret_cast<opSet*>(msg);
      m.ops_AttrList = extra;
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m)));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) sliderdata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      d->horiz = GetTagData(MUIA_Slider_Horiz, TRUE, tags) != 0;
      d->quiet = GetTagData(MUIA_Slider_Quiet, FALSE, tags) != 0;
      d->node.ehn_Object = o;
      d->node.ehn_Class = cl;
      d->node.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE;
      return IPTR(o);
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      if (g->opg_AttrID == MUIA_Slider_Horiz) return *g->opg_Storage = INST_DATA<sliderdata>(cl, obj)->horiz, TRUE;
      break;
    }
    case MUIM_Setup:
      // The handler is added only after the superclass has succeeded, so a failed setup leaves
      // nothing to remove.
      if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
      DoMethod(_win(obj), MUIM_Window_AddEventHandler, &INST_DATA<sliderdata>(cl, obj)->node);
      return TRUE;
    case MUIM_Cleanup:
      DoMethod(_win(obj), MUIM_Window_RemEventHandler, &INST_DATA<sliderdata>(cl, obj)->node);
      // A drag cut short here must not resume after the next setup.
      INST_DATA<sliderdata>(cl, obj)->held = false;
      break;
    case MUIM_AskMinMax: {
      // Numeric's own text size does not come in, because its branch applies only to objects whose
      // class is exactly Numeric.
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<sliderdata>(cl, obj);
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      const WORD fh = WORD(_font(obj) ? _font(obj)->tf_YSize : 8);
      if (d->horiz) {
        mm->MinWidth += 40, mm->DefWidth += 100, mm->MaxWidth += MUI_MAXMAX;
        mm->MinHeight += fh, mm->DefHeight += fh, mm->MaxHeight += fh;
      } else {
        mm->MinHeight += 40, mm->DefHeight += 100, mm->MaxHeight += MUI_MAXMAX;
        mm->MinWidth += fh, mm->DefWidth += fh, mm->MaxWidth += fh;
      }
      return 0;
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<sliderdata>(cl, obj);
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return 0;
      const LONG len = (d->horiz ? _mwidth(obj) : _mheight(obj)) - 1;
      // Uses the same 0 to size minus 1 scale as setfrompointer, so drawing and mouse agree.
      const LONG pos = LONG(DoMethod(obj, MUIM_Numeric_ValueToScale, 0, std::max<LONG>(0, len)));
      // The position counts from 0, so the lowest one still fills one column and the highest fills
      // the whole width.
      if (d->horiz) fillrect(rp, _mleft(obj), _mtop(obj), pos + 1, _mheight(obj), LOOK_FILL);
      else fillrect(rp, _mleft(obj), _mtop(obj) + pos, _mwidth(obj), _mheight(obj) - pos, LOOK_FILL);
      if (!d->quiet) {
        const char* s = reinterpret_cast<const char*>(DoMethod(obj, MUIM_Numeric_Stringify, valueof(obj)));
        if (s) {
          const std::string plain = plaintext(s);  // a format with escapes shows as text does
          RastPort m;
          InitRastPort(&m);
          if (_font(obj)) SetFont(&m, _font(obj));
          // Measured without the escapes, since they would push the text off centre.
          const LONG tw = TextLength(&m, plain.c_str(), ULONG(plain.size()));
          drawtext(rp, _font(obj), _mleft(obj) + (_mwidth(obj) - tw) / 2,
                   _mtop(obj) + (_mheight(obj) - (_font(obj) ? _font(obj)->tf_YSize : 8)) / 2, plain.c_str(),
                   plain.size(), LOOK_TEXT);
        }
      }
      return 0;
    }
    case MUIM_HandleEvent: {
      auto* d = INST_DATA<sliderdata>(cl, obj);
      auto* im = reinterpret_cast<MUIP_HandleEvent*>(msg)->imsg;
      IPTR disabled = 0;
      GetAttr(MUIA_Disabled, obj, &disabled);
      if (!im || disabled) return 0;
      // Only the press has to be inside the box; once held, moves and the release are taken
      // wherever the pointer is.
      if (im->Class == IDCMP_MOUSEBUTTONS && im->Code == SELECTDOWN && inbox(obj, im->MouseX, im->MouseY)) {
        d->held = true;
        setfrompointer(obj, d, im->MouseX, im->MouseY);
        return MUI_EventHandlerRC_Eat;
      }
      if (d->held && im->Class == IDCMP_MOUSEMOVE) {
        setfrompointer(obj, d, im->MouseX, im->MouseY);
        return MUI_EventHandlerRC_Eat;
      }
      if (d->held && im->Class == IDCMP_MOUSEBUTTONS && im->Code == SELECTUP) {
        d->held = false;
        return MUI_EventHandlerRC_Eat;
      }
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

const builtinclass sliderregistration{{MUIC_Slider, MUIC_Numeric, sizeof(sliderdata), sliderdispatch}};

}  // namespace

// Returns a copy that outlives the object's buffer. An object that does not know the value
// attribute gives an empty string.
std::string numerictext(Object* numeric) {
  IPTR v = 0;
  if (!GetAttr(MUIA_Numeric_Value, numeric, &v)) return "";
  const char* s = reinterpret_cast<const char*>(DoMethod(numeric, MUIM_Numeric_Stringify, v));
  return s ? s : "";
}

}  // namespace platform::mui
