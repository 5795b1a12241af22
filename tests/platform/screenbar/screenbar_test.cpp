#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/exec/faults.h"
#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/window.h"
#include "platform/screenbar/sbarhost.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using platform::screenbar::configstore;
using platform::screenbar::sbarhost;

namespace {

// A bar class of the test's own: it records what the host sends, reads its items at Setup in a
// fixed order and again on every change, and builds a small settings page.
constexpr ULONG NUM1 = 0x012C8002, NUM2 = 0x012C8003, TEXT1 = 0x012CC001, HOTKEY = 0x012CC009;
constexpr ULONG SBAR_POPUP = 0x800F2009;
const ULONG readorder[] = {TEXT1, NUM2, NUM1, HOTKEY};

struct event {
  ULONG method;
  IPTR arg;  // the id or cfgid the message carried; for GetConfigItem the value read (0: none)
  bool operator==(const event&) const = default;
};
std::vector<event> events;
LONG barsignalseen = -2;
// The screen as the button sees it when shown (Window.mui knows it only from then on).
Screen* showscreen = nullptr;

struct fakedata {
  int dummy;
};

IPTR readitem(Object* obj, ULONG cfgid) {
  IPTR value = 0;
  if (!DoMethod(obj, MUIM_GetConfigItem, cfgid, &value)) value = 0;
  events.push_back({MUIM_GetConfigItem, value});
  return value;
}

IPTR fakedispatch(IClass* cl, Object* obj, Msg msg) {
  const ULONG m = msg->MethodID;
  const IPTR* w = reinterpret_cast<const IPTR*>(msg);
  switch (m) {
    case MUIM_Show: {
      IPTR ok = DoSuperMethodA(cl, obj, msg);
      events.push_back({m, 0});
      IPTR sig = 0;
      showscreen = _screen(obj);
      barsignalseen = showscreen && GetAttr(SA_SCREENBARSIGNAL, OBJ(showscreen), &sig) ? LONG(sig) : -3;
      return ok;
    }
    case OM_NEW:
    case OM_DISPOSE:
    case MUIM_Hide:
    case MUIM_Cleanup:
      events.push_back({m, 0});
      break;
    case MUIM_Draw:
      if (!events.empty() && events.back().method == MUIM_Draw) break;  // one entry per run of draws
      events.push_back({m, 0});
      break;
    case MUIM_Setup: {
      IPTR ok = DoSuperMethodA(cl, obj, msg);
      events.push_back({m, 0});
      if (!ok) return FALSE;
      for (ULONG id : readorder) readitem(obj, id);
      return TRUE;
    }
    case MUIM_AskMinMax: {
      DoSuperMethodA(cl, obj, msg);
      events.push_back({m, 0});
      auto* mm = reinterpret_cast<MUI_MinMax*>(w[1]);
      const WORD h = WORD((_screen(obj) ? _screen(obj)->BarHeight : 10) + 1);
      mm->MinWidth = mm->DefWidth = mm->MaxWidth = 24;
      mm->MinHeight = mm->DefHeight = mm->MaxHeight = h;
      return 0;
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      if (g->opg_AttrID == MUIA_SCREENBAR_NAME) {
        *g->opg_Storage = IPTR("Fake");
        return TRUE;
      }
      if (g->opg_AttrID == MUIA_SCREENBAR_PREFSIMAGE) {
        *g->opg_Storage = IPTR(MUI_NewObject(MUIC_Dtpic, MUIA_Dtpic_Name, "SYS:Data/Fake.png", TAG_DONE));
        return TRUE;
      }
      break;
    }
    case MUIM_SCREENBAR_SIGNAL:
      events.push_back({m, w[1]});
      return 0;
    case MUIM_SCREENBAR_SETTINGCHANGED:
      events.push_back({m, w[1]});
      readitem(obj, ULONG(w[1]));
      return 0;
    case MUIM_SCREENBAR_ISSETTING:
      return w[1] == NUM1 || w[1] == NUM2 || w[1] == TEXT1 || w[1] == HOTKEY ? IPTR(-1) : 0;
    case MUIM_SCREENBAR_SETTINGDEFAULT:
      switch (w[1]) {
        case NUM1: return 9;
        case NUM2: return 3;
        case TEXT1: return IPTR("RAM:");
        case HOTKEY: return IPTR("CTRL PRTSCR");
      }
      return 0;
    case SBAR_POPUP:
      DoMethod(obj, MUIM_SCREENBAR_MENUOPEN);
      DoMethod(obj, MUIM_SCREENBAR_MENUCLOSED);
      return 0;
    case MUIM_SCREENBAR_SETTINGSPAGE: {
      events.push_back({m, w[1]});
      readitem(obj, HOTKEY);
      Object* drawer = MUI_NewObject(MUIC_String, TAG_DONE);
      Object* number = MUI_NewObject(MUIC_Numeric, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 9, TAG_DONE);
      Object* hotkey = MUI_NewObject(MUIC_Keyadjust, TAG_DONE);
      Object* page = MUI_NewObject(MUIC_Mccprefs, MUIA_Group_Child, drawer, MUIA_Group_Child, number,
                                   MUIA_Group_Child, hotkey, TAG_DONE);
      if (!page) return 0;
      DoMethod(page, MUIM_Mccprefs_RegisterGadget, drawer, TEXT1, 3, 0, MUIA_String_Contents, 0);
      DoMethod(page, MUIM_Mccprefs_RegisterGadget, number, NUM1, 3, 0, MUIA_Numeric_Value, 0);
      DoMethod(page, MUIM_Mccprefs_RegisterGadget, hotkey, HOTKEY, 3, 0, MUIA_String_Contents, 0);
      DoMethod(page, MUIM_Mccprefs_RegisterGadget, hotkey, HOTKEY, 3, 0, MUIA_Keyadjust_Key, 0);
      DoMethod(page, MUIM_Mccprefs_RegisterGadget, 0, NUM2, 3, 0, MUIA_Numeric_Value, 0);  // a child MUI refused
      return IPTR(page);
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

class Screenbar : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    events.clear();
    barsignalseen = -2;
    showscreen = nullptr;
    fake = MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(fakedata), fakedispatch);
    ASSERT_NE(fake, nullptr);
  }
  void TearDown() override {
    EXPECT_TRUE(MUI_DeleteCustomClass(fake)) << "a bar object outlived its host";
    platformtest::TearDown();
  }
  std::vector<ULONG> methods() const {
    std::vector<ULONG> v;
    for (const event& e : events) v.push_back(e.method);
    return v;
  }
  std::vector<IPTR> reads() const {
    std::vector<IPTR> v;
    for (const event& e : events)
      if (e.method == MUIM_GetConfigItem) v.push_back(e.arg);
    return v;
  }
  MUI_CustomClass* fake = nullptr;
};

TEST_F(Screenbar, BarLivesThroughTheLifecycleInOrder) {
  sbarhost host;
  ASSERT_TRUE(host.useclass(fake));
  const ULONG id = host.addbar();
  ASSERT_NE(id, 0u);
  const ULONG G = MUIM_GetConfigItem;
  EXPECT_EQ(methods(), (std::vector<ULONG>{OM_NEW, MUIM_Setup, G, G, G, G, MUIM_AskMinMax, MUIM_Show, MUIM_Draw}));
  ASSERT_NE(showscreen, nullptr);
  EXPECT_GE(host.signalbit(), 16);
  EXPECT_EQ(barsignalseen, host.signalbit()) << "the bar's screen answers the host's bit number";

  // The button sits at the right end of the title bar, as high as the bar plus one.
  {
    const auto* b = host.bar(id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(_width(b->button), 24);
    IPTR iw = 0;
    GetAttr(MUIA_Window_Window, b->window, &iw);
    auto* w = reinterpret_cast<Window*>(iw);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TopEdge, 0);
    EXPECT_EQ(w->Width, 24);
    EXPECT_EQ(w->LeftEdge + w->Width, showscreen->Width - 4);
  }

  events.clear();
  ASSERT_TRUE(host.reopenbar(id));  // Setup and Show repeat
  EXPECT_EQ(methods(), (std::vector<ULONG>{MUIM_Hide, MUIM_Cleanup, MUIM_Setup, G, G, G, G, MUIM_AskMinMax,
                                           MUIM_Show, MUIM_Draw}));
  events.clear();
  host.closemodule();
  EXPECT_EQ(methods(), (std::vector<ULONG>{MUIM_Hide, MUIM_Cleanup, OM_DISPOSE}));
  EXPECT_EQ(host.signalbit(), -1);
  EXPECT_EQ(muiobjects(), 0u);
}

TEST_F(Screenbar, SignalReachesEveryBarWithItsId) {
  sbarhost host;
  ASSERT_TRUE(host.useclass(fake));
  const ULONG a = host.addbar(), b = host.addbar();
  ASSERT_TRUE(a && b);
  events.clear();
  host.inputround();
  EXPECT_TRUE(events.empty()) << "no signal, nothing delivered";

  Signal(FindTask(nullptr), 1u << host.signalbit());
  host.inputround();
  EXPECT_EQ(events, (std::vector<event>{{MUIM_SCREENBAR_SIGNAL, a}, {MUIM_SCREENBAR_SIGNAL, b}}));

  // A bar that went gets nothing; the bit stays while a bar is left.
  ASSERT_TRUE(host.removebar(a));
  events.clear();
  Signal(FindTask(nullptr), 1u << host.signalbit());
  host.inputround();
  EXPECT_EQ(events, (std::vector<event>{{MUIM_SCREENBAR_SIGNAL, b}}));
}

TEST_F(Screenbar, MenuMessagesAreRecordedPerBar) {
  sbarhost host;
  ASSERT_TRUE(host.useclass(fake));
  const ULONG a = host.addbar(), b = host.addbar();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(DoMethod(host.bar(b)->button, SBAR_POPUP), 0u);
  EXPECT_EQ(DoMethod(host.bar(a)->button, SBAR_POPUP), 0u);
  const auto& log = host.menulog();
  ASSERT_EQ(log.size(), 4u);
  const ULONG want[][2] = {{b, MUIM_SCREENBAR_MENUOPEN}, {b, MUIM_SCREENBAR_MENUCLOSED},
                           {a, MUIM_SCREENBAR_MENUOPEN}, {a, MUIM_SCREENBAR_MENUCLOSED}};
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(log[i].bar, want[i][0]) << i;
    EXPECT_EQ(log[i].method, want[i][1]) << i;
  }
  // The bar goes on taking its changes after its menu was open.
  events.clear();
  host.setnumber(NUM1, 2);
  EXPECT_EQ(events.size(), 4u);
}

