// Screens and windows: the displayed picture, hit tests, input routing, grabs, requesters.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/intuition/intuition.h"
#include "tests/support/platformtest.h"

namespace {

// Opens small screens with the background 0xFF000080 and borderless windows of one colour, so that
// a single pixel read from the screen tells which window, if any, is seen there.
class intuitiontest : public platformtest {
 protected:
  Screen* screen(bool compositing, LONG w = 64, LONG h = 48) {
    Screen* s = OpenScreenTags(nullptr, SA_Width, w, SA_Height, h, SA_Quiet, TRUE, SA_BackColor, 0xFF000080u,
                               SA_Compositing, compositing ? TRUE : FALSE, TAG_DONE);
    EXPECT_NE(s, nullptr);
    return s;
  }
  // Opens a window without borders, so that (0,0) in its RPort is also its outer corner and the
  // colour fills all of it. The top byte of opacity is the level, as in 0x80FFFFFF for about half,
  // and shadow is the width on all four sides. The alpha in colour is stored as given, which lets
  // a test make see-through contents.
  Window* box(Screen* s, LONG x, LONG y, LONG w, LONG h, ULONG colour, ULONG opacity = 0xFFFFFFFF, LONG shadow = 0,
              ULONG idcmp = 0) {
    Window* win = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, x, WA_Top, y, WA_Width, w, WA_Height, h,
                                 WA_Borderless, TRUE, WA_Opacity, opacity, WA_ShadowTop, shadow, WA_ShadowLeft, shadow,
                                 WA_ShadowRight, shadow, WA_ShadowBottom, shadow, WA_IDCMP, idcmp, TAG_DONE);
    EXPECT_NE(win, nullptr);
    if (win) FillPixelArray(win->RPort, 0, 0, w, h, colour);
    return win;
  }
  // Empties the window's port. Each message is copied before ReplyMsg gives it back, since it may
  // not be read after that. Only the IntuiMessage part is copied, so a test that needs the
  // extended fields has to call GetMsg itself.
  static std::vector<IntuiMessage> drain(Window* w) {
    std::vector<IntuiMessage> out;
    while (auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(w->UserPort))) {
      out.push_back(*m);
      ReplyMsg(&m->ExecMessage);
    }
    return out;
  }
};

TEST_F(intuitiontest, ScreensListFrontToBackAndCloseOnlyWhenEmpty) {
  Screen* a = screen(true);
  // SA_Behind puts the new screen at the back, so the first one stays at the head of the list
  // until ScreenToFront. It is not quiet, so unlike the helper's screens it has a title bar.
  Screen* b = OpenScreenTags(nullptr, SA_Width, 32, SA_Height, 32, SA_Behind, TRUE, SA_Title, "Back", TAG_DONE);
  IntuitionBase* ib = platform::intuitionbase();
  ASSERT_NE(ib, nullptr);
  EXPECT_EQ(ib->FirstScreen, a);
  EXPECT_EQ(a->NextScreen, b);
  ScreenToFront(b);
  EXPECT_EQ(ib->FirstScreen, b);
  EXPECT_STREQ(reinterpret_cast<char*>(b->Title), "Back");
  EXPECT_GT(b->BarHeight, 0);
  EXPECT_EQ(GetVPModeID(&b->ViewPort), platform::DEFAULT_MODEID);
  // Starts at a value that no attribute here has, so that a GetAttr which stores nothing is
  // noticed.
  IPTR v = 99;
  EXPECT_TRUE(GetAttr(SA_Compositing, a, &v));
  EXPECT_EQ(v, 1u);
  EXPECT_TRUE(GetAttr(SA_Compositing, b, &v));
  EXPECT_EQ(v, 0u);
  EXPECT_TRUE(GetAttr(SA_SkinPresent, b, &v));
  EXPECT_EQ(v, 0u);
  Window* w = box(a, 0, 0, 8, 8, 0xFFFFFFFF);
  // A screen with an open window refuses to close and stays usable; the same call succeeds once
  // the window is gone.
  EXPECT_FALSE(CloseScreen(a));
  CloseWindow(w);
  EXPECT_TRUE(CloseScreen(a));
  EXPECT_EQ(ib->FirstScreen, b);
  EXPECT_EQ(b->NextScreen, nullptr);
  // a second screen opened after the close never takes the old address
  Screen* c = screen(false);
  EXPECT_NE(c, a);
  EXPECT_TRUE(CloseScreen(c));
  EXPECT_TRUE(CloseScreen(b));
}

TEST_F(intuitiontest, WindowsGoToTheHeadOfTheListAndPointBackFromTheirLayer) {
  // Taken before anything is opened; at the end the objects still counted, less the quarantined
  // ones, must be back at this number.
  ULONG objects = platform::boopsiobjectcount();
  Screen* s = screen(true);
  Window* a = box(s, 0, 0, 10, 10, 0xFFFF0000);
  Window* b = box(s, 5, 5, 10, 10, 0xFF00FF00);
  EXPECT_EQ(s->FirstWindow, b);
  EXPECT_EQ(b->NextWindow, a);
  EXPECT_EQ(b->WLayer->Window, b);
  EXPECT_EQ(b->WScreen, s);
  // A window draws into a buffer of its own and not into the screen's bitmap. The picture of the
  // screen is put together from these buffers.
  EXPECT_EQ(b->RPort->BitMap, b->Buffer);
  EXPECT_EQ(b->BorderTop, 0);
  CloseWindow(a);
  CloseWindow(b);
  CloseScreen(s);
  // closed objects are kept, not leaked
  EXPECT_EQ(platform::boopsiobjectcount() - platform::quarantinedobjects(), objects);
  // Two windows and one screen. The number is absolute, so the test relies on an empty quarantine
  // at its start.
  EXPECT_EQ(platform::quarantinedobjects(), 3u);
}

