// The settings page through the host: every setting but one has its gadget, every text gadget
// holds what its setting stores, a value goes from the store to the page and back to the bar,
// the disabling rules, the Test buttons through the silent sink, and a bar removed under its page.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/multimedia/audio.h"
#include "platform/openurl/openurl.h"
#include "platform/screenbar/prefswindow.h"
#include "screenbar/settings.h"
#include "screenbar/settingspage.h"
#include "platform/dos/dos.h"
#include "widgets/colour.h"
#include "widgets/logobutton.h"
#include "tests/screenbar/sbarfixture.h"

namespace {

using platform::mui::gadgetregistration;

// Low byte first, as WAV files want it: 0x1234 becomes 34 12.
void put16(std::string& s, uint32_t v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); }
// Low half first, which together with put16 gives a little-endian 32-bit value.
void put32(std::string& s, uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); }
// A mono 16-bit WAV of `frames` frames at 8 kHz.
std::string wav(uint32_t frames) {
  std::string s = "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 bytes of WAVE, 24 of the format chunk, 8 of
  // the data header, then two bytes per frame. For 400 frames that is 836.
  put32(s, 36 + frames * 2);
  s += "WAVEfmt ";
  // In order: chunk size 16, PCM, one channel, 8000 frames a second, 16000 bytes a second, 2 bytes
  // per frame, 16 bits per sample.
  put32(s, 16), put16(s, 1), put16(s, 1), put32(s, 8000), put32(s, 16000), put16(s, 2), put16(s, 16);
  s += "data";
  put32(s, frames * 2);
  // A rising ramp that starts again from near zero at frame 338, where 338 * 97 = 32786 passes the
  // mask; the samples never go negative.
  for (uint32_t i = 0; i < frames; i++) put16(s, (i * 97) & 0x7FFF);
  return s;
}

// Finds the page's gadgets by the setting they are registered for, and tells whether a user would
// see them greyed. The page must have been opened through the host before gadget() is used.
class page : public sbartest {
 protected:
  // The page's gadget of a setting (the first registration), or NULL.
  Object* gadget(ULONG id) const {
    for (const gadgetregistration& r : platform::mui::registered(host->settingspage()))
      if (r.cfgid == id) return r.gadget;
    return nullptr;
  }
  static bool disabled(Object* o) {
    IPTR v = 0;
    GetAttr(MUIA_Disabled, o, &v);
    return v != 0;
  }
  // Walks up from a gadget to the first ancestor a rule disables (the gadget itself included).
  static Object* parentof(Object* o) {
    IPTR p = 0;
    GetAttr(MUIA_Parent, o, &p);
    return reinterpret_cast<Object*>(p);
  }
  // A rule may disable a whole group, which leaves the gadget's own flag clear, so the ancestors
  // are asked as well. The walk ends at the object without a parent; NULL counts as not greyed.
  static bool greyed(Object* o) {
    for (; o; o = parentof(o))
      if (disabled(o)) return true;
    return false;
  }
};

TEST_F(page, EverySettingHasItsGadgetOfItsLength) {
  ASSERT_NE(host->addbar(), 0u);
  ASSERT_NE(host->opensettingspage(), nullptr);
  std::set<ULONG> ids;
  for (const gadgetregistration& r : platform::mui::registered(host->settingspage())) {
    ids.insert(r.cfgid);
    EXPECT_NE(issettingid(r.cfgid), 0) << std::hex << r.cfgid;
    // The length rule concerns the gadgets that edit text; sliders, cycles and checkmarks are
    // passed over.
    if (r.attr != MUIA_String_Contents && r.attr != MUIA_Keyadjust_Key) continue;
    IPTR maxlen = 0;
    ASSERT_TRUE(GetAttr(MUIA_String_MaxLen, r.gadget, &maxlen)) << std::hex << r.cfgid;
    // MUIA_String_MaxLen counts the closing zero byte, hence the one more: a setting of 30
    // characters needs a field of 31.
    EXPECT_EQ(LONG(maxlen), settingmaxchars(r.cfgid) + 1) << std::hex << r.cfgid << ": the field holds what is stored";
  }
  // The set holds a setting once even when it is registered twice, as hotkeys are, so this counts
  // settings and not registrations.
  EXPECT_EQ(ids.size(), 66u) << "all but CFG_OVERLAYEFFECTAMOUNT";
  EXPECT_EQ(ids.count(CFG_OVERLAYEFFECTAMOUNT), 0u);
  int hotkeyregs = 0;
  for (const gadgetregistration& r : platform::mui::registered(host->settingspage()))
    if (r.cfgid == CFG_HOTKEY_REGRAB) hotkeyregs++;
  EXPECT_EQ(hotkeyregs, 2) << "a hotkey is registered with its contents and its key";
}

