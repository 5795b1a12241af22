// The live desktop's pieces: the pointer images and which window's pointer shows, drops as app
// messages, text clips queued for the host clipboard, and the live loop itself on SDL's dummy
// display with pushed events.
#include "host/livedesk.h"

#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/desktop.h"
#include "platform/clipboard/clipboard.h"
#include "platform/dos/dos.h"
#include "platform/icon/icon.h"
#include "platform/input/input.h"
#include "platform/mui/menu.h"
#include "platform/workbench/workbench.h"
#include "tests/support/platformtest.h"

#ifdef KESTREL_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

class livedesk : public platformtest {
 protected:
  // Borderless windows have no frame, so a window covers just the box asked for. That lets the
  // tests work out points by hand: screen point (130, 150) over a window at (100, 100) is (30, 50)
  // inside it.
  Window* openat(Screen* s, LONG x, LONG y, LONG w, LONG h, ULONG idcmp = 0) {
    return OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, x, WA_Top, y, WA_Width, w, WA_Height, h,
                          WA_Borderless, TRUE, WA_IDCMP, idcmp, TAG_DONE);
  }
};

TEST_F(livedesk, PointerImagesComeFromTheDrawerWithTheirHotSpots) {
  host::pointerset set;
  // load returns how many types got an image of their own. POINTERTYPE_NONE stands for no pointer
  // at all and has no icon, hence the count less one and the null image, while an unknown type
  // such as 99 falls back to Normal.
  EXPECT_EQ(set.load(platform::defaultpointerdrawer), int(POINTERTYPE_COUNT) - 1) << "every type but none";
  EXPECT_EQ(set.image(POINTERTYPE_NONE), nullptr);
  struct {
    ULONG type;
    LONG hotx, hoty;
  } cases[] = {{POINTERTYPE_NORMAL, 0, 0}, {POINTERTYPE_BUSY, 11, 11}, {POINTERTYPE_AIMING, 11, 11},
               {POINTERTYPE_HANDWRITING, 4, 19}};
  for (const auto& c : cases) {
    const PointerImage* img = set.image(c.type);
    ASSERT_NE(img, nullptr) << c.type;
    EXPECT_EQ(img->width, 24) << c.type;
    EXPECT_EQ(img->hotx, c.hotx) << c.type;
    EXPECT_EQ(img->hoty, c.hoty) << c.type;
  }
  EXPECT_NE(set.image(POINTERTYPE_AIMING)->pixels, set.image(POINTERTYPE_NORMAL)->pixels);
  EXPECT_EQ(set.image(99), set.image(POINTERTYPE_NORMAL));
}

TEST(liveplacement, WholeZoomsWhenTheWindowHoldsTheScreenSmoothShrinkingOtherwise) {
  struct {
    LONG ww, wh, sw, sh;
    LONG x, y, width, height, zoom;
    bool smooth;
  } cases[] = {
      {1920, 1080, 1920, 1080, 0, 0, 1920, 1080, 1, false},  // 1:1
      {1920, 1080, 640, 480, 320, 60, 1280, 960, 2, false},  // a small screen at 2:1, centred
      {2000, 1080, 1920, 1080, 40, 0, 1920, 1080, 1, false},  // wider window: letterboxed 1:1
      {960, 540, 1920, 1080, 0, 0, 960, 540, 0, true},       // half size, smooth
      {1000, 1000, 1920, 1080, 0, 219, 1000, 562, 0, true},  // shape kept
      {0, 100, 640, 480, 0, 0, 0, 0, 1, false},              // no window: nothing shown
  };
  for (const auto& c : cases) {
    // A window at least as large as the screen takes the largest whole zoom that fits both ways:
    // 1920 / 640 is 3 but 1080 / 480 is 2, so 640 x 480 shows as 1280 x 960 with margins of 320
    // and 60. A smaller window scales by the tighter side: 1080 x 1000 / 1920 is 562 rounded down,
    // and (1000 - 562) / 2 gives y 219.
    host::viewplacement p = host::placeview(c.ww, c.wh, c.sw, c.sh);
    EXPECT_EQ(p.x, c.x) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.y, c.y) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.width, c.width) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.height, c.height) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.zoom, c.zoom) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.smooth, c.smooth) << c.ww << "x" << c.wh;
  }
  host::viewplacement p = host::placeview(1920, 1080, 640, 480);  // 2:1 at (320, 60)
  LONG sx, sy;
  // The view's offset comes off first, then the zoom divides, rounding down: (321 - 320) / 2 is 0
  // and (63 - 60) / 2 is 1. In the next call y 1070 lies below the picture's end at 60 + 960 =
  // 1020, so it is held to the last row, 479.
  host::viewtoscreen(p, 640, 480, 321, 63, sx, sy);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 1);
  host::viewtoscreen(p, 640, 480, 5, 1070, sx, sy);  // the letterbox counts at the screen's edge
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 479);
  LONG w = 1920, h = 1080;
  // w and h go in as the size wanted and come back cut to what the display holds. A display larger
  // than the wish leaves them alone.
  host::fitscreen(1366, 768, w, h);
  EXPECT_EQ(w, 1366);
  EXPECT_EQ(h, 768);
  // The assignments in the argument list put back the wished size, which the call before
  // overwrote, and still pass w and h themselves for the result.
  host::fitscreen(2560, 1440, w = 1920, h = 1080);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
}