// The displayed picture: background 0xFF000080, a red window at (4,4) 8x8, over it a green one at
// (8,8) 8x8 with opacity 0x80 and a 2-pixel shadow.
TEST_F(intuitiontest, ScreenReadComposesWindowsWithOpacityAndShadow) {
  // One point of the screen with its expected colour on a compositing screen and on a plain one,
  // where opacity counts for nothing.
  struct cell {
    LONG x, y;
    ULONG composited, plain;
  };
  for (bool comp : {true, false}) {
    Screen* s = screen(comp);
    Window* red = box(s, 4, 4, 8, 8, 0xFFFF0000);
    Window* green = box(s, 8, 8, 8, 8, 0xFF00FF00, 0x80FFFFFF, 2);
    ULONG g = 0x80;  // source-over at level 0x80: out = (Cs*a + Cd*(255-a))/255
    // Works out one colour channel after the other. Green over red at 0x80 gives red 255*127/255 =
    // 127 and green 255*128/255 = 128, so 0xFF7F8000; over the background the blue is 128*127/255
    // = 63, so 0xFF00803F.
    auto mix = [&](ULONG under, ULONG over, ULONG a) {
      auto ch = [&](int sh) {
        ULONG cs = over >> sh & 255, cd = under >> sh & 255;
        return ((cs * a + cd * 255 * (255 - a) / 255) / 255) << sh;
      };
      return 0xFF000000u | ch(16) | ch(8) | ch(0);
    };
    // Red covers 4 to 11 and green 8 to 15 in both directions, so (9,9) lies in both windows and
    // (14,14) in the green one alone.
    const cell cells[] = {
        {0, 0, 0xFF000080, 0xFF000080},                       // background
        {5, 5, 0xFFFF0000, 0xFFFF0000},                       // red alone
        {9, 9, mix(0xFFFF0000, 0xFF00FF00, g), 0xFF00FF00},   // green at half over red
        {14, 14, mix(0xFF000080, 0xFF00FF00, g), 0xFF00FF00}, // green at half over the background
    };
    for (const cell& c : cells) {
      ULONG got = ReadRGBPixel(&s->RastPort, c.x, c.y);
      ULONG want = comp ? c.composited : c.plain;
      // Each channel may be off by one, because the compositor may round differently from the
      // integer divisions in mix.
      EXPECT_NEAR(double(got & 0xFF), double(want & 0xFF), 1) << comp << " at " << c.x << "," << c.y;
      EXPECT_NEAR(double(got >> 8 & 0xFF), double(want >> 8 & 0xFF), 1) << comp << " at " << c.x << "," << c.y;
      EXPECT_NEAR(double(got >> 16 & 0xFF), double(want >> 16 & 0xFF), 1) << comp << " at " << c.x << "," << c.y;
    }
    // The shadow right of the green window darkens the background only where the screen composites.
    ULONG shadowed = ReadRGBPixel(&s->RastPort, 16, 12);
    // Green ends at x 15, so x 16 is the first column of its shadow. The shadow lies outside the
    // window's box, which is why a plain screen shows the bare background there.
    if (comp) EXPECT_LT(shadowed & 0xFF, 0x80u);
    else EXPECT_EQ(shadowed, 0xFF000080u);
    // The window's own buffer is unchanged by composing.
    EXPECT_EQ(ReadRGBPixel(green->RPort, 0, 0), 0xFF00FF00u);
    CloseWindow(green);
    CloseWindow(red);
    CloseScreen(s);
  }
}

// Marker windows: filled in direct colour, one pixel past the edge, shown with their opacity.
TEST_F(intuitiontest, MarkerWindowsShowTheirColourAsTheScreenComposites) {
  struct marker {
    bool comp;
    ULONG opacity, colour, shown;
  };
  // In the first row the alphas multiply: 0x80 * 0x80 / 255 is 64. Red is then 128*64/255 = 0x20,
  // green 170*64/255 = 0x2A, and blue 64 plus 128*191/255 = 0x9F. In the second the level is full
  // and the colour's own 0x80 alone counts, so red is 0x40.
  const marker markers[] = {
      {true, 0x80000000, 0x8080AAFF, 0xFF202A9F},   // half-transparent light blue over 0xFF000080
      {true, 0xFF000000, 0x8080AAFF, 0xFF4055BF},   // the colour's own alpha only
      {false, 0xFF000000, 0x80FFFF00, 0xFFFFFF00},  // opaque where the screen does not composite
  };
  for (const marker& m : markers) {
    Screen* s = screen(m.comp);
    Window* w = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, 4, WA_Top, 4, WA_Width, 6, WA_Height, 6,
                               WA_ToolWindow, TRUE, WA_StayTop, TRUE, WA_BufferAlpha, 255, WA_Opacity, m.opacity,
                               WA_Activate, TRUE, TAG_DONE);
    ASSERT_NE(w, nullptr);
    SetRPAttrs(w->RPort, RPTAG_PenMode, FALSE, RPTAG_FgColor, m.colour, TAG_DONE);
    // RectFill takes inclusive corners, so Width and Height name a column and a row outside the
    // buffer; they have to be clipped away.
    RectFill(w->RPort, 0, 0, w->Width, w->Height);
    EXPECT_EQ(ReadRGBPixel(w->RPort, 5, 5), m.colour);
    // The window starts at (4,4), so this is the pixel read as (5,5) in the window just before.
    ULONG got = ReadRGBPixel(&s->RastPort, 9, 9);
    for (int sh : {0, 8, 16, 24})
      EXPECT_NEAR(double(got >> sh & 255), double(m.shown >> sh & 255), 1) << std::hex << m.colour << " " << sh;
    EXPECT_EQ(ReadRGBPixel(&s->RastPort, 10, 10), 0xFF000080u);  // the fill stops at the window
    CloseWindow(w);
    CloseScreen(s);
  }
}

TEST_F(intuitiontest, OpeningFailsCleanlyAtItsFaultPoints) {
  ULONG objects = platform::boopsiobjectcount();
  // Makes the next pass through the named point fail, once: the screen opened right after the
  // failed one succeeds.
  platform::failnth("OpenScreen", 1);
  EXPECT_EQ(OpenScreenTags(nullptr, SA_Width, 16, SA_Height, 16, TAG_DONE), nullptr);
  Screen* s = screen(false);
  // The window may fail at its own fault point, for lack of a bitmap or for lack of a layer. In
  // each case whatever was already made has to be undone, which the checks after the loop look for
  // in the window list, the layer list and the object count.
  for (const char* point : {"OpenWindow", "AllocBitMap", "CreateLayer"}) {
    platform::failnth(point, 1);
    EXPECT_EQ(OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Width, 10, WA_Height, 10, TAG_DONE), nullptr) << point;
    // Disarms a fault that did not strike, so that it cannot fail a later step and blur which
    // point is being tested.
    platform::clearfaults();
  }
  EXPECT_EQ(s->FirstWindow, nullptr);
  EXPECT_EQ(s->LayerInfo.top_layer, nullptr);
  CloseScreen(s);
  EXPECT_EQ(platform::boopsiobjectcount() - platform::quarantinedobjects(), objects);
}

TEST_F(intuitiontest, PerPixelAlphaCountsOnlyOnCompositingScreens) {
  for (bool comp : {true, false}) {
    Screen* s = screen(comp);
    Window* w = box(s, 0, 0, 4, 4, 0x00FF0000);  // fully transparent red
    // With alpha 0 the compositing screen shows its background through the window. The plain
    // screen ignores the alpha, shows the red and reports it as opaque.
    EXPECT_EQ(ReadRGBPixel(&s->RastPort, 1, 1), comp ? 0xFF000080u : 0xFFFF0000u);
    CloseWindow(w);
    CloseScreen(s);
  }
}

