// SystemTagList: the command runner (its rules are in dos.h).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dos/dosinternal.h"
#include "platform/dos/sysroot.h"
#include "platform/exec/faults.h"

// Handed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace platform {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Counts asynchronous runs that have not finished. SystemTagList raises the count, finish() lowers
// it and waitcommands() sleeps until it is zero.
struct pendingruns {
  std::mutex lock;
  std::condition_variable changed;
  int count = 0;
};

pendingruns& pending() {
  static pendingruns* p = new pendingruns;  // never destroyed: waiter threads may outlive main
  return *p;
}

// Null stands for spawnrunner. It is atomic because runs on other threads may read it while it is
// being set.
std::atomic<commandrunner> installedrunner{nullptr};

// The state of one run. A synchronous run uses only the descriptors and leaves both handles 0, so
// they stay the caller's.
struct asynchrun {
  BPTR input = 0, output = 0;  // closed when the program ends
  int infd = -1, outfd = -1;   // the child's copies
};

void closedescriptors(asynchrun* run) {
  if (run->infd >= 0) ::close(run->infd);
  // Both fields hold the same descriptor when input and output are one handle. A second close
  // could hit a descriptor another thread has just opened.
  if (run->outfd >= 0 && run->outfd != run->infd) ::close(run->outfd);
  run->infd = run->outfd = -1;
}

// Ends an asynchronous run and frees its state, on the waiter thread or, when nothing started, on
// the caller's. The count drops last, so once waitcommands() returns the handles of the finished
// runs have been closed.
void finish(void* token) {
  auto* run = static_cast<asynchrun*>(token);
  closedescriptors(run);
  if (run->input) Close(run->input);
  if (run->output && run->output != run->input) Close(run->output);
  delete run;
  pendingruns& p = pending();
  {
    std::lock_guard guard(p.lock);
    --p.count;
  }
  p.changed.notify_all();
}

// The test for a regular file is needed because a folder can pass the X_OK check too.
bool executable(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(host.c_str(), X_OK) == 0;
}

// The host path of the program a command word names, or "" (IoErr set).
std::string findcommand(const std::string& word) {
  auto checked = [](const std::string& host, bool exists) -> std::string {
    if (!exists) {
      SetIoErr(ERROR_OBJECT_NOT_FOUND);
      return "";
    }
    if (!executable(host)) {
      SetIoErr(ERROR_FILE_NOT_OBJECT);
      return "";
    }
    return host;
  };
  // Words with a colon, or with a slash that is not the first character, are system paths. A
  // leading slash means an absolute host path here, whereas resolve() would take it as one drawer
  // up.
  if (word.find(':') != std::string::npos || (word.find('/') != std::string::npos && word[0] != '/')) {
    resolvedpath r = resolve(word.c_str());
    if (!r.ok || r.nil) {
      SetIoErr(r.ok ? ERROR_OBJECT_WRONG_TYPE : r.error);
      return "";
    }
    return checked(r.host, r.exists);
  }
  if (word[0] == '/') {
    struct stat st;
    return checked(word, ::stat(word.c_str(), &st) == 0);
  }
  // A bare word is sought in C: first and then along PATH. An entry in C: that cannot be executed
  // does not end the search.
  resolvedpath c = resolve(("C:" + word).c_str());
  if (c.ok && c.exists && executable(c.host)) return c.host;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  // Empty entries are skipped and do not mean the current folder. For "/usr/bin:/bin" p goes 0, 9,
  // 14, and 14 is past the length of 13, which ends the loop.
  for (size_t p = 0; p <= dirs.size();) {
    size_t e = dirs.find(':', p);
    if (e == std::string::npos) e = dirs.size();
    std::string dir = dirs.substr(p, e - p);
    if (!dir.empty() && executable(dir + "/" + word)) return dir + "/" + word;
    p = e + 1;
  }
  SetIoErr(ERROR_OBJECT_NOT_FOUND);
  return "";
}

// The default runner: posix_spawn, and a waiter thread for asynchronous runs.
LONG spawnrunner(const commandrun& run, void (*done)(void*), void* token) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (run.input >= 0) posix_spawn_file_actions_adddup2(&actions, run.input, 0);
  if (run.output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, run.output, 1);
    posix_spawn_file_actions_adddup2(&actions, run.output, 2);
  }
  // File actions run in the order added, so this has to follow the dup2 calls; before them it
  // would close their sources.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // the child gets 0, 1 and 2, nothing else
  // An empty path resolves to the current directory itself, so the child starts in the host folder
  // of the caller's current drawer.
  resolvedpath cwd = resolve("");
  if (cwd.ok && cwd.exists && !cwd.nil) posix_spawn_file_actions_addchdir_np(&actions, cwd.host.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A child inherits blocked and ignored signals. Clearing the mask and restoring these defaults
  // lets it react to a break or a closed pipe whatever the calling thread has set.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGCHLD, SIGHUP}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  // The pointers borrow from run.argv, which must stay unchanged until posix_spawn returns.
  for (const std::string& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, run.argv[0].c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    dos::hosterror(rc);
    return -1;
  }
  auto reap = [](pid_t child) -> LONG {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 20;  // killed by a signal: the system's "failure" level
  };
  if (!run.asynch) return reap(pid);
  // Everything is captured by value, because the caller's commandrun may be gone before the child
  // ends. The child is reaped before done runs.
  std::thread([pid, done, token, reap] {
    reap(pid);
    done(token);
  }).detach();
  return 0;
}

}  // namespace

