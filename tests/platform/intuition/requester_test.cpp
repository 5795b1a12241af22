// The easy requester's window: driven through the input stream as a person answers it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "tests/support/platformtest.h"

namespace {

// These tests run the easy requester from start to finish: a test installs a driver callback,
// calls EasyRequestArgs, and the requester hands the driver its window and a step number, starting
// at 0, while it waits. The driver feeds in pointer and key input, and the test then checks the
// returned number against what was captured on the way. The driver must be installed before the
// call, since the call does not return until the request is answered or given up. The captured
// members describe the latest driven request, so a loop over cases leaves the last case in them.
class requestertest : public platformtest {
 protected:
  // Installs a driver that runs `act` once on the requester window (at step 0) and remembers
  // what the window showed; it gives up after a few idle steps.
  void drive(std::function<void(Window*)> act) {
    // `act` is captured by copy because drive() returns before the requester runs it. Whatever
    // `act` itself captures by reference must live until EasyRequestArgs returns.
    platform::setrequesterdriver([this, act](Window* w, int step) {
      // The snapshot is taken before `act` runs, since an answer closes the window and its gadget
      // list is empty afterwards.
      if (step == 0) {
        seen = w;
        gadgets = platform::requestergadgets(w);
        lines = platform::requesterlines(w);
        title = w->Title ? reinterpret_cast<const char*>(w->Title) : "";
        screen = w->WScreen;
        act(w);
      }
      // Holds the last step reached: 0 means the first input answered, 3 means nothing did.
      steps = step;
      // True for steps 0 to 2; the false at step 3 cancels the request, which then answers 0.
      return step < 3;
    });
  }
  static void clickgadget(Window* w, const platform::requestergadget& g) {
    // Gadget positions are relative to the window's outer corner, so the window's edges are added
    // to get screen coordinates. With LeftEdge 100, left 20 and width 60, the click lands at x =
    // 150, the gadget's middle.
    platform::click(w->LeftEdge + g.left + g.width / 2, w->TopEdge + g.top + g.height / 2);
  }
  Window* seen = nullptr;
  Screen* screen = nullptr;
  std::vector<platform::requestergadget> gadgets;
  std::vector<std::string> lines;
  std::string title;
  int steps = -1;
};

TEST_F(requestertest, ClickingAGadgetAnswersItsNumber) {
  // The rightmost gadget answers 0, the others 1, 2, ... from the left.
  const struct {
    const char* format;
    size_t index;
    LONG answer;
  } cases[] = {{"OK", 0, 0}, {"Yes|No", 0, 1}, {"Yes|No", 1, 0}, {"Save|Discard|Cancel", 1, 2},
               {"Save|Discard|Cancel", 2, 0}, {"Save|Discard|Cancel", 0, 1}};
  for (const auto& c : cases) {
    drive([&](Window* w) { clickgadget(w, platform::requestergadgets(w).at(c.index)); });
    EasyStruct es{sizeof(EasyStruct), 0, "Kestrel.sbar", "Choose", c.format};
    EXPECT_EQ(EasyRequestArgs(nullptr, &es, nullptr, nullptr), c.answer) << c.format << " #" << c.index;
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(steps, 0) << "the click answered at once";
    EXPECT_TRUE(platform::requestergadgets(seen).empty()) << "the window is gone after the answer";
    EXPECT_FALSE(seen->Open);
  }
  // The row: left to right inside the window, none overlapping, all the same size.
  ASSERT_EQ(gadgets.size(), 3u);
  // `gadgets` still holds the last case's snapshot, the three-gadget row.
  EXPECT_EQ(gadgets[0].label, "Save");
  EXPECT_EQ(gadgets[2].label, "Cancel");
  for (size_t i = 1; i < gadgets.size(); i++) {
    EXPECT_GE(gadgets[i].left, gadgets[i - 1].left + gadgets[i - 1].width);
    EXPECT_EQ(gadgets[i].top, gadgets[0].top);
    EXPECT_EQ(gadgets[i].width, gadgets[0].width);
  }
}

TEST_F(requestertest, AReleaseOffTheGadgetAnswersNothing) {
  drive([&](Window* w) {
    const auto g = platform::requestergadgets(w).at(0);
    platform::movepointer(w->LeftEdge + g.left + 4, w->TopEdge + g.top + 4);
    platform::pressbutton(IECODE_LBUTTON);
    platform::movepointer(w->LeftEdge + g.left + g.width + 4, w->TopEdge + g.top + 4);  // slides off
    platform::releasebutton(IECODE_LBUTTON);
  });
  EasyStruct es{sizeof(EasyStruct), 0, "Ask", "Really?", "Yes|No"};
  EXPECT_EQ(EasyRequestArgs(nullptr, &es, nullptr, nullptr), 0) << "the driver gave up: cancelled";
  // The answer alone proves nothing here, because "No" also answers 0; reaching step 3 shows that
  // neither gadget took the release.
  EXPECT_EQ(steps, 3) << "the slid-off release did not answer";
}

// With a single gadget, leftmost and rightmost are the same one, so Return on "OK" gives 0 and not
// 1.
TEST_F(requestertest, ReturnAnswersTheLeftmostAndEscapeTheRightmost) {
  const struct {
    const char* format;
    UWORD key;
    LONG answer;
  } cases[] = {{"Yes|No", RAWKEY_RETURN, 1}, {"Yes|No", RAWKEY_ESC, 0}, {"A|B|C", RAWKEY_RETURN, 1},
               {"A|B|C", RAWKEY_ESC, 0}, {"OK", RAWKEY_RETURN, 0}, {"OK", RAWKEY_ESC, 0}};
  for (const auto& c : cases) {
    drive([&](Window*) { platform::typekey(c.key); });
    EasyStruct es{sizeof(EasyStruct), 0, "Keys", "Which?", c.format};
    EXPECT_EQ(EasyRequestArgs(nullptr, &es, nullptr, nullptr), c.answer) << c.format << " key " << c.key;
    // Tells an Escape that answered 0 from a driver that gave up, which returns 0 as well.
    EXPECT_EQ(steps, 0) << c.format << " key " << c.key;
  }
}

TEST_F(requestertest, BodyIsFormattedAndSplitIntoLinesOnTheCallersScreen) {
  Screen* other = OpenScreenTags(nullptr, SA_Width, 800, SA_Height, 600, SA_Title, "Other", TAG_DONE);
  ASSERT_NE(other, nullptr);
  Window* caller = OpenWindowTags(nullptr, WA_CustomScreen, other, WA_Left, 100, WA_Top, 100, WA_InnerWidth, 300,
                                  WA_InnerHeight, 200, WA_Title, "Paint", TAG_DONE);
  ASSERT_NE(caller, nullptr);
  drive([](Window*) { platform::typekey(RAWKEY_ESC); });
  // No title of its own: the calling window's.
  EasyStruct es{sizeof(EasyStruct), 0, nullptr, "Could not open %s v%ld\n\nError %ld%%", "OK"};
  // One IPTR slot per conversion, in order: the string pointer for %s, then 37 and 205 for the two
  // %ld. The %% takes no slot.
  IPTR args[] = {IPTR("diskfont.library"), 37, 205};
  EXPECT_EQ(EasyRequestArgs(caller, &es, nullptr, args), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"Could not open diskfont.library v37", "", "Error 205%"}));
  EXPECT_EQ(title, "Paint");
  EXPECT_EQ(screen, other);
  ASSERT_EQ(platform::requesters().size(), 1u);
  // The record keeps the formatted body as one string with its newlines, while the window shows it
  // as three lines, the middle one empty.
  EXPECT_EQ(platform::requesters()[0].text, "Could not open diskfont.library v37\n\nError 205%");

  // Without a window: the default public screen, and es_Title.
  EasyStruct titled{sizeof(EasyStruct), 0, "Kestrel.sbar", "One line", "OK"};
  EXPECT_EQ(EasyRequestArgs(nullptr, &titled, nullptr, nullptr), 0);
  EXPECT_EQ(title, "Kestrel.sbar");
  EXPECT_EQ(screen, GetDefaultPubScreen(nullptr));
  EXPECT_EQ(lines, (std::vector<std::string>{"One line"}));

  // A body taller and wider than the screen: the window still fits on it.
  std::string tall;
  for (int i = 0; i < 400; i++) tall += std::string(300, 'W') + "\n";
  LONG bottom = 0, right = 0;
  // A driver of its own, because drive() does not capture the window's position and size. They are
  // read before the key is typed, while the window is still open.
  platform::setrequesterdriver([&](Window* w, int step) {
    bottom = w->TopEdge + w->Height;
    right = w->LeftEdge + w->Width;
    if (step == 0) platform::typekey(RAWKEY_RETURN);
    return step < 3;
  });
  EasyStruct big{sizeof(EasyStruct), 0, "Big", tall.c_str(), "Yes|No"};
  EXPECT_EQ(EasyRequestArgs(caller, &big, nullptr, nullptr), 1);
  // Both bounds start at 0 and would pass the upper limits untouched; this shows the driver really
  // ran.
  EXPECT_GT(bottom, 0);
  EXPECT_LE(bottom, other->Height);
  EXPECT_LE(right, other->Width);
  // The caller's window goes first, since a screen with windows open on it refuses to close.
  CloseWindow(caller);
  EXPECT_TRUE(CloseScreen(other)) << "the requester let go of the screen";
}