TEST_F(intuitiontest, ReadsPartlyOffTheScreenLeaveTheDestinationAlone) {
  Screen* s = screen(true, 16, 16);
  Window* w = box(s, 12, 12, 8, 8, 0xFFFFFFFF);  // partly off-screen too
  // A pattern that no window or background here has, so that an untouched entry can be told from
  // one that was written.
  std::vector<ULONG> buf(8 * 8, 0x12345678);
  ReadPixelArray(buf.data(), 0, 0, 8 * 4, &s->RastPort, 10, 10, 8, 8, RECTFMT_ARGB);
  EXPECT_EQ(buf[0], 0xFF000080u);            // (10,10) background
  EXPECT_EQ(buf[2 * 8 + 2], 0xFFFFFFFFu);    // (12,12) the window
  EXPECT_EQ(buf[7 * 8 + 7], 0x12345678u);    // (17,17) off the screen: untouched
  EXPECT_EQ(buf[0 * 8 + 6], 0x12345678u);    // (16,10) off the screen
  // A single read has no destination to leave alone, so off the screen it returns 0, on the left
  // as on the first column past the right edge.
  EXPECT_EQ(ReadRGBPixel(&s->RastPort, -1, 0), 0u);
  EXPECT_EQ(ReadRGBPixel(&s->RastPort, 16, 0), 0u);
  CloseWindow(w);
  CloseScreen(s);
}

TEST_F(intuitiontest, WhichLayerSkipsToolWindowsWhichStayOnTop) {
  Screen* s = screen(true);
  Window* shape = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, 0, WA_Top, 0, WA_Width, 64, WA_Height, 48,
                                 WA_ToolWindow, TRUE, WA_StayTop, TRUE, WA_Activate, TRUE, TAG_DONE);
  ASSERT_NE(shape, nullptr);
  Window* sel = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, 0, WA_Top, 0, WA_Width, 1, WA_Height, 1,
                               WA_ToolWindow, TRUE, WA_StayTop, TRUE, WA_BufferAlpha, 255, TAG_DONE);
  // Being opened last would put this window in front, were it not for WA_StayTop on the other two.
  Window* app = box(s, 0, 0, 20, 20, 0xFFFF0000);  // opened later, still below the topmost ones
  // The layer list must not change between the search and the use of its answer, so the lock is
  // held around both calls.
  LockLayerInfo(&s->LayerInfo);
  // All three windows cover (0,0), but the two tool windows are passed over. At (30,30) only the
  // full-screen tool window is left, so the answer is null although a window is there.
  EXPECT_EQ(WhichLayer(&s->LayerInfo, 0, 0), app->WLayer);
  EXPECT_EQ(WhichLayer(&s->LayerInfo, 30, 30), nullptr);
  UnlockLayerInfo(&s->LayerInfo);
  // the shape window starts see-through; the selection window is opaque (black) at (0,0)
  EXPECT_EQ(ReadRGBPixel(&s->RastPort, 5, 5), 0xFFFF0000u);
  EXPECT_EQ(ReadRGBPixel(&s->RastPort, 0, 0), 0xFF000000u);
  IPTR v = 0;
  // The window never asked for WA_Borderless; a tool window reports it by itself.
  EXPECT_TRUE(GetAttr(WA_Borderless, shape, &v));
  EXPECT_EQ(v, 1u);
  CloseWindow(app);
  CloseWindow(sel);
  CloseWindow(shape);
  CloseScreen(s);
}

TEST_F(intuitiontest, AClickActivatesAndReachesTheWindowUnderThePointer) {
  Screen* s = screen(true);
  ULONG idcmp = IDCMP_MOUSEBUTTONS | IDCMP_ACTIVEWINDOW | IDCMP_INACTIVEWINDOW | IDCMP_RAWKEY;
  Window* a = box(s, 0, 0, 20, 20, 0xFFFF0000, 0xFFFFFFFF, 0, idcmp);
  Window* b = box(s, 30, 10, 20, 20, 0xFF00FF00, 0xFFFFFFFF, 0, idcmp);
  platform::click(35, 15);
  auto mb = drain(b);
  // Activation comes first, so the program knows it has the input before the button arrives. The
  // pointer's move to the spot is not in the list because neither window asked for
  // IDCMP_MOUSEMOVE.
  ASSERT_EQ(mb.size(), 3u);
  EXPECT_EQ(mb[0].Class, IDCMP_ACTIVEWINDOW);
  EXPECT_EQ(mb[1].Class, IDCMP_MOUSEBUTTONS);
  EXPECT_EQ(mb[1].Code, SELECTDOWN);
  // Mouse positions are relative to the window: 35 - 30 and 15 - 10.
  EXPECT_EQ(mb[1].MouseX, 5);
  EXPECT_EQ(mb[1].MouseY, 5);
  EXPECT_TRUE(mb[1].Qualifier & IEQUALIFIER_LEFTBUTTON);
  EXPECT_EQ(mb[2].Code, SELECTUP);
  EXPECT_EQ(mb[2].IDCMPWindow, b);
  EXPECT_TRUE(drain(a).empty());
  EXPECT_EQ(platform::intuitionbase()->ActiveWindow, b);
  IPTR v = 0;
  GetAttr(WA_Activate, b, &v);
  EXPECT_EQ(v, 1u);
  platform::click(5, 5);
  auto mb2 = drain(b);
  // The old window learns only that it lost the input; the click itself goes to the window under
  // the pointer, which gets activation, press and release.
  ASSERT_EQ(mb2.size(), 1u);
  EXPECT_EQ(mb2[0].Class, IDCMP_INACTIVEWINDOW);
  EXPECT_EQ(drain(a).size(), 3u);
  platform::typekey(0x20);  // keys go to the active window
  // Press and release of the one key. The pointer plays no part in where keys go.
  EXPECT_EQ(drain(a).size(), 2u);
  EXPECT_TRUE(drain(b).empty());
  CloseWindow(a);
  CloseWindow(b);
  CloseScreen(s);
}

