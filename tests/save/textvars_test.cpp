// Text variables: the overlay's expansion in the given order, and the post-grab command line,
// whose inserted values must reach the program as the intended words whatever they hold.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "grab/textvars.h"
#include "tests/save/savefixture.h"

using namespace savetest;

namespace {

std::mutex recordlock;
std::vector<std::vector<std::string>> recorded;

LONG recordingrunner(const platform::commandrun& run, void (*done)(void*), void* token) {
  {
    std::lock_guard guard(recordlock);
    recorded.push_back(run.argv);
  }
  if (run.asynch) done(token);
  return 0;
}

class textvars : public savefixture {
 protected:
  void SetUp() override {
    savefixture::SetUp();
    recorded.clear();
    platform::setcommandrunner(recordingrunner);
  }
  void TearDown() override {
    platform::setcommandrunner(nullptr);
    savefixture::TearDown();
  }
  std::string overlay(const char* tmpl, const char* drawer = "RAM:Grabs", const char* name = "Grab.png") {
    textbuf<OVERLAYTEXTSIZE> out;
    incontext([&] { expandtextvars(&out, tmpl, &job, drawer, name, &times, 640, 480); });
    return out.text;
  }
  // The words the program receives for the command template (argv without the program).
  std::vector<std::string> run(const char* tmpl, const std::string& name, bool* started = nullptr) {
    recorded.clear();
    textbuf<COMMANDTEXTSIZE> line;
    BOOL ok = incontext([&] { return expandcommand(&line, tmpl, &job, "RAM:Grabs", name.c_str(), &times, 640, 480); });
    if (started) *started = ok;
    if (!ok) return {};
    const TagItem none[] = {{TAG_DONE, 0}};
    LONG rc = incontext([&] { return SystemTagList(line.text, none); });
    EXPECT_EQ(rc, 0) << line.text;
    if (recorded.size() != 1) return {"<" + std::to_string(recorded.size()) + " programs started>"};
    return std::vector<std::string>(recorded[0].begin() + 1, recorded[0].end());
  }
};

TEST_F(textvars, OverlayVariablesInTheirOrder) {
  grabjobcopytext(job.screentitle, "Workbench");
  grabjobcopytext(job.windowtitle, "Shell %d");
  struct varcase {
    const char* tmpl;
    const char* expected;
  };
  const varcase cases[] = {
      {"Kestrel.sbar %v\\n%D %T", "Kestrel.sbar 1.662 (14.03.21)\n14.03.2021 09:05:30"},
      {"%fp|%f|%p", "RAM:Grabs/Grab.png|Grab.png|RAM:Grabs"},
      {"%rwx%rh", "640x480"},
      {"%g/%t", "Window/Window"},
      {"[%st] [%wt]", "[Workbench] [Shell 14]"},  // a title's own %d is expanded by the later date variables
      {"%y-%m-%d %H:%M:%S", "2021-03-14 09:05:30"},
      {"100% %x %n", "100% %x %n"},
  };
  for (const auto& c : cases) EXPECT_EQ(overlay(c.tmpl), c.expected) << c.tmpl;
  // A drawer ending in ":" joins without a slash.
  EXPECT_EQ(overlay("%fp", "RAM:"), "RAM:Grab.png");
}

// Hostile titles and file names in each stored shape of the command: always the intended words.
TEST_F(textvars, HostileValuesStayTheIntendedWords) {
  const std::string hostile[] = {
      "plain",
      "two words",
      "say \"hi\" there",
      "star*\"quote",
      "\"",
      "*",
      "a; rm -rf / ; b",
      "$(reboot)",
      "`id`",
      "x > /tmp/owned",
      "line\nfeed\rcarriage",
      "RAM:notes",
      "ends with star*",
      std::string(129, '"'),
      "%st %wt %f",  // values are never scanned again
  };
  const std::string ram = hostof("RAM:");
  for (const std::string& h : hostile) {
    std::string clean;  // line feeds and carriage returns leave the value
    for (char c : h)
      if (c != '\n' && c != '\r') clean += c;
    std::string name = clean;  // a file name holds no ':' or '/'
    for (char& c : name)
      if (c == ':') c = '_';
      else if (c == '/') c = '\\';
    grabjobcopytext(job.screentitle, h.c_str());
    grabjobcopytext(job.windowtitle, h.c_str());
    const std::string fullpath = (std::filesystem::path(ram) / "Grabs" / name).string();
    using words = std::vector<std::string>;
    EXPECT_EQ(run("/bin/true %f", name), words{name}) << h;
    EXPECT_EQ(run("/bin/true %p/%f", name), words{fullpath}) << h;
    EXPECT_EQ(run("/bin/true \"%fp\"", name), words{fullpath}) << h;
    EXPECT_EQ(run("/bin/true TO \"Work:%f\" now", name), (words{"TO", "Work:" + name, "now"})) << h;
    EXPECT_EQ(run("/bin/true %st", name), words{clean}) << h;
    EXPECT_EQ(run("/bin/true \"%wt\"", name), words{clean}) << h;
    EXPECT_EQ(run("/bin/true --title=%wt; next", name), (words{"--title=" + clean + ";", "next"})) << h;
    EXPECT_EQ(run("/bin/true \"[%st] (%wt)\" %rwx%rh", name), (words{"[" + clean + "] (" + clean + ")", "640x480"}))
        << h;
  }
}

TEST_F(textvars, CommandEdgeCases) {
  using words = std::vector<std::string>;
  // Date variables inside a title are expanded before the title is made safe.
  grabjobcopytext(job.windowtitle, "Notes %d.%m \"%y\"");
  EXPECT_EQ(run("/bin/true %wt", "g.png"), words{"Notes 14.03 \"2021\""});
  // A title that looks like a path stays text; the person's own path is handed over.
  grabjobcopytext(job.windowtitle, "RAM:notes");
  EXPECT_EQ(run("/bin/true %wt RAM:x", "g.png"), (words{"RAM:notes", (std::filesystem::path(hostof("RAM:")) / "x").string()}));
  // The person's own quoting and escapes are kept.
  EXPECT_EQ(run("/bin/true \"a *\"b*\" c\" d", "g.png"), (words{"a \"b\" c", "d"}));
  // A variable with an empty value still gives its word.
  job.screentitle[0] = 0;
  EXPECT_EQ(run("/bin/true %st end", "g.png"), (words{"", "end"}));
  // A 4 KB title is cut to the job's field, and still one word.
  const std::string big(4096, 'T');
  grabjobcopytext(job.windowtitle, big.c_str());
  EXPECT_EQ(run("/bin/true %wt", "g.png"), words{std::string(129, 'T')});
  // A line that does not fit its buffer is not started at all.
  bool started = true;
  const std::string longname(1000, 'n');
  EXPECT_EQ(run("/bin/true %f %f %f", longname, &started), words{});
  EXPECT_FALSE(started);
}

}  // namespace
