// The grab hotkeys: injected key presses start the right grab on the front screen; empty,
// invalid and over-long descriptions; one broker in the system.
#include <gtest/gtest.h>

#include <string>

#include "platform/commodities/commodities.h"
#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "screenbar/settingids.h"
#include "tests/screenbar/sbarfixture.h"

namespace {

using hotkeys = sbartest;

// The filters of the bar's broker, by description.
std::vector<std::string> filters() {
  std::vector<std::string> out;
  // The broker is found by name, so the list comes back empty when the bar has not installed one.
  for (const auto& b : platform::cxbrokers())
    if (b.name == "Kestrel.sbar Hotkeys")
      for (const auto& f : b.filters) out.push_back(f.description);
  return out;
}

TEST_F(hotkeys, KeyPressesStartGrabsOnTheFrontScreen) {
  ASSERT_NE(host->addbar(), 0u);
  Screen* front = OpenScreenTags(nullptr, SA_Width, 320, SA_Height, 200, TAG_DONE);  // in front of the bar's
  ASSERT_NE(front, nullptr);
  EXPECT_TRUE(platform::cxkey(RAWKEY_PRTSCR, IEQUALIFIER_CONTROL)) << "swallowed by the filter";
  EXPECT_TRUE(platform::cxkey(RAWKEY_PRTSCR, IEQUALIFIER_LSHIFT | IEQUALIFIER_LALT));
  EXPECT_FALSE(platform::cxkey(RAWKEY_PRTSCR, IEQUALIFIER_LSHIFT)) << "no grab has that chord";
  // Both matching presses are already waiting here; this one delivery lets the bar handle them,
  // and the record is read only afterwards.
  host->deliversignal();
  const auto& s = recordedgrab::starts();
  // Stops the test before s[0] and s[1] are read from a shorter record.
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].job.grabmode, GRABMODE_SCREEN);
  EXPECT_EQ(s[0].job.grabtype, GRABTYPE_SCREEN);
  EXPECT_EQ(s[0].target, front) << "a hotkey grabs the front screen, not the bar's";
  EXPECT_EQ(s[1].job.grabmode, GRABMODE_WINDOWRECT);
  EXPECT_EQ(s[1].job.grabtype, GRABTYPE_WINDOWRECTANGLE);
  EXPECT_EQ(s[1].job.activatewindow, 1);
  EXPECT_STREQ(s[1].job.typename_, "WindowRectangle");
  host.reset();
  EXPECT_TRUE(CloseScreen(front));
}

TEST_F(hotkeys, EmptyInvalidAndOverlongDescriptions) {
  ASSERT_NE(host->addbar(), 0u);
  sbarinstance* d = data(button());
  EXPECT_EQ(filters().size(), 8u);
  platform::setrequesterresponder(nullptr);

  // Takes away the CTRL PRTSCR filter installed at the start, so the count falls from eight to
  // seven and the same chord passes through unswallowed.
  host->settext(CFG_HOTKEY_SCREEN, "");
  EXPECT_EQ(d->types[0].hotkey, nullptr) << "an empty hotkey has no filter";
  EXPECT_EQ(filters().size(), 7u);
  EXPECT_FALSE(platform::cxkey(RAWKEY_PRTSCR, IEQUALIFIER_CONTROL)) << "and the key reaches the system";
  EXPECT_TRUE(platform::requesters().empty());

  // One refused description: the setting to write, the index of its record in d->types, and the
  // text.
  struct refusal {
    ULONG id;
    int type;
    std::string text;
  } refused[] = {
      {CFG_HOTKEY_WINDOW, 1, "LALT NOSUCHKEY"},                        // an existing filter, SetFilter
      {CFG_HOTKEY_SCREEN, 0, "CTRL %s %ld NOSUCHKEY"},                 // a new filter; % kept literal
      {CFG_HOTKEY_RECTANGLE, 2, "LSHIFT RSHIFT LALT RALT CTRL PRTSCR"},  // 35 characters
  };
  // Counts the requesters expected so far. It goes up once per row, so a refusal that showed none,
  // or two, fails at its own row.
  size_t shown = 0;
  for (const refusal& r : refused) {
    host->settext(r.id, r.text.c_str());
    const auto req = platform::requesters();
    ASSERT_EQ(req.size(), ++shown) << r.text;
    EXPECT_EQ(req.back().title, "Kestrel.sbar");
    // The expected text is joined by hand, so the %s and %ld of the second row must come out as
    // typed and not be filled in as a format.
    EXPECT_EQ(req.back().text, "Could not install hotkey \"" + r.text + "\"");
    // Holds for the window type too, whose filter worked until this text replaced it: a refusal
    // does not leave the old hotkey in force.
    EXPECT_EQ(d->types[r.type].hotkey, nullptr) << r.text;
    EXPECT_STREQ(d->types[r.type].hotkeytext, "") << "the menu shows no hotkey that does not work";
  }
  // The over-long one is not cut to a different key: LSHIFT RSHIFT LALT RALT CTRL PRTS... would
  // never bind; and the others still work.
  EXPECT_TRUE(platform::cxkey(RAWKEY_PRTSCR, IEQUALIFIER_LSHIFT | IEQUALIFIER_LALT));
  // This type has by now been emptied and then refused, so the filter has to be made anew. The
  // last check shows that doing so raised no further requester.
  host->settext(CFG_HOTKEY_SCREEN, "CTRL PRTSCR");
  EXPECT_NE(d->types[0].hotkey, nullptr) << "a valid one installs again";
  EXPECT_TRUE(platform::cxkey(RAWKEY_PRTSCR, IEQUALIFIER_CONTROL));
  EXPECT_EQ(platform::requesters().size(), shown);
}

TEST_F(hotkeys, OneBrokerInTheSystem) {
  ASSERT_NE(host->addbar(), 0u);
  // Opened behind, so the first bar's screen stays in front.
  Screen* other = OpenScreenTags(nullptr, SA_Width, 320, SA_Height, 200, SA_Behind, TRUE, TAG_DONE);
  ASSERT_NE(other, nullptr);
  const ULONG second = host->addbar(nullptr, other);
  ASSERT_NE(second, 0u);
  // Looked up by the second bar's own id, because the checks are about the bar that came later and
  // found a broker already there.
  sbarinstance* d2 = data(host->bar(second)->button);
  EXPECT_EQ(d2->broker, nullptr);
  EXPECT_EQ(d2->cxport, nullptr);
  EXPECT_STREQ(d2->types[0].hotkeytext, "CTRL PRTSCR") << "its records keep the texts";
  EXPECT_TRUE(platform::requesters().empty()) << "no requester from the bar without a broker";
  // Both bars hold this hotkey text. If each had its own filter, the press could start two grabs
  // instead of the one counted below.
  EXPECT_TRUE(platform::cxkey(RAWKEY_PRTSCR, IEQUALIFIER_CONTROL));
  host->deliversignal();
  EXPECT_EQ(recordedgrab::starts().size(), 1u) << "one grab per press";
  // The second bar stands on the other screen and has to leave it first, since CloseScreen fails
  // while a window is still open there.
  host->removebar(second);
  host.reset();
  EXPECT_TRUE(CloseScreen(other));
}

}  // namespace