TEST_F(intuitiontest, AnEventGrabTakesEverythingUntilReleased) {
  Screen* s = screen(true);
  Window* app = box(s, 0, 0, 40, 40, 0xFFFF0000, 0xFFFFFFFF, 0, IDCMP_MOUSEBUTTONS | IDCMP_RAWKEY);
  Window* sel = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, 0, WA_Top, 0, WA_Width, 1, WA_Height, 1,
                               WA_ToolWindow, TRUE, WA_StayTop, TRUE, WA_BufferAlpha, 255, WA_ReportMouse, TRUE,
                               WA_IDCMP, IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_RAWKEY | IDCMP_VANILLAKEY,
                               TAG_DONE);
  ASSERT_NE(sel, nullptr);
  // A failed grab must return 0 and leave the screen without an owner. The fault strikes once, so
  // the second attempt goes through.
  platform::failnth("ObtainEvents", 1);
  EXPECT_EQ(DoMethod(sel, WM_ObtainEvents), 0u);
  EXPECT_EQ(platform::eventgrabowner(s), nullptr);
  EXPECT_NE(DoMethod(sel, WM_ObtainEvents), 0u);
  EXPECT_EQ(platform::eventgrabowner(s), sel);
  platform::movepointer(20, 20);
  platform::click(20, 20, IECODE_RBUTTON);
  platform::typechar('f');
  auto m = drain(sel);
  // The window asked for both kinds of key message: a press that makes a character comes as
  // IDCMP_VANILLAKEY in place of the raw key, not in addition to it.
  ASSERT_EQ(m.size(), 6u);  // two moves (click moves too), the right button, "f" down and up
  EXPECT_EQ(m[0].Class, IDCMP_MOUSEMOVE);
  EXPECT_TRUE(m[0].Qualifier & IEQUALIFIER_RELATIVEMOUSE);
  EXPECT_EQ(m[0].MouseX, 20);  // the selection window sits at 0,0: screen coordinates
  EXPECT_EQ(m[2].Class, IDCMP_MOUSEBUTTONS);
  EXPECT_EQ(m[2].Code, MENUDOWN);
  EXPECT_EQ(m[3].Code, MENUUP);
  EXPECT_EQ(m[4].Class, IDCMP_VANILLAKEY);
  EXPECT_EQ(m[4].Code, 'f');
  EXPECT_EQ(m[5].Class, IDCMP_RAWKEY);  // a key-up has no character
  // Bit 0x80 marks a release, so the key 0x23 comes up as 0xA3.
  EXPECT_EQ(m[5].Code, 0x23 | 0x80);
  // The window lies under the pointer and wants buttons, yet gets nothing as long as the grab
  // lasts.
  EXPECT_TRUE(drain(app).empty());
  DoMethod(sel, WM_ReleaseEvents);
  platform::click(20, 20);
  // Press and release reach the window below again. The tool window is still open above it but
  // covers only the pixel at (0,0).
  EXPECT_EQ(drain(app).size(), 2u);
  CloseWindow(sel);
  CloseWindow(app);
  CloseScreen(s);
}

TEST_F(intuitiontest, QualifierKeysArriveAsRawKeys) {
  Screen* s = screen(true);
  Window* w = box(s, 0, 0, 10, 10, 0xFFFFFFFF, 0xFFFFFFFF, 0, IDCMP_RAWKEY | IDCMP_VANILLAKEY);
  ActivateWindow(w);
  platform::presskey(RAWKEY_LSHIFT);
  // With shift held the press becomes the character A, while the release arrives as the raw code
  // 0x20 | 0x80 and still carries the shift qualifier.
  platform::typekey(0x20);  // 'a' with shift
  platform::releasekey(RAWKEY_LSHIFT);
  platform::presskey(RAWKEY_CONTROL);
  platform::releasekey(RAWKEY_CONTROL);
  platform::typekey(RAWKEY_UP);
  auto m = drain(w);
  struct want {
    ULONG cls;
    UWORD code, qual;
  };
  // The qualifier is the state after the event: pressing shift already shows it, and releasing it
  // no longer does.
  const want wants[] = {
      {IDCMP_RAWKEY, RAWKEY_LSHIFT, IEQUALIFIER_LSHIFT},
      {IDCMP_VANILLAKEY, 'A', IEQUALIFIER_LSHIFT},
      {IDCMP_RAWKEY, 0x20 | 0x80, IEQUALIFIER_LSHIFT},
      {IDCMP_RAWKEY, RAWKEY_LSHIFT | 0x80, 0},  // released: neither shift qualifier
      {IDCMP_RAWKEY, RAWKEY_CONTROL, IEQUALIFIER_CONTROL},
      {IDCMP_RAWKEY, RAWKEY_CONTROL | 0x80, 0},
      {IDCMP_RAWKEY, RAWKEY_UP, 0},
      {IDCMP_RAWKEY, RAWKEY_UP | 0x80, 0},
  };
  ASSERT_EQ(m.size(), std::size(wants));
  for (size_t i = 0; i < m.size(); i++) {
    EXPECT_EQ(m[i].Class, wants[i].cls) << i;
    EXPECT_EQ(m[i].Code, wants[i].code) << i;
    // Only the low byte, which holds the shift and control bits, is compared; flags in the high
    // byte are left out.
    EXPECT_EQ(m[i].Qualifier & 0xFF, wants[i].qual) << i;
  }
  CloseWindow(w);
  CloseScreen(s);
}

