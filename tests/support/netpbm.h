// Reading a file back through a netpbm converter (ilbmtoppm, rasttopnm, ...), as an independent
// reader in the tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Runs the converter on the file and returns the R, G, B bytes of its PPM output (w and h set);
// empty when the tool is missing or refused the file.
inline std::vector<uint8_t> netpbmrgb(const char* tool, const std::vector<uint8_t>& file, uint32_t& w, uint32_t& h) {
  char in[] = "/tmp/kestrel-pbm-XXXXXX";
  const int fd = mkstemp(in);
  if (fd < 0) return {};
  const bool written = write(fd, file.data(), file.size()) == ssize_t(file.size());
  close(fd);
  std::vector<uint8_t> out;
  if (FILE* p = written ? popen((std::string(tool) + " " + in + " 2>/dev/null").c_str(), "r") : nullptr) {
    int maxval = 0;
    if (std::fscanf(p, "P6 %u %u %d", &w, &h, &maxval) == 3 && maxval == 255) {
      std::fgetc(p);
      out.resize(size_t(w) * h * 3);
      if (std::fread(out.data(), 1, out.size(), p) != out.size()) out.clear();
    }
    pclose(p);
  }
  unlink(in);
  return out;
}

inline bool havetool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}
