// The screens and other programs' windows a bar's menu lists, read as the menu reads them: the
// lists walked under LockIBase, each window's owner through its port, task and CLI record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/intuition/intuition.h"
#include "platform/screenbar/foreignwindows.h"
#include "tests/support/platformtest.h"

using platform::screenbar::foreignscene;
using platform::screenbar::foreignwindow;

namespace {

std::string text(const UBYTE* s) { return s ? reinterpret_cast<const char*>(s) : "(nil)"; }

// The owner text the menu shows: empty without a port or a task, the task's name ("N/A" when it
// has none), or the command name of a shell process when it is not empty.
std::string owner(const Window* w) {
  if (!w->UserPort || !w->UserPort->mp_SigTask) return "";
  const Task* t = w->UserPort->mp_SigTask;
  std::string name = t->tc_Node.ln_Name ? t->tc_Node.ln_Name : "N/A";
  if (t->tc_Node.ln_Type == NT_PROCESS) {
    const auto* p = reinterpret_cast<const Process*>(t);
    if (const auto* cli = static_cast<const CommandLineInterface*>(BADDR(p->pr_CLI))) {
      const auto* bstr = static_cast<const UBYTE*>(BADDR(cli->cli_CommandName));
      if (bstr && bstr[0]) name.assign(reinterpret_cast<const char*>(bstr + 1), bstr[0]);
    }
  }
  return name;
}

struct seenwindow {
  std::string title, owner;
  LONG left, top, width, height;
  bool operator==(const seenwindow&) const = default;
};
struct seenscreen {
  std::string title, defaulttitle;
  LONG width, height;
  bool compositing;
  std::vector<seenwindow> windows;
};

std::vector<seenscreen> walk() {
  std::vector<seenscreen> v;
  const ULONG lock = LockIBase(0);
  for (Screen* s = platform::intuitionbase()->FirstScreen; s; s = s->NextScreen) {
    IPTR comp = 0;
    GetAttr(SA_Compositing, s, &comp);
    EXPECT_GT(s->BarHeight, 0);
    seenscreen ss{text(s->Title), text(s->DefaultTitle), s->Width, s->Height, comp != 0, {}};
    for (Window* w = s->FirstWindow; w; w = w->NextWindow)
      ss.windows.push_back({text(w->Title), owner(w), w->LeftEdge, w->TopEdge, w->Width, w->Height});
    v.push_back(ss);
  }
  UnlockIBase(lock);
  return v;
}

class Foreign : public platformtest {};

TEST_F(Foreign, ScreensAndWindowsAsTheMenuReadsThem) {
  Screen* desk = LockPubScreen(nullptr);
  ASSERT_NE(desk, nullptr);
  {
    foreignscene scene;
    const auto set = platform::screenbar::foreignset(desk->Width, desk->Height);
    ASSERT_EQ(scene.open(desk, set), set.size());
    ASSERT_EQ(scene.openscreens(platform::screenbar::foreignscreens()), 3u);
    const auto seen = walk();
    ASSERT_EQ(seen.size(), 3u);

    // Front first: the desktop, then the screens opened behind it in their order.
    EXPECT_EQ(seen[0].title, "Kestrel Desktop");
    EXPECT_TRUE(seen[0].compositing);
    EXPECT_EQ(seen[1].title, "(nil)");
    EXPECT_EQ(seen[1].defaulttitle, "Paint \x1b" "bStudio\x1b" "n");
    EXPECT_EQ(seen[1].width, 800);
    EXPECT_EQ(seen[1].height, 600);
    EXPECT_FALSE(seen[1].compositing);
    EXPECT_EQ(seen[2].title, "(nil)");
    EXPECT_EQ(seen[2].defaulttitle, "(nil)");
    EXPECT_TRUE(seen[2].compositing);

    // Newest window first; every way the owner chain can end.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"\x1b" "bBold\x1b" "n \x1b" "iitalic \x1b" "P[ff0000]red \x1b" "c\x1b" "I[6:15] end\x1b",
         "\x1b" "bRun\x1b" "n"},
        {"Nameless task", "N/A"},
        {"Shared port", ""},       // a port without a task
        {"Status (no port)", ""},  // no port
        {"(nil)", "Notepad"},
        {"", "Background CLI"},    // a shell process with an empty command name
        {"Ed - RAM:notes.txt", "Work:Tools/Ed"},
        {"Clock", "Clock"},
    };
    ASSERT_EQ(seen[0].windows.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
      SCOPED_TRACE(i);
      const seenwindow& w = seen[0].windows[i];
      EXPECT_EQ(w.title, want[i].first);
      EXPECT_EQ(w.owner, want[i].second);
      const foreignwindow& spec = set[set.size() - 1 - i];
      EXPECT_EQ(w.left, spec.left);
      EXPECT_EQ(w.top, spec.top);
      EXPECT_EQ(w.width, spec.width);
      EXPECT_EQ(w.height, spec.height);
    }
    EXPECT_EQ(seen[1].windows, (std::vector<seenwindow>{{"Tools", "Paint", 480, 40, 160, 300},
                                                        {"Canvas", "Paint", 40, 40, 420, 300}}));
    EXPECT_EQ(seen[2].windows, (std::vector<seenwindow>{{"Viewer", "SYS:Utilities/MultiView", 60, 60, 300, 200}}));

    // The owners are running programs: the shell process's CLI record holds its command as a BSTR.
    Window* ed = scene.windows()[1];
    const Task* t = ed->UserPort->mp_SigTask;
    ASSERT_EQ(t->tc_Node.ln_Type, NT_PROCESS);
    EXPECT_EQ(FindTask("Shell Process"), t);
    const auto* cli = static_cast<const CommandLineInterface*>(BADDR(reinterpret_cast<const Process*>(t)->pr_CLI));
    ASSERT_NE(cli, nullptr);
    const auto* bstr = static_cast<const UBYTE*>(BADDR(cli->cli_CommandName));
    EXPECT_EQ(bstr[0], std::strlen("Work:Tools/Ed"));
    EXPECT_EQ(reinterpret_cast<const Process*>(scene.windows()[0]->UserPort->mp_SigTask)->pr_CLI, 0u)
        << "a plain process has no CLI";
    EXPECT_EQ(platform::runningprocesses(), 11);

    // A program whose close gadget is used closes its window and ends by itself.
    Window* clock = scene.windows()[0];
    auto* clockproc = reinterpret_cast<Process*>(FindTask("Clock"));
    ASSERT_NE(clockproc, nullptr);
    platform::requestclose(clock);
    EXPECT_EQ(platform::waitprocess(clockproc), 0);
    EXPECT_FALSE(clock->Open);
    EXPECT_EQ(walk()[0].windows.size(), want.size() - 1);
  }
  // Closing the scene ends its programs and closes their windows and screens.
  EXPECT_EQ(platform::runningprocesses(), 0);
  const auto after = walk();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_TRUE(after[0].windows.empty());
  UnlockPubScreen(nullptr, desk);
}

}  // namespace
