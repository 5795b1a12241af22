// Devices and I/O requests: the generic framework every device (timer.device, clipboard.device)
// plugs into through its vectors.
#include <cstring>
#include <mutex>
#include <string>

#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "platform/exec/kernel.h"

namespace platform {
// Routes I/O requests to devices through their vector tables and tracks completion by the
// request's node type and quick flag. Opening finds a device on the shared list, or initialises a
// resident, and binds it to the request; DoIO and SendIO then mark the request in flight and hand
// it to BeginIO. WaitIO and CheckIO read the node type under the message lock. List changes and
// the open, close and expunge vectors run under Forbid.
List& devicelist() {
  static List* l = [] {
    auto* list = new List;
    NewList(list);
    return list;
  }();
  return *l;
}
Library* initresident(CONST_STRPTR name, UBYTE type);  // libraries.cpp
void unloadseglist(BPTR seglist);
}  // namespace platform

IORequest* CreateIORequest(MsgPort* port, ULONG size) {
  // The upper limit comes from mn_Length being 16 bits wide: a size of 65536 would be stored as 0.
  if (!port || size < sizeof(IORequest) || size > 0xFFFF) return nullptr;
  if (platform::faultpoint("CreateIORequest")) return nullptr;
  auto* io = static_cast<IORequest*>(AllocVec(size, MEMF_PUBLIC | MEMF_CLEAR));
  if (!io) return nullptr;
  io->io_Message.mn_Node.ln_Type = NT_REPLYMSG;  // not in flight: WaitIO/CheckIO return at once
  io->io_Message.mn_ReplyPort = port;
  io->io_Message.mn_Length = UWORD(size);
  return io;
}

void DeleteIORequest(IORequest* io) {
  if (!io) return;
  FreeVec(io);
}

void AddDevice(Device* device) {
  if (!device) return;
  device->dd_Library.lib_Node.ln_Type = NT_DEVICE;
  Forbid();
  AddTail(&platform::devicelist(), &device->dd_Library.lib_Node);
  Permit();
}

BPTR RemDevice(Device* device) {
  if (!device) return 0;
  Forbid();
  BPTR seg = 0;
  try {
    // An expunge vector has to unlink the device itself; the plain Remove serves only devices
    // without one.
    if (auto expunge = libvector<DevExpungeFn>(&device->dd_Library, DEVV_EXPUNGE))
      seg = expunge(device);
    else
      Remove(&device->dd_Library.lib_Node);
  } catch (...) {
    seg = 0;
  }
  Permit();
  if (seg) platform::unloadseglist(seg);
  return seg;
}

BYTE OpenDevice(CONST_STRPTR name, ULONG unit, IORequest* io, ULONG flags) {
  if (!io) return IOERR_OPENFAIL;
  io->io_Device = nullptr;
  io->io_Unit = nullptr;
  // Failure is the preset, so every early return leaves the request marked unopened.
  io->io_Error = IOERR_OPENFAIL;
  if (!name || platform::faultpoint("OpenDevice") ||
      platform::faultpoint((std::string("OpenDevice:") + name).c_str()) || platform::isabsent(name))
    return IOERR_OPENFAIL;
  // Held across lookup, initialisation and the open vector, so RemDevice cannot take the device
  // away in between. Forbid nests, so an initialiser may call AddDevice here.
  Forbid();
  try {
    auto* dev = reinterpret_cast<Device*>(FindName(&platform::devicelist(), name));
    if (!dev) dev = reinterpret_cast<Device*>(platform::initresident(name, NT_DEVICE));
    auto open = dev ? libvector<DevOpenFn>(&dev->dd_Library, DEVV_OPEN) : nullptr;
    if (open) {
      io->io_Device = dev;
      // Success is assumed before the call; the open vector writes io_Error only to refuse.
      io->io_Error = 0;
      open(dev, io, unit, flags);
    }
  } catch (...) {
    io->io_Error = IOERR_OPENFAIL;
  }
  // Clearing the device makes a later CloseDevice on the failed request a no-op.
  if (io->io_Error) {
    io->io_Device = nullptr;
    io->io_Unit = nullptr;
  }
  Permit();
  return io->io_Error;
}

void CloseDevice(IORequest* io) {
  if (!io || !io->io_Device) return;
  Device* dev = io->io_Device;
  Forbid();
  BPTR seg = 0;
  try {
    if (auto close = libvector<DevCloseFn>(&dev->dd_Library, DEVV_CLOSE)) seg = close(dev, io);
  } catch (...) {
    seg = 0;
  }
  Permit();
  // A second CloseDevice on the same request now returns at once.
  io->io_Device = nullptr;
  io->io_Unit = nullptr;
  if (seg) platform::unloadseglist(seg);
}