// Key repeat runs on the platform clock: 500 ms, then every 33 ms, the last key down only.
TEST_F(intuitiontest, AHeldKeyRepeatsOnTheClockUntilItGoesUp) {
  // Time now moves only through advance, which makes the exact numbers of repeats below possible.
  platform::setclockmode(platform::clockmode::manual);
  Screen* s = screen(true);
  Window* w = box(s, 0, 0, 10, 10, 0xFFFFFFFF, 0xFFFFFFFF, 0, IDCMP_RAWKEY);
  ActivateWindow(w);
  // Counts the repeats of one key and throws away everything else on the port, so each call covers
  // only the time since the last drain.
  auto repeats = [&](UWORD code) {
    int n = 0;
    for (const IntuiMessage& m : drain(w)) {
      if (m.Code != code || !(m.Qualifier & IEQUALIFIER_REPEAT)) continue;
      EXPECT_EQ(m.Class, IDCMP_RAWKEY);
      n++;
    }
    return n;
  };
  platform::presskey(RAWKEY_DOWN);
  platform::advance(keyrepeatdelay - 1);
  EXPECT_EQ(repeats(RAWKEY_DOWN), 0) << "not before the delay";
  platform::advance(1);
  EXPECT_EQ(repeats(RAWKEY_DOWN), 1);
  platform::presskey(RAWKEY_LSHIFT);  // a qualifier joins the repeats and does not stop them
  platform::advance(3 * keyrepeatinterval);
  std::vector<IntuiMessage> m = drain(w);
  // The press of shift and three repeats, one for each interval. The loop starts at 1 to skip the
  // shift key, which is not a repeat.
  ASSERT_EQ(m.size(), 4u);
  for (size_t i = 1; i < m.size(); i++) {
    EXPECT_EQ(m[i].Code, RAWKEY_DOWN);
    EXPECT_EQ(m[i].Qualifier & (IEQUALIFIER_REPEAT | IEQUALIFIER_LSHIFT), IEQUALIFIER_REPEAT | IEQUALIFIER_LSHIFT);
  }
  platform::releasekey(RAWKEY_LSHIFT);
  // A second key takes the repeat over; letting go of the first does not end it.
  platform::presskey(RAWKEY_UP);
  platform::releasekey(RAWKEY_DOWN);
  // The new key starts with a full delay of its own: repeats fall at the end of the delay and one
  // interval later, which makes two.
  platform::advance(keyrepeatdelay + keyrepeatinterval);
  m = drain(w);
  int up = 0, down = 0;
  // The port also holds the release of shift, the press of the second key and the release of the
  // first; none of them has the repeat flag.
  for (const IntuiMessage& x : m)
    if (x.Qualifier & IEQUALIFIER_REPEAT) (x.Code == RAWKEY_UP ? up : down)++;
  EXPECT_EQ(up, 2);
  EXPECT_EQ(down, 0);
  platform::releasekey(RAWKEY_UP);
  platform::advance(2 * keyrepeatdelay);
  EXPECT_EQ(drain(w).size(), 1u) << "only the release";
  // Qualifier keys alone never repeat, and repeat can be switched off.
  platform::presskey(RAWKEY_CONTROL);
  platform::advance(2 * keyrepeatdelay);
  // Only the press of the control key, although twice the delay has gone by.
  EXPECT_EQ(drain(w).size(), 1u);
  platform::releasekey(RAWKEY_CONTROL);
  // A delay and an interval of 0 turn repeat off altogether.
  platform::setkeyrepeat(0, 0);
  platform::presskey(0x20);
  platform::advance(2 * keyrepeatdelay);
  EXPECT_EQ(repeats(0x20), 0);
  platform::releasekey(0x20);
  CloseWindow(w);
  CloseScreen(s);
}

TEST_F(intuitiontest, InputHandlersSeeEventsFirstAndMaySwallowThem) {
  Screen* s = screen(true);
  Window* w = box(s, 0, 0, 10, 10, 0xFFFFFFFF, 0xFFFFFFFF, 0, IDCMP_RAWKEY);
  ActivateWindow(w);
  int seen = 0;
  // Returning true swallows the event. A release has 0x80 added to its code, so this condition
  // matches only the press of print-screen and lets its release through.
  int id = platform::addinputhandler(50, [&](InputEvent& ev) {
    seen++;
    return ev.ie_Class == IECLASS_RAWKEY && ev.ie_Code == RAWKEY_PRTSCR;
  });
  platform::typekey(RAWKEY_PRTSCR);
  platform::typekey(RAWKEY_F1);
  // Press and release of two keys: the handler also counts the event that it swallows.
  EXPECT_EQ(seen, 4);
  auto m = drain(w);
  ASSERT_EQ(m.size(), 3u);  // the print-screen press was eaten; its release and F1 pass
  EXPECT_EQ(m[0].Code, RAWKEY_PRTSCR | 0x80);
  EXPECT_EQ(m[1].Code, RAWKEY_F1);
  // The handler refers to the local variable seen, so it has to be gone before the test returns.
  platform::reminputhandler(id);
  CloseWindow(w);
  CloseScreen(s);
}

TEST_F(intuitiontest, TabletPressureTravelsWithTheMove) {
  Screen* s = screen(true);
  Window* w = box(s, 0, 0, 10, 10, 0xFFFFFFFF, 0xFFFFFFFF, 0, IDCMP_MOUSEMOVE);
  // The window was opened without WA_ReportMouse, so the flag is set by hand; without it no moves
  // would be reported.
  w->Flags |= WFLG_REPORTMOUSE;
  ActivateWindow(w);
  platform::tablet(3, 4, 0x40000000);
  platform::movepointer(5, 5);
  // Taken straight from the port, since drain would copy only the plain message and lose the
  // tablet data.
  auto* m = reinterpret_cast<ExtIntuiMessage*>(GetMsg(w->UserPort));
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->eim_TabletData, nullptr);
  // The shift by 23 brings the pressure down to a small range: 0x40000000 becomes 0x80. The tag
  // list is read before the reply, after which the message is no longer the program's.
  EXPECT_EQ(GetTagData(TABLETA_Pressure, 0, m->eim_TabletData->td_TagList) >> 23, 0x80u);
  ReplyMsg(&m->eim_IntuiMessage.ExecMessage);
  m = reinterpret_cast<ExtIntuiMessage*>(GetMsg(w->UserPort));
  ASSERT_NE(m, nullptr);
  // A move of the ordinary pointer carries no tablet data, even straight after one from the
  // tablet.
  EXPECT_EQ(m->eim_TabletData, nullptr);
  // left unreplied on purpose, with another message on the port: CloseWindow copes
  platform::movepointer(6, 6);
  CloseWindow(w);
  CloseScreen(s);
}

TEST_F(intuitiontest, MoveAndSizeTakeEffectAtOnce) {
  Screen* s = screen(true);
  Window* w = box(s, 0, 0, 4, 4, 0xFFFF0000);
  ChangeWindowBox(w, 10, 10, 8, 6);
  EXPECT_EQ(w->Width, 8);
  // The buffer grows with the window. Otherwise the fill below would be cut off at the old 4
  // pixels.
  EXPECT_EQ(w->Buffer->width, 8);
  RectFill(w->RPort, 0, 0, 100, 100);  // clipped to the new size
  // The box covers 10 to 17 across and 10 to 15 down, so this is its last pixel and the next
  // column already shows the background. The screen reads as opaque, so only the colour bits of
  // the pen are taken.
  EXPECT_EQ(ReadRGBPixel(&s->RastPort, 17, 15), 0xFF000000u | (w->RPort->fgcolor & 0xFFFFFF));
  EXPECT_EQ(ReadRGBPixel(&s->RastPort, 18, 15), 0xFF000080u);
  MoveWindow(w, -20, 0);  // partly off the screen is fine
  // MoveWindow takes a distance and not a position: 10 - 20.
  EXPECT_EQ(w->LeftEdge, -10);
  auto ev = platform::windowevents();
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev.back().what, platform::windowevent::move);
  CloseWindow(w);
  CloseScreen(s);
}

