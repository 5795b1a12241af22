// Drag and drop with the mouse (see drag.h).
#include "platform/mui/drag.h"

#include <cstdlib>

#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"

namespace platform::mui {
namespace {

bool draggable(Object* o) { return get(o, MUIA_Draggable) != 0; }

// The deepest shown object under (x, y) that is Dropable and not the source.
Object* droptarget(Object* root, Object* source, LONG x, LONG y) {
  MUI_AreaData* d = muiAreaData(root);
  if (!d || !(d->mad_Flags & MADF_SHOWN) || !inbox(root, x, y)) return nullptr;
  for (Object* c : children(root))
    if (Object* hit = droptarget(c, source, x, y)) return hit;
  return root != source && get(root, MUIA_Dropable) ? root : nullptr;
}

// Asks the object under the pointer once each time the pointer comes onto it.
void query(dragstate& s, Object* root, LONG x, LONG y) {
  Object* t = droptarget(root, s.source, x, y);
  if (t == s.target) return;
  s.target = t;
  s.accepted = t && DoMethod(t, MUIM_DragQuery, s.source) == MUIV_DragQuery_Accept;
}

void end(dragstate& s) {
  s.source = nullptr;
  s.active = false;
  s.target = nullptr;
  s.accepted = false;
}

}  // namespace

void dragpress(dragstate& s, Object* root, const IntuiMessage* imsg) {
  end(s);
  if (!root || !imsg) return;
  s.source = hittest(root, imsg->MouseX, imsg->MouseY, draggable);
  s.x0 = imsg->MouseX;
  s.y0 = imsg->MouseY;
}

bool dragmove(dragstate& s, Object* root, const IntuiMessage* imsg) {
  if (!s.source || !root || !imsg) return false;
  if (!s.active) {
    if (std::abs(imsg->MouseX - s.x0) <= MUI_DRAG_THRESHOLD && std::abs(imsg->MouseY - s.y0) <= MUI_DRAG_THRESHOLD)
      return false;
    s.active = true;
  }
  query(s, root, imsg->MouseX, imsg->MouseY);
  return true;
}

bool dragrelease(dragstate& s, Object* root, const IntuiMessage* imsg) {
  if (!s.active) {
    end(s);
    return false;
  }
  if (root && imsg) {
    query(s, root, imsg->MouseX, imsg->MouseY);  // a release without a move onto it first
    if (s.target && s.accepted) {
      Object* source = s.source;
      Object* target = s.target;
      end(s);
      ++s.drops;
      s.lastdrop = target;
      DoMethod(target, MUIM_DragDrop, source, LONG(imsg->MouseX), LONG(imsg->MouseY));
      return true;
    }
  }
  end(s);
  return true;
}

void dragforget(dragstate& s, Object* obj) {
  if (!obj) return;
  if (s.source == obj) end(s);
  if (s.target == obj) s.target = nullptr, s.accepted = false;
  if (s.lastdrop == obj) s.lastdrop = nullptr;
}

}  // namespace platform::mui