void BeginIO(IORequest* io) {
  if (!io) return;
  auto begin = io->io_Device ? libvector<DevBeginIOFn>(&io->io_Device->dd_Library, DEVV_BEGINIO) : nullptr;
  if (!begin) {
    // No device: complete at once with an error, the way the caller asked.
    io->io_Error = IOERR_OPENFAIL;
    // A quick caller reads io_Error directly, so only a non-quick request gets a reply.
    if (!(io->io_Flags & IOF_QUICK)) ReplyMsg(&io->io_Message);
    return;
  }
  begin(io->io_Device, io);
}

BYTE DoIO(IORequest* io) {
  if (!io) return IOERR_OPENFAIL;
  // A request without a reply port gets a temporary one, so that the wait has a bit to sleep on.
  MsgPort temporary{};
  bool borrowed = !io->io_Message.mn_ReplyPort;
  if (borrowed) {
    BYTE bit = AllocSignal(-1);
    // Every user signal bit is taken, so there is nothing to sleep on and the request is never
    // started.
    if (bit < 0) return io->io_Error = IOERR_OPENFAIL;
    temporary.mp_Node.ln_Type = NT_MSGPORT;
    temporary.mp_Flags = PA_SIGNAL;
    temporary.mp_SigBit = UBYTE(bit);
    temporary.mp_SigTask = FindTask(nullptr);
    NewList(&temporary.mp_MsgList);
    io->io_Message.mn_ReplyPort = &temporary;
  }
  io->io_Flags = IOF_QUICK;
  // A reused request still carries NT_REPLYMSG from its last round; without this reset WaitIO
  // would take it as already finished.
  io->io_Message.mn_Node.ln_Type = NT_MESSAGE;
  BeginIO(io);
  // A device that finishes at once leaves the quick flag set; one that clears it will reply later.
  if (!(io->io_Flags & IOF_QUICK)) WaitIO(io);
  if (borrowed) {
    // The port lives on this stack frame, so the request must not keep pointing at it.
    io->io_Message.mn_ReplyPort = nullptr;
    FreeSignal(temporary.mp_SigBit);
  }
  return io->io_Error;
}

void SendIO(IORequest* io) {
  if (!io) return;
  io->io_Flags = 0;
  io->io_Message.mn_Node.ln_Type = NT_MESSAGE;
  BeginIO(io);
}

LONG AbortIO(IORequest* io) {
  if (!io || !io->io_Device) return -1;
  auto abort = libvector<DevAbortIOFn>(&io->io_Device->dd_Library, DEVV_ABORTIO);
  return abort ? abort(io->io_Device, io) : -1;
}

IORequest* CheckIO(IORequest* io) {
  if (!io) return nullptr;
  std::lock_guard<std::mutex> g(platform::messagelock());
  // Complete means either finished quickly or no longer NT_MESSAGE, which covers replied and
  // never-sent requests alike. The reply stays on its port until WaitIO or GetMsg takes it.
  if ((io->io_Flags & IOF_QUICK) || io->io_Message.mn_Node.ln_Type != NT_MESSAGE) return io;
  return nullptr;
}

BYTE WaitIO(IORequest* io) {
  if (!io) return IOERR_OPENFAIL;
  if (io->io_Flags & IOF_QUICK) return io->io_Error;
  // The port's bit may be set by another message or left over from an earlier one, so each wakeup
  // checks the request again.
  for (;;) {
    MsgPort* port = io->io_Message.mn_ReplyPort;
    {
      std::lock_guard<std::mutex> g(platform::messagelock());
      if (io->io_Message.mn_Node.ln_Type != NT_MESSAGE) {
        platform::takefromport_locked(port, &io->io_Message);
        return io->io_Error;
      }
    }
    if (!port) return io->io_Error;
    // A reply landing after the check is not lost, because signal bits stay set until taken. Bit
    // 31 gives the mask 0x80000000.
    Wait(1u << port->mp_SigBit);
  }
}

namespace platform {

Device* makedevice(const LIBFUNC* vectors, const char* name, UWORD version, const char* idstring) {
  Library* lib = MakeLibrary(vectors, nullptr, nullptr, sizeof(Device), 0);
  if (!lib) return nullptr;
  lib->lib_Node.ln_Type = NT_DEVICE;
  // The pointer is stored, not copied, so the name must outlive the device; idstring likewise.
  lib->lib_Node.ln_Name = name;
  lib->lib_Version = version;
  lib->lib_IdString = idstring;
  auto* device = reinterpret_cast<Device*>(lib);
  // Added last, so other tasks find the device only once its name and version are filled in.
  AddDevice(device);
  return device;
}

}  // namespace platform