TEST_F(livedesk, MissingOrBrokenPointerIconsFallBack) {
  const char* drawer = "SYS:Prefs/Pointers/Mine";
  std::filesystem::create_directories(hostpath("SYS:Prefs/Pointers") + "/Mine");
  ASSERT_TRUE(platform::makedefaultpointers(drawer));
  std::filesystem::remove(hostpath("SYS:Prefs/Pointers/Mine/Busy.png"));
  std::filesystem::remove(hostpath("SYS:Prefs/Pointers/Mine/Busy.info"));
  // Both values fall outside the 24 pixel wide image, one beyond it and one below zero. Only the
  // hot spot is given up, for 0, 0: Aiming keeps its image and still counts as loaded, so the
  // total is short by just NONE and BUSY.
  ASSERT_TRUE(writefile("SYS:Prefs/Pointers/Mine/Aiming.info", "HOTSPOTX=999\nHOTSPOTY=-3\n"));
  host::pointerset set;
  EXPECT_EQ(set.load(drawer), int(POINTERTYPE_COUNT) - 2);
  EXPECT_EQ(set.image(POINTERTYPE_BUSY), set.image(POINTERTYPE_NORMAL)) << "a missing icon shows Normal";
  EXPECT_EQ(set.image(POINTERTYPE_AIMING)->hotx, 0) << "a hot spot outside the image is not used";
  EXPECT_EQ(set.image(POINTERTYPE_AIMING)->hoty, 0);

  host::pointerset none;  // an empty drawer: the built-in arrow
  EXPECT_EQ(none.load("SYS:NoSuchDrawer"), 0);
  // Even with nothing loaded, image gives a real pointer for a visible type, so null can keep its
  // one meaning: show no pointer.
  ASSERT_NE(none.image(POINTERTYPE_BUSY), nullptr);
  EXPECT_EQ(none.image(POINTERTYPE_BUSY), none.image(POINTERTYPE_NORMAL));
}

