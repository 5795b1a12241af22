// The desktop's command port, its commands and the live desktop (see desktop.h).
#include "platform/rexxsyslib/desktop.h"

#include "platform/openurl/openurl.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/sysroot.h"
#include "platform/exec/boot.h"
#include "platform/rexxsyslib/rexxsyslib.h"

// Runs a named message port in its own process, where each command is parsed, checked and carried
// out. For the live desktop a command goes through parsedesktopcommand, then desktopdrawer, which
// turns the drawer into a real host folder inside the system's volumes, and then to the opener.
// The port's process and its owner share one record, with atomic flags for starting and stopping.
// The live port and the opener share a lock that must not be held while a running port is
// destroyed, because the command handler takes it as well.
extern char** environ;

namespace platform {

struct desktopport::impl {
  std::string name;
  handler handle;
  Process* process = nullptr;
  std::atomic<int> started{0};  // 1 running, -1 could not make its port
  // True from the process's start until its port is gone; the destructor signals and waits only
  // while it is set.
  std::atomic<bool> running{false};

  static LONG run(APTR arg, APTR) {
    auto* d = static_cast<impl*>(arg);
    d->running = true;
    MsgPort* port = CreateMsgPort();
    bool taken = false;
    if (port) {
      // The search and the AddPort sit under one Forbid, so two processes cannot both find the
      // name free and add it.
      Forbid();
      taken = FindPort(d->name.c_str()) != nullptr;
      if (!taken) {
        // The port borrows the string, so the record must outlive the port.
        port->mp_Node.ln_Name = d->name.c_str();
        AddPort(port);
      }
      Permit();
    }
    if (!port || taken) {
      DeleteMsgPort(port);
      // Cleared before started is set: the constructor returns as soon as started changes, and a
      // destructor run right after must not signal a process that is ending.
      d->running = false;
      d->started = -1;
      return 1;
    }
    d->started = 1;
    std::vector<RexxMsg*> kept;
    for (;;) {
      const ULONG got = Wait((1u << port->mp_SigBit) | SIGBREAKF_CTRL_C);
      // One signal can stand for several messages, so the port is emptied before waiting again. A
      // message that came with the stop signal is still handled.
      while (Message* m = GetMsg(port)) {
        auto* rm = reinterpret_cast<RexxMsg*>(m);
        // An empty result means the handler left the command unanswered. The message is kept and
        // replied with RC_FATAL when the port closes.
        std::optional<LONG> rc;
        try {
          // A missing argument reaches the handler as an empty string; without a handler each
          // command gets RC_OK.
          rc = d->handle ? d->handle(rm->rm_Args[0] ? rm->rm_Args[0] : "") : std::optional<LONG>(RC_OK);
        } catch (...) {
          rc = RC_FATAL;  // nothing escapes the port's process
        }
        rm->rm_Result2 = 0;
        if (!rc) {
          kept.push_back(rm);
          continue;
        }
        rm->rm_Result1 = *rc;
        ReplyMsg(m);
      }
      if (got & SIGBREAKF_CTRL_C) break;
    }
    // Removed from the public list first, so no new sender can find the port. What is still queued
    // is then collected and answered, since a sender left without a reply could wait forever.
    Forbid();
    RemPort(port);
    Permit();
    while (Message* m = GetMsg(port)) kept.push_back(reinterpret_cast<RexxMsg*>(m));
    for (RexxMsg* rm : kept) {
      rm->rm_Result1 = RC_FATAL;
      ReplyMsg(&rm->rm_Node);
    }
    DeleteMsgPort(port);
    // The last use of d here; once this reads false the destructor may delete the record without
    // waiting.
    d->running = false;
    return 0;
  }
};

// Returns only when the process has its port or has given up, so ok() is settled from then on. A
// name already in use leaves ok() false.
desktopport::desktopport(const char* portname, handler h) : d(new impl) {
  d->name = portname ? portname : "AMBIENT";
  d->handle = std::move(h);
  d->process = CreateNewProcTags(NP_Entry, IPTR(&impl::run), NP_Name, IPTR("desktop port"), NP_Arg1, IPTR(d),
                                 TAG_DONE);
  if (!d->process) return;
  while (d->started == 0) Delay(1);
}

desktopport::~desktopport() {
  // A process that already ended (refused its port, or stopped by a shutdown) is left alone: its
  // record may be gone with the shutdown.
  if (d->process && d->running) {
    Signal(&d->process->pr_Task, SIGBREAKF_CTRL_C);
    waitprocess(d->process);
  }
  delete d;
}

bool desktopport::ok() const { return d->process && d->started == 1; }

// ---- commands ----------------------------------------------------------------------------------

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

desktopcommand refuse(desktopcommand c, const char* why) {
  c.rc = RC_ERROR;
  c.error = why;
  return c;
}

}  // namespace

