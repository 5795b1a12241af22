// asl.library: scripted answers and what each request recorded.
#include "platform/asl/asl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/asl/aslwindow.h"
#include "platform/dos/dos.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"
#include "platform/mui/controls.h"
#include "platform/mui/list.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"

#include "tests/support/platformtest.h"

namespace {

// Requests in these tests are answered from a queue filled by pushaslanswer, so no window is
// needed. Each answer serves one request, in the order pushed.
class asl : public platformtest {};

TEST_F(asl, FileRequesterTakesScriptedAnswers) {
  // The drawer given here stays with the requester: a later request that names no drawer of its
  // own falls back to it, as the second record shows.
  auto* fr = static_cast<FileRequester*>(AllocAslRequestTags(ASL_FileRequest, ASLFR_InitialDrawer, "SYS:Brushes", TAG_DONE));
  ASSERT_NE(fr, nullptr);
  // Both answers are queued before any request. The save request takes the first and the drawer
  // request the second, which leaves the script empty for the third.
  platform::pushaslanswer({platform::aslanswer::filechosen, "SYS:Brushes", "star.png"});
  platform::pushaslanswer({platform::aslanswer::drawerchosen, "RAM:"});
  char drawer[1024] = "SYS:Brushes", file[1024] = "brush.png";
  EXPECT_TRUE(AslRequestTags(fr, ASLFR_TitleText, "Save brush", ASLFR_DoSaveMode, TRUE, ASLFR_InitialDrawer, drawer,
                             ASLFR_InitialFile, file, TAG_DONE));
  EXPECT_STREQ(fr->fr_Drawer, "SYS:Brushes");
  // The name comes from the script; the initial file "brush.png" is only recorded as what the
  // caller proposed.
  EXPECT_STREQ(fr->fr_File, "star.png");
  EXPECT_TRUE(AslRequestTags(fr, ASLFR_TitleText, "Select Save Path", ASLFR_DrawersOnly, TRUE, TAG_DONE));
  EXPECT_STREQ(fr->fr_Drawer, "RAM:");
  // A drawer answer also clears the file name, so "star.png" from the previous request does not
  // linger.
  EXPECT_STREQ(fr->fr_File, "");
  EXPECT_FALSE(AslRequestTags(fr, ASLFR_TitleText, "Load Brush", TAG_DONE)) << "an empty script cancels";
  platform::pushaslanswer({platform::aslanswer::fontchosen, "", "", "Lux Bold", 24});
  EXPECT_FALSE(AslRequestTags(fr, TAG_DONE)) << "a font answer cancels a file requester";
  auto recs = platform::aslrequests();
  // Cancelled requests are recorded as well: two were answered and two cancelled, which makes
  // four.
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0].title, "Save brush");
  EXPECT_TRUE(recs[0].savemode);
  EXPECT_EQ(recs[0].initialdrawer, "SYS:Brushes");
  EXPECT_EQ(recs[0].initialfile, "brush.png");
  EXPECT_TRUE(recs[1].drawersonly);
  EXPECT_EQ(recs[1].initialdrawer, "SYS:Brushes") << "from the allocation's tags";
  EXPECT_EQ(recs[2].title, "Load Brush");
  FreeAslRequest(fr);
}

TEST_F(asl, FontRequesterGivesNameAndSize) {
  auto* fo = static_cast<FontRequester*>(AllocAslRequest(ASL_FontRequest, nullptr));
  ASSERT_NE(fo, nullptr);
  platform::pushaslanswer({platform::aslanswer::fontchosen, "", "", "Bitstream Vera Sans", 20});
  EXPECT_TRUE(AslRequestTags(fo, 0x8008002C, 0, 0x8008002F, 1, TAG_DONE));
  // The script gives the bare family name; the requester appends ".font", the form in which the
  // system names fonts.
  EXPECT_STREQ(fo->fo_Attr.ta_Name, "Bitstream Vera Sans.font");
  EXPECT_EQ(fo->fo_Attr.ta_YSize, 20);
  auto recs = platform::aslrequests();
  ASSERT_EQ(recs.size(), 1u);
  // Tags are kept as number and value pairs in call order, and the closing TAG_DONE is not counted
  // among them.
  ASSERT_EQ(recs[0].tags.size(), 2u);
  EXPECT_EQ(recs[0].tags[1], (std::pair<Tag, IPTR>(0x8008002F, 1)));
  FreeAslRequest(fo);
  // An unknown request type gives null, as does an allocation made to fail, and a request on a
  // null requester returns FALSE.
  EXPECT_EQ(AllocAslRequest(99, nullptr), nullptr);
  platform::failnth("AllocAslRequest", 1);
  EXPECT_EQ(AllocAslRequest(ASL_FileRequest, nullptr), nullptr);
  EXPECT_FALSE(AslRequest(nullptr, nullptr));
}

}  // namespace

