// rexxsyslib.library: messages and argument strings, and the fake desktop.
#include "platform/rexxsyslib/rexxsyslib.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/dos/dos.h"
#include "platform/exec/boot.h"
#include "platform/exec/faults.h"

namespace {

// An argument string: its length in front of the text.
struct argheader {
  ULONG length;
  ULONG magic;
};
constexpr ULONG argmagic = 0x52585341;  // "RXSA"

[[maybe_unused]] const bool registered = [] {
  platform::addbuiltinlibrary("rexxsyslib.library", 50, 1);
  return true;
}();

}  // namespace

RexxMsg* CreateRexxMsg(MsgPort* port, CONST_STRPTR extension, CONST_STRPTR host) {
  if (!port || platform::faultpoint("CreateRexxMsg")) return nullptr;
  auto* m = static_cast<RexxMsg*>(AllocVec(sizeof(RexxMsg), MEMF_CLEAR));
  if (!m) return nullptr;
  m->rm_Node.mn_Node.ln_Type = NT_MESSAGE;
  m->rm_Node.mn_ReplyPort = port;
  m->rm_Node.mn_Length = UWORD(sizeof(RexxMsg));
  m->rm_CommAddr = const_cast<STRPTR>(host);
  m->rm_FileExt = const_cast<STRPTR>(extension);
  return m;
}

void DeleteRexxMsg(RexxMsg* msg) { FreeVec(msg); }

STRPTR CreateArgstring(CONST_STRPTR string, ULONG length) {
  if (!string || length > maxargstring || platform::faultpoint("CreateArgstring")) return nullptr;
  auto* block = static_cast<UBYTE*>(AllocVec(ULONG(sizeof(argheader) + length + 1), MEMF_CLEAR));
  if (!block) return nullptr;
  auto* h = reinterpret_cast<argheader*>(block);
  h->length = length;
  h->magic = argmagic;
  char* text = reinterpret_cast<char*>(block + sizeof(argheader));
  std::memcpy(text, string, length);
  text[length] = 0;
  return text;
}

static argheader* headerof(CONST_STRPTR a) {
  if (!a) return nullptr;
  auto* h = reinterpret_cast<argheader*>(const_cast<char*>(a) - sizeof(argheader));
  return h->magic == argmagic ? h : nullptr;
}

void DeleteArgstring(STRPTR argstring) {
  if (argheader* h = headerof(argstring)) {
    h->magic = 0;
    FreeVec(h);
  }
}

ULONG LengthArgstring(CONST_STRPTR argstring) {
  argheader* h = headerof(argstring);
  return h ? h->length : 0;
}

namespace platform {

struct fakedesktop::impl {
  std::string name;
  mutable std::mutex lock;
  std::vector<std::string> commands;
  answer mode = answer::ok;
  LONG failcode = 10;
  Process* process = nullptr;
  std::atomic<int> started{0};  // 1 running, -1 could not make its port

  static LONG run(APTR arg, APTR) {
    auto* d = static_cast<impl*>(arg);
    MsgPort* port = CreateMsgPort();
    bool taken = false;
    if (port) {
      Forbid();
      taken = FindPort(d->name.c_str()) != nullptr;
      if (!taken) {
        port->mp_Node.ln_Name = d->name.c_str();
        AddPort(port);
      }
      Permit();
    }
    if (!port || taken) {
      DeleteMsgPort(port);
      d->started = -1;
      return 1;
    }
    d->started = 1;
    std::vector<RexxMsg*> kept;
    for (;;) {
      ULONG got = Wait((1u << port->mp_SigBit) | SIGBREAKF_CTRL_C);
      while (Message* m = GetMsg(port)) {
        auto* rm = reinterpret_cast<RexxMsg*>(m);
        answer a;
        {
          std::lock_guard g(d->lock);
          d->commands.emplace_back(rm->rm_Args[0] ? rm->rm_Args[0] : "");
          a = d->mode;
          rm->rm_Result1 = a == answer::fail ? d->failcode : 0;
        }
        rm->rm_Result2 = 0;
        if (a == answer::never) kept.push_back(rm);
        else ReplyMsg(m);
      }
      if (got & SIGBREAKF_CTRL_C) break;
    }
    Forbid();
    RemPort(port);
    Permit();
    while (Message* m = GetMsg(port)) kept.push_back(reinterpret_cast<RexxMsg*>(m));
    for (RexxMsg* rm : kept) {
      rm->rm_Result1 = 20;
      ReplyMsg(&rm->rm_Node);
    }
    DeleteMsgPort(port);
    return 0;
  }
};

fakedesktop::fakedesktop(const char* portname) : d(new impl) {
  d->name = portname ? portname : "AMBIENT";
  d->process = CreateNewProcTags(NP_Entry, IPTR(&impl::run), NP_Name, IPTR("fake desktop"), NP_Arg1, IPTR(d),
                                 TAG_DONE);
  if (!d->process) return;
  // Wait until its port is up (or refused), so that a command sent next finds it.
  while (d->started == 0) Delay(1);
}

fakedesktop::~fakedesktop() {
  if (d->process) {
    if (d->started == 1) Signal(&d->process->pr_Task, SIGBREAKF_CTRL_C);
    waitprocess(d->process);
  }
  delete d;
}

bool fakedesktop::ok() const { return d->process && d->started == 1; }

void fakedesktop::setanswer(answer a, LONG failcode) {
  std::lock_guard g(d->lock);
  d->mode = a;
  d->failcode = failcode;
}

std::vector<std::string> fakedesktop::commands() const {
  std::lock_guard g(d->lock);
  return d->commands;
}

}  // namespace platform