TEST_F(page, AValueGoesFromTheStoreThroughThePageToTheBar) {
  {
    // The test uses two hosts of its own with the same configuration name. The first ends with
    // this block, so whatever the second one finds must have come through the saved file.
    platform::screenbar::sbarhost first("Kestrel.sbar.config");
    ASSERT_TRUE(first.openmodule("Kestrel.sbar"));
    ASSERT_NE(first.addbar(), 0u);
    // Both values are stored before the page is opened, so finding them in the gadgets shows that
    // opening the page loads it from the store.
    first.settext(CFG_FILENAME, "shot_%n.%x");
    first.setnumber(CFG_JPEGQUALITY, 70);
    ASSERT_NE(first.opensettingspage(), nullptr);
    Object* name = nullptr;
    Object* jpeg = nullptr;
    for (const gadgetregistration& r : platform::mui::registered(first.settingspage())) {
      if (r.cfgid == CFG_FILENAME) name = r.gadget;
      if (r.cfgid == CFG_JPEGQUALITY) jpeg = r.gadget;
    }
    ASSERT_TRUE(name && jpeg);
    IPTR v = 0;
    GetAttr(MUIA_String_Contents, name, &v);
    EXPECT_STREQ(reinterpret_cast<const char*>(v), "shot_%n.%x") << "the store's value in the page";
    GetAttr(MUIA_Numeric_Value, jpeg, &v);
    EXPECT_EQ(v, 70u);
    // Changes the gadgets as a user would, without touching the store; nothing but the save below
    // can carry the values on.
    SetAttrs(jpeg, MUIA_Numeric_Value, 42, TAG_DONE);
    SetAttrs(name, MUIA_String_Contents, IPTR("%D.%x"), TAG_DONE);
    EXPECT_GE(first.savesettingspage(), 2);
    // What the page did not touch went back as it came: each gadget carries its default unchanged.
    for (ULONG id : first.store().ids()) {
      if (id == CFG_FILENAME || id == CFG_JPEGQUALITY) continue;
      const auto* it = first.store().find(id);
      // A default is a number or a string's address in the same IPTR, and the entry's text flag
      // tells which way to read it.
      const IPTR def = settingdefault(id);
      if (it->text)
        EXPECT_EQ(it->value, std::string(reinterpret_cast<const char*>(def))) << std::hex << id;
      else
        EXPECT_EQ(it->number, LONG(def)) << std::hex << id;
    }
    // Instance data is found through the class that this host opened, so it is worked out from
    // first and not from the fixture's own host.
    sbarinstance* d = static_cast<sbarinstance*>(INST_DATA(first.barclass()->mcc_Class, first.bars().front().button));
    EXPECT_EQ(d->job.jpegquality, 42) << "a change reaches the bar at once";
    EXPECT_STREQ(d->job.filename, "%D.%x");
    first.closemodule();
  }
  platform::screenbar::sbarhost again("Kestrel.sbar.config");
  // The store is filled before the bar exists, and nothing is set afterwards, so the bar can have
  // these values only from its own start.
  ASSERT_TRUE(again.store().loadatstart());
  ASSERT_TRUE(again.openmodule("Kestrel.sbar"));
  ASSERT_NE(again.addbar(), 0u);
  sbarinstance* d = static_cast<sbarinstance*>(INST_DATA(again.barclass()->mcc_Class, again.bars().front().button));
  EXPECT_EQ(d->job.jpegquality, 42) << "saved values come back at the next start";
  EXPECT_STREQ(d->job.filename, "%D.%x");
  again.closemodule();
}