// The requester windows, driven headless through the MUI driver.
namespace {

using platform::mui::findudata;
using platform::mui::get;
using platform::mui::listrows;

class aslwindows : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    // A parent has to come before its child, since CreateDir makes one level at a time. It returns
    // a lock that must be released.
    for (const char* d : {"RAM:Brushes", "RAM:Brushes/Stars"}) {
      BPTR l = CreateDir(d);
      ASSERT_NE(l, 0u) << d;
      UnLock(l);
    }
    // b.png is created before a.iff, so a listing that merely kept creation order would fail the
    // sorting check.
    for (const char* f : {"RAM:Brushes/b.png", "RAM:Brushes/a.iff", "RAM:Brushes/Stars/big.png"}) {
      BPTR fh = Open(f, MODE_NEWFILE);
      ASSERT_NE(fh, 0u) << f;
      Close(fh);
    }
  }
  void TearDown() override {
    // The driver holds this fixture and, through the steps, references to locals of the test body
    // that has just ended. It is removed before anything else can call it.
    platform::setaslwindowdriver(nullptr);
    platformtest::TearDown();
  }
  // Runs the steps in order, one per idle round of the window; past the last one the driver gives up.
  void drive(std::vector<std::function<void(Object*)>> steps) {
    // The step number indexes the vector directly. Returning false past the end cancels the
    // request, so a window that wrongly stays open ends in a failed check instead of a hang.
    platform::setaslwindowdriver([steps = std::move(steps), this](Object* win, int step) {
      if (size_t(step) >= steps.size()) return false;
      steps[size_t(step)](win);
      ++ran;
      return true;
    });
  }
  static Object* at(Object* win, IPTR id) { return findudata(win, id); }
  // Counts the steps run over all drive calls of a test; a new drive does not reset it.
  int ran = 0;
};

TEST_F(aslwindows, FileRequesterListsTheDrawerAndAnswersAChosenFile) {
  auto* fr = static_cast<FileRequester*>(AllocAslRequestTags(ASL_FileRequest, ASLFR_InitialDrawer, "RAM:Brushes", TAG_DONE));
  ASSERT_NE(fr, nullptr);
  // What a step sees is stored here and compared after the request returns, when the window is
  // already gone.
  std::vector<std::string> rows;
  std::string title;
  drive({[&](Object* win) {
           title = reinterpret_cast<const char*>(get(win, MUIA_Window_Title));
           rows = listrows(at(win, platform::asl_list));
           // Rows are Stars/ at 0, a.iff at 1 and b.png at 2. OK is pressed only in the next idle
           // round, once the window has had the chance to take over the selection.
           platform::mui::set(at(win, platform::asl_list), MUIA_List_Active, 2);  // a click on "b.png"
         },
         [&](Object* win) { platform::mui::click(at(win, platform::asl_ok)); }});
  EXPECT_TRUE(AslRequestTags(fr, ASLFR_TitleText, "Load Brush", TAG_DONE));
  EXPECT_EQ(title, "Load Brush");
  EXPECT_EQ(rows, (std::vector<std::string>{"Stars/", "a.iff", "b.png"})) << "drawers first, then files by name";
  EXPECT_STREQ(fr->fr_Drawer, "RAM:Brushes");
  EXPECT_STREQ(fr->fr_File, "b.png");
  EXPECT_EQ(ran, 2);
  FreeAslRequest(fr);
}

