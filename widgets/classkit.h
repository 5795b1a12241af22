// What the module's custom classes share (the widgets and the editor's gadgets): the
// dispatcher's guard, OM_NEW with tags of the class's own ahead of the caller's, and size
// arithmetic that cannot wrap.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "frame/context.h"
#include "frame/startup.h"
#include "platform/mui/area.h"
#include "platform/mui/mui.h"

namespace widgetkit {

// The dispatcher of a module class: the class's opening is the context, and nothing raised
// inside gets out (a failed method answers 0).
template <typename Fn>
IPTR guardeddispatch(IClass* cl, Fn&& fn) {
  return guarded(classglobal(cl), IPTR(0), std::forward<Fn>(fn));
}

// The superclass's OM_NEW with `front` ahead of the caller's tags. Tag lists are read first match
// first, so these win over the caller's: they are what the class needs, not defaults.
inline Object* supernew(IClass* cl, Object* obj, Msg msg, std::initializer_list<TagItem> front) {
  std::vector<TagItem> tags(front);
  tags.push_back({TAG_MORE, IPTR(reinterpret_cast<opSet*>(msg)->ops_AttrList)});
  opSet copy = *reinterpret_cast<opSet*>(msg);
  copy.ops_AttrList = tags.data();
  return reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
}

// n added to a WORD size, held at the largest WORD.
inline WORD addsize(WORD size, LONG n) { return WORD(std::min<LONG>(LONG(size) + n, 0x7FFF)); }

inline void addminmax(MUI_MinMax* mm, LONG minw, LONG minh, LONG defw, LONG defh, LONG maxw, LONG maxh) {
  mm->MinWidth = addsize(mm->MinWidth, minw);
  mm->MinHeight = addsize(mm->MinHeight, minh);
  mm->DefWidth = addsize(mm->DefWidth, defw);
  mm->DefHeight = addsize(mm->DefHeight, defh);
  mm->MaxWidth = addsize(mm->MaxWidth, maxw);
  mm->MaxHeight = addsize(mm->MaxHeight, maxh);
}

// Bytes of a (width + 1) x (height + 1) ARGB buffer, or 0 when a side is not positive or the
// size does not fit the allocator.
inline size_t argbbufferbytes(LONG width, LONG height) {
  if (width <= 0 || height <= 0) return 0;
  const uint64_t bytes = (uint64_t(width) + 1) * (uint64_t(height) + 1) * 4;
  return bytes > 0x7FFFFFFF ? 0 : size_t(bytes);
}

}  // namespace widgetkit
