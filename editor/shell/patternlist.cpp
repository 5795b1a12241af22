// patternlistclass: the list of line patterns, each shown by its name and a preview strip.
#include <cstdio>
#include <cstring>

#include "editor/canvas/brush.h"
#include "editor/shell/gadgets.h"
#include "editor/shell/linepatterns.h"
#include "frame/runtime.h"
#include "imaging/argbimage.h"
#include "imaging/imagememory.h"
#include "platform/mui/area.h"
#include "platform/mui/list.h"
#include "widgets/classkit.h"

namespace {

// Turns line patterns into rows of a MUI list, with copies of the name and step bytes and an
// enlarged bitmap of the pattern in each row. A row is built from the caller's patternsource,
// drawn from strings kept in the row itself, and freed as one set. When the bitmap cannot be made,
// the row is still listed, with a short text in its place.
constexpr LONG PREVIEWZOOM = 5;

// The pattern twice in a row, 0xFF000000 for a stamp and clear for a gap, five times enlarged.
brushthumbrecord* patternpreview(const UBYTE* bytes, LONG steps) {
  // With steps = 4 and bytes 1, 1, 0, 0 the strip is 8 by 1 pixels and the result 40 by 5, in a
  // block sized for 41 by 6 pixels. The caller owns the result.
  const LONG w = 2 * steps, tw = PREVIEWZOOM * w, th = PREVIEWZOOM;
  scratchblock<uint32_t> strip{uint64_t(w)};
  if (!strip) return nullptr;
  for (LONG i = 0; i < w; ++i) strip[uint64_t(i)] = bytes[i % steps] ? 0xFF000000u : 0u;
  auto* t = static_cast<brushthumbrecord*>(taskalloc(size_t(tw + 1) * size_t(th + 1) * 4 + 20));
  if (!t) return nullptr;
  t->width = tw;
  t->height = th;
  scalenearest(strip.get(), t->pixels, w, 1, tw, th);
  return t;
}

IPTR patternnew(IClass* cl, Object* obj, Msg msg) {
  return IPTR(widgetkit::supernew(cl, obj, msg,
                                  {{MUIA_Frame, IPTR(MUIV_Frame_InputList)},
                                   {MUIA_Listview_Input, TRUE},
                                   {MUIA_List_AutoLineHeight, TRUE},
                                   {MUIA_List_Format, IPTR("BAR,")},
                                   {MUIA_List_AutoVisible, TRUE}}));
}

IPTR patternconstruct(const IPTR* w) {
  const auto* s = reinterpret_cast<const patternsource*>(w[1]);
  if (!s || !s->bytes || s->last < 0) return 0;
  auto* e = static_cast<patternentry*>(taskalloc(sizeof(patternentry)));
  if (!e) return 0;
  // last is an index, so 7 means 8 steps. Longer patterns are cut to LINEPATTERNMAX, and the
  // stored last follows the cut count.
  const LONG steps = s->last + 1 > LINEPATTERNMAX ? LINEPATTERNMAX : s->last + 1;
  const size_t namelen = s->name ? strnlen(s->name, LINEPATTERNNAMEMAX) : 0;
  std::memcpy(e->name, s->name ? s->name : "", namelen);
  e->name[namelen] = 0;
  std::memcpy(e->pattern, s->bytes, size_t(steps));
  e->last = steps - 1;
  e->preview = patternpreview(e->pattern, steps);
  if (e->preview) {
    // The cell text carries the bitmap's address, so both must live equally long. Without the text
    // the bitmap could not be shown, so it is given up too.
    e->display = static_cast<char*>(taskalloc(32));
    if (e->display)
      std::snprintf(e->display, 32, "\033A[%08lx]", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(e->preview)));
    else {
      taskfree(e->preview);
      e->preview = nullptr;
    }
  }
  return IPTR(e);
}

IPTR patterndestruct(const IPTR* w) {
  auto* e = reinterpret_cast<patternentry*>(w[1]);
  if (!e) return 0;
  taskfree(e->display);
  taskfree(e->preview);
  taskfree(e);
  return 0;
}

IPTR patterndisplay(const IPTR* w) {
  const auto* e = reinterpret_cast<const patternentry*>(w[1]);
  auto** cols = reinterpret_cast<const char**>(w[2]);
  if (!cols) return 0;
  // MUI passes a NULL entry when it wants the title row; both columns are left blank.
  if (!e) {
    cols[0] = cols[1] = "";
    return 0;
  }
  cols[0] = e->name;
  cols[1] = e->preview && e->display ? e->display : "no preview available";
  return 0;
}

IPTR patterndispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    const IPTR* w = reinterpret_cast<const IPTR*>(msg);
    switch (msg->MethodID) {
      case OM_NEW: return patternnew(cl, obj, msg);
      // Construct, destruct and display do not go on to the superclass, so the List's own hooks
      // play no part.
      case MUIM_List_Construct: return patternconstruct(w);
      case MUIM_List_Destruct: return patterndestruct(w);
      case MUIM_List_Display: return patterndisplay(w);
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

MUI_CustomClass* makepatternlistclass() { return newcustomclass(MUIC_List, nullptr, 0, patterndispatch); }