TEST_F(intuitiontest, TitleBarDragsAndTheCloseBoxAsksToClose) {
  Screen* s = screen(true, 200, 150);
  Window* w = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, 20, WA_Top, 20, WA_Width, 80, WA_Height, 60,
                             WA_Title, "Drag me", WA_DragBar, TRUE, WA_CloseGadget, TRUE, WA_IDCMP,
                             IDCMP_CLOSEWINDOW | IDCMP_MOUSEBUTTONS, TAG_DONE);
  ASSERT_NE(w, nullptr);
  // The points used below lie up to 5 rows into the bar; in a lower one they would miss it.
  ASSERT_GT(w->BorderTop, 6);
  platform::movepointer(60, 22);  // in the bar, right of the close box
  platform::pressbutton(IECODE_LBUTTON);
  platform::movepointer(90, 52);
  platform::releasebutton(IECODE_LBUTTON);
  // The window moves by as much as the pointer does while the button is down, 30 each way, from 20
  // to 50.
  EXPECT_EQ(w->LeftEdge, 50);
  EXPECT_EQ(w->TopEdge, 50);
  EXPECT_TRUE(drain(w).empty());  // the drag itself is not the program's
  platform::click(w->LeftEdge + 6, w->TopEdge + 5);
  auto m = drain(w);
  ASSERT_FALSE(m.empty());
  // The message only asks. The window stays open until the program calls CloseWindow itself.
  EXPECT_EQ(m[0].Class, IDCMP_CLOSEWINDOW);
  CloseWindow(w);
  CloseScreen(s);
}

TEST_F(intuitiontest, TheSizeGadgetResizesLiveWithinTheLimitsAndTheScreen) {
  struct sizecase {
    const char* what;
    LONG left, top, minw, minh, maxw, maxh;  // limits as WA_ tags; 0 leaves the tag out
    LONG dx, dy;                              // the drag from the gadget
    LONG wantw, wanth;
  } cases[] = {
      {"grow", 20, 20, 50, 40, 120, 100, 20, 10, 100, 70},
      {"shrink", 20, 20, 50, 40, 120, 100, -10, -5, 70, 55},
      {"below the minimum", 20, 20, 50, 40, 120, 100, -60, -50, 50, 40},
      {"beyond the maximum", 20, 20, 50, 40, 120, 100, 100, 80, 120, 100},
      {"beyond the screen edge", 100, 70, 0, 0, 0, 0, 100, 100, 100, 80},
      {"below the borders by default", 20, 20, 0, 0, 0, 0, -200, -200, -1, -1},
  };
  for (const sizecase& c : cases) {
    SCOPED_TRACE(c.what);
    Screen* s = screen(true, 200, 150);
    // Kept in a vector because the limit tags are added only for some rows. TAG_DONE has to be
    // pushed last, after them.
    std::vector<TagItem> tags = {{WA_CustomScreen, IPTR(s)}, {WA_Left, IPTR(c.left)}, {WA_Top, IPTR(c.top)},
                                 {WA_Width, 80}, {WA_Height, 60}, {WA_Title, IPTR("Size me")},
                                 {WA_SizeGadget, TRUE}, {WA_DragBar, TRUE},
                                 {WA_IDCMP, IDCMP_SIZEVERIFY | IDCMP_NEWSIZE | IDCMP_CHANGEWINDOW | IDCMP_MOUSEBUTTONS}};
    if (c.minw) tags.insert(tags.end(), {{WA_MinWidth, IPTR(c.minw)}, {WA_MinHeight, IPTR(c.minh)}});
    if (c.maxw) tags.insert(tags.end(), {{WA_MaxWidth, IPTR(c.maxw)}, {WA_MaxHeight, IPTR(c.maxh)}});
    tags.push_back({TAG_DONE, 0});
    Window* w = OpenWindowTagList(nullptr, tags.data());
    ASSERT_NE(w, nullptr);
    ASSERT_GE(w->BorderBottom, 10) << "the bottom border holds the gadget";
    FillPixelArray(w->RPort, w->BorderLeft, w->BorderTop, w->GZZWidth, w->GZZHeight, 0xFF00FF00u);
    // since remembers how far the damage has been read. This first call uses up what opening and
    // filling caused, so the later one reports the drag alone.
    uint64_t since = 0;
    std::vector<Rectangle> boxes;
    platform::takedamage(&s->LayerInfo, &since, &boxes);

    // The window's last pixel is at +79 and +59, so the press lands one pixel inside the corner.
    const LONG x = c.left + 78, y = c.top + 58;  // inside the gadget, at the bottom-right corner
    platform::movepointer(x, y);
    platform::pressbutton(IECODE_LBUTTON);
    platform::movepointer(x + c.dx / 2, y + c.dy / 2);
    // Read halfway through the drag, with the button still down. No row is back at 80 there, so an
    // unchanged width would mean that the window is resized only on release.
    const LONG midw = w->Width;
    platform::movepointer(x + c.dx, y + c.dy);
    platform::releasebutton(IECODE_LBUTTON);
    const LONG wantw = c.wantw < 0 ? w->BorderLeft + w->BorderRight : c.wantw;
    const LONG wanth = c.wanth < 0 ? w->BorderTop + w->BorderBottom : c.wanth;
    EXPECT_EQ(w->Width, wantw);
    EXPECT_EQ(w->Height, wanth);
    EXPECT_NE(midw, 80) << "the window follows the pointer during the drag";
    EXPECT_EQ(w->LeftEdge, c.left);
    EXPECT_EQ(w->TopEdge, c.top);
    EXPECT_EQ(w->GZZWidth, wantw - w->BorderLeft - w->BorderRight);
    EXPECT_EQ(w->Buffer->width, wantw);
    // Layer bounds are inclusive, so a width is MaxX - MinX + 1.
    EXPECT_EQ(w->WLayer->bounds.MaxX - w->WLayer->bounds.MinX + 1, wantw);
    EXPECT_EQ(w->WLayer->bounds.MaxY - w->WLayer->bounds.MinY + 1, wanth);

    auto m = drain(w);
    // One IDCMP_SIZEVERIFY before the first change, at least one IDCMP_NEWSIZE and
    // IDCMP_CHANGEWINDOW at the end. IDCMP_MOUSEBUTTONS was asked for only so that a press that
    // leaked through would show up here.
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m.front().Class, IDCMP_SIZEVERIFY);
    EXPECT_EQ(m.back().Class, IDCMP_CHANGEWINDOW);
    for (size_t i = 1; i + 1 < m.size(); i++) EXPECT_EQ(m[i].Class, IDCMP_NEWSIZE) << "no button reaches the program";

    // The live view hears of the change, and the screen shows the frame at the new corner.
    ASSERT_TRUE(platform::takedamage(&s->LayerInfo, &since, &boxes));
    // True if the point lies in at least one reported rectangle, edges included. The rectangles
    // may be split in any way.
    auto damaged = [&](LONG px, LONG py) {
      return std::any_of(boxes.begin(), boxes.end(),
                         [&](const Rectangle& r) { return r.MinX <= px && px <= r.MaxX && r.MinY <= py && py <= r.MaxY; });
    };
    // The old corner needs repainting in both directions: shrinking uncovers what lies behind, and
    // growing leaves contents where the frame used to be.
    EXPECT_TRUE(damaged(c.left + 79, c.top + 59)) << "the old corner";
    EXPECT_TRUE(damaged(c.left + wantw - 1, c.top + wanth - 1)) << "the new corner";
    EXPECT_EQ(ReadRGBPixel(&s->RastPort, c.left + wantw - 1, c.top + wanth - 1), 0xFF303030u);
    // Column 85 lies past the old width of 80. The program had painted its contents green, so the
    // grey there can only come from the resize and not from stretched or stale pixels.
    if (wantw > 80) {
      EXPECT_EQ(ReadRGBPixel(&s->RastPort, c.left + 85, c.top + 30), 0xFFD8D8D8u) << "the new part is filled";
    }
    CloseWindow(w);
    CloseScreen(s);
  }
}