TEST_F(livedesk, ThePointerFollowsTheGrabTheHoveredAndTheActiveWindow) {
  Screen* s = LockPubScreen(nullptr);
  ASSERT_NE(s, nullptr);
  Window* back = openat(s, 100, 100, 200, 200);
  // Opened second, so it lies in front where the two overlap, from 150 to 299 both ways. The point
  // (200, 200) is in both windows, while (120, 120) is in back alone.
  Window* front = openat(s, 150, 150, 200, 200);
  ASSERT_TRUE(back && front);
  SetWindowPointer(back, WA_PointerType, POINTERTYPE_BUSY, TAG_DONE);
  SetWindowPointer(front, WA_PointerType, POINTERTYPE_AIMING, TAG_DONE);
  // With back active, the answer front at (200, 200) shows that the window under the pointer goes
  // before the active one, which counts only where no window is hit.
  ActivateWindow(back);
  host::pointerset set;
  set.load(platform::defaultpointerdrawer);

  EXPECT_EQ(host::pointerwindow(s, 120, 120), back);
  EXPECT_EQ(host::pointerwindow(s, 200, 200), front) << "the front one of two";
  EXPECT_EQ(host::pointerwindow(s, 10, 900), back) << "over the backdrop: the active window's";
  EXPECT_EQ(host::pointerfor(set, front), set.image(POINTERTYPE_AIMING));
  EXPECT_EQ(host::pointerfor(set, nullptr), set.image(POINTERTYPE_NORMAL));

  // The grab is tested at (120, 120), where back is both hovered and active, so front can win only
  // through its grab. It is released again so that it does not decide the pointer for the rest of
  // the test.
  ASSERT_NE(DoMethod(front, WM_ObtainEvents), 0u);
  EXPECT_EQ(host::pointerwindow(s, 120, 120), front) << "the event grab's window wherever the pointer is";
  DoMethod(front, WM_ReleaseEvents);

  const ULONG dot[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
  // pointerfor hands back the address of this very struct, so the window refers to the caller's
  // image. It and its pixels must live until the window is given another pointer, as happens below
  // with POINTERTYPE_NONE.
  PointerImage own{dot, 2, 2, 1, 1};
  SetWindowPointer(back, WA_Pointer, &own, TAG_DONE);
  EXPECT_EQ(host::pointerfor(set, back), &own);
  SetWindowPointer(back, WA_PointerType, POINTERTYPE_NONE, TAG_DONE);
  EXPECT_EQ(host::pointerfor(set, back), nullptr);
  CloseWindow(front);
  CloseWindow(back);
  UnlockPubScreen(nullptr, s);
}

TEST(livepointer, DrawnAtItsHotSpotBlendedAndClipped) {
  const ULONG img[4] = {0xFFFF0000, 0x80FFFFFF, 0x00000000, 0xFF00FF00};
  PointerImage p{img, 2, 2, 1, 1};
  std::vector<ULONG> px(4 * 3, 0xFF000000);
  // The image's top left is the pointer position less the hot spot: (1, 1) - (1, 1) is (0, 0).
  // Pixels are indexed as y x 4 + x, so px[4] is (0, 1) and px[5] is (1, 1).
  host::drawpointer(px, 4, 3, 1, 1, &p);  // the image covers (0,0)-(1,1)
  EXPECT_EQ(px[0], 0xFFFF0000u);
  // Alpha 0x80 is 128 of 255, so white over black gives 255 x 128 / 255 = 128, or 0x80, in each
  // channel, and the picture stays opaque.
  EXPECT_EQ(px[1], 0xFF808080u) << "half alpha over black";
  EXPECT_EQ(px[4], 0xFF000000u) << "transparent pixels leave the picture";
  EXPECT_EQ(px[5], 0xFF00FF00u);
  std::vector<ULONG> edge(4 * 3, 0xFF000000);
  host::drawpointer(edge, 4, 3, 0, 0, &p);  // hot spot at the corner: only the bottom-right pixel lands
  EXPECT_EQ(edge[0], 0xFF00FF00u);
  // Position (4, 3) is one past the last pixel both ways. Less the hot spot the image starts at
  // (3, 2), which is index 2 x 4 + 3 = 11, and its other three pixels are clipped.
  host::drawpointer(edge, 4, 3, 4, 3, &p);  // the bottom-right corner: only the top-left pixel lands
  EXPECT_EQ(edge[11], 0xFFFF0000u);
  host::drawpointer(edge, 4, 3, -50, 70, &p);  // far outside: nothing, no fault
  // A null image draws nothing, which is what pointerfor returns for POINTERTYPE_NONE, so its
  // result can be passed straight on.
  host::drawpointer(edge, 4, 3, 1, 1, nullptr);
}

TEST_F(livedesk, DropsReachTheAppWindowUnderThePoint) {
  ASSERT_TRUE(writefile("SYS:Brushes/a.png", "x"));
  ASSERT_TRUE(writefile("SYS:Brushes/b.png", "y"));
  Screen* s = LockPubScreen(nullptr);
  Window* app = openat(s, 100, 100, 200, 200);
  Window* plain = openat(s, 400, 100, 200, 200);
  // Opened last and 1000 x 1000 in size, this window lies over both others. The drop at (130, 150)
  // must pass through it to reach app.
  Window* tool = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, 0, WA_Top, 0, WA_Width, 1000, WA_Height, 1000,
                                WA_ToolWindow, TRUE, TAG_DONE);
  ASSERT_TRUE(app && plain && tool);
  MsgPort* port = CreateMsgPort();
  // The 3 is the id that comes back as am_ID, by which a program with several app windows on one
  // port tells them apart.
  AppWindow* aw = AddAppWindowA(3, 9, app, port, nullptr);
  ASSERT_NE(aw, nullptr);

  host::dropcollector drops;
  drops.begin();
  drops.add(hostpath("SYS:Brushes/a.png"));
  drops.add(hostpath("SYS:Brushes/b.png"));
  // A path that does not exist is left out without spoiling the drop: three files are added and
  // the message carries two.
  drops.add("/nonexistent/c.png");
  EXPECT_TRUE(drops.complete(s, 130, 150)) << "through the see-through auxiliary window on top";
  EXPECT_EQ(drops.pending(), 0u);
  auto* am = reinterpret_cast<AppMessage*>(GetMsg(port));
  ASSERT_NE(am, nullptr);
  EXPECT_EQ(am->am_ID, 3u);
  ASSERT_EQ(am->am_NumArgs, 2);
  // The arguments keep the order in which the files were added, and wa_Name holds the file name
  // alone; the drawer is given by wa_Lock.
  EXPECT_STREQ(am->am_ArgList[1].wa_Name, "b.png");
  EXPECT_EQ(am->am_MouseX, 30);
  EXPECT_EQ(am->am_MouseY, 50);
  // The message belongs to its sender, so it is replied to once its fields have been read and is
  // not touched afterwards.
  ReplyMsg(&am->am_Message);

  struct {
    LONG x, y;
    const char* why;
  } nothing[] = {{450, 150, "a window that is no app window"}, {50, 900, "the backdrop"}};
  for (const auto& c : nothing) {
    drops.add(hostpath("SYS:Brushes/a.png"));
    EXPECT_FALSE(drops.complete(s, c.x, c.y)) << c.why;
    // A drop that finds no taker still empties the list. Otherwise its files would turn up in the
    // next drop, on some other window.
    EXPECT_EQ(drops.pending(), 0u) << c.why;
  }
  // This is the point where the first drop succeeded, so only the empty list can make it fail. The
  // check after it shows that none of the refused drops left a message on the port.
  EXPECT_FALSE(drops.complete(s, 130, 150)) << "an empty drop";
  EXPECT_EQ(GetMsg(port), nullptr);
  RemoveAppWindow(aw);
  DeleteMsgPort(port);
  CloseWindow(tool);
  CloseWindow(plain);
  CloseWindow(app);
  UnlockPubScreen(nullptr, s);
}

