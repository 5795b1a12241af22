/*
 * Runs one screen grab to its end and finds the result by comparing the drawer's files before and
 * after. The save drawer is worked out twice: as a system path for the grab process and as a host
 * folder for the listings. The first listing therefore has to come before the process starts, and
 * the second after its task has gone.
 */
#include "host/headlessgrab.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "frame/context.h"
#include "frame/library.h"
#include "frame/textbuffer.h"
#include "grab/grab.h"
#include "platform/dos/dos.h"
#include "platform/dos/sysroot.h"
#include "platform/exec/exec.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// A folder that cannot be opened gives an empty set instead of an exception, because of the
// error_code.
std::set<std::string> filesin(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) out.insert(e.path().string());
  return out;
}

}  // namespace

int runheadlessgrab(Screen* screen, const std::string& mode, const std::string& outdir) {
  if (mode != "screen") {
    std::fprintf(stderr, "Kestrel: --grab knows the mode \"screen\" only\n");
    return 1;
  }
  // The save drawer: a path of the system as it stands, a host folder through a volume of its own.
  std::string drawer = outdir, hostfolder;
  // "Work:Grabs" counts as a system path, while "/tmp/a:b" is absolute and so stays a host folder
  // despite its colon.
  if (outdir.find(':') != std::string::npos && !fs::path(outdir).is_absolute()) {
    hostfolder = platform::hostpath(outdir.c_str());
  } else {
    std::error_code ec;
    fs::create_directories(outdir, ec);
    hostfolder = fs::absolute(outdir).lexically_normal().string();
    if (!platform::setvolume("GRABOUT", hostfolder)) {
      std::fprintf(stderr, "Kestrel: %s cannot be the save drawer\n", outdir.c_str());
      return 1;
    }
    drawer = "GRABOUT:";
  }
  const std::set<std::string> before = filesin(hostfolder);

  Library* base = OpenLibrary(KESTREL_NAME, 1);
  if (!base) {
    std::fprintf(stderr, "Kestrel: the module did not open\n");
    return 1;
  }
  globalblock* g = reinterpret_cast<openerbase*>(base)->global;
  textbuf<GRABPROCNAMESIZE> name;
  guarded(g, 0, [&] {
    grabjob job;
    initgrabjob(&job);
    job.grabmode = GRABMODE_SCREEN;
    job.grabtype = GRABTYPE_SCREEN;
    grabjobcopytext(job.typename_, "Screen");
    grabjobcopytext(job.localtypename, "Screen");
    grabjobcopytext(job.filename, "%tGrab_%D_%n.%x");
    job.format = 0;
    job.pngcompression = 9;
    job.jpegquality = 90;
    job.sequence = 1;
    job.notifyerrorsonly = 1;
    job.notifytime = 2;
    job.notifyclose = 1;
    statuschannel* channel = statuschannelnew();  // no bar listens: its messages are dropped
    textcopy(&name, "Corvid");
    Process* p = nullptr;
    startgrabprocess(screen, drawer.c_str(), &name, &job, channel, &p);
    if (p) {
      for (;;) {  // until the process has gone
        // The task is looked up by name and p is not dereferenced, since the process may already
        // have ended and taken its structure with it.
        Forbid();
        const bool running = FindTask(name.text) != nullptr;
        Permit();
        if (!running) break;
        Delay(1);
      }
    }
    // Released only after the wait, as the process was given this channel.
    statuschannelrelease(channel);
    return 0;
  });
  CloseLibrary(base);

  std::string saved;
  // Only new names count, so overwriting an old file is not seen as a save; of several new ones
  // the last in path order wins.
  for (const std::string& f : filesin(hostfolder))
    if (!before.count(f)) saved = f;
  if (saved.empty()) {
    std::fprintf(stderr, "Kestrel: the grab saved no file\n");
    return 1;
  }
  std::printf("%s\n", saved.c_str());
  return 0;
}

}  // namespace host
