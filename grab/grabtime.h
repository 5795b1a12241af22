// The time stamp of one save: the clock read once, and the texts the file name, the overlay
// text and the post-grab command are made from.
//
// grabtime reads the date stamp as seconds since the system's epoch (days x 86400 + minutes x 60
// + ticks / 50), in 64 bits, so it does not wrap in 2038 or 2046. grabtimetexts turns seconds into
// the eight texts: year "%04.4ld", month, day, hour, minute and second "%02.2ld", the date
// (year month day, "20210314") and the time (hour minute second, "090530"). No state.
#pragma once

#include "platform/exec/types.h"

struct grabtimes {
  char year[12], month[12], day[12], hour[12], minute[12], second[12];
  char date[100];  // 20210314
  char time[100];  // 090530
};

QUAD grabtime();
void grabtimetexts(QUAD seconds, grabtimes* t);
