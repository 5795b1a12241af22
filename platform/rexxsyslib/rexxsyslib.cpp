// rexxsyslib.library: messages and argument strings, and the fake desktop.
#include "platform/rexxsyslib/rexxsyslib.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/exec/boot.h"
#include "platform/exec/faults.h"
#include "platform/rexxsyslib/desktop.h"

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
  // The fault point lets a test make this call fail just as it does when memory runs out, so
  // callers have one NULL case to handle.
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
  // The limit itself is accepted: 65535 bytes pass and 65536 are refused. The caller must have
  // length readable bytes at string, because the copy goes by length and does not stop at a zero.
  if (!string || length > maxargstring || platform::faultpoint("CreateArgstring")) return nullptr;
  // One block holds header, text and closing zero, so "RAM:" with length 4 takes sizeof(argheader)
  // + 5 bytes.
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

// Steps back from the text to its header and checks the mark there. NULL or a wrong mark gives
// NULL, which makes deleting a no-op and the length 0.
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

// Shared by the port's process, which runs the handler, and the task that drives the test; lock
// guards commands, mode and failcode.
struct fakedesktop::impl {
  mutable std::mutex lock;
  std::vector<std::string> commands;
  answer mode = answer::ok;
  LONG failcode = 10;
  std::unique_ptr<desktopport> port;
};

fakedesktop::fakedesktop(const char* portname) : d(new impl) {
  // The handler captures the impl pointer by value, so the impl must outlive the port.
  d->port = std::make_unique<desktopport>(portname ? portname : "AMBIENT", [d = d](const char* text) -> std::optional<LONG> {
    std::lock_guard g(d->lock);
    d->commands.emplace_back(text);
    switch (d->mode) {
      case answer::ok: return parsedesktopcommand(text).rc;
      case answer::fail: return d->failcode;
      case answer::never: return std::nullopt;
    }
    return RC_OK;
  });
}

fakedesktop::~fakedesktop() {
  // The port has to stop before the impl is deleted, since until then its handler may still lock
  // and fill it.
  d->port.reset();
  delete d;
}

bool fakedesktop::ok() const { return d->port->ok(); }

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
