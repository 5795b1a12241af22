#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/datatypes/datatypes.h"
#include "platform/dos/sysroot.h"
#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/demo.h"
#include "platform/mui/group.h"
#include "platform/mui/list.h"
#include "platform/mui/menu.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Demo : public platformtest {};

// A window with one object of every drawing class, opened on the default public screen.
TEST_F(Demo, EveryClassDrawsInItsOwnBoxOnTheScreen) {
  const char* entries[] = {"Point", "Tile", nullptr};
  struct named {
    const char* name;
    Object* obj;
  };
  std::vector<named> objs = {
      {"text", MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "\033c\033bKestrel", MUIA_Frame, MUIV_Frame_Text,
                             MUIA_Background, MUII_TextBack, TAG_DONE)},
      {"button", MUI_MakeObject(MUIO_Button, "_Grab")},
      {"string", MUI_NewObject(MUIC_String, MUIA_String_Contents, "Work:", TAG_DONE)},
      {"cycle", MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, entries, TAG_DONE)},
      {"slider", MUI_NewObject(MUIC_Slider, MUIA_Numeric_Max, 100, MUIA_Numeric_Value, 30, TAG_DONE)},
      {"gauge", MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Current, 50, MUIA_Gauge_InfoText, "%ld",
                              MUIA_Frame, MUIV_Frame_Gauge, TAG_DONE)},
      {"check", MUI_MakeObject(MUIO_Checkmark, nullptr)},
      {"bar", MUI_MakeObject(MUIO_HBar, 4)},
      {"rect", MUI_NewObject(MUIC_Rectangle, MUIA_Background, "2:ffffffff,00000000,00000000", MUIA_FixHeight, 10,
                             TAG_DONE)},
  };
  Object* group = MUI_NewObject(MUIC_Group, MUIA_Frame, MUIV_Frame_Group, TAG_DONE);
  for (const named& n : objs) {
    ASSERT_TRUE(n.obj) << n.name;
    DoMethod(group, OM_ADDMEMBER, n.obj);
  }
  Object* button = objs[1].obj;
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Demo", MUIA_Window_ID, 0x54414C33,
                              MUIA_Window_LeftEdge, 40, MUIA_Window_TopEdge, 60, MUIA_Window_RootObject, group, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
  DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, 3);
  set(win, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
  Window* w = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
  ASSERT_TRUE(w) << "the window opens onto an intuition window";
  ASSERT_TRUE(w->WScreen);

  // Every object lies inside the window's inner box, below the previous one, and shows something
  // other than the window background in its box.
  const ULONG back = mui_backgroundcolour(MUII_WindowBack);
  LONG lastbottom = _mtop(group) - 1;
  for (const named& n : objs) {
    const box b = boxof(n.obj);
    EXPECT_GE(b.left, w->BorderLeft) << n.name;
    EXPECT_LE(b.left + b.width, w->Width - w->BorderRight) << n.name;
    EXPECT_GT(b.top, lastbottom) << n.name;
    EXPECT_GT(b.width, 0) << n.name;
    EXPECT_GT(b.height, 0) << n.name;
    lastbottom = b.top + b.height - 1;
    int other = 0;
    for (LONG y = b.top; y < b.top + b.height; ++y)
      for (LONG x = b.left; x < b.left + b.width; ++x) other += ReadRGBPixel(w->RPort, x, y) != back;
    EXPECT_GT(other, 0) << n.name << " draws nothing";
  }
  EXPECT_LE(lastbottom, w->Height - w->BorderBottom - 1);
  // The screen shows the window's pixels where it is.
  const box r = boxof(objs.back().obj);
  EXPECT_EQ(ReadRGBPixel(&w->WScreen->RastPort, w->LeftEdge + r.left + r.width / 2, w->TopEdge + r.top + r.height / 2),
            0xFFFF0000u);

  // A click through the input system reaches the button: the application returns its ID.
  const box bb = boxof(button);
  platform::click(w->LeftEdge + bb.left + bb.width / 2, w->TopEdge + bb.top + bb.height / 2);
  EXPECT_EQ(rununtilid(app, 10), 3);
  MUI_DisposeObject(app);
  EXPECT_EQ(muiobjects(), 0u);
}