TEST_F(Screenbar, ItemsReachTheBarsAndOutliveTheHost) {
  {
    sbarhost host("Fake.sbar.config");
    host.store().setnumber(NUM1, 5);
    host.store().settext(TEXT1, "Work:Grabs");
    ASSERT_TRUE(host.useclass(fake));
    const ULONG a = host.addbar(), b = host.addbar();
    ASSERT_TRUE(a && b);
    // Setup reads in its own order: the stored items answer, the others read as not stored.
    const std::vector<IPTR> first = {reads()[0], reads()[1], reads()[2], reads()[3]};
    ASSERT_NE(first[0], 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(first[0]), "Work:Grabs");
    EXPECT_EQ(first[1], 0u);
    EXPECT_EQ(first[2], 5u);
    EXPECT_EQ(first[3], 0u);

    // A change goes to every bar, which reads the new value; a text is handed as a pointer.
    events.clear();
    host.setnumber(NUM2, -7);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], (event{MUIM_SCREENBAR_SETTINGCHANGED, NUM2}));
    EXPECT_EQ(LONG(events[1].arg), -7);
    EXPECT_EQ(events[2], (event{MUIM_SCREENBAR_SETTINGCHANGED, NUM2}));
    events.clear();
    host.settext(HOTKEY, "LSHIFT \"PRTSCR\"\n");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_STREQ(reinterpret_cast<const char*>(events[3].arg), "LSHIFT \"PRTSCR\"\n");
    // A reset item reads as not stored again, so the module's default applies.
    events.clear();
    host.resetitem(NUM1);
    EXPECT_EQ(reads(), (std::vector<IPTR>{0, 0}));
  }
  // Saved in ENV: and ENVARC: as readable lines; ENVARC: alone is enough for the next run.
  char buf[512];
  ASSERT_GT(GetVar("Fake.sbar.config", buf, sizeof buf, GVF_GLOBAL_ONLY | GVF_BINARY_VAR), 0);
  EXPECT_STREQ(buf, "0x012C8003=-7\n0x012CC001=\"Work:Grabs\"\n0x012CC009=\"LSHIFT \\\"PRTSCR\\\"\\n\"\n");
  ASSERT_TRUE(DeleteFile("ENV:Fake.sbar.config"));
  configstore again("Fake.sbar.config");
  ASSERT_TRUE(again.load());
  EXPECT_EQ(again.ids(), (std::vector<ULONG>{NUM2, TEXT1, HOTKEY}));
  EXPECT_EQ(again.find(HOTKEY)->value, "LSHIFT \"PRTSCR\"\n");
  EXPECT_EQ(again.find(NUM2)->number, -7);
  configstore none("Nothing.config");
  EXPECT_FALSE(none.load());
  EXPECT_EQ(none.size(), 0u);
  // Items only used (ENV: alone) are gone at the next start, as ENV: is made from ENVARC:.
  ASSERT_TRUE(SetVar("Used.config", "0x012C8002=1\n", -1, GVF_GLOBAL_ONLY));
  configstore used("Used.config");
  EXPECT_FALSE(used.loadatstart());
  EXPECT_EQ(used.size(), 0u);
  EXPECT_FALSE(used.load()) << "ENV:'s copy went too";
}

