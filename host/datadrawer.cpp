/*
 * Fills the data drawer one file at a time from a flat host folder; subfolders are skipped.
 * Targets are looked up through platform::resolve, so the system root's own naming decides whether
 * a file is already there.
 */
#include "host/datadrawer.h"

#include <filesystem>
#include <system_error>

#include "platform/dos/sysroot.h"

namespace host {

int installdatadrawer(const std::string& from) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (from.empty() || !fs::is_directory(from, ec)) return 0;
  const char* const drawername = "SYS:Data/Screenbar/Kestrel";
  platform::resolvedpath d = platform::resolve(drawername);
  if (!d.ok || d.nil) return -1;
  if (!d.exists) {
    fs::create_directories(d.host, ec);
    // The first lookup described a drawer that did not exist, so it is repeated after creation.
    if (ec || !(d = platform::resolve(drawername)).exists) return -1;
  }
  int copied = 0;
  fs::directory_iterator it(from, ec);
  if (ec) return -1;
  for (const fs::directory_entry& e : it) {
    // An entry whose type cannot be read is skipped without disturbing ec.
    std::error_code kind;
    if (!e.is_regular_file(kind)) continue;
    const std::string name = e.path().filename().string();
    const platform::resolvedpath f = platform::resolve((std::string(drawername) + "/" + name).c_str());
    if (!f.ok || f.exists) continue;  // what the person has is kept
    // The temporary lies beside its target, so the rename stays within one directory.
    const fs::path target = f.host, temporary = f.host + ".part";
    fs::copy_file(e.path(), temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temporary, target, ec);
    if (ec) {
      fs::remove(temporary, ec);
      return -1;
    }
    ++copied;
  }
  return copied;
}

}  // namespace host
