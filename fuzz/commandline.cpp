// The command runner's words. For any text and either kind, the quoted word splits back to
// exactly that word (and says whether it is text). For any line, the runner starts at most one
// program, and that program gets the line's words as its arguments.
#include <string>
#include <vector>

#include "fuzz/fuzzroot.h"
#include "platform/dos/dos.h"

namespace {

int runs = 0;
size_t lastargs = 0;

LONG counting(const platform::commandrun& run, void (*done)(void*), void* token) {
  runs++;
  lastargs = run.argv.size();
  if (run.asynch) done(token);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzroot();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;  // words come from C texts
  using platform::commandword;
  for (commandword kind : {commandword::text, commandword::path}) {
    std::string line = "cmd " + platform::quotecommandword(text, kind) + " tail";
    std::vector<std::string> words;
    std::vector<bool> textflags;
    if (!platform::splitcommand(line.c_str(), words, &textflags)) __builtin_trap();
    if (words != std::vector<std::string>{"cmd", text, "tail"}) __builtin_trap();
    if (textflags != std::vector<bool>{false, kind == commandword::text, false}) __builtin_trap();
  }
  platform::setcommandrunner(counting);
  runs = 0;
  std::vector<std::string> words;
  bool split = platform::splitcommand(text.c_str(), words);
  TagItem tags[] = {{SYS_Asynch, FALSE}, {TAG_DONE, 0}};
  LONG rc = SystemTagList(text.c_str(), tags);
  if (runs > 1 || (runs == 1 && (!split || lastargs != words.size() || rc != 0))) __builtin_trap();
  if (runs == 0 && rc != -1) __builtin_trap();
  return 0;
}
