// The mouse pointer drawn into a grab, where it stood when the grab was taken.
//
// The pointer's image is the icon of its type in the pointer drawer ("Normal", "Busy", ...; type
// 2 has no pointer, other types are clamped to 0..16), with the hot spot from its HOTSPOTX and
// HOTSPOTY tool types (0 when absent); a type whose icon is missing falls back to "Normal". It is
// composited with its hot spot on the job's mouse position, at the job's pointer opacity,
// clipped to the picture. Every failure is silent: the pointer is left out.
#pragma once

#include <cstdint>

#include "grab/grabjob.h"
#include "platform/exec/types.h"

struct pointerimage {
  uint32_t* pixels;  // (width + 1) x (height + 1) ARGB, task-pooled
  WORD width, height;
  WORD hotx, hoty;
};

CONST_STRPTR pointertypename(LONG type);  // NULL for type 2
pointerimage* loadpointer(CONST_STRPTR drawer, LONG type);
BOOL loadpointerimage(CONST_STRPTR drawer, CONST_STRPTR name, pointerimage* record);
void freepointer(pointerimage* p);
void drawpointer(const grabjob* job, uint32_t* pixels, LONG width, LONG height);
