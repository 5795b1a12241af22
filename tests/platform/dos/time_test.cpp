/*
 * Checks that DateStamp and Delay follow the platform's virtual clock, and that file dates come
 * out as local date stamps.
 */
#include "platform/dos/dos.h"
#include "tests/support/platformtest.h"

using DosTime = platformtest;  // a fixed wall time on the autoadvance clock

TEST_F(DosTime, DateStampAndDelayReadThePlatformClock) {
  struct DateStamp ds;
  EXPECT_EQ(DateStamp(&ds), &ds);
  EXPECT_EQ(ds.ds_Days, 17000);
  EXPECT_EQ(ds.ds_Minute, 12 * 60);
  EXPECT_EQ(ds.ds_Tick, 0);
  uint64_t before = platform::now();
  Delay(30);
  // A tick is 1/50 second and now counts microseconds: 30 ticks are 600000.
  EXPECT_EQ(platform::now() - before, 600000u);
  Delay(3600 * 50);  // an hour, on the virtual clock
  DateStamp(&ds);
  EXPECT_EQ(ds.ds_Minute, 13 * 60);
  // The 30 ticks of the first Delay are still there after the full hour.
  EXPECT_EQ(ds.ds_Tick, 30);
  Delay(0);
  EXPECT_EQ(DateStamp(nullptr), nullptr);
}

TEST_F(DosTime, FileDatesAreLocalDateStamps) {
  ASSERT_TRUE(writefile("RAM:f", "x"));
  BPTR l = Lock("RAM:f", SHARED_LOCK);
  FileInfoBlock fib;
  ASSERT_TRUE(Examine(l, &fib));
  UnLock(l);
  time_t t = time(nullptr);
  struct tm tm;
  localtime_r(&t, &tm);
  // Shifts the host's time to local time and to the day count's starting point; the 120 seconds of
  // tolerance cover the time between writing and checking.
  long long local = (long long)t + tm.tm_gmtoff - 252460800LL;
  EXPECT_NEAR(fib.fib_Date.ds_Days * 86400LL + fib.fib_Date.ds_Minute * 60LL + fib.fib_Date.ds_Tick / 50, local, 120);
}
