// The desktop host: boots the platform and reports what it did. It grows into the desktop.
//
//   kestrel-host [--root FOLDER] [--libs FOLDER] [--serial]
//
// --root picks the system root (default: KESTREL_ROOT, else ~/.local/share/kestrel/root);
// --libs adds a host folder searched for library files before LIBS: (default: the build's
// libs folder beside this program, when it exists); --serial mirrors the debug output.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos/sysroot.h"
#include "platform/exec/boot.h"
#include "platform/exec/exec.h"
#include "platform/timer/timer.h"

namespace {

std::string besidethisprogram(const char* relative) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  auto p = self.parent_path().parent_path() / relative;
  return std::filesystem::is_directory(p, ec) ? p.string() : "";
}

}  // namespace

int main(int argc, char** argv) {
  platform::bootoptions options;
  options.clock = platform::clockmode::real;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--root") && i + 1 < argc) {
      options.root = argv[++i];
    } else if (!std::strcmp(argv[i], "--libs") && i + 1 < argc) {
      options.libsdir = argv[++i];
    } else if (!std::strcmp(argv[i], "--serial")) {
      options.serialtostderr = true;
    } else {
      std::fprintf(stderr, "usage: %s [--root FOLDER] [--libs FOLDER] [--serial]\n", argv[0]);
      return 2;
    }
  }
  if (options.root.empty()) options.root = platform::defaultsysrootfolder();
  if (options.libsdir.empty()) options.libsdir = besidethisprogram("libs");

  if (!platform::boot(options)) {
    std::fprintf(stderr, "Kestrel: the platform did not boot (system root %s)\n", options.root.c_str());
    return 1;
  }
  std::printf("Kestrel desktop host: platform booted\n");
  std::printf("  system root   %s\n", platform::rootpath().c_str());
  for (const std::string& v : platform::volumenames())
    std::printf("  volume %-7s %s\n", (v + ":").c_str(), platform::hostpath((v + ":").c_str()).c_str());
  std::printf("  exec          version %u.%u\n", unsigned(SysBase->LibNode.lib_Version),
              unsigned(SysBase->LibNode.lib_Revision));
  Task* me = FindTask(nullptr);
  me->tc_Node.ln_Name = "Kestrel host";
  std::printf("  host task     \"%s\" (%s)\n", me->tc_Node.ln_Name, me->tc_Node.ln_Type == NT_PROCESS ? "process" : "task");

  TimeRequest tr{};
  if (OpenDevice(TIMERNAME, UNIT_MICROHZ, &tr.tr_node, 0) == 0) {
    TimeVal tv{};
    GetSysTime(&tv);
    EClockVal ev{};
    ULONG freq = ReadEClock(&ev);
    std::printf("  timer.device  open; system time %lu s since 1978, E-clock %lu Hz\n", (unsigned long)tv.tv_secs,
                (unsigned long)freq);
    CloseDevice(&tr.tr_node);
  } else {
    std::printf("  timer.device  did not open\n");
  }

  Library* module = OpenLibrary("Kestrel.sbar", 1);
  if (module) {
    std::printf("  Kestrel.sbar  opened: version %u.%u, base %p\n", unsigned(module->lib_Version),
                unsigned(module->lib_Revision), static_cast<void*>(module));
    CloseLibrary(module);
  } else {
    std::printf("  Kestrel.sbar  not available yet (looked in %s and LIBS:)\n",
                options.libsdir.empty() ? "-" : options.libsdir.c_str());
  }
  FindTask(nullptr)->tc_Node.ln_Name = nullptr;
  platform::shutdown();
  std::printf("Kestrel desktop host: platform shut down\n");
  return 0;
}