TEST_F(aslwindows, MouseClicksOnRowsSelectAndDoubleClickEnters) {
  auto* fr = static_cast<FileRequester*>(AllocAslRequest(ASL_FileRequest, nullptr));
  Object* list = nullptr;
  auto row = [&](Object* win, LONG i) {
    list = platform::mui::findudata(win, platform::asl_list);
    // The findable object is the list view around the list; pixel positions must come from the
    // inner list, whose rows start at its own top edge.
    Object* inner = reinterpret_cast<Object*>(get(list, MUIA_Listview_List));
    // Rows are one font height apart, and the extra pixel puts the click inside the row. With a
    // height of 8, row 2 would be hit at top + 2 x 8 + 1 = 17.
    LONG x = _mleft(inner) + 4, y = _mtop(inner) + i * _font(inner)->tf_YSize + 1;
    platform::mui::press(win, x, y);
    platform::mui::release(win, x, y);
  };
  std::string file;
  // MUI reports -1 when no entry is active, so -9 can only remain if the step never read the
  // value.
  LONG active = -9;
  drive({[&](Object* win) { row(win, 2); },
         [&](Object* win) {
           file = reinterpret_cast<const char*>(get(at(win, platform::asl_file), MUIA_String_Contents, IPTR("")));
           active = LONG(get(list, MUIA_List_Active));
           row(win, 0);
           row(win, 0);  // a double click on "Stars/"
         },
         [&](Object* win) {
           // The list now shows the drawer Stars, so the same position holds big.png. The double
           // click on a file closes the window without OK.
           row(win, 0);
           row(win, 0);  // and on "big.png" inside
         }});
  EXPECT_TRUE(AslRequestTags(fr, ASLFR_InitialDrawer, "RAM:Brushes", TAG_DONE));
  EXPECT_EQ(active, 2);
  EXPECT_EQ(file, "b.png");
  EXPECT_STREQ(fr->fr_Drawer, "RAM:Brushes/Stars");
  EXPECT_STREQ(fr->fr_File, "big.png");
  FreeAslRequest(fr);
}

TEST_F(aslwindows, DoubleClickEntersADrawerAndParentLeavesIt) {
  auto* fr = static_cast<FileRequester*>(AllocAslRequest(ASL_FileRequest, nullptr));
  std::vector<std::string> inside, back;
  // Row 0 is "Stars/" in RAM:Brushes. Once inside, row 0 is "big.png", so the same call enters a
  // drawer in one step and accepts a file in the last.
  drive({[&](Object* win) { platform::mui::doubleclick(at(win, platform::asl_list), 0); },
         [&](Object* win) {
           inside = listrows(at(win, platform::asl_list));
           platform::mui::click(at(win, platform::asl_parent));
         },
         [&](Object* win) {
           back = listrows(at(win, platform::asl_list));
           platform::mui::doubleclick(at(win, platform::asl_list), 0);
         },
         [&](Object* win) { platform::mui::doubleclick(at(win, platform::asl_list), 0); }});
  EXPECT_TRUE(AslRequestTags(fr, ASLFR_InitialDrawer, "RAM:Brushes", TAG_DONE)) << "a double click on a file accepts it";
  EXPECT_EQ(inside, (std::vector<std::string>{"big.png"}));
  // Leaving by the parent gadget lists all three entries of RAM:Brushes again, not only the drawer
  // just left.
  EXPECT_EQ(back.size(), 3u);
  EXPECT_STREQ(fr->fr_Drawer, "RAM:Brushes/Stars");
  EXPECT_STREQ(fr->fr_File, "big.png");
  FreeAslRequest(fr);
}