TEST_F(Screenbar, StoreTextSkipsWhatDoesNotParse) {
  configstore s;
  s.parse("# a comment\n"
          "0x012C8002=9\n"
          "0x012C8003=-2147483648\r\n"
          "0x012CC001=\"a\\tb\\x01\"\n"
          "\n"
          "0x012C8004=2147483648\n"     // out of range
          "0x012C8005=12abc\n"          // not a number
          "0x012C8006=\n"               // no value
          "12C8007=1\n"                 // no 0x
          "0x1012C8008=1\n"             // more than 32 bits
          "0x012CC009=\"open\n"         // unterminated
          "0x012CC00A=\"a\"b\"\n"       // text after the quote
          "0x012CC00B=\"\\q\"\n"        // unknown escape
          "0x012CC00C=\"\\x00\"\n"      // a zero inside a text
          "no equals sign\n"
          "0x012C8002=4");              // the later wins, no final line feed
  EXPECT_EQ(s.skippedlines(), 10);
  EXPECT_EQ(s.ids(), (std::vector<ULONG>{0x012C8002, 0x012C8003, 0x012CC001}));
  EXPECT_EQ(s.find(0x012C8002)->number, 4);
  EXPECT_EQ(s.find(0x012C8003)->number, INT32_MIN);
  EXPECT_EQ(s.find(0x012CC001)->value, "a\tb\x01");
  // What format writes, parse reads back unchanged.
  configstore t;
  t.settext(1, "\\ \" \x7f \n \x1f end");
  t.settext(2, "");
  t.setnumber(3, 0);
  configstore u;
  u.parse(t.format());
  EXPECT_EQ(u.skippedlines(), 0);
  EXPECT_EQ(u.format(), t.format());
  EXPECT_EQ(u.find(1)->value, "\\ \" \x7f \n \x1f end");
  EXPECT_TRUE(u.find(2)->text);
}