TEST_F(livedesk, FilesFromOutsideTheSystemGetTheirDrawerMounted) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs at the same time out of each other's files.
  fs::path outside = fs::temp_directory_path() / ("kestrel-drop-" + std::to_string(getpid()));
  fs::create_directories(outside / "pics");
  fs::create_directories(outside / "odd:drawer");
  for (const char* f : {"pics/one.png", "pics/two.png", "odd:drawer/three.png"}) std::ofstream(outside / f) << "x";
  Screen* s = LockPubScreen(nullptr);
  Window* app = openat(s, 100, 100, 200, 200);
  MsgPort* port = CreateMsgPort();
  AppWindow* aw = AddAppWindowA(1, 0, app, port, nullptr);
  ASSERT_NE(aw, nullptr);
  host::dropcollector drops;
  // One drop, then another from the same drawer: one volume serves both.
  for (const char* name : {"one.png", "two.png"}) {
    drops.add((outside / "pics" / name).string());
    // A colon ends the volume name in a path here, so this drawer cannot be named and its file is
    // left out, while the other file of the same drop still arrives.
    drops.add((outside / "odd:drawer/three.png").string());
    ASSERT_TRUE(drops.complete(s, 150, 150)) << name;
    auto* am = reinterpret_cast<AppMessage*>(GetMsg(port));
    ASSERT_NE(am, nullptr);
    ASSERT_EQ(am->am_NumArgs, 1) << "a drawer with a colon cannot be named here";
    char path[500];
    ASSERT_TRUE(NameFromLock(am->am_ArgList[0].wa_Lock, path, sizeof(path)));
    EXPECT_STREQ(path, "Dropped1:");
    EXPECT_STREQ(am->am_ArgList[0].wa_Name, name);
    ReplyMsg(&am->am_Message);
  }
  // There being no second volume proves two things: the second drop used Dropped1 again, and the
  // drawer with the colon was given no volume of its own.
  EXPECT_FALSE(platform::resolve("Dropped2:").ok);
  RemoveAppWindow(aw);
  DeleteMsgPort(port);
  CloseWindow(app);
  UnlockPubScreen(nullptr, s);
  std::error_code ec;
  fs::remove_all(outside, ec);
}

// Commits an FTXT clip on unit 0 as a text writer does.
bool committext(const std::string& text) {
  MsgPort* port = CreateMsgPort();
  auto* io = reinterpret_cast<IOClipReq*>(CreateIORequest(port, sizeof(IOClipReq)));
  if (!io || OpenDevice(CLIPBOARDNAME, PRIMARY_CLIP, reinterpret_cast<IORequest*>(io), 0) != 0) return false;
  // IFF chunks are padded to an even size. CHRS states the true length l, while FORM counts the
  // padded p plus 12 for the type, the chunk name and its length. For "first", l is 5, p is 6 and
  // FORM says 18, so 26 bytes are written in all.
  ULONG l = ULONG(text.size()), p = (l + 1) & ~1u;
  std::vector<UBYTE> b = {'F', 'O', 'R', 'M', UBYTE((12 + p) >> 24), UBYTE((12 + p) >> 16), UBYTE((12 + p) >> 8),
                          UBYTE(12 + p), 'F', 'T', 'X', 'T', 'C', 'H', 'R', 'S', UBYTE(l >> 24), UBYTE(l >> 16),
                          UBYTE(l >> 8), UBYTE(l)};
  b.insert(b.end(), text.begin(), text.end());
  if (l & 1) b.push_back(0);
  io->io_Command = CMD_WRITE;
  io->io_Data = reinterpret_cast<STRPTR>(b.data());
  io->io_Length = ULONG(b.size());
  io->io_Offset = 0;
  // Clip id 0 starts a new clip; the device fills in the id, which then goes along with the
  // CMD_UPDATE that ends the write and makes the clip readable.
  io->io_ClipID = 0;
  bool ok = DoIO(reinterpret_cast<IORequest*>(io)) == 0;
  io->io_Command = CMD_UPDATE;
  // DoIO stands before && ok so that the update is sent even when the write failed; the other way
  // round it would be skipped.
  ok = DoIO(reinterpret_cast<IORequest*>(io)) == 0 && ok;
  CloseDevice(reinterpret_cast<IORequest*>(io));
  DeleteIORequest(reinterpret_cast<IORequest*>(io));
  DeleteMsgPort(port);
  return ok;
}