desktopcommand parsedesktopcommand(const char* text) {
  desktopcommand c;
  if (!text) return refuse(c, "no command");
  const std::string s = text;
  size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  const size_t verbstart = i;
  while (i < s.size() && !blank(s[i])) ++i;
  for (size_t k = verbstart; k < i; ++k) c.verb += char(std::tolower(static_cast<unsigned char>(s[k])));
  if (c.verb.empty()) return refuse(c, "no command");
  if (c.verb != "loaduri") return refuse(c, "unknown command");
  while (i < s.size() && blank(s[i])) ++i;
  if (i < s.size() && s[i] == '"') {
    // Quotes let the URI hold blanks. There is no escape, so the next quote ends it.
    const size_t close = s.find('"', i + 1);
    if (close == std::string::npos) return refuse(c, "unmatched quote");
    c.uri = s.substr(i + 1, close - i - 1);
    i = close + 1;
  } else {
    const size_t start = i;
    while (i < s.size() && !blank(s[i])) ++i;
    c.uri = s.substr(start, i - start);
  }
  while (i < s.size() && blank(s[i])) ++i;
  if (i < s.size()) return refuse(c, "text after the URI");
  if (c.uri.empty()) return refuse(c, "no URI");
  for (char ch : c.uri)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return refuse(c, "a control character in the URI");
  if (c.uri.size() < 7 || strncasecmp(c.uri.c_str(), "file://", 7) != 0) return refuse(c, "not a file:// URI");
  const std::string rest = c.uri.substr(7);
  const size_t q = rest.find('?');
  // Without a question mark q is npos, and the whole rest is the drawer.
  c.drawer = rest.substr(0, q);
  if (c.drawer.empty()) return refuse(c, "no drawer");
  if (c.drawer.find(':') == std::string::npos) return refuse(c, "the drawer names no volume");
  if (q != std::string::npos) {
    const std::string query = rest.substr(q + 1);
    size_t start = 0;
    // The last pair sets start to size + 1, which ends the loop. Pairs without '=' and unknown
    // keys are skipped, and a repeated key keeps its last value.
    while (start <= query.size()) {
      size_t amp = query.find('&', start);
      if (amp == std::string::npos) amp = query.size();
      const std::string pair = query.substr(start, amp - start);
      const size_t eq = pair.find('=');
      if (eq != std::string::npos) {
        const std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
        if (strcasecmp(key.c_str(), "mode") == 0) c.mode = value;
        else if (strcasecmp(key.c_str(), "view") == 0) c.view = value;
      }
      start = amp + 1;
    }
  }
  c.rc = RC_OK;
  return c;
}

