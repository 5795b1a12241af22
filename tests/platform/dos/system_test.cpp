/*
 * Checks how a command line becomes an argument vector and how that vector is run. splitcommand
 * cuts a line into words and quotecommandword is its inverse; SystemTagList splits the line, finds
 * the command, turns volume paths into host paths and passes the result to a runner. Tests that
 * care only about the arguments install recordingrunner, which stores each run in one shared
 * record instead of starting it, while the others start real programs. The Runner fixture
 * therefore clears the record before each test and takes the custom runner out again afterwards.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "platform/dos/dos.h"
#include "tempsysroot.h"

using platform::commandrun;

namespace {

struct recorder {
  std::mutex lock;
  std::vector<commandrun> runs;
};
recorder& recorded() {
  static recorder r;
  return r;
}

LONG recordingrunner(const commandrun& run, void (*done)(void*), void* token) {
  {
    std::lock_guard guard(recorded().lock);
    recorded().runs.push_back(run);
  }
  // An asynchronous run is reported as finished through done(token), here at once because nothing
  // was started. The guard's block has ended, so done never runs with the recorder's mutex held.
  if (run.asynch) done(token);
  return 0;
}

std::vector<std::string> split(const char* line) {
  std::vector<std::string> words;
  EXPECT_TRUE(platform::splitcommand(line, words)) << line;
  return words;
}

}  // namespace

TEST(CommandWords, SplittingRules) {
  using W = std::vector<std::string>;
  struct {
    const char* line;
    W words;
  } cases[] = {
      {"cmd a  b\tc", W{"cmd", "a", "b", "c"}},
      {"  cmd  ", W{"cmd"}},
      {"", W{}},
      {"cmd \"two words\" x", W{"cmd", "two words", "x"}},
      {"cmd \"\"", W{"cmd", ""}},
      {"cmd \"say *\"hi*\"\"", W{"cmd", "say \"hi\""}},
      {"cmd \"a*Nb\" \"a*nb\"", W{"cmd", "a\nb", "a\nb"}},
      {"cmd \"**\" \"*E\"", W{"cmd", "*", "\x1B"}},
      {"cmd a*Nb \"*x\"", W{"cmd", "a*Nb", "*x"}},       // escapes only in quotes; others stay
      {"cmd a;rm -rf x", W{"cmd", "a;rm", "-rf", "x"}},   // a semicolon is a plain character
      {"cmd `id` $(id) a|b a&&b >f", W{"cmd", "`id`", "$(id)", "a|b", "a&&b", ">f"}},
      {"cmd one\nrm x", W{"cmd", "one", "rm", "x"}},      // a line feed separates words, not commands
      {"cmd \"line\nfeed\"", W{"cmd", "line\nfeed"}},
      {"cmd ab\"cd\"", W{"cmd", "ab\"cd\""}},             // a quote inside a word is a character
      {"cmd \"ab\"cd", W{"cmd", "ab", "cd"}},
  };
  // Inside quotes * is the escape: *" is a quote, ** a star, *N a line feed and *E the escape
  // character, in either case of the letter for *N. An unknown pair such as *x keeps both
  // characters. A closing quote ends the word, so "ab"cd gives two, and "" gives an empty word
  // rather than none.
  for (auto& c : cases) EXPECT_EQ(split(c.line), c.words) << c.line;
  // Filled beforehand to show that a failed split empties the list and leaves no old or partial
  // words.
  std::vector<std::string> words{"stale"};
  EXPECT_FALSE(platform::splitcommand("cmd \"open", words));
  EXPECT_TRUE(words.empty());
  EXPECT_EQ(IoErr(), ERROR_UNMATCHED_QUOTES);
}

TEST(CommandWords, QuotingRoundTripsAndMarksTextWords) {
  using platform::commandword;
  // Each word has something that could be misread after quoting: quotes, stars at either end, a
  // line feed, nothing at all, or a leading *T that must not turn into the text mark.
  for (std::string word : {"Shell", "My \"Window\"", "a;b `c` $(d) **", "two\nlines", "*\"", "", "end*", "*T",
                           "Tools", "*TRAM:x", "RAM:notes", "\x1B[1m"}) {
    for (commandword kind : {commandword::text, commandword::path}) {
      // The plain words on both sides would change too if the quoted word broke apart or ran on.
      std::string line = "cmd " + platform::quotecommandword(word, kind) + " tail";
      std::vector<std::string> words;
      std::vector<bool> text;
      ASSERT_TRUE(platform::splitcommand(line.c_str(), words, &text)) << line;
      EXPECT_EQ(words, (std::vector<std::string>{"cmd", word, "tail"})) << line;
      EXPECT_EQ(text, (std::vector<bool>{false, kind == commandword::text, false})) << line;
    }
  }
  // Only a quoted word that opens with *T is text; elsewhere *T is two characters.
  std::vector<std::string> words;
  std::vector<bool> text;
  // In "x*T" the pair is not at the start and stays as an unknown escape; in "**T" the escaped
  // star comes first, leaving *T; a lone "*T" is the mark with no text behind it, so the word is
  // empty.
  ASSERT_TRUE(platform::splitcommand("*TRAM:a \"x*T\" \"**T\" \"*T\"", words, &text));
  EXPECT_EQ(words, (std::vector<std::string>{"*TRAM:a", "x*T", "*T", ""}));
  EXPECT_EQ(text, (std::vector<bool>{false, false, false, true}));
}

class Runner : public tempsysroot {
 protected:
  void SetUp() override {
    tempsysroot::SetUp();
    recorded().runs.clear();
  }
  void TearDown() override {
    platform::setcommandrunner(nullptr);
    // Programs still running must end before the base class deletes the root folder they may be
    // using.
    platform::waitcommands();
    tempsysroot::TearDown();
  }
  void script(const std::string& rel, const std::string& text) {
    hostfile(rel, text);
    ::chmod((root + "/" + rel).c_str(), 0755);
  }
};

TEST_F(Runner, ArgumentsAreTheWordsWithVolumePathsTranslated) {
  script("SYS/Data/Screenbar/Kestrel/PostGrab.script", "#!/bin/sh\n");
  hostdir("RAM/Grabs");
  platform::setcommandrunner(recordingrunner);
  // Quotes and semicolons in the title would start further commands in a shell; here the title has
  // to arrive as one unchanged argument.
  std::string title = "x\"; rm -rf ~; echo \"";
  std::string line = "SYS:Data/Screenbar/Kestrel/postgrab.script RAM:Grabs/WindowGrab_000.png " +
                     platform::quotecommandword(title, platform::commandword::text) +
                     " \"RAM:My Grab.png\" http://x nil:";
  TagItem tags[] = {{SYS_Asynch, FALSE}, {TAG_DONE, 0}};
  EXPECT_EQ(SystemTagList(line.c_str(), tags), 0);
  ASSERT_EQ(recorded().runs.size(), 1u);
  EXPECT_EQ(recorded().runs[0].argv,
            (std::vector<std::string>{root + "/SYS/Data/Screenbar/Kestrel/PostGrab.script",
                                      root + "/RAM/Grabs/WindowGrab_000.png", title, root + "/RAM/My Grab.png",
                                      "http://x", "/dev/null"}));
  EXPECT_FALSE(recorded().runs[0].asynch);
}

TEST_F(Runner, TextWordsStayTextAndPathWordsBecomeHostPaths) {
  script("C/show", "#!/bin/sh\n");
  hostdir("RAM/Grabs");
  platform::setcommandrunner(recordingrunner);
  using platform::commandword;
  using platform::quotecommandword;
  // A title that begins with a volume name, the saved file's path, and a path the person wrote.
  std::string line = "show " + quotecommandword("RAM:notes", commandword::text) + " " +
                     quotecommandword("RAM:Grabs/My \"Grab\".png", commandword::path) + " RAM:Grabs " +
                     quotecommandword("SYS:", commandword::text) + " " + quotecommandword("nil:", commandword::path);
  EXPECT_EQ(SystemTagList(line.c_str(), nullptr), 0);
  ASSERT_EQ(recorded().runs.size(), 1u);
  // RAM:notes and RAM:Grabs look alike to the translator; only the text mark keeps the first from
  // becoming a host path.
  EXPECT_EQ(recorded().runs[0].argv,
            (std::vector<std::string>{root + "/C/show", "RAM:notes", root + "/RAM/Grabs/My \"Grab\".png",
                                      root + "/RAM/Grabs", "SYS:", "/dev/null"}));
}

TEST_F(Runner, ProgramsGetOnlyDescriptorsZeroToTwo) {
  // Descriptors the host holds without close-on-exec (as if it had inherited them) stay out of
  // the child; 0, 1 and 2 are there.
  int plain = ::open("/dev/null", O_RDONLY);
  int pipes[2];
  ASSERT_EQ(::pipe(pipes), 0);
  // dup2 leaves close-on-exec off, and 77 lies well above the other descriptors, so closing just a
  // few low numbers would not pass.
  int high = ::dup2(plain, 77);
  ASSERT_GE(plain, 3);
  ASSERT_EQ(high, 77);
  std::string check = "for n in 0 1 2 " + std::to_string(plain) + " " + std::to_string(pipes[0]) + " " +
                      std::to_string(pipes[1]) + " 77; do if [ -e /proc/self/fd/$n ]; then printf 'open%s ' $n; "
                      "else printf 'shut%s ' $n; fi; done";
  hostfile("RAM/in.txt", "");
  BPTR in = Open("RAM:in.txt", MODE_OLDFILE);
  BPTR out = Open("RAM:fds.txt", MODE_NEWFILE);
  TagItem tags[] = {{SYS_Input, in}, {SYS_Output, out}, {TAG_DONE, 0}};
  // Marked as text, the whole script stays a single argument of sh -c and is not looked at as a
  // path.
  std::string line = "sh -c " + platform::quotecommandword(check, platform::commandword::text);
  EXPECT_EQ(SystemTagList(line.c_str(), tags), 0);
  Close(in);
  Close(out);
  std::string want = "open0 open1 open2 shut" + std::to_string(plain) + " shut" + std::to_string(pipes[0]) +
                     " shut" + std::to_string(pipes[1]) + " shut77 ";
  EXPECT_EQ(hostread("RAM/fds.txt"), want);
  for (int fd : {plain, pipes[0], pipes[1], high}) ::close(fd);
}

TEST_F(Runner, CommandLookup) {
  script("C/Tool", "#!/bin/sh\n");
  hostfile("C/plain", "not executable");
  platform::setcommandrunner(recordingrunner);
  EXPECT_EQ(SystemTagList("tool a", nullptr), 0);  // C: first, in any case
  EXPECT_EQ(SystemTagList("sh -c \"echo hi; echo there\"", nullptr), 0);  // then the host PATH
  ASSERT_EQ(recorded().runs.size(), 2u);
  EXPECT_EQ(recorded().runs[0].argv[0], root + "/C/Tool");
  EXPECT_EQ(recorded().runs[1].argv.size(), 3u);
  EXPECT_EQ(recorded().runs[1].argv[2], "echo hi; echo there");
  struct {
    const char* line;
    LONG error;
  } failures[] = {
      {"", ERROR_REQUIRED_ARG_MISSING},
      {"   \n", ERROR_REQUIRED_ARG_MISSING},
      {"no-such-command-anywhere x", ERROR_OBJECT_NOT_FOUND},
      {"C:plain", ERROR_FILE_NOT_OBJECT},
      {"RAM:missing", ERROR_OBJECT_NOT_FOUND},
      {"echo \"open", ERROR_UNMATCHED_QUOTES},
      {"a;echo", ERROR_OBJECT_NOT_FOUND},  // the whole word is the command's name
  };
  // -1 means that nothing was started, as opposed to a program's exit status, and IoErr tells why.
  // C:plain exists but lacks the execute permission, hence a different error from a missing file.
  for (auto& f : failures) {
    EXPECT_EQ(SystemTagList(f.line, nullptr), -1) << f.line;
    EXPECT_EQ(IoErr(), f.error) << f.line;
  }
  EXPECT_EQ(SystemTagList(nullptr, nullptr), -1);
  EXPECT_EQ(recorded().runs.size(), 2u);
}

TEST_F(Runner, AsynchronousRunStartsTheProgramAndClosesItsHandles) {
  // The result file shows the arguments as the program got them, and the log shows that its input
  // and output were the two handles.
  script("C/writer", "#!/bin/sh\nprintf '%s' \"$2\" > \"$1\"\nread line\necho \"got $line\"\n");
  hostfile("RAM/in.txt", "first\n");
  BPTR in = Open("RAM:in.txt", MODE_OLDFILE);
  BPTR out = Open("RAM:log.txt", MODE_NEWFILE);
  ASSERT_NE(in, 0u);
  ASSERT_NE(out, 0u);
  TagItem tags[] = {{SYS_Asynch, TRUE}, {SYS_Input, in}, {SYS_Output, out}, {SYS_UserShell, TRUE},
                    {0x800003FA /* NP_Cli */, TRUE}, {TAG_DONE, 0}};
  EXPECT_EQ(SystemTagList("writer RAM:result.txt \"a;b $(c)\"", tags), 0);
  // The 0 above says only that the program was started; its files are complete after this wait.
  platform::waitcommands();
  EXPECT_EQ(hostread("RAM/result.txt"), "a;b $(c)");
  EXPECT_EQ(hostread("RAM/log.txt"), "got first\n");
  EXPECT_FALSE(Close(in));  // the runner closed both
  EXPECT_EQ(IoErr(), ERROR_INVALID_LOCK);
  EXPECT_FALSE(Close(out));
  // The exclusive open of the log is gone with its handle.
  BPTR again = Open("RAM:log.txt", MODE_NEWFILE);
  EXPECT_NE(again, 0u);
  Close(again);
}

