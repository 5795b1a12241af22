#include "host/datadrawer.h"

#include <filesystem>
#include <system_error>

#include "platform/dos/sysroot.h"

namespace host {

namespace {

// Copies the regular files below `from` into the drawer `drawer` (a system path), making
// sub-drawers as it goes; adds the number copied to `copied`. FALSE when a drawer could not be
// made or a copy failed.
bool copymissing(const std::filesystem::path& from, const std::string& drawer, int& copied) {
  namespace fs = std::filesystem;
  std::error_code ec;
  platform::resolvedpath d = platform::resolve(drawer.c_str());
  if (!d.ok || d.nil) return false;
  if (!d.exists) {
    fs::create_directories(d.host, ec);
    if (ec || !(d = platform::resolve(drawer.c_str())).exists) return false;
  }
  fs::directory_iterator it(from, ec);
  if (ec) return false;
  for (const fs::directory_entry& e : it) {
    std::error_code kind;
    const std::string name = e.path().filename().string();
    const std::string target = drawer + "/" + name;
    if (e.is_directory(kind) && !e.is_symlink(kind)) {
      if (!copymissing(e.path(), target, copied)) return false;
      continue;
    }
    if (!e.is_regular_file(kind)) continue;
    const platform::resolvedpath f = platform::resolve(target.c_str());
    if (!f.ok || f.exists) continue;  // what the person has is kept
    const fs::path host = f.host, temporary = f.host + ".part";
    fs::copy_file(e.path(), temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temporary, host, ec);
    if (ec) {
      fs::remove(temporary, ec);
      return false;
    }
    ++copied;
  }
  return true;
}

}  // namespace

int installdatadrawer(const std::string& from) {
  std::error_code ec;
  if (from.empty() || !std::filesystem::is_directory(from, ec)) return 0;
  int copied = 0;
  return copymissing(from, "SYS:Data/Screenbar/Kestrel", copied) ? copied : -1;
}

}  // namespace host