TEST_F(livedesk, TextClipsAreQueuedForTheHostOnlyWhileTheViewRuns) {
  std::string text;
  {
    // The inner scope matters: services takes note of clips for as long as it lives, and the
    // commit after the brace has to work with it gone.
    host::liveservices services(false);
    EXPECT_FALSE(services.takeclip(text));
    ASSERT_TRUE(committext("first"));
    ASSERT_TRUE(committext("second, from another writer"));
    ASSERT_TRUE(services.takeclip(text));
    EXPECT_EQ(text, "second, from another writer") << "the newest clip wins";
    EXPECT_FALSE(services.takeclip(text)) << "handed on once";
    Process* p = spawn("clip writer", [] { return committext("from another task") ? 0 : 1; });
    ASSERT_NE(p, nullptr);
    // Waiting for the process first makes sure its clip is committed before takeclip looks, and
    // its result of 0 tells that the write went well.
    EXPECT_EQ(platform::waitprocess(p), 0);
    ASSERT_TRUE(services.takeclip(text));
    EXPECT_EQ(text, "from another task");
  }
  ASSERT_TRUE(committext("after the view")) << "no hook left behind";
}

#ifdef KESTREL_HAVE_SDL2

// The live loop on SDL's dummy display: pushed events reach the desktop.
class liveloop : public livedesk {
 protected:
  void SetUp() override {
    livedesk::SetUp();
    // SDL picks its video driver when video starts, so the variable has to be set before anything
    // opens a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::screenoptions o;
    o.width = 640;
    o.height = 480;
    ASSERT_TRUE(host::opendesktop(o, d));
  }
  void TearDown() override {
    host::closedesktop(d);
    unsetenv("SDL_VIDEODRIVER");
    livedesk::TearDown();
  }
  // Runs the view until it takes the pushed SDL_QUIT (a limit of seconds guards a fault).
  void runwith(const std::vector<SDL_Event>& events, const std::string& windowshot = "") {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    // SDL copies the event on a push, so the loop's own copy will do. The queue keeps its order,
    // so the quit pushed last is taken after all the events given.
    for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    ASSERT_TRUE(host::runliveview(d, 20, windowshot, false));
  }
  host::desktop d;
};

TEST_F(liveloop, DroppedFilesBecomeAnAppMessage) {
  ASSERT_TRUE(writefile("SYS:Brushes/a.png", "x"));
  Window* app = openat(d.screen, 300, 300, 100, 100);
  MsgPort* port = CreateMsgPort();
  AppWindow* aw = AddAppWindowA(1, 0, app, port, nullptr);
  ASSERT_NE(aw, nullptr);
  SDL_Event move{}, begin{}, file{}, done{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 320;
  move.motion.y = 340;
  begin.type = SDL_DROPBEGIN;
  file.type = SDL_DROPFILE;
  // The receiver of a drop event frees its string with SDL_free, so it has to come from SDL's own
  // allocator. The event has no position: the motion pushed first supplies (320, 340), which is 20
  // from the window's left edge.
  file.drop.file = SDL_strdup(hostpath("SYS:Brushes/a.png").c_str());
  done.type = SDL_DROPCOMPLETE;
  runwith({move, begin, file, done});
  auto* am = reinterpret_cast<AppMessage*>(GetMsg(port));
  ASSERT_NE(am, nullptr) << "the drop reached the app window under the pointer";
  ASSERT_EQ(am->am_NumArgs, 1);
  EXPECT_STREQ(am->am_ArgList[0].wa_Name, "a.png");
  EXPECT_EQ(am->am_MouseX, 20);
  ReplyMsg(&am->am_Message);
  RemoveAppWindow(aw);
  DeleteMsgPort(port);
  CloseWindow(app);
}

TEST_F(liveloop, TheViewDrawsTheHoveredWindowsPointerWhichScreenReadsLeaveOut) {
  Window* w = openat(d.screen, 200, 200, 100, 100);
  ASSERT_NE(w, nullptr);
  SetWindowPointer(w, WA_PointerType, POINTERTYPE_AIMING, TAG_DONE);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 250;
  move.motion.y = 250;
  std::string shot = hostpath("T:") + "/view.png";
  runwith({move}, shot);
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, shot.c_str()));
  img.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
  std::vector<uint32_t> view(size_t(img.width) * img.height);
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, view.data(), 0, nullptr));
  ASSERT_EQ(img.width, 640u);
  ASSERT_EQ(img.height, 480u);
  // The cross hair's white centre line through its hot spot, where the arrow would put its black tip.
  for (LONG y : {243, 250, 257}) EXPECT_EQ(view[size_t(y) * 640 + 250], 0xFFFFFFFFu) << y;
  // With its hot spot 11 pixels in, the image starts at 250 - 11 = 239, so x 238 is the first
  // pixel to its left and shows the plain window.
  EXPECT_EQ(view[size_t(250) * 640 + 238], 0xFFD8D8D8u) << "the window around the pointer";
  // This block runs from 240 to 259 both ways and so lies wholly under the pointer image. A
  // pointer drawn into the screen itself would show up here.
  std::vector<ULONG> screen = platform::screenpixels(d.screen, 240, 240, 20, 20);
  for (ULONG p : screen) ASSERT_EQ(p, 0xFFD8D8D8u) << "a screen read shows the window, never the pointer";
  CloseWindow(w);
}