TEST_F(Screenbar, SettingsPageLoadsAndSavesItsGadgets) {
  sbarhost host;
  host.store().settext(HOTKEY, "LALT PRTSCR");
  ASSERT_TRUE(host.useclass(fake));
  // Built on an object that was never set up: no bar exists yet.
  Object* page = host.opensettingspage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(events[1], (event{MUIM_SCREENBAR_SETTINGSPAGE, 0}));
  ASSERT_NE(events[2].arg, 0u) << "an object never set up reads the stored items too";
  EXPECT_STREQ(reinterpret_cast<const char*>(events[2].arg), "LALT PRTSCR");
  auto regs = platform::mui::registered(page);
  ASSERT_EQ(regs.size(), 5u);
  Object* drawer = regs[0].gadget;
  Object* number = regs[1].gadget;
  Object* hotkey = regs[2].gadget;
  auto text = [](Object* o, ULONG attr) {
    IPTR v = 0;
    GetAttr(attr, o, &v);
    return std::string(v ? reinterpret_cast<const char*>(v) : "(null)");
  };
  auto num = [](Object* o) {
    IPTR v = 0;
    GetAttr(MUIA_Numeric_Value, o, &v);
    return LONG(v);
  };
  // Defaults where nothing is stored, the stored text where it is; the hotkey pair is one item.
  EXPECT_EQ(text(drawer, MUIA_String_Contents), "RAM:");
  EXPECT_EQ(num(number), 9);
  EXPECT_EQ(text(hotkey, MUIA_Keyadjust_Key), "LALT PRTSCR");
  events.clear();
  EXPECT_EQ(host.savesettingspage(), 2) << "the two defaults become stored items, the hotkey is unchanged";
  EXPECT_EQ(host.store().find(NUM1)->number, 9);
  // The object the page was built on is a live bar object too, set up or not: it is told.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], (event{MUIM_SCREENBAR_SETTINGCHANGED, TEXT1}));
  EXPECT_STREQ(reinterpret_cast<const char*>(events[1].arg), "RAM:");
  EXPECT_EQ(events[2], (event{MUIM_SCREENBAR_SETTINGCHANGED, NUM1}));
  EXPECT_EQ(events[3], (event{MUIM_GetConfigItem, 9}));

  SetAttrs(drawer, MUIA_String_Contents, "Work:");
  SetAttrs(number, MUIA_Numeric_Value, 4);
  SetAttrs(hotkey, MUIA_Keyadjust_Key, "RALT PRTSCR");
  EXPECT_EQ(host.savesettingspage(), 3);
  EXPECT_EQ(host.store().find(TEXT1)->value, "Work:");
  EXPECT_EQ(host.store().find(NUM1)->number, 4);
  EXPECT_FALSE(host.store().find(NUM1)->text);
  EXPECT_EQ(host.store().find(HOTKEY)->value, "RALT PRTSCR");
  EXPECT_EQ(host.store().find(NUM2), nullptr) << "the refused child is no item";
  EXPECT_EQ(host.savesettingspage(), 0);

  // The page of a live bar: values loaded from the store, saves announced to the bars.
  const ULONG id = host.addbar();
  ASSERT_NE(id, 0u);
  ASSERT_NE(host.opensettingspage(id), nullptr);
  regs = platform::mui::registered(host.settingspage());
  EXPECT_EQ(text(regs[0].gadget, MUIA_String_Contents), "Work:");
  SetAttrs(regs[1].gadget, MUIA_Numeric_Value, 1);
  events.clear();
  EXPECT_EQ(host.savesettingspage(), 1);
  EXPECT_EQ(events, (std::vector<event>{{MUIM_SCREENBAR_SETTINGCHANGED, NUM1}, {MUIM_GetConfigItem, 1}}));
  host.closemodule();
  EXPECT_EQ(host.savesettingspage(), -1);
  EXPECT_EQ(muiobjects(), 0u);
}