// The shared demo (the desktop shows it too): every object sits in its column inside the window,
// draws something in its own box, and the boxes of a column do not overlap. KESTREL_DEMO_PNG names
// a file to save the screen to, for looking at it.
TEST_F(Demo, SharedDemoWindowLaysOutEveryClass) {
  demo d = makedemo(30, 40);
  ASSERT_TRUE(d.app);
  set(d.window, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(d.window, MUIA_Window_Open), 1u);
  Window* w = reinterpret_cast<Window*>(get(d.window, MUIA_Window_Window));
  ASSERT_TRUE(w);
  EXPECT_GE(d.objects.size(), 23u);
  const ULONG back = mui_backgroundcolour(MUII_WindowBack);
  std::vector<box> boxes;
  for (const demoobject& o : d.objects) {
    const box b = boxof(o.obj);
    EXPECT_GT(b.width, 0) << o.name;
    EXPECT_GT(b.height, 0) << o.name;
    EXPECT_GE(b.left, w->BorderLeft) << o.name;
    EXPECT_GE(b.top, w->BorderTop) << o.name;
    EXPECT_LE(b.left + b.width, w->Width - w->BorderRight) << o.name;
    EXPECT_LE(b.top + b.height, w->Height - w->BorderBottom) << o.name;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const box& p = boxes[i];
      const bool overlap = b.left < p.left + p.width && p.left < b.left + b.width && b.top < p.top + p.height &&
                           p.top < b.top + b.height;
      EXPECT_FALSE(overlap) << o.name << " overlaps " << d.objects[i].name;
    }
    boxes.push_back(b);
    int other = 0;
    for (LONG y = b.top; y < b.top + b.height; ++y)
      for (LONG x = b.left; x < b.left + b.width; ++x) other += ReadRGBPixel(w->RPort, x, y) != back;
    EXPECT_GT(other, 0) << o.name << " draws nothing";
  }
  // Two columns: the list view sits to the right of the text, beside it.
  const box text = boxof(d.objects.front().obj);
  Object* lv = nullptr;
  for (const demoobject& o : d.objects)
    if (o.name == "listview") lv = o.obj;
  ASSERT_TRUE(lv);
  EXPECT_GT(boxof(lv).left, text.left + text.width);
  EXPECT_LT(boxof(lv).top, text.top + text.height);
  // The border scroller fills the right border strip beside the root, from the top down, and
  // moves the slider.
  Object* slider = nullptr;
  Object* prop = nullptr;
  for (const demoobject& o : d.objects) {
    if (o.name == "slider") slider = o.obj;
    if (o.name == "borderprop") prop = o.obj;
  }
  ASSERT_TRUE(slider && prop);
  Object* root = reinterpret_cast<Object*>(get(d.window, MUIA_Window_RootObject));
  const box pb = boxof(prop), rb = boxof(root);
  EXPECT_EQ(pb, (box{rb.left + rb.width, w->BorderTop, MUI_SCROLLER_SIZE, w->Height - w->BorderTop - w->BorderBottom}));
  EXPECT_EQ(pb.left + pb.width, w->Width - w->BorderRight);
  const LONG x = pb.left + pb.width / 2, down = pb.top + pb.height - MUI_SCROLLER_SIZE / 2;
  press(d.window, x, down);
  release(d.window, x, down);
  EXPECT_EQ(get(prop, MUIA_Prop_First), 31u);
  EXPECT_EQ(get(slider, MUIA_Numeric_Value), 31u);
  // The pop-ups, the settings group and the plain Numeric have boxes of their own; the settings
  // group holds its rows' gadgets, registered.
  auto named = [&](const char* name) -> Object* {
    for (const demoobject& o : d.objects)
      if (o.name == name) return o.obj;
    return nullptr;
  };
  for (const char* name : {"popobject", "popasl", "mccprefs", "numeric", "poplist", "textinput"})
    EXPECT_TRUE(named(name)) << name;
  if (Object* prefs = named("mccprefs")) {
    const std::vector<gadgetregistration> r = registered(prefs);
    ASSERT_EQ(r.size(), 2u);
    for (const gadgetregistration& g : r) {
      const box b = boxof(g.gadget), p = boxof(prefs);
      EXPECT_TRUE(b.left >= p.left && b.top >= p.top && b.left + b.width <= p.left + p.width &&
                  b.top + b.height <= p.top + p.height);
    }
  }
  // A click on the Popobject's button shows its list below it; a double-click chooses.
  if (Object* pop = named("popobject")) {
    click(reinterpret_cast<Object*>(get(pop, MUIA_Popstring_Button)));
    ASSERT_TRUE(popopen(pop));
    Object* lv = reinterpret_cast<Object*>(get(pop, MUIA_Popobject_Object));
    EXPECT_EQ(listrows(lv), (std::vector<std::string>{"Dot", "Pen", "Line", "Fill"}));
    doubleclick(lv, 3);
    EXPECT_FALSE(popopen(pop));
    EXPECT_STREQ(reinterpret_cast<const char*>(get(reinterpret_cast<Object*>(get(pop, MUIA_Popstring_String)),
                                                   MUIA_String_Contents)),
                 "Fill");
  }
  // The Coloradjust's see-through colour shows over its checker; its sliders change it.
  if (Object* ca = named("coloradjust")) {
    Object* sw = coloradjustswatch(ca);
    ASSERT_TRUE(sw);
    EXPECT_EQ(pixel(d.window, _mleft(sw), _mtop(sw)), 0xFF6A9CD9u) << "0xA03080E0 over the light cell";
    Object* red = coloradjustslider(ca, 0);
    ASSERT_TRUE(red);
    click(red);
    const ULONG shown = ULONG(get(red, MUIA_Numeric_Value));
    EXPECT_NE(shown, 0x30u);
    EXPECT_EQ(ULONG(get(ca, MUIA_Coloradjust_ARGB)), 0xA00080E0u | shown << 16);
  }
  // The window's menus: a checkmark item, a bar and a submenu.
  std::vector<std::string> tree;
  for (const menuline& m : menutree(reinterpret_cast<Object*>(get(d.window, MUIA_Window_Menustrip))))
    tree.push_back(std::string(size_t(m.depth) * 2, ' ') + m.title + (m.checkit ? (m.checked ? " [x]" : " [ ]") : ""));
  EXPECT_EQ(tree, (std::vector<std::string>{"Project", "  Snap to grid [x]", "  ---", "  Format", "    PNG", "    JPEG"}));
  if (const char* png = std::getenv("KESTREL_DEMO_PNG")) {
    EXPECT_TRUE(platform::savescreenpng(w->WScreen, png));
  }
  // Its close gadget ends the application's loop.
  closerequest(d.window);
  EXPECT_EQ(rununtilid(d.app, 10), MUIV_Application_ReturnID_Quit);
  MUI_DisposeObject(d.app);
  EXPECT_EQ(muiobjects(), 0u);
}

