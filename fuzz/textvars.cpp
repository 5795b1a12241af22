// The text variables of the overlay text. The input is a template, a screen title, a window
// title and a file name, split at the first three 0x01 bytes. Whatever they hold, the text is
// terminated where its length says and fits its buffer (a small one cuts it), and a template
// without "%" or "\" comes back as it was.
#include <cstring>
#include <string>

#include "frame/textbuffer.h"
#include "grab/grabjob.h"
#include "grab/grabtime.h"
#include "grab/textvars.h"

namespace {

template <UWORD N>
void expandinto(const std::string& tmpl, const grabjob* job, const char* name, const grabtimes* t) {
  textbuf<N> text;
  expandtextvars(&text, tmpl.c_str(), job, "RAM:Grabs", name, t, 640, 480);
  if (text.length > N || std::strlen(text.text) != text.length) __builtin_trap();
  if (tmpl.find_first_of("%\\") != std::string::npos) return;
  if (tmpl.compare(0, text.length, text.text) != 0) __builtin_trap();
  if (tmpl.size() <= N && text.length != tmpl.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  input = input.substr(0, input.find('\0'));
  std::string parts[4];
  for (size_t i = 0, at = 0; i < 4; ++i) {
    const size_t end = i < 3 ? input.find('\x01', at) : std::string::npos;
    parts[i] = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  static grabjob job;
  initgrabjob(&job);
  grabjobcopytext(job.screentitle, parts[1].c_str());
  grabjobcopytext(job.windowtitle, parts[2].c_str());
  grabtimes t;
  grabtimetexts(1234567890, &t);
  expandinto<OVERLAYTEXTSIZE>(parts[0], &job, parts[3].c_str(), &t);
  expandinto<16>(parts[0], &job, parts[3].c_str(), &t);
  return 0;
}