TEST_F(liveloop, KeysAreLetGoWhenTheViewLosesTheKeyboardOrClosesAndRepeatInTheStreamOnly) {
  platform::setclockmode(platform::clockmode::manual);  // no repeats of the stream's own meanwhile
  Window* w = openat(d.screen, 300, 300, 100, 100, IDCMP_RAWKEY);
  ASSERT_NE(w, nullptr);
  ActivateWindow(w);
  SDL_Event shift{}, lost{}, a{};
  shift.type = SDL_KEYDOWN;
  shift.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  a.type = SDL_KEYDOWN;
  a.key.keysym.scancode = SDL_SCANCODE_A;
  runwith({shift, lost, a});
  std::vector<std::pair<UWORD, UWORD>> keys;  // code, qualifier
  while (auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(w->UserPort))) {
    if (m->Class == IDCMP_RAWKEY) keys.emplace_back(m->Code, m->Qualifier);
    ReplyMsg(&m->ExecMessage);
  }
  // At least three, not exactly: the events never let go of A, so the closing view may add a
  // release of its own.
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys[0], std::make_pair(RAWKEY_LSHIFT, IEQUALIFIER_LSHIFT));
  EXPECT_EQ(keys[1].first, UWORD(RAWKEY_LSHIFT | IECODE_UP_PREFIX)) << "let go when the keyboard went elsewhere";
  EXPECT_EQ(keys[2].first, 0x20);
  EXPECT_EQ(keys[2].second & IEQUALIFIER_LSHIFT, 0) << "a later key is not shifted";
  EXPECT_EQ(platform::currentqualifier() & IEQUALIFIER_LSHIFT, 0);

  SDL_Event again = a, up = a;
  again.key.repeat = 1;
  SDL_Event shiftagain = shift;
  shiftagain.key.repeat = 1;
  up.type = SDL_KEYUP;
  runwith({shift, shiftagain, a, again, up});
  keys.clear();
  while (auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(w->UserPort))) {
    if (m->Class == IDCMP_RAWKEY) keys.emplace_back(m->Code, m->Qualifier);
    ReplyMsg(&m->ExecMessage);
  }
  // Shift, A, A up, and the closing view letting go of Shift: SDL's repeats are not passed on, as
  // the input stream repeats held keys on the platform clock.
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[1], std::make_pair(UWORD(0x20), IEQUALIFIER_LSHIFT));
  // A release is the key's code with 0x80 added: 0x20 for A becomes 0xA0.
  EXPECT_EQ(keys[2].first, 0xA0);
  EXPECT_EQ(keys[3].first, UWORD(RAWKEY_LSHIFT | IECODE_UP_PREFIX)) << "closing the view lets go too";
  EXPECT_EQ(platform::currentqualifier() & IEQUALIFIER_LSHIFT, 0);
  while (auto* m = GetMsg(w->UserPort)) ReplyMsg(m);
  CloseWindow(w);
}