namespace {

bool within(const std::filesystem::path& p, const std::filesystem::path& folder) {
  // An empty folder has no parts to compare, so the loop would accept every path.
  if (folder.empty()) return false;
  auto pi = p.begin();
  for (auto fi = folder.begin(); fi != folder.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // a trailing separator
    // Whole path parts are compared, not characters: /a/bc is not within /a/b, while /a/b itself
    // is.
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

}  // namespace

LONG desktopdrawer(const std::string& drawer, std::string& host, std::string& error) {
  namespace fs = std::filesystem;
  host.clear();
  const resolvedpath r = resolve(drawer.c_str());
  if (!r.ok || r.nil || !r.exists) {
    error = "no such drawer";
    return RC_ERROR;
  }
  std::error_code ec;
  // Resolves symbolic links and "..", so the volume check below judges the folder's real place.
  const fs::path canon = fs::canonical(r.host, ec);
  if (ec || !fs::is_directory(canon, ec)) {
    error = "not a drawer";
    return RC_ERROR;
  }
  const fs::path root = fs::canonical(sysrootfolder(), ec);
  bool inside = !ec && within(canon, root);
  // A volume's folder may lie outside the system root, so each is tried until one holds the
  // drawer; those that do not resolve are passed over.
  for (const std::string& v : volumenames()) {
    if (inside) break;
    const resolvedpath top = resolve((v + ":").c_str());
    if (!top.ok || top.nil || !top.exists) continue;
    const fs::path folder = fs::canonical(top.host, ec);
    inside = !ec && within(canon, folder);
  }
  if (!inside) {
    error = "outside the system's volumes";
    return RC_ERROR;
  }
  host = canon.string();
  return RC_OK;
}

// ---- the live desktop --------------------------------------------------------------------------

namespace {

bool spawnopener(const std::string& path) {
  // The variable's presence alone counts, whatever its value. The false result makes the command
  // end with RC_FATAL.
  return !std::getenv("KESTREL_TESTING") && spawnhostopener(path);
}

struct livestate {
  std::mutex lock;
  std::unique_ptr<desktopport> port;
  desktopopener opener;
};

livestate& live() {
  static auto* s = new livestate;
  return *s;
}

[[maybe_unused]] const bool registered = [] {
  atshutdown([] {
    // Declared outside the locked block, so the port is destroyed after the lock is released; its
    // process may need the lock to finish a command.
    std::unique_ptr<desktopport> port;
    {
      std::lock_guard g(live().lock);
      port = std::move(live().port);
      live().opener = nullptr;
    }
  });
  return true;
}();

void refused(const char* text, const std::string& why) {
  const IPTR args[] = {IPTR(text ? text : ""), IPTR(why.c_str())};
  KPrintFArgs("desktop: refused \"%s\": %s\n", args);
}

}  // namespace

LONG livedesktopcommand(const char* text) {
  const desktopcommand c = parsedesktopcommand(text);
  if (c.rc != RC_OK) {
    refused(text, c.error);
    return c.rc;
  }
  std::string host, why;
  if (desktopdrawer(c.drawer, host, why) != RC_OK) {
    refused(text, why);
    return RC_ERROR;
  }
  desktopopener open;
  {
    std::lock_guard g(live().lock);
    // Copied so that the opener runs without the lock; a change made meanwhile applies from the
    // next command.
    open = live().opener;
  }
  if (!(open ? open(host) : spawnopener(host))) {
    refused(text, "the opener did not start");
    return RC_FATAL;
  }
  return RC_OK;
}

bool startlivedesktop() {
  std::lock_guard g(live().lock);
  if (live().port) return true;
  auto port = std::make_unique<desktopport>("AMBIENT", [](const char* text) -> std::optional<LONG> {
    return livedesktopcommand(text);
  });
  // A port that failed to start has no running process, so destroying it under the lock waits for
  // nothing.
  if (!port->ok()) return false;
  live().port = std::move(port);
  return true;
}

void stoplivedesktop() {
  std::unique_ptr<desktopport> port;
  {
    std::lock_guard g(live().lock);
    port = std::move(live().port);
  }
  // Stopped outside the lock: the port's process may be taking the opener meanwhile.
}

bool livedesktoprunning() {
  std::lock_guard g(live().lock);
  return live().port != nullptr;
}

// An empty opener brings back the default, spawnopener.
void setdesktopopener(desktopopener opener) {
  std::lock_guard g(live().lock);
  live().opener = std::move(opener);
}

}  // namespace platform
