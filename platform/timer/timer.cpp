// timer.device: requests in flight are events of the virtual clock, kept per request address
// only while in flight (a memcpy of an opened request is a new request).
#include <map>
#include <mutex>

#include "platform/exec/boot.h"
#include "platform/exec/kernel.h"
#include "platform/timer/clock.h"
#include "platform/timer/timer.h"

namespace {

// One request waiting on the clock. event is the id cancelevent takes; serial tells this sending
// from an earlier one at the same address, so a late callback cannot complete a request that was
// aborted and sent again.
struct inflight {
  uint64_t serial;
  uint64_t event;
};

// pending and serial are read and changed under lock. io_Unit points at an element of units, so
// its index there is the unit number.
struct timerstate {
  std::mutex lock;
  std::map<IORequest*, inflight> pending;
  uint64_t serial = 0;
  Unit units[5]{};
};

// Allocated once and not deleted, so a clock callback can still take the lock while static objects
// are being destroyed at exit.
timerstate& state() {
  static auto* s = new timerstate;
  return *s;
}

// io_Error goes in before ReplyMsg, because after the reply the request is back with its sender,
// who may reuse or free it. With IOF_QUICK still set no message is sent and the sender has the
// result when BeginIO returns.
void complete(IORequest* io, BYTE error) {
  io->io_Error = error;
  if (!(io->io_Flags & IOF_QUICK)) ReplyMsg(&io->io_Message);
}

void timeropen(Device* dev, IORequest* io, ULONG unit, ULONG) {
  if (unit > UNIT_WAITECLOCK || (io->io_Message.mn_Length != 0 && io->io_Message.mn_Length < sizeof(TimeRequest))) {
    io->io_Error = IOERR_OPENFAIL;
    return;
  }
  io->io_Unit = &state().units[unit];
  io->io_Error = 0;
  dev->dd_Library.lib_OpenCnt++;
  state().units[unit].unit_OpenCnt++;
}

BPTR timerclose(Device* dev, IORequest* io) {
  if (dev->dd_Library.lib_OpenCnt) dev->dd_Library.lib_OpenCnt--;
  for (Unit& u : state().units)
    if (io->io_Unit == &u && u.unit_OpenCnt) u.unit_OpenCnt--;
  return 0;
}

BPTR timerexpunge(Device* dev) {
  if (dev->dd_Library.lib_OpenCnt) {
    dev->dd_Library.lib_Flags |= LIBF_DELEXP;
    return 0;
  }
  Remove(&dev->dd_Library.lib_Node);
  platform::freelibrary(&dev->dd_Library);
  return 0;
}

// Turns tr_time into microseconds since boot, the scale scheduleat wants. Ticks run at 1,000,000
// Hz, so E-clock values need no scaling: tv_secs 1 with tv_micro 0 means 4,294,967,296
// microseconds.
uint64_t deadlineof(IORequest* io) {
  auto* tr = reinterpret_cast<TimeRequest*>(io);
  uint64_t now = platform::now();
  ULONG unit = ULONG(io->io_Unit - state().units);
  uint64_t secs = tr->tr_time.tv_secs, micro = tr->tr_time.tv_micro;
  switch (unit) {
    case UNIT_ECLOCK:  // tr_time holds E-clock ticks: tv_secs the high word, tv_micro the low
      return now + ((secs << 32) | micro);
    case UNIT_WAITECLOCK:
      return (secs << 32) | micro;
    case UNIT_WAITUNTIL: {
      int64_t target = int64_t(secs * 1000000 + micro);
      int64_t delta = target - platform::walltime();
      // A wall time already reached becomes now, so the request completes at once instead of a
      // negative delta turning into a huge unsigned wait.
      return delta <= 0 ? now : now + uint64_t(delta);
    }
    default:
      return now + secs * 1000000 + micro;
  }
}

void timerbeginio(Device*, IORequest* io) {
  auto* tr = reinterpret_cast<TimeRequest*>(io);
  switch (io->io_Command) {
    case TR_ADDREQUEST: {
      uint64_t when = deadlineof(io);
      if (when <= platform::now()) {
        complete(io, 0);
        return;
      }
      // Completion now comes later, so the flag must be off before the event can run; complete
      // then replies by message.
      io->io_Flags &= ~IOF_QUICK;
      timerstate& s = state();
      // Held across scheduleat and the insertion into pending: an event that fires at once on the
      // clock's thread waits here and then finds its entry.
      std::lock_guard<std::mutex> g(s.lock);
      uint64_t serial = ++s.serial;
      uint64_t ev = platform::scheduleat(when, [io, serial] {
        timerstate& st = state();
        {
          std::lock_guard<std::mutex> g2(st.lock);
          auto it = st.pending.find(io);
          if (it == st.pending.end() || it->second.serial != serial) return;  // aborted meanwhile
          st.pending.erase(it);
        }
        // Outside the lock, so a task woken by the reply can send or abort requests straight away.
        complete(io, 0);
      });
      s.pending[io] = inflight{serial, ev};
      return;
    }
    case TR_GETSYSTIME:
      GetSysTime(&tr->tr_time);
      complete(io, 0);
      return;
    case TR_SETSYSTIME:
      platform::setwalltime(int64_t(tr->tr_time.tv_secs) * 1000000 + tr->tr_time.tv_micro);
      complete(io, 0);
      return;
    default:
      complete(io, IOERR_NOCMD);
  }
}

LONG timerabortio(Device*, IORequest* io) {
  timerstate& s = state();
  {
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.pending.find(io);
    if (it == s.pending.end()) return -1;  // completed already (or never sent)
    // The result is not needed. If the event is already running, it finds no entry with its serial
    // once it gets the lock, and returns without a second reply.
    platform::cancelevent(it->second.event);
    s.pending.erase(it);
  }
  complete(io, IOERR_ABORTED);
  return 0;
}

const LIBFUNC timervectors[] = {
    reinterpret_cast<LIBFUNC>(timeropen),    reinterpret_cast<LIBFUNC>(timerclose),
    reinterpret_cast<LIBFUNC>(timerexpunge), nullptr,
    reinterpret_cast<LIBFUNC>(timerbeginio), reinterpret_cast<LIBFUNC>(timerabortio),
    reinterpret_cast<LIBFUNC>(-1)};

Library* timerinit(BPTR, ExecBase*) {
  return reinterpret_cast<Library*>(platform::makedevice(timervectors, TIMERNAME, 50, "timer.device 50.0 (virtual clock)"));
}

extern const Resident timerresident;
const Resident timerresident = {RTC_MATCHWORD, &timerresident, &timerresident + 1, RTF_PPC, 50, NT_DEVICE, 0,
                                TIMERNAME, "timer.device 50.0", reinterpret_cast<APTR>(timerinit), 0, nullptr};

[[maybe_unused]] const bool registered = [] {
  platform::addresident(&timerresident);
  // Requests still in flight at shutdown are forgotten (their clock events are gone).
  platform::atshutdown([] {
    std::lock_guard<std::mutex> g(state().lock);
    state().pending.clear();
  });
  return true;
}();

}  // namespace