TEST_F(aslwindows, SaveModeTakesATypedNameAndPatternFiltersFiles) {
  auto* fr = static_cast<FileRequester*>(AllocAslRequest(ASL_FileRequest, nullptr));
  std::vector<std::string> filtered;
  std::string ok;
  drive({[&](Object* win) {
           ok = reinterpret_cast<const char*>(get(at(win, platform::asl_ok), MUIA_Text_Contents, IPTR("")));
           Object* pat = at(win, platform::asl_pattern);
           // The capitals are deliberate, as the file on disk is b.png. The filter applies on
           // Return, and its effect is read in the next step.
           platform::mui::type(pat, "#?.PNG");
           platform::mui::enter(pat);
         },
         [&](Object* win) {
           filtered = listrows(at(win, platform::asl_list));
           Object* file = at(win, platform::asl_file);
           // The field starts with the proposed "brush.png"; emptying it makes the answer exactly
           // the typed text.
           platform::mui::set(file, MUIA_String_Contents, IPTR(""));
           platform::mui::type(file, "new.png");
           platform::mui::enter(file);  // Return accepts
         }});
  char drawer[1024] = "RAM:Brushes", file[1024] = "brush.png";
  EXPECT_TRUE(AslRequestTags(fr, ASLFR_DoSaveMode, TRUE, ASLFR_InitialDrawer, drawer, ASLFR_InitialFile, file, TAG_DONE));
  // Only the word is searched for, because a gadget text may carry formatting codes or a shortcut
  // mark around it.
  EXPECT_NE(ok.find("Save"), std::string::npos) << ok;
  EXPECT_EQ(filtered, (std::vector<std::string>{"Stars/", "b.png"})) << "the pattern is case-insensitive and keeps drawers";
  EXPECT_STREQ(fr->fr_Drawer, "RAM:Brushes");
  EXPECT_STREQ(fr->fr_File, "new.png");
  FreeAslRequest(fr);
}

TEST_F(aslwindows, CancelCloseAndAGivingUpDriverAllCancel) {
  auto* fr = static_cast<FileRequester*>(AllocAslRequest(ASL_FileRequest, nullptr));
  drive({[&](Object* win) { platform::mui::click(at(win, platform::asl_cancel)); }});
  EXPECT_FALSE(AslRequestTags(fr, ASLFR_InitialDrawer, "RAM:Brushes", TAG_DONE));
  drive({[&](Object* win) { platform::mui::closerequest(win); }});
  EXPECT_FALSE(AslRequestTags(fr, ASLFR_InitialDrawer, "RAM:Brushes", TAG_DONE));
  // Beeps are counted as a difference, so earlier ones do not matter. OK without a file name must
  // beep exactly once and leave the window open.
  ULONG beeps = platform::totalbeeps();
  drive({[&](Object* win) { platform::mui::click(at(win, platform::asl_ok)); }});
  EXPECT_FALSE(AslRequestTags(fr, ASLFR_InitialDrawer, "RAM:Brushes", TAG_DONE))
      << "OK with no file stays open; the driver then gives up";
  EXPECT_EQ(platform::totalbeeps(), beeps + 1);
  // The queued answer takes precedence over the window. This driver would run only if a window
  // opened, and would then fail the test.
  drive({[&](Object* win) { FAIL() << "a scripted answer opens no window" << win; }});
  platform::pushaslanswer({platform::aslanswer::filechosen, "SYS:", "x"});
  EXPECT_TRUE(AslRequestTags(fr, TAG_DONE));
  EXPECT_STREQ(fr->fr_File, "x");
  FreeAslRequest(fr);
}

TEST_F(aslwindows, VolumesReplaceTheListAndAVolumeIsEntered) {
  auto* fr = static_cast<FileRequester*>(AllocAslRequest(ASL_FileRequest, nullptr));
  std::vector<std::string> vols;
  drive({[&](Object* win) { platform::mui::click(at(win, platform::asl_volumes)); },
         [&](Object* win) {
           vols = listrows(at(win, platform::asl_list));
           // The volume is looked up by name, so the test does not depend on which other volumes
           // are listed or in what order.
           auto it = std::find(vols.begin(), vols.end(), "RAM:");
           // A fatal assertion inside a step leaves only that step; the request goes on with the
           // next one.
           ASSERT_NE(it, vols.end());
           platform::mui::doubleclick(at(win, platform::asl_list), LONG(it - vols.begin()));
         },
         [&](Object* win) {
           EXPECT_EQ(listrows(at(win, platform::asl_list)).front(), "Brushes/");
           platform::mui::click(at(win, platform::asl_ok));
         }});
  EXPECT_TRUE(AslRequestTags(fr, ASLFR_DrawersOnly, TRUE, ASLFR_InitialDrawer, "RAM:Brushes/Stars", TAG_DONE));
  // The answer is the drawer shown when OK was pressed, which is the volume entered, not the
  // RAM:Brushes/Stars the window opened with.
  EXPECT_STREQ(fr->fr_Drawer, "RAM:");
  FreeAslRequest(fr);
}