// ctrl alt 1 to 4 size the window for whole zooms of the screen, as far as the display (SDL's
// dummy one is 1024 x 768) holds them, and the desktop never sees those digits.
TEST_F(liveloop, CtrlAltDigitsZoomTheViewByWholeStepsThatFit) {
  // The desktop from SetUp is too large for these zooms. At 320 x 240 the 1024 x 768 display holds
  // 3:1, which is 960 x 720, but not 4:1, which needs 1280 x 960, so the digit 4 is expected to
  // give the size of 3. TearDown closes the new desktop.
  host::closedesktop(d);
  platform::screenoptions o;
  o.width = 320;
  o.height = 240;
  ASSERT_TRUE(host::opendesktop(o, d));
  platform::setclockmode(platform::clockmode::manual);
  Window* w = openat(d.screen, 100, 100, 80, 60, IDCMP_RAWKEY);
  ASSERT_NE(w, nullptr);
  ActivateWindow(w);
  struct zoomcase {
    SDL_Keycode key;
    int width, height;
  } cases[] = {{SDLK_2, 640, 480}, {SDLK_3, 960, 720}, {SDLK_4, 960, 720}, {SDLK_1, 320, 240}};
  std::vector<ULONG> screen = platform::screenpixels(d.screen, 0, 0, 320, 240);
  for (const zoomcase& c : cases) {
    SDL_Event down{}, up{};
    down.type = SDL_KEYDOWN;
    // SDL numbers the digits 1 to 9 in a row both as scancodes and as key codes, so the distance
    // from SDLK_1 carries over: SDLK_3 gives SDL_SCANCODE_1 + 2.
    down.key.keysym.scancode = SDL_Scancode(SDL_SCANCODE_1 + (c.key - SDLK_1));
    down.key.keysym.sym = c.key;
    // The modifiers are set in the event alone and no ctrl or alt key is pushed, so the count of
    // raw keys at the end is about the digits only.
    down.key.keysym.mod = KMOD_LCTRL | KMOD_LALT;
    up = down;
    up.type = SDL_KEYUP;
    std::string shot = hostpath("T:") + "/zoom.png";
    runwith({down, up}, shot);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, shot.c_str()));
    img.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> view(size_t(img.width) * img.height);
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, view.data(), 0, nullptr));
    EXPECT_EQ(int(img.width), c.width) << char(c.key);
    EXPECT_EQ(int(img.height), c.height) << char(c.key);
    const int k = int(img.width) / 320;
    size_t differ = 0;  // every screen pixel as a k x k block, nothing smoothed
    for (int y = 0; y < int(img.height); y++)
      for (int x = 0; x < int(img.width); x++)
        differ += view[size_t(y) * img.width + size_t(x)] != screen[size_t(y / k) * 320 + size_t(x / k)];
    // The allowance grows with the area of a zoomed pixel: at 3:1 it is 9 x 300 = 2700 of 691200
    // pixels, enough for the pointer but far too few for a smoothed or shifted picture.
    EXPECT_LT(differ, size_t(k * k * 300)) << "beyond the pointer's few pixels, at " << char(c.key);
  }
  size_t keys = 0;
  while (auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(w->UserPort))) {
    keys += m->Class == IDCMP_RAWKEY;
    ReplyMsg(&m->ExecMessage);
  }
  EXPECT_EQ(keys, 0u) << "the view's own keys stay out of the desktop";
  CloseWindow(w);
}