TEST_F(requestertest, DrawsTheGadgetsAndShowsThePressedOne) {
  // The window reads its messages between driver steps: press at step 0, look at step 1.
  ULONG up = 0, down = 0;
  platform::setrequesterdriver([&](Window* w, int step) {
    const auto g = platform::requestergadgets(w).at(1);
    const LONG x = w->LeftEdge + g.left + 3, y = w->TopEdge + g.top + 3;
    if (step == 0) {
      // Read before the pointer moves or the button goes down, so it is the gadget's resting look.
      // The same pixel is read again at step 1.
      up = platform::screenpixels(w->WScreen, x, y, 1, 1).at(0);
      platform::movepointer(x, y);
      platform::pressbutton(IECODE_LBUTTON);
    } else {
      down = platform::screenpixels(w->WScreen, x, y, 1, 1).at(0);
      // Released where it was pressed, on the second gadget, so this answers "No", which is 0.
      platform::releasebutton(IECODE_LBUTTON);
    }
    return step < 3;
  });
  EasyStruct es{sizeof(EasyStruct), 0, "Ask", "Really?", "Yes|No"};
  EXPECT_EQ(EasyRequestArgs(nullptr, &es, nullptr, nullptr), 0);
  EXPECT_NE(up, 0xFFD8D8D8u) << "the gadget's face is not the window's background";
  EXPECT_NE(up, 0u);
  EXPECT_NE(up, down) << "a held gadget looks pressed";
}

