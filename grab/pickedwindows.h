// The windows picked in a multi-window pick, in pick order, each shown by a marker window.
//
// A node (task pool) holds the window's identity, its layer, its marker, its box and title as
// they were when it was picked. findpicked looks a window up by identity (pointer and serial),
// so a new window at a picked one's address is not taken for it. droppickedgone drops the
// windows that closed since they were picked (their markers closed too). A marker that cannot
// open leaves the window picked without one.
#pragma once

#include "grab/grabcommon.h"
#include "grab/grabjob.h"
#include "grab/liveness.h"

struct pickednode {
  MinNode node;
  windowref window;
  Layer* layer;
  Window* marker;
  grabbox box;
  char title[GRABJOB_TITLESIZE];
};

struct pickedlist {
  MinList list;
  LONG count;
};

void initpicked(pickedlist* l);
pickednode* findpicked(pickedlist* l, windowref window);
// Picks the window (its marker covers its box); NULL when it is gone or no node can be had.
pickednode* pick(pickedlist* l, screenref screen, windowref window);
void unpick(pickedlist* l, pickednode* n);
void droppickedgone(pickedlist* l, screenref screen);
pickednode* firstpicked(pickedlist* l);
pickednode* nextpicked(pickednode* n);
// The node's box: its marker's when it has one, else the one taken at the pick.
grabbox pickedbox(const pickednode* n);
void closepickedmarker(pickednode* n);
void freepicked(pickedlist* l);  // closes the markers left