TEST_F(aslwindows, KeysMoveThroughTheListAcceptAndCancel) {
  auto* fr = static_cast<FileRequester*>(AllocAslRequest(ASL_FileRequest, nullptr));
  auto key = [](Object* win, UWORD code) { platform::mui::sendevent(win, IDCMP_RAWKEY, code, 0, 0); };
  std::string typed;
  drive({[&](Object* win) {
           // The list has three rows, so four presses reach the last one, row 2, whether or not a
           // row was active at first. One press up then lands on row 1.
           for (int i = 0; i < 4; ++i) key(win, 0x4D);  // down past the end stays on the last entry
           key(win, 0x4C);                              // up: "a.iff"
         },
         [&](Object* win) {
           typed = reinterpret_cast<const char*>(get(at(win, platform::asl_file), MUIA_String_Contents, IPTR("")));
           key(win, 0x44);  // Return accepts the selected file
         }});
  EXPECT_TRUE(AslRequestTags(fr, ASLFR_InitialDrawer, "RAM:Brushes", TAG_DONE));
  EXPECT_EQ(typed, "a.iff");
  EXPECT_STREQ(fr->fr_File, "a.iff");
  drive({[&](Object* win) { key(win, 0x45); }});
  EXPECT_FALSE(AslRequestTags(fr, ASLFR_InitialDrawer, "RAM:Brushes", TAG_DONE)) << "Escape cancels";
  // Two steps came from the first drive and one from the second. Had Escape not closed the window,
  // the request would still have returned FALSE, but only when the driver gave up.
  EXPECT_EQ(ran, 3) << "Escape answered at once";
  FreeAslRequest(fr);
}

TEST_F(aslwindows, DrawersOnlyListsDrawersAndAnswersTheDrawer) {
  auto* fr = static_cast<FileRequester*>(AllocAslRequest(ASL_FileRequest, nullptr));
  std::vector<std::string> rows;
  // Starts as true so that the check below fails if the first step never looked for the file
  // field.
  bool hasfile = true;
  drive({[&](Object* win) {
           rows = listrows(at(win, platform::asl_list));
           hasfile = at(win, platform::asl_file) != nullptr;
           platform::mui::doubleclick(at(win, platform::asl_list), 0);
         },
         [&](Object* win) { platform::mui::click(at(win, platform::asl_ok)); }});
  EXPECT_TRUE(AslRequestTags(fr, ASLFR_DrawersOnly, TRUE, ASLFR_InitialDrawer, "RAM:Brushes", TAG_DONE));
  // Both files in RAM:Brushes are left out, and there is no field to type a file name into.
  EXPECT_EQ(rows, (std::vector<std::string>{"Stars/"}));
  EXPECT_FALSE(hasfile);
  // The drawer entered by double click becomes the answer; accepting it needed OK, because in the
  // list a double click on a drawer only enters it.
  EXPECT_STREQ(fr->fr_Drawer, "RAM:Brushes/Stars");
  EXPECT_STREQ(fr->fr_File, "");
  FreeAslRequest(fr);
}

