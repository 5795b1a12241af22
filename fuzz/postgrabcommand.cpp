// The post-grab command line. The input is a template, a title and a file name, split at the
// first two 0x01 bytes. For any title and name, each stored shape of the command gives the
// program exactly the intended words; for any template the expansion neither fails nor starts
// more than one program.
#include <string>
#include <vector>

#include "frame/textbuffer.h"
#include "fuzz/fuzzroot.h"
#include "grab/grabjob.h"
#include "grab/textvars.h"
#include "platform/dos/dos.h"

namespace {

std::vector<std::string> last;
int runs = 0;

LONG recording(const platform::commandrun& run, void (*done)(void*), void* token) {
  runs++;
  last.assign(run.argv.begin() + 1, run.argv.end());
  if (run.asynch) done(token);
  return 0;
}

// The words the program gets for the line, or a marker when not exactly one program started.
std::vector<std::string> runline(const char* line) {
  runs = 0;
  last.clear();
  TagItem tags[] = {{SYS_Asynch, FALSE}, {TAG_DONE, 0}};
  SystemTagList(line, tags);
  if (runs > 1) __builtin_trap();
  return runs == 1 ? last : std::vector<std::string>{"<none>"};
}

std::string withoutbreaks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\n' && c != '\r') out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzroot();
  platform::setcommandrunner(recording);
  std::string input(reinterpret_cast<const char*>(data), size);
  if (input.find('\0') != std::string::npos) return 0;
  std::string parts[3];
  for (int i = 0, at = 0; i < 3; ++i) {
    const size_t end = i < 2 ? input.find('\x01', size_t(at)) : std::string::npos;
    parts[i] = input.substr(size_t(at), end == std::string::npos ? std::string::npos : end - size_t(at));
    if (end == std::string::npos) break;
    at = int(end + 1);
  }
  const std::string& tmpl = parts[0];
  // Titles hold no date variables here, so that the expected words stay the text itself.
  std::string title = parts[1];
  for (char& c : title)
    if (c == '%') c = '_';
  std::string name = withoutbreaks(parts[2]);
  for (char& c : name)
    if (c == ':' || c == '/' || c == '%') c = '_';

  static grabjob job;
  initgrabjob(&job);
  grabjobcopytext(job.screentitle, title.c_str());
  grabjobcopytext(job.windowtitle, title.c_str());
  const std::string t = withoutbreaks(job.screentitle);
  grabtimes times{"2021", "03", "14", "09", "05", "30", "20210314", "090530"};
  textbuf<COMMANDTEXTSIZE> line;

  const struct {
    const char* shape;
    std::vector<std::string> words;
  } shapes[] = {
      {"/bin/true %st", {t}},
      {"/bin/true \"%wt\" x", {t, "x"}},
      {"/bin/true a%wt;b", {"a" + t + ";b"}},
      {"/bin/true %f", {name}},
      {"/bin/true TO \"Work:%f\"", {"TO", "Work:" + name}},
  };
  for (const auto& s : shapes) {
    if (!expandcommand(&line, s.shape, &job, "Work:", name.c_str(), &times, 1, 1)) continue;  // too long
    if (runline(line.text) != s.words) __builtin_trap();
  }
  if (expandcommand(&line, tmpl.c_str(), &job, "RAM:", name.c_str(), &times, 1, 1)) runline(line.text);
  platform::setcommandrunner(nullptr);
  return 0;
}