// A modal pop-up on the host task stays live: the view thread keeps feeding it keys from SDL.
TEST_F(liveloop, APopupOnTheHostTaskTakesKeysWhileTheViewRuns) {
  platform::setclockmode(platform::clockmode::manual);  // the host task waits for the view's end
  using namespace platform::mui;
  resetmenus();
  Object* strip = MUI_NewObject(
      MUIC_Menustrip, MUIA_Family_Child,
      MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Zoom", MUIA_Family_Child,
                    MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "50%", MUIA_UserData, 11, TAG_DONE),
                    MUIA_Family_Child,
                    MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "100%", MUIA_UserData, 12, TAG_DONE),
                    TAG_DONE),
      TAG_DONE);
  ASSERT_NE(strip, nullptr);
  // 99 means no choice yet and is no item's user data. Both flags are atomic because the user
  // thread and the host task work at the same time.
  std::atomic<IPTR> chosen{99};
  std::atomic<bool> live{false};
  // The view calls serve while it runs. The pop-up call returns only when the menu is done with,
  // and the check on chosen keeps a later call from opening it again.
  d.serve = [&] {
    if (chosen != 99) return;
    live = livepopupson();
    chosen = DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, 100, 20);
  };
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
  // The person at the keyboard: once the pop-up is up, down twice and Return, then closes the view.
  std::atomic<bool> seen{false};
  std::thread user([&] {
    for (int i = 0; i < 2000 && !seen; ++i) {
      // The lock keeps the active window from changing or closing while its fields are read. It is
      // released before the sleep, as holding it would stop the host task from opening the pop-up
      // awaited here. The place (100, 20) is the one given to the pop-up.
      ULONG ib = LockIBase(0);
      Window* a = platform::intuitionbase()->ActiveWindow;
      seen = a && a->LeftEdge == 100 && a->TopEdge == 20;
      UnlockIBase(ib);
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The first Down selects "50%" and the second "100%", so Return picks the item whose user data
    // is 12.
    for (SDL_Scancode k : {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}) {
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.scancode = k;
      SDL_PushEvent(&e);
      e.type = SDL_KEYUP;
      SDL_PushEvent(&e);
    }
    // The view closes once the choice is made, however long a loaded machine takes to make it.
    for (int i = 0; i < 5000 && chosen == 99; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The quit is pushed even if the pop-up never came or nothing was chosen, so the view ends and
    // the checks below can tell what was missing.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  ASSERT_TRUE(host::runliveview(d, 20, "", false));
  user.join();
  // serve refers to locals of this test, but d belongs to the fixture and outlives them until
  // TearDown, so the function has to go first.
  d.serve = nullptr;
  EXPECT_TRUE(seen) << "the pop-up opened";
  EXPECT_TRUE(live) << "the live view turns live pop-ups on";
  EXPECT_FALSE(livepopupson()) << "and off again";
  EXPECT_EQ(chosen.load(), 12u);
  MUI_DisposeObject(strip);
}

TEST_F(liveloop, HostKeysArriveAsRawKeys) {
  Window* w = openat(d.screen, 300, 300, 100, 100, IDCMP_RAWKEY);
  ASSERT_NE(w, nullptr);
  ActivateWindow(w);
  struct {
    SDL_Scancode key;
    UWORD code;
    bool keypad;
  } cases[] = {{SDL_SCANCODE_5, 0x05, false},        {SDL_SCANCODE_KP_5, 0x2E, true},
               {SDL_SCANCODE_KP_ENTER, 0x43, true},  {SDL_SCANCODE_RETURN, RAWKEY_RETURN, false},
               {SDL_SCANCODE_KP_MINUS, 0x4A, true},  {SDL_SCANCODE_LEFT, RAWKEY_LEFT, false},
               {SDL_SCANCODE_F12, RAWKEY_F12, false}, {SDL_SCANCODE_RGUI, RAWKEY_RCOMMAND, false}};
  std::vector<SDL_Event> events;
  for (const auto& c : cases) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = c.key;
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    events.push_back(down);
    events.push_back(up);
  }
  runwith(events);
  std::vector<std::pair<UWORD, UWORD>> keys;
  while (auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(w->UserPort))) {
    if (m->Class == IDCMP_RAWKEY) keys.emplace_back(m->Code, m->Qualifier);
    ReplyMsg(&m->ExecMessage);
  }
  // Each key must give just one press and one release, 16 messages for 8 keys. The loop relies on
  // it: case i is at 2i and 2i + 1, and one stray message would shift all that follow.
  ASSERT_EQ(keys.size(), 2 * std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++) {
    EXPECT_EQ(keys[2 * i].first, cases[i].code) << i;
    EXPECT_EQ(keys[2 * i + 1].first, UWORD(cases[i].code | IECODE_UP_PREFIX)) << i;
    // The qualifier is what marks the keypad, and it is checked both ways: the keypad keys must
    // carry it and the others must not.
    EXPECT_EQ((keys[2 * i].second & IEQUALIFIER_NUMERICPAD) != 0, cases[i].keypad) << i;
  }
  CloseWindow(w);
}

TEST_F(liveloop, HostTextReachesUnitZeroWhenItChangesOrTheViewGainsFocus) {
  SDL_Event change{}, focus{};
  change.type = SDL_CLIPBOARDUPDATE;
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  // The host's text is UTF-8 and the clip is Latin-1: the bytes C3 A9 become the single byte E9,
  // while the euro sign has no place in Latin-1 and turns into a question mark.
  struct {
    SDL_Event event;
    const char* host;
    std::string clip;
  } cases[] = {{change, "h\xC3\xA9llo \xE2\x82\xAC", "h\xE9llo ?"}, {focus, "on focus", "on focus"}};
  for (const auto& c : cases) {
    // The clipboard belongs to SDL's video part, so that has to be up before the text is set. The
    // text is in place before the view starts, so the pushed event only has to make the view fetch
    // it.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);  // the dummy display keeps a clipboard of its own
    ASSERT_EQ(SDL_SetClipboardText(c.host), 0);
    runwith({c.event});
    std::string text;
    ASSERT_TRUE(platform::ftxttext(platform::clipbytes(PRIMARY_CLIP), text)) << c.host;
    EXPECT_EQ(text, c.clip);
  }
}

#endif

}  // namespace