TEST_F(page, DisablingRules) {
  ASSERT_NE(host->addbar(), 0u);
  ASSERT_NE(host->opensettingspage(), nullptr);
  // One controlling gadget, the attribute to set on it, the value that enables, and the settings
  // that follow it. Off is 0 for every row; for the resize cycle the enabling entry is 2.
  struct rule {
    ULONG controller;
    ULONG attr;
    IPTR on;
    std::vector<ULONG> follow;
  } rules[] = {
      {CFG_FREEHAND_FILL, MUIA_Selected, TRUE, {CFG_FREEHAND_COLOUR}},
      {CFG_WINDOW_FILL, MUIA_Selected, TRUE, {CFG_WINDOW_COLOUR}},
      {CFG_RESIZE, MUIA_Cycle_Active, 2, {CFG_RESIZEWIDTH, CFG_RESIZEHEIGHT, CFG_KEEPASPECT, CFG_INTERPOLATION}},
      {CFG_WATERMARK, MUIA_Selected, TRUE, {CFG_WATERMARKPOS, CFG_WATERMARKFILE, CFG_WATERMARKOPACITY}},
      {CFG_OVERLAY, MUIA_Selected, TRUE,
       {CFG_OVERLAYPOS, CFG_OVERLAYTEXT, CFG_OVERLAYCOLOUR, CFG_OVERLAYOPACITY, CFG_OVERLAYFONT, CFG_OVERLAYEFFECT,
        CFG_OVERLAYEFFECTCOLOUR}},
      {CFG_GRABPOINTER, MUIA_Selected, TRUE, {CFG_POINTERDRAWER, CFG_POINTEROPACITY}},
      {CFG_COUNTDOWNSOUND, MUIA_Selected, TRUE, {CFG_COUNTDOWNSAMPLE}},
      {CFG_SHUTTERSOUND, MUIA_Selected, TRUE, {CFG_SHUTTERSAMPLE}},
      {CFG_USESCRIPT, MUIA_Selected, TRUE, {CFG_SCRIPT}},
  };
  for (const rule& r : rules) {
    Object* c = gadget(r.controller);
    ASSERT_NE(c, nullptr);
    // Off comes first and on second, so both directions are seen without relying on the
    // controller's default. Each rule stays on when its turn is over.
    SetAttrs(c, r.attr, 0, TAG_DONE);
    for (ULONG f : r.follow) EXPECT_TRUE(greyed(gadget(f))) << std::hex << r.controller << " off greys " << f;
    SetAttrs(c, r.attr, r.on, TAG_DONE);
    for (ULONG f : r.follow) EXPECT_FALSE(greyed(gadget(f))) << std::hex << r.controller << " on enables " << f;
  }
  // Gadgets that follow nothing are never greyed.
  for (ULONG id : {CFG_HOTKEY_SCREEN, CFG_HOTKEY_REGRAB, CFG_FORMAT, CFG_DELAY, CFG_PREVIEW}) EXPECT_FALSE(greyed(gadget(id)));
}

TEST_F(page, TestButtonsPlayThroughTheBar) {
  std::ofstream(hostpath("T:") + "/Screen.wav", std::ios::binary) << wav(800);
  std::ofstream(hostpath("T:") + "/tick.wav", std::ios::binary) << wav(400);
  ASSERT_NE(host->addbar(), 0u);
  ASSERT_NE(host->opensettingspage(), nullptr);
  sbarinstance* d = data(button());
  ASSERT_NE(d->shutterfield, nullptr);
  ASSERT_NE(d->countdownfield, nullptr);
  // Presses a Test button by calling its hook directly. The message holds the instance, action 2
  // and the string field whose path should be played.
  auto press = [&](Object* field) {
    const IPTR msg[] = {IPTR(d), 2, IPTR(field)};
    CallHookPkt(&d->prefshook, button(), const_cast<IPTR*>(msg));
    host->deliversignal();  // the bar plays what its status port got
  };
  // The record may already hold playbacks, so the checks count from here.
  const size_t before = platform::audioplaybacks().size();
  // The %g is to be replaced by a grab type's name, here Screen, which leads to the first of the
  // two files written above.
  SetAttrs(d->shutterfield, MUIA_String_Contents, IPTR("T:%g.wav"), TAG_DONE);
  press(d->shutterfield);
  SetAttrs(d->countdownfield, MUIA_String_Contents, IPTR("T:tick.wav"), TAG_DONE);
  press(d->countdownfield);
  SetAttrs(d->countdownfield, MUIA_String_Contents, IPTR(""), TAG_DONE);
  press(d->countdownfield);  // nothing for an empty field
  // Playing goes on in the background. The loop ends as soon as nothing is active, and after 200
  // ticks, about four seconds, at the latest; the sounds last a tenth of a second or less.
  for (int i = 0; i < 200 && platform::activeplaybacks(); i++) {
    Delay(1);
    host->deliversignal();
  }
  const auto played = platform::audioplaybacks();
  ASSERT_EQ(played.size(), before + 2) << "the %g shutter path became Screen; the empty field played nothing";
  // Compared without regard to order, since either sound may be recorded first. The lengths tell
  // the files apart: 800 frames for the shutter, 400 for the tick.
  std::multiset<uint64_t> frames{played[before].frames, played[before + 1].frames};
  EXPECT_EQ(frames, (std::multiset<uint64_t>{400, 800})) << "T:Screen.wav and T:tick.wav";
  EXPECT_EQ(played[before].sink, "silent");
}