TEST_F(Screenbar, NameQueriesAndFailures) {
  sbarhost host;
  EXPECT_EQ(host.displayname(), "");
  EXPECT_EQ(host.addbar(), 0u) << "no class";
  EXPECT_FALSE(host.openmodule("Missing.sbar"));
  EXPECT_EQ(host.module(), nullptr);
  ASSERT_TRUE(host.useclass(fake));
  EXPECT_FALSE(host.useclass(fake)) << "one class per host";
  EXPECT_EQ(host.displayname(), "Fake");
  EXPECT_TRUE(host.issetting(HOTKEY));
  EXPECT_FALSE(host.issetting(0x012C8001));
  EXPECT_STREQ(reinterpret_cast<const char*>(host.settingdefault(TEXT1)), "RAM:");
  Object* image = host.prefsimage();
  ASSERT_NE(image, nullptr);
  IPTR name = 0;
  GetAttr(MUIA_Dtpic_Name, image, &name);
  EXPECT_STREQ(reinterpret_cast<const char*>(name), "SYS:Data/Fake.png");
  MUI_DisposeObject(image);
  EXPECT_FALSE(host.removebar(99));
  // A bar whose window cannot open leaves nothing behind.
  platform::failnth("AllocSignal", 1);
  EXPECT_EQ(host.addbar(), 0u);
  EXPECT_EQ(host.signalbit(), -1);
  EXPECT_EQ(muiobjects(), 0u);
  EXPECT_EQ(fake->mcc_Class->cl_ObjectCount, 0u);
  EXPECT_NE(host.addbar(), 0u) << "the next try works";
}

}  // namespace