TEST_F(Runner, NilHandlesAndFailedStartsCloseToo) {
  BPTR nil1 = Open("NIL:", MODE_NEWFILE);
  BPTR nil2 = Open("NIL:", MODE_NEWFILE);
  TagItem tags[] = {{SYS_Asynch, TRUE}, {SYS_Input, nil1}, {SYS_Output, nil2}, {TAG_DONE, 0}};
  EXPECT_EQ(SystemTagList("sh -c \"exit 3\"", tags), 0);
  platform::waitcommands();
  EXPECT_FALSE(Close(nil1));
  EXPECT_FALSE(Close(nil2));

  nil1 = Open("NIL:", MODE_NEWFILE);
  nil2 = Open("NIL:", MODE_NEWFILE);
  tags[1].ti_Data = nil1;
  tags[2].ti_Data = nil2;
  // The handles pass to the asynchronous call even when no program starts, so a caller must not
  // close them after a failure either.
  EXPECT_EQ(SystemTagList("no-such-command-anywhere", tags), -1);
  EXPECT_FALSE(Close(nil1));
  EXPECT_FALSE(Close(nil2));
}

TEST_F(Runner, SynchronousRunReturnsTheExitStatus) {
  EXPECT_EQ(SystemTagList("sh -c \"exit 3\"", nullptr), 3);
  script("C/mark", "#!/bin/sh\necho here > marked\n");  // runs in the current directory
  BPTR ram = Lock("RAM:", SHARED_LOCK);
  BPTR old = CurrentDir(ram);
  EXPECT_EQ(SystemTagList("mark", nullptr), 0);
  // The old directory goes back before the lock is freed, so the thread is never left in a
  // directory whose lock is gone.
  CurrentDir(old);
  UnLock(ram);
  EXPECT_EQ(hostread("RAM/marked"), "here\n");
}