TEST_F(page, HookActionOneOpensTheWebPageWithoutABar) {
  ASSERT_NE(host->addbar(), 0u);
  sbarinstance* d = data(button());
  const IPTR msg[] = {0, 1, 0};  // the information window passes no instance
  // Action 1 has to work with neither an instance in the message nor an object for the hook.
  EXPECT_EQ(CallHookPkt(&d->prefshook, nullptr, const_cast<IPTR*>(msg)), 0u);
  const auto urls = platform::openedurls();
  ASSERT_FALSE(urls.empty());
  EXPECT_EQ(urls.back(), KESTRELWEBPAGE);
  // An action the hook does not know gives 0 as well.
  const IPTR other[] = {IPTR(d), 9, 0};
  EXPECT_EQ(CallHookPkt(&d->prefshook, nullptr, const_cast<IPTR*>(other)), 0u);
}

TEST_F(page, BarRemovedUnderItsOpenPage) {
  const ULONG id = host->addbar();
  ASSERT_NE(id, 0u);
  // The preferences window is tied to the host by reference and is still open when the bar is
  // removed below.
  platform::screenbar::prefswindow w(*host);
  ASSERT_TRUE(w.open(id));
  // The field pointer is set in this bar's instance, so the page was really built on the bar about
  // to go.
  ASSERT_NE(data(button())->shutterfield, nullptr);
  EXPECT_TRUE(host->removebar(id));  // the window and its page go first (ASan watches)
  EXPECT_FALSE(w.isopen());
  EXPECT_EQ(host->settingspage(), nullptr);
}

TEST_F(page, SwitchingTheFormatShowsItsOptions) {
  ASSERT_NE(host->addbar(), 0u);
  ASSERT_NE(host->opensettingspage(), nullptr);
  Object* format = gadget(CFG_FORMAT);
  Object* raw = gadget(CFG_RAWFORMAT);
  ASSERT_TRUE(format && raw);
  auto activepage = [](Object* g) {
    IPTR v = 0;
    GetAttr(MUIA_Group_ActivePage, g, &v);
    return LONG(v);
  };
  // The format pages: the page group of seven pages that holds the RAW cycle.
  Object* formatpages = nullptr;
  // Climbs from the RAW gadget, which may sit inside several page groups, and stops at the nearest
  // one with seven pages, one per image format.
  for (Object* o = parentof(raw); o && !formatpages; o = parentof(o)) {
    IPTR isp = 0, kids = 0;
    GetAttr(MUIA_Family_ChildCount, o, &kids);
    if (GetAttr(MUIA_Group_PageMode, o, &isp) && isp && kids == 7) formatpages = o;
  }
  ASSERT_NE(formatpages, nullptr);
  // The page number should equal the format's number. Starting with 6 moves away from the default
  // 0, so each step is a real change.
  for (LONG f : {6L, 2L, 0L}) {
    SetAttrs(format, MUIA_Cycle_Active, f, TAG_DONE);
    EXPECT_EQ(activepage(formatpages), f);
  }
}

// A page built on a button that is not set up has no port of its own: its Test reaches the bar
// that owns the public status port.
TEST_F(page, TestOfAPageWithoutABarReachesThePublicBar) {
  std::ofstream(hostpath("T:") + "/tick.wav", std::ios::binary) << wav(400);
  ASSERT_NE(host->addbar(), 0u);
  // Never put into a window, so it is not set up and has no status port; the bar added above is
  // the one that can play.
  Object* loose = NewObjectA(host->barclass()->mcc_Class, nullptr, nullptr);
  ASSERT_NE(loose, nullptr);
  sbarinstance* d = data(loose);
  // The page is asked for directly from the button and not through the host, so this test owns it
  // and must dispose of it.
  Object* page = reinterpret_cast<Object*>(DoMethod(loose, MUIM_SCREENBAR_SETTINGSPAGE, 0));
  ASSERT_NE(page, nullptr);
  SetAttrs(d->countdownfield, MUIA_String_Contents, IPTR("T:tick.wav"), TAG_DONE);
  const IPTR msg[] = {IPTR(d), 2, IPTR(d->countdownfield)};
  const size_t before = platform::audioplaybacks().size();
  CallHookPkt(&d->prefshook, loose, const_cast<IPTR*>(msg));
  host->deliversignal();
  // Gives the set-up bar time to play and finish, at most 200 ticks, before the playbacks are
  // counted.
  for (int i = 0; i < 200 && platform::activeplaybacks(); i++) {
    Delay(1);
    host->deliversignal();
  }
  EXPECT_EQ(platform::audioplaybacks().size(), before + 1) << "played by the set-up bar";
  // The page goes before the button: the Test hook and the field pointers it works with are in the
  // button's instance data.
  MUI_DisposeObject(page);
  DisposeObject(loose);
}

}  // namespace