// Fills words and, when asked, a flag per word that tells whether it was marked as text, so both
// vectors have the same length. Quotes count only at the start of a word: a"b is one word of three
// characters, while "a"b gives the two words a and b. A null or blank line gives no words and
// succeeds.
bool splitcommand(const char* line, std::vector<std::string>& words, std::vector<bool>* textwords) {
  words.clear();
  if (textwords) textwords->clear();
  if (!line) return true;
  const char* p = line;
  for (;;) {
    while (*p && blank(*p)) ++p;
    if (!*p) return true;
    std::string w;
    bool text = false;
    if (*p == '"') {
      ++p;
      // The text mark is recognised only right after the opening quote. quotecommandword() doubles
      // every star of the word, so a word that really begins with *T is not mistaken for it.
      if (p[0] == '*' && p[1] == 'T') text = true, p += 2;
      for (;;) {
        if (!*p) {
          SetIoErr(ERROR_UNMATCHED_QUOTES);
          words.clear();
          if (textwords) textwords->clear();
          return false;
        }
        char c = *p++;
        if (c == '"') break;
        // A star before any other character stays in the word, so "*x" keeps both characters.
        if (c == '*' && *p) {
          char e = *p;
          if (e == 'N' || e == 'n') c = '\n', ++p;
          else if (e == 'E' || e == 'e') c = 0x1B, ++p;
          else if (e == '"' || e == '*') c = e, ++p;
        }
        w += c;
      }
    } else {
      while (*p && !blank(*p)) w += *p++;
    }
    words.push_back(std::move(w));
    if (textwords) textwords->push_back(text);
  }
}

bool splitcommand(const char* line, std::vector<std::string>& words) { return splitcommand(line, words, nullptr); }

// The inverse of splitcommand() for one word. The text kind adds the mark that keeps SystemTagList
// from translating a word such as SYS:x into a host path.
std::string quotecommandword(const std::string& word, commandword kind) {
  std::string out = kind == commandword::text ? "\"*T" : "\"";
  for (char c : word) {
    if (c == '"') out += "*\"";
    else if (c == '*') out += "**";
    else if (c == '\n') out += "*N";
    else if (c == 0x1B) out += "*E";
    else out += c;
  }
  return out + "\"";
}

void setcommandrunner(commandrunner runner) { installedrunner = runner; }

void waitcommands() {
  pendingruns& p = pending();
  std::unique_lock guard(p.lock);
  p.changed.wait(guard, [&] { return p.count == 0; });
}

}  // namespace platform

// Returns the runner's result for a synchronous run, 0 for an asynchronous one that has started,
// and -1 with IoErr set when the command cannot be prepared.
LONG SystemTagList(CONST_STRPTR command, const TagItem* tags) {
  using namespace platform;
  bool asynch = GetTagData(SYS_Asynch, FALSE, tags) != 0;
  BPTR input = BPTR(GetTagData(SYS_Input, 0, tags));
  BPTR output = BPTR(GetTagData(SYS_Output, 0, tags));
  // An asynchronous run owns the handles it was given, whether or not it starts.
  auto giveup = [&](LONG code) -> LONG {
    if (asynch) {
      if (input) Close(input);
      if (output && output != input) Close(output);
    }
    SetIoErr(code);
    return -1;
  };
  if (faultpoint("SystemTagList")) return giveup(ERROR_NO_FREE_STORE);
  std::vector<std::string> words;
  std::vector<bool> textwords;
  if (!splitcommand(command, words, &textwords)) return giveup(ERROR_UNMATCHED_QUOTES);
  if (words.empty()) return giveup(ERROR_REQUIRED_ARG_MISSING);

  commandrun run;
  run.asynch = asynch;
  std::string program = findcommand(words[0]);
  if (program.empty()) return giveup(IoErr());
  run.argv.push_back(program);
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    // Only unmarked words that begin with a known volume are translated. One that does not
    // resolve, such as "SYS:..", is passed on as typed.
    std::string host = !textwords[i] && isvolumepath(w.c_str()) ? hostpath(w.c_str()) : std::string();
    run.argv.push_back(host.empty() ? w : host);
  }

  auto* state = new asynchrun;
  state->infd = dos::childdescriptor(input ? input : Input());
  // One handle for both directions shares a single descriptor, which closedescriptors() then
  // closes once.
  state->outfd = output == input && input ? state->infd : dos::childdescriptor(output ? output : Output());
  // Only a handle the caller named must yield a descriptor. A missing default stays -1, and
  // spawnrunner then leaves the child the host's own stream.
  if ((input && state->infd < 0) || (output && state->outfd < 0)) {
    closedescriptors(state);
    delete state;
    return giveup(ERROR_INVALID_LOCK);
  }
  run.input = state->infd;
  run.output = state->outfd;
  commandrunner runner = installedrunner.load();
  if (!runner) runner = spawnrunner;

  if (!asynch) {
    LONG rc = runner(run, [](void*) {}, nullptr);
    closedescriptors(state);
    delete state;
    return rc;
  }
  state->input = input;
  state->output = output;
  {
    std::lock_guard guard(pending().lock);
    // Counted before the start, because a short program can end and reach finish() before the
    // runner has returned.
    ++pending().count;
  }
  LONG rc = runner(run, finish, state);
  // A runner that returns a negative value must not call done as well, since finish() deletes the
  // state here. After a success the state belongs to the runner's callback and may already be
  // gone.
  if (rc < 0) {
    LONG err = IoErr();
    finish(state);  // nothing started: the handles go now
    SetIoErr(err);
    return -1;
  }
  return 0;
}