// The demo's Dtpic shows the emblem that makedemo wrote: its box holds the picture's pixels,
// blended over the window background where the picture is see-through.
TEST_F(Demo, DemoPictureShowsTheEmblemThroughDtpic) {
  demo d = makedemo(30, 40);
  ASSERT_TRUE(d.app);
  Object* pic = nullptr;
  for (const demoobject& o : d.objects)
    if (o.name == "dtpic") pic = o.obj;
  ASSERT_TRUE(pic);
  set(d.window, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(d.window, MUIA_Window_Open), 1u);
  EXPECT_EQ(_mwidth(pic), DEMO_PICTURESIZE);
  EXPECT_EQ(_mheight(pic), DEMO_PICTURESIZE);
  const std::vector<ULONG> emblem = drawemblem(DEMO_PICTURESIZE);
  ASSERT_EQ(emblem.size(), size_t(DEMO_PICTURESIZE * DEMO_PICTURESIZE));
  const ULONG back = mui_backgroundcolour(MUII_WindowBack);
  int opaque = 0, blended = 0;
  for (LONG y = 0; y < DEMO_PICTURESIZE; ++y)
    for (LONG x = 0; x < DEMO_PICTURESIZE; ++x) {
      const ULONG want = emblem[size_t(y * DEMO_PICTURESIZE + x)], a = want >> 24;
      const ULONG got = pixel(d.window, _mleft(pic) + x, _mtop(pic) + y);
      for (int shift : {16, 8, 0}) {
        const int expect = int((((want >> shift) & 0xFF) * a + ((back >> shift) & 0xFF) * (255 - a) + 127) / 255);
        ASSERT_NEAR(int((got >> shift) & 0xFF), expect, 2) << x << "," << y;
      }
      opaque += a == 255;
      blended += a > 0 && a < 255;
    }
  EXPECT_GT(opaque, DEMO_PICTURESIZE * DEMO_PICTURESIZE / 2) << "the disc fills most of the square";
  EXPECT_GT(blended, 0) << "its edge is anti-aliased";
  EXPECT_EQ(emblem[0], 0u) << "the corners are see-through";
  EXPECT_EQ(drawemblem(DEMO_PICTURESIZE), emblem) << "the same on every run";
  EXPECT_TRUE(drawemblem(0).empty());
  EXPECT_FALSE(writeemblempng("NOSUCHVOLUME:x.png", 16));
  MUI_DisposeObject(d.app);
  EXPECT_EQ(muiobjects(), 0u);
}

