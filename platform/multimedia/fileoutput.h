// The file writer behind the framework's file output: a file that is either complete at its
// path or not there at all.
//
// create() checks the path at once: the drawer must exist and be writable, the path must not
// be a drawer, and an existing file there must be writable; it then opens a temporary file
// ".<name>.<pid>.<n>.tmp" in the same drawer, so an unwritable path fails when the writer is made.
// write() writes everything or fails (a short write, a full disk, an I/O error); commit()
// flushes the data to the disk, closes, and renames the temporary file over the path. After
// any failure, or when the writer goes away without commit(), the temporary file is removed
// and whatever was at the path before is untouched. A writer that was killed leaves its
// temporary file behind: create() removes those of writers that are gone from the drawer it
// writes in (never one of a process that still runs, nor this process's own).
//
// Paths are host paths. Failure injection: "FileOutputOpen", "FileOutputWrite" (fails as a
// full disk) and "FileOutputCommit". One writer is used by one task at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class fileoutput {
 public:
  // NULL when the file cannot be made; *err (when given) receives the errno value.
  static std::unique_ptr<fileoutput> create(const std::string& path, int* err = nullptr);
  ~fileoutput();
  fileoutput(const fileoutput&) = delete;
  fileoutput& operator=(const fileoutput&) = delete;

  bool write(const void* data, size_t n);
  bool commit();
  int error() const { return err_; }  // errno of the first failure, 0 when none
  const std::string& path() const { return path_; }

 private:
  fileoutput() = default;
  void discard();
  std::string path_, temp_;
  int fd_ = -1;
  int err_ = 0;
  bool done_ = false;
};

// Writes the bytes as a whole file; false (with *err) when it could not be written completely.
bool writewholefile(const std::string& path, const void* data, size_t n, int* err = nullptr);

}  // namespace platform