namespace {

// The module file itself, loaded from the build's libs folder as the desktop loads it.
class ScreenbarModule : public platformtest {
 protected:
  platform::bootoptions options() override {
    platform::bootoptions o = platformtest::options();
    o.libsdir = std::string(KESTREL_BINARY_DIR) + "/libs";
    return o;
  }
};

TEST_F(ScreenbarModule, BarsGoBeforeTheModuleCloses) {
  sbarhost host;
  ASSERT_TRUE(host.openmodule("Kestrel.sbar")) << serial();
  ASSERT_NE(host.module(), nullptr);
  MUI_CustomClass* mcc = host.barclass();
  ASSERT_NE(mcc, nullptr);
  EXPECT_STREQ(mcc->mcc_Class->cl_ID, "Kestrel.sbar");
  ASSERT_NE(host.addbar(), 0u);
  ASSERT_NE(host.addbar(), 0u);
  for (const auto& b : host.bars()) EXPECT_EQ(OCLASS(b.button)->cl_Super, mcc->mcc_Class);
  Screen* s = host.bars()[0].screen;
  EXPECT_EQ(s->BarSignal, host.signalbit());
  Signal(FindTask(nullptr), 1u << host.signalbit());
  host.inputround();
  host.closemodule();  // the class goes with the module's last close: it must have no objects then
  EXPECT_EQ(host.module(), nullptr);
  EXPECT_EQ(s->BarSignal, -1);
  EXPECT_EQ(muiobjects(), 0u);
}

}  // namespace

namespace {

TEST_F(ScreenbarModule, OpenQueryCloseThenASecondTaskOpensWhileTheFirstHoldsIt) {
  {
    sbarhost once;
    ASSERT_TRUE(once.openmodule("Kestrel.sbar")) << serial();
    ASSERT_NE(once.barclass(), nullptr);
    once.closemodule();
    EXPECT_EQ(once.module(), nullptr);
  }
  sbarhost first;
  ASSERT_TRUE(first.openmodule("Kestrel.sbar")) << "opens again after its last close";
  ASSERT_NE(first.addbar(), 0u);
  struct seen {
    bool opened = false;
    Library* base = nullptr;
    MUI_CustomClass* mcc = nullptr;
    std::string classid, name;
    bool closed = false;
  } second;
  Process* p = spawn("Second host", [&]() -> LONG {
    sbarhost h;
    second.opened = h.openmodule("Kestrel.sbar");
    second.base = h.module();
    second.mcc = h.barclass();
    if (second.mcc) second.classid = second.mcc->mcc_Class->cl_ID ? second.mcc->mcc_Class->cl_ID : "";
    second.name = h.displayname();  // a scratch object of the second task's class
    h.closemodule();
    second.closed = h.module() == nullptr;
    return 0;
  });
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(platform::waitprocess(p), 0);
  EXPECT_TRUE(second.opened) << serial();
  EXPECT_NE(second.base, first.module()) << "each task has an opening of its own";
  EXPECT_EQ(second.classid, "Kestrel.sbar");
  EXPECT_TRUE(second.closed);
  // The first opening is unharmed by the second's close: its bar takes the signal, its class
  // answers, and its objects go before its own last close.
  EXPECT_EQ(first.displayname(), second.name);
  Signal(FindTask(nullptr), 1u << first.signalbit());
  first.inputround();
  ASSERT_NE(first.addbar(), 0u);
  first.closemodule();
  EXPECT_EQ(muiobjects(), 0u);
}

}  // namespace