void GetSysTime(TimeVal* dest) {
  if (!dest) return;
  int64_t w = platform::walltime();
  if (w < 0) w = 0;
  dest->tv_secs = ULONG(w / 1000000);
  dest->tv_micro = ULONG(w % 1000000);
}

ULONG ReadEClock(EClockVal* dest) {
  if (dest) {
    uint64_t t = platform::now();
    dest->ev_hi = ULONG(t >> 32);
    dest->ev_lo = ULONG(t);
  }
  return ECLOCK_FREQUENCY;
}

void AddTime(TimeVal* dest, const TimeVal* source) {
  if (!dest || !source) return;
  // The sum carries into the seconds: 1 s 700000 us plus 0 s 600000 us gives 1300000, so 2 s
  // 300000 us.
  uint64_t micro = uint64_t(dest->tv_micro) + source->tv_micro;
  dest->tv_secs += source->tv_secs + ULONG(micro / 1000000);
  dest->tv_micro = ULONG(micro % 1000000);
}

void SubTime(TimeVal* dest, const TimeVal* source) {
  if (!dest || !source) return;
  // Borrows a second first: 3 s 200000 us minus 1 s 500000 us becomes 2 s 1200000 us, then 1 s
  // 700000 us. dest must not be earlier than source, as the unsigned seconds would wrap.
  if (dest->tv_micro < source->tv_micro) {
    dest->tv_micro += 1000000;
    dest->tv_secs--;
  }
  dest->tv_micro -= source->tv_micro;
  dest->tv_secs -= source->tv_secs;
}

LONG CmpTime(const TimeVal* a, const TimeVal* b) {
  if (!a || !b) return 0;
  if (a->tv_secs != b->tv_secs) return a->tv_secs > b->tv_secs ? -1 : 1;
  if (a->tv_micro != b->tv_micro) return a->tv_micro > b->tv_micro ? -1 : 1;
  return 0;
}
