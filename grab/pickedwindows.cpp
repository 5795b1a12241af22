// The picked windows of a multi-window pick.
#include "grab/pickedwindows.h"

#include "frame/runtime.h"
#include "grab/selectwindows.h"

void initpicked(pickedlist* l) {
  NewMinList(&l->list);
  l->count = 0;
}

pickednode* firstpicked(pickedlist* l) {
  // An empty list's head points at the list's own end marker, whose successor is NULL, so that
  // marker must not be returned as an entry. The cast needs node to be the first member of
  // pickednode.
  MinNode* n = l->list.mlh_Head;
  return n->mln_Succ ? reinterpret_cast<pickednode*>(n) : nullptr;
}

pickednode* nextpicked(pickednode* n) {
  MinNode* next = n->node.mln_Succ;
  return next && next->mln_Succ ? reinterpret_cast<pickednode*>(next) : nullptr;
}

pickednode* findpicked(pickedlist* l, windowref window) {
  for (pickednode* n = firstpicked(l); n; n = nextpicked(n))
    if (n->window.window == window.window && n->window.serial == window.serial) return n;
  return nullptr;
}

// Does not look for an existing entry; findpicked does that. A marker that could not be opened
// does not fail the pick: the entry is listed without one.
pickednode* pick(pickedlist* l, screenref screen, windowref window) {
  windowsnapshot w;
  if (!snapshotwindow(window, &w)) return nullptr;
  auto* n = static_cast<pickednode*>(taskalloc(sizeof(pickednode)));
  if (!n) return nullptr;
  n->window = window;
  n->layer = w.layer;
  n->box = {w.left, w.top, w.width, w.height};
  grabjobcopytext(n->title, sizeof n->title, w.title);
  n->marker = openmarkwindow(screen, w.left, w.top, w.width, w.height, MARKER_OPACITY, MARKER_COLOUR);
  AddTailMinList(&l->list, &n->node);
  l->count++;
  return n;
}

// Clearing the pointer makes pickedbox fall back to the box stored at the pick.
void closepickedmarker(pickednode* n) {
  closegrabwindow(n->marker);
  n->marker = nullptr;
}

// n is freed here, so a loop must fetch its successor beforehand, as droppickedgone does.
void unpick(pickedlist* l, pickednode* n) {
  closepickedmarker(n);
  RemoveMinNode(&n->node);
  taskfree(n);
  l->count--;
}

void droppickedgone(pickedlist* l, screenref screen) {
  for (pickednode* n = firstpicked(l); n;) {
    pickednode* next = nextpicked(n);
    // This also drops a window that is open but on another screen.
    if (!windowstillopen(screen, n->window)) unpick(l, n);
    n = next;
  }
}

// An open marker's present position and size win over the box from the time of the pick.
grabbox pickedbox(const pickednode* n) {
  if (n->marker) return {n->marker->LeftEdge, n->marker->TopEdge, n->marker->Width, n->marker->Height};
  return n->box;
}

void freepicked(pickedlist* l) {
  while (pickednode* n = firstpicked(l)) unpick(l, n);
}