TEST_F(aslwindows, FontRequesterAnswersFamilyAndSize) {
  auto* fo = static_cast<FontRequester*>(AllocAslRequest(ASL_FontRequest, nullptr));
  std::vector<std::string> families;
  std::string preview;
  LONG previewheight = 0, previewfont = 0;
  ULONG beeps = platform::totalbeeps();
  drive({[&](Object* win) {
           families = listrows(at(win, platform::asl_list));
           platform::mui::click(at(win, platform::asl_ok));  // no family yet: beeps, stays
         },
         [&](Object* win) {
           // Family and size are both found by their text and then selected by index, so other
           // installed fonts or sizes do not disturb the test.
           auto it = std::find(families.begin(), families.end(), "Bitstream Vera Sans");
           ASSERT_NE(it, families.end());
           platform::mui::set(at(win, platform::asl_list), MUIA_List_Active, IPTR(it - families.begin()));
           auto sizes = listrows(at(win, platform::asl_sizes));
           auto s = std::find(sizes.begin(), sizes.end(), "20");
           ASSERT_NE(s, sizes.end());
           platform::mui::set(at(win, platform::asl_sizes), MUIA_List_Active, IPTR(s - sizes.begin()));
         },
         [&](Object* win) {
           // Read one round after the selection, when the preview has been given the new family
           // and size. Its text, font and height are checked separately, since right text could
           // still be drawn in the wrong font.
           preview = reinterpret_cast<const char*>(get(at(win, platform::asl_preview), MUIA_Text_Contents, IPTR("")));
           previewheight = platform::mui::boxof(at(win, platform::asl_preview)).height;
           auto* tf = reinterpret_cast<TextFont*>(get(at(win, platform::asl_preview), MUIA_Font));
           previewfont = tf ? tf->tf_YSize : 0;
           platform::mui::click(at(win, platform::asl_ok));
         }});
  EXPECT_TRUE(AslRequestTags(fo, TAG_DONE));
  EXPECT_EQ(platform::totalbeeps(), beeps + 1);
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  // Searching backwards from position 0 can match only at the start, so this tests that the
  // preview begins with family and size; whatever sample text follows is free.
  EXPECT_EQ(preview.rfind("Bitstream Vera Sans 20", 0), 0u) << preview;
  EXPECT_EQ(previewfont, 20) << "the preview is drawn in the chosen font";
  EXPECT_GE(previewheight, 20);
  EXPECT_STREQ(fo->fo_Attr.ta_Name, "Bitstream Vera Sans.font");
  EXPECT_EQ(fo->fo_Attr.ta_YSize, 20);
  // A typed size outside the range is refused; the driver then gives up.
  drive({[&](Object* win) {
    Object* size = at(win, platform::asl_size);
    // The earlier request has already given a family, yet the size alone must make OK refuse: the
    // window stays open and the request ends as a cancel.
    platform::mui::set(size, MUIA_String_Contents, IPTR("5000"));
    platform::mui::click(at(win, platform::asl_ok));
  }});
  EXPECT_FALSE(AslRequestTags(fo, TAG_DONE));
  EXPECT_EQ(fo->fo_Attr.ta_YSize, 20) << "a cancel leaves the last answer";
  FreeAslRequest(fo);
}

TEST(aslpaths, JoinParentAndPattern) {
  struct {
    // Joining adds a slash only where the drawer does not end in a colon or slash: "RAM:" gives
    // "RAM:a", "RAM:x/y/" gives "RAM:x/y/a". A volume is its own parent, and a trailing slash is
    // ignored, so the parent of "RAM:x/y/" is "RAM:x".
    const char *drawer, *name, *joined, *parent;
  } cases[] = {{"RAM:", "a", "RAM:a", "RAM:"}, {"RAM:x", "a", "RAM:x/a", "RAM:"}, {"RAM:x/y/", "a", "RAM:x/y/a", "RAM:x"},
               {"", "a", "a", ""}, {"SYS:Data/Brushes", "b", "SYS:Data/Brushes/b", "SYS:Data"}};
  for (const auto& c : cases) {
    // The leading colons are needed because the fixture class in this namespace is also called asl
    // and would hide the namespace with the path functions.
    EXPECT_EQ(::asl::joinpath(c.drawer, c.name), c.joined) << c.drawer;
    EXPECT_EQ(::asl::parentpath(c.drawer), c.parent) << c.drawer;
  }
  struct {
    // An empty pattern accepts everything, "#?" and "*" stand for any run of characters including
    // none, and "?" for exactly one. The whole name must match, so "#?.png" refuses "a.png.bak".
    // In "a#?b#?c" the runs take X and Y of "aXbYc"; "aXcYb" fails because nothing after its b can
    // supply the c.
    const char *pattern, *name;
    bool match;
  } pats[] = {{"", "x", true}, {"#?", "", true}, {"#?.png", "A.PNG", true}, {"#?.png", "a.png.bak", false},
              {"*.i?f", "x.iff", true}, {"?", "ab", false}, {"a#?b#?c", "aXbYc", true}, {"a#?b#?c", "aXcYb", false}};
  for (const auto& p : pats) EXPECT_EQ(::asl::matchpattern(p.pattern, p.name), p.match) << p.pattern << " " << p.name;
}

}  // namespace