TEST_F(intuitiontest, WindowLimitsDefaultsAndTheirHoldOnProgramsSizes) {
  Screen* s = screen(true, 200, 150);
  Window* w = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Width, 80, WA_Height, 60, WA_Title, "Limits",
                             WA_SizeGadget, TRUE, WA_MaxWidth, 0, WA_MaxHeight, ~0u, TAG_DONE);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->MinWidth, w->BorderLeft + w->BorderRight) << "the minimum defaults to the borders";
  EXPECT_EQ(w->MinHeight, w->BorderTop + w->BorderBottom);
  EXPECT_EQ(w->MaxWidth, 80) << "a maximum of 0 is the opening size";
  EXPECT_EQ(w->MaxHeight, 0xFFFF) << "~0 is no limit";

  struct limitcase {
    const char* what;
    LONG minw, minh;
    ULONG maxw, maxh;
    BOOL ok;
    LONG wantminw, wantminh, wantmaxw, wantmaxh;
  } cases[] = {
      {"around the current size", 40, 30, 150, 100, TRUE, 40, 30, 150, 100},
      {"0 leaves a limit as it is", 0, 20, 0, 0, TRUE, 40, 20, 150, 100},
      {"~0 lifts a maximum", 0, 0, ~0u, 0, TRUE, 40, 20, 0xFFFF, 100},
      {"a minimum above the current width", 90, 0, 0, 0, FALSE, 40, 20, 0xFFFF, 100},
      {"a maximum below the current height", 0, 0, 0, 50, FALSE, 40, 20, 0xFFFF, 100},
      {"a minimum above its maximum", 70, 0, 60, 0, FALSE, 40, 20, 0xFFFF, 100},
  };
  for (const limitcase& c : cases) {
    SCOPED_TRACE(c.what);
    // A refused call changes none of the four limits, as the unchanged values in the last three
    // rows show.
    EXPECT_EQ(WindowLimits(w, c.minw, c.minh, c.maxw, c.maxh), c.ok);
    EXPECT_EQ(w->MinWidth, c.wantminw);
    EXPECT_EQ(w->MinHeight, c.wantminh);
    EXPECT_EQ(w->MaxWidth, c.wantmaxw);
    EXPECT_EQ(w->MaxHeight, c.wantmaxh);
  }
  // 80 - 70 would be 10 and is held at the minimum of 40; 60 + 100 would be 160 and is held at the
  // maximum of 100.
  SizeWindow(w, -70, 100);  // programs' sizes are held within the limits too
  EXPECT_EQ(w->Width, 40);
  EXPECT_EQ(w->Height, 100);
  // The width may pass the screen's 200 pixels, as the program's own sizes are held only by the
  // limits. The height of 10 is raised to the minimum of 20.
  ChangeWindowBox(w, 5, 5, 300, 10);
  EXPECT_EQ(w->Width, 300) << "no maximum width is left";
  EXPECT_EQ(w->Height, 20);
  EXPECT_EQ(w->LeftEdge, 5);
  EXPECT_FALSE(WindowLimits(nullptr, 1, 1, 0, 0));
  CloseWindow(w);
  CloseScreen(s);
}

TEST_F(intuitiontest, ScriptedRequesterAndBeeps) {
  EasyStruct es{sizeof(EasyStruct), 0, "Kestrel.sbar", "Hotkey \"%s\" is bad", "OK"};
  IPTR args[] = {IPTR("ctrl zz")};
  EXPECT_EQ(EasyRequestArgs(nullptr, &es, nullptr, args), 0);
  EasyStruct two{sizeof(EasyStruct), 0, "Ask", "Really?", "Yes|No"};
  // Answers in the user's place, by title. For "Yes|No" the result 0 is the last choice, No; the
  // first requester ran before this was set and gave 0 for its single button.
  platform::setrequesterresponder([](const platform::requesterrecord& r) { return r.title == "Ask" ? 0 : 1; });
  EXPECT_EQ(EasyRequestArgs(nullptr, &two, nullptr, nullptr), 0);
  auto r = platform::requesters();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].text, "Hotkey \"ctrl zz\" is bad");
  // The text also goes to the serial log, with its arguments already filled in.
  EXPECT_NE(serial().find("Hotkey \"ctrl zz\" is bad"), std::string::npos);
  Screen* a = screen(true);
  Screen* b = screen(false);
  DisplayBeep(a);
  DisplayBeep(nullptr);
  // A null screen beeps on all open ones, so the first screen has two beeps and the second one.
  // The total counts calls, not screens, and stays at 2.
  EXPECT_EQ(platform::beeps(a), 2u);
  EXPECT_EQ(platform::beeps(b), 1u);
  EXPECT_EQ(platform::totalbeeps(), 2u);
  CloseScreen(a);
  CloseScreen(b);
}

TEST_F(intuitiontest, CurrentTimeFollowsThePlatformClockAndDoubleClickItsInterval) {
  ULONG s1, m1, s2, m2;
  CurrentTime(&s1, &m1);
  platform::waitfor(400000, 0);
  CurrentTime(&s2, &m2);
  // The parts are widened to signed numbers first, because the microseconds can go down when a
  // second rolls over: from 10 s 700000 to 11 s 100000 is 1000000 - 600000 = 400000. The exact
  // result is possible because the platform clock is moved by just that much.
  EXPECT_EQ((int64_t(s2) - s1) * 1000000 + (int64_t(m2) - m1), 400000);
  EXPECT_TRUE(DoubleClick(s1, m1, s2, m2));
  EXPECT_FALSE(DoubleClick(s2, m2, s1, m1));  // backwards
  // The same two times, 400 ms apart, no longer count as a double click once the interval is 300
  // ms.
  platform::setdoubleclickinterval(300000);
  EXPECT_FALSE(DoubleClick(s1, m1, s2, m2));
}