TEST_F(requestertest, TheResponderWinsAndWithoutADriverTestsAnswerAtOnce) {
  bool driven = false;
  platform::setrequesterdriver([&](Window*, int) {
    driven = true;
    // Giving up at once would yield 0, so the 2 below can only come from the responder.
    return false;
  });
  platform::setrequesterresponder([](const platform::requesterrecord&) { return 2; });
  EasyStruct es{sizeof(EasyStruct), 0, "Ask", "Which?", "A|B|C"};
  EXPECT_EQ(EasyRequestArgs(nullptr, &es, nullptr, nullptr), 2);
  EXPECT_FALSE(driven) << "no window while the responder answers";

  // No responder, no driver: under tests the default answer comes at once, live desktop or not.
  if (!std::getenv("KESTREL_TESTING")) GTEST_SKIP() << "runs under ctest (KESTREL_TESTING set)";
  platform::setrequesterresponder(nullptr);
  platform::setrequesterdriver(nullptr);
  platform::setliverequesters(true);
  // Forgets earlier window events, so the loop below sees only those of the next request.
  platform::clearwindowevents();
  EXPECT_EQ(EasyRequestArgs(nullptr, &es, nullptr, nullptr), 1);
  for (const auto& e : platform::windowevents()) EXPECT_NE(e.what, platform::windowevent::open);
  // Requests answered without a window are recorded too: one from the responder, one from the
  // default.
  EXPECT_EQ(platform::requesters().size(), 2u);
}

TEST_F(requestertest, CtrlCAnswersZeroAndStaysSetAndAWindowThatCannotOpenAnswersTheDefault) {
  platform::setrequesterdriver([](Window*, int step) {
    if (step == 0) Signal(FindTask(nullptr), SIGBREAKF_CTRL_C);
    return step < 3;
  });
  EasyStruct es{sizeof(EasyStruct), 0, "Ask", "Really?", "Yes|No"};
  EXPECT_EQ(EasyRequestArgs(nullptr, &es, nullptr, nullptr), 0);
  // SetSignal returns the old signals and clears the masked bit, so this check also takes the
  // Ctrl-C away before the next request.
  EXPECT_TRUE(SetSignal(0, SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C) << "Ctrl-C is left for the caller's own loop";

  platform::failnth("OpenWindow", 1);
  // 1 is the leftmost gadget's number, distinct from the 0 of a cancelled request.
  EXPECT_EQ(EasyRequestArgs(nullptr, &es, nullptr, nullptr), 1) << "no window: the default answer";
}

}  // namespace