// data/Prefs.png is the emblem at 64 pixels, as this generator makes it (compared as decoded
// pixels). With KESTREL_WRITE_DATA set the test writes the file afresh instead of checking it.
TEST_F(Demo, DataPrefsPictureIsTheEmblem) {
  const std::string path = std::string(KESTREL_TEST_DIR) + "/../../../data/Prefs.png";
  auto slurp = [](const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  if (std::getenv("KESTREL_WRITE_DATA")) {
    ASSERT_TRUE(writeemblempng("T:Prefs.png", 64));
    std::ofstream(path, std::ios::binary) << slurp(platform::hostpath("T:Prefs.png"));
  }
  const std::string bytes = slurp(path);
  ASSERT_FALSE(bytes.empty()) << path;
  const std::string copy = platform::hostpath("T:") + "/DataPrefs.png";
  std::ofstream(copy, std::ios::binary) << bytes;
  Object* o = NewDTObject(const_cast<char*>("T:DataPrefs.png"), DTA_SourceType, DTST_FILE, DTA_GroupID, GID_PICTURE,
                          PDTA_DestMode, PMODE_V43, PDTA_AlphaChannel, TRUE);
  ASSERT_TRUE(o);
  gpLayout layout{DTM_PROCLAYOUT, nullptr, 1};
  IPTR header = 0;
  ASSERT_TRUE(DoMethodA(o, reinterpret_cast<Msg>(&layout)));
  ASSERT_TRUE(GetDTAttrs(o, PDTA_BitMapHeader, &header, TAG_DONE) && header);
  const auto* h = reinterpret_cast<const BitMapHeader*>(header);
  ASSERT_EQ(h->bmh_Width, 64);
  ASSERT_EQ(h->bmh_Height, 64);
  std::vector<ULONG> px(64 * 64);
  ASSERT_TRUE(DoMethod(o, PDTM_READPIXELARRAY, IPTR(px.data()), PBPAFMT_ARGB, 64 * 4, 0, 0, 64, 64));
  DisposeDTObject(o);
  EXPECT_EQ(px, drawemblem(64)) << path << " differs from the emblem (KESTREL_WRITE_DATA=1 writes it)";
}

}  // namespace