TEST_F(intuitiontest, DefaultPublicScreenAndScreenshot) {
  platform::screenoptions o;
  o.width = 80;
  o.height = 60;
  platform::setdefaultscreen(o);
  Screen* s = LockPubScreen(nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Width, 80);
  // The default screen also goes by this name. Each successful call adds a lock, so two unlocks
  // are needed at the end.
  EXPECT_EQ(LockPubScreen("Desktop"), s);
  Window* w = OpenWindowTags(nullptr, WA_PubScreen, s, WA_Left, 10, WA_Top, 10, WA_Width, 40, WA_Height, 30,
                             WA_Title, "Demo", WA_DragBar, TRUE, TAG_DONE);
  ASSERT_NE(w, nullptr);
  EXPECT_GT(w->BorderTop, 0);
  SetWindowPointer(w, WA_PointerType, POINTERTYPE_AIMING, TAG_DONE);
  IPTR v = 0;
  GetAttr(WA_PointerType, w, &v);
  EXPECT_EQ(v, POINTERTYPE_AIMING);
  std::string path = hostpath("T:") + "/shot.png";
  EXPECT_TRUE(platform::savescreenpng(s, path.c_str()));
  EXPECT_GT(std::filesystem::file_size(path), 100u);
  EXPECT_FALSE(CloseScreen(s));  // locked and with a window
  CloseWindow(w);
  UnlockPubScreen(nullptr, s);
  // Gives back the second lock. With a lock left CloseScreen would refuse again, even with the
  // window closed.
  UnlockPubScreen(nullptr, s);
  EXPECT_TRUE(CloseScreen(s));
}

}  // namespace

namespace {

class skintest : public intuitiontest {
 protected:
  // Reads the size from a PNG's fixed start: after the 8-byte signature and the 8 bytes of the
  // first chunk's length and type come width and height, at 16 and 20, most significant byte
  // first. If the file is missing the buffer stays zero and the size is 0 by 0, which matches no
  // expected piece.
  static std::pair<uint32_t, uint32_t> pngsize(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char h[24] = {};
    f.read(reinterpret_cast<char*>(h), 24);
    auto be = [&](int o) { return uint32_t(h[o]) << 24 | uint32_t(h[o + 1]) << 16 | uint32_t(h[o + 2]) << 8 | h[o + 3]; };
    return {be(16), be(20)};
  }
};

TEST_F(skintest, SkinDrawerHasConfigAndShadowImagesOfTheSideSizes) {
  ASSERT_TRUE(platform::makeskindrawer("SYS:Skins/Test", 3, 4, 5, 6));
  std::string dir = hostpath("SYS:Skins/Test");
  std::ifstream cfg(dir + "/SkinConfig");
  std::string all((std::istreambuf_iterator<char>(cfg)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("FILEEXTENSION .png\n"), std::string::npos);
  struct piece {
    const char* name;
    uint32_t w, h;
  };
  // The four numbers above are the top, left, right and bottom sides. A piece has its side's
  // thickness in one direction and 16 in the other: TL and TM are 3 high, LM is 4 wide, RB 5 wide
  // and BR 6 high.
  const piece pieces[] = {{"TL", 16, 3}, {"TM", 16, 3}, {"BR", 16, 6}, {"LM", 4, 16}, {"RB", 5, 16}};
  for (const piece& p : pieces) {
    auto [w, h] = pngsize(dir + "/WindowShadow" + p.name + ".png");
    EXPECT_EQ(w, p.w) << p.name;
    EXPECT_EQ(h, p.h) << p.name;
  }
  ASSERT_TRUE(platform::makeskindrawer("SYS:Skins/Dos", 2, 2, 2, 2, ".png", true));
  // Read in binary mode so that the carriage returns asked for by the last argument reach the
  // comparison.
  std::ifstream dos(hostpath("SYS:Skins/Dos") + "/SkinConfig", std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(dos)), std::istreambuf_iterator<char>());
  EXPECT_NE(d.find("FILEEXTENSION .png\r\n"), std::string::npos);

  Screen* s = OpenScreenTags(nullptr, SA_Width, 40, SA_Height, 40, SA_Compositing, TRUE, SA_SkinDrawer,
                             "SYS:Skins/Test", SA_ShadowSize, 4, TAG_DONE);
  ASSERT_NE(s, nullptr);
  IPTR v = 0;
  EXPECT_TRUE(GetAttr(SA_SkinPresent, s, &v));
  EXPECT_NE(v, 0u);
  EXPECT_TRUE(GetAttr(SA_SkinDrawer, s, &v));
  EXPECT_STREQ(reinterpret_cast<const char*>(v), "SYS:Skins/Test");
  // an ordinary window takes the screen's shadow; a borderless one none
  Window* w = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, 10, WA_Top, 10, WA_Width, 10, WA_Height, 10,
                             TAG_DONE);
  Window* b = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, 0, WA_Top, 0, WA_Width, 4, WA_Height, 4,
                             WA_Borderless, TRUE, TAG_DONE);
  GetAttr(WA_ShadowRight, w, &v);
  EXPECT_EQ(v, 4u);
  GetAttr(WA_ShadowRight, b, &v);
  EXPECT_EQ(v, 0u);
  // Rendering only the window onto cleared memory keeps the shadow translucent.
  BitMap* out = AllocBitMap(40, 40, 32, BMF_CLEAR, nullptr);
  // The list of layers to include ends with a null pointer.
  Layer* only[] = {w->WLayer, nullptr};
  Rectangle src{0, 0, 39, 39};
  ASSERT_TRUE(ComposeLayers(&s->LayerInfo, LCTAG_DestBitMap, out, LCTAG_SourceRect, &src, LCTAG_Include, only,
                            TAG_DONE));
  RastPort rp;
  InitRastPort(&rp);
  rp.BitMap = out;
  ULONG shadow = ReadRGBPixel(&rp, 20, 15);  // just right of the window
  // The cleared bitmap has no background to blend with, so the shadow keeps its own alpha. A value
  // of 255 would mean that it was mixed with something opaque, and 0 that it was not drawn.
  EXPECT_GT(shadow >> 24, 0u);
  EXPECT_LT(shadow >> 24, 255u);
  EXPECT_EQ(ReadRGBPixel(&rp, 1, 1), 0u);  // the borderless window was not included
  FreeBitMap(out);
  CloseWindow(b);
  CloseWindow(w);
  CloseScreen(s);
}

}  // namespace
