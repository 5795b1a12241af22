/*
 * Reads the system clock as one second count and formats such a count into texts, building date
 * and time from the fields already written.
 */
#include "grab/grabtime.h"

#include <cstdio>

#include "platform/dos/dos.h"
#include "platform/utility/utility.h"

QUAD grabtime() {
  struct DateStamp ds {};
  DateStamp(&ds);
  // Widening the days first keeps the product in 64 bits; the tick division drops fractions: 2
  // days, 1 minute, 149 ticks give 172862.
  return QUAD(ds.ds_Days) * 86400 + QUAD(ds.ds_Minute) * 60 + ds.ds_Tick / TICKS_PER_SECOND;
}

void grabtimetexts(QUAD seconds, grabtimes* t) {
  if (!t) return;
  ClockData cd{};
  Amiga2Date(seconds, &cd);
  std::snprintf(t->year, sizeof t->year, "%04u", unsigned(cd.year));
  std::snprintf(t->month, sizeof t->month, "%02u", unsigned(cd.month));
  std::snprintf(t->day, sizeof t->day, "%02u", unsigned(cd.mday));
  std::snprintf(t->hour, sizeof t->hour, "%02u", unsigned(cd.hour));
  std::snprintf(t->minute, sizeof t->minute, "%02u", unsigned(cd.min));
  std::snprintf(t->second, sizeof t->second, "%02u", unsigned(cd.sec));
  std::snprintf(t->date, sizeof t->date, "%s%s%s", t->year, t->month, t->day);
  std::snprintf(t->time, sizeof t->time, "%s%s%s", t->hour, t->minute, t->second);
}
