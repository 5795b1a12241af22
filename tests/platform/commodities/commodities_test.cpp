// commodities.library: descriptions, brokers and the way hotkeys reach their ports.
#include "platform/commodities/commodities.h"

#include <gtest/gtest.h>

#include "tests/support/platformtest.h"

namespace {

constexpr UWORD LSHIFT = IEQUALIFIER_LSHIFT, RSHIFT = IEQUALIFIER_RSHIFT, CTRL = IEQUALIFIER_CONTROL,
                LALT = IEQUALIFIER_LALT, RALT = IEQUALIFIER_RALT, LCMD = IEQUALIFIER_LCOMMAND,
                CAPS = IEQUALIFIER_CAPSLOCK;

// Parses the description, then matches it against one hand-built raw key event, so the rows below
// need only a code and qualifiers. A parse failure is recorded but does not stop the helper:
// MatchIX still runs on whatever ParseIX left in ix.
bool matches(const char* desc, UWORD code, UWORD qual, bool up = false) {
  IX ix;
  EXPECT_EQ(ParseIX(desc, &ix), 0) << desc;
  InputEvent ev;
  ev.ie_Class = IECLASS_RAWKEY;
  // A key-up has the code of its key-down with IECODE_UP_PREFIX set, which is how one RAWKEY
  // constant serves for both directions.
  ev.ie_Code = UWORD(code | (up ? IECODE_UP_PREFIX : 0));
  ev.ie_Qualifier = qual;
  return MatchIX(&ev, &ix);
}

// The qualifiers must match as a set, neither one fewer nor one more. Otherwise "LSHIFT LALT
// PRTSCR" would also set off "LALT PRTSCR", and one key press would start two different grabs.
TEST(parseix, GrabDefaultsMatchExactly) {
  struct row {
    const char* desc;
    UWORD qual;
  } rows[] = {{"CTRL PRTSCR", CTRL},          {"LALT PRTSCR", LALT},          {"LCOMMAND PRTSCR", LCMD},
              {"LSHIFT LALT PRTSCR", LSHIFT | LALT}, {"LSHIFT CTRL PRTSCR", LSHIFT | CTRL}, {"RALT PRTSCR", RALT},
              {"RSHIFT PRTSCR", RSHIFT},      {"LSHIFT LCOMMAND PRTSCR", LSHIFT | LCMD}};
  for (const row& r : rows) {
    EXPECT_TRUE(matches(r.desc, RAWKEY_PRTSCR, r.qual)) << r.desc;
    EXPECT_FALSE(matches(r.desc, RAWKEY_PRTSCR, r.qual | IEQUALIFIER_REPEAT)) << r.desc << ": a held key's repeat";
    EXPECT_FALSE(matches(r.desc, RAWKEY_PRTSCR, r.qual, true)) << r.desc << ": key-up";
    // Right Command is the probe because no row of the table names it, so it is surplus for each
    // description.
    EXPECT_FALSE(matches(r.desc, RAWKEY_PRTSCR, r.qual | IEQUALIFIER_RCOMMAND)) << r.desc << ": an extra qualifier";
    EXPECT_TRUE(matches(r.desc, RAWKEY_PRTSCR, r.qual | CAPS)) << r.desc << ": Caps Lock is not refused";
    EXPECT_FALSE(matches(r.desc, RAWKEY_PRTSCR + 1, r.qual)) << r.desc << ": another key";
    // Only the one combination of the table fires.
    for (const row& other : rows) {
      // Each description is tried with the other seven combinations; the row's own one was
      // expected to match above.
      if (other.qual != r.qual) {
        EXPECT_FALSE(matches(r.desc, RAWKEY_PRTSCR, other.qual)) << r.desc << " vs " << other.desc;
      }
    }
  }
  EXPECT_FALSE(matches("CTRL PRTSCR", RAWKEY_PRTSCR, 0));
}

// Keywords such as "ctrl" and "f1" may be written in either case, but a single character stands
// for itself: "D" is raw key 0x22 with one of the Shifts, "d" the same key without. "shift" and
// "alt" accept the left or the right key, while "lshift" insists on the left. A release matches
// only a description with "upstroke", which works with or without the leading "rawkey" and also as
// "-upstroke".
TEST(parseix, KeywordsIgnoreCaseCharactersDoNot) {
  struct row {
    const char* desc;
    UWORD code, qual;
    bool match;
  } rows[] = {
      {"control c", 0x33, CTRL, true},     {"CoNtRoL C", 0x33, CTRL | LSHIFT, true},
      {"lcommand v", 0x34, LCMD, true},    {"d", 0x22, 0, true},
      {"d", 0x22, LSHIFT, false},          {"D", 0x22, LSHIFT, true},
      {"D", 0x22, RSHIFT, true},           {"D", 0x22, 0, false},
      {".", 0x39, 0, true},                {".", 0x39, IEQUALIFIER_NUMERICPAD, true},
      {"f1", RAWKEY_F1, 0, true},          {"F10", RAWKEY_F1 + 9, 0, true},
      {"f1", RAWKEY_F1 + 9, 0, false},     {"f12", RAWKEY_F12, 0, true},
      {"f12", RAWKEY_F12, LSHIFT, false},  {"lshift f12", RAWKEY_F12, LSHIFT, true},
      {"lshift f12", RAWKEY_F12, RSHIFT, false}, {"shift f12", RAWKEY_F12, RSHIFT, true},
      {"shift f12", RAWKEY_F12, LSHIFT | RSHIFT, true}, {"alt x", 0x32, RALT, true},
      {"rawkey ctrl upstroke prtscr", RAWKEY_PRTSCR | IECODE_UP_PREFIX, CTRL, true},
      {"rawkey ctrl upstroke prtscr", RAWKEY_PRTSCR, CTRL, false},
      {"ctrl -upstroke prtscr", RAWKEY_PRTSCR | IECODE_UP_PREFIX, CTRL, true},
      {"  ctrl\tprtscr  ", RAWKEY_PRTSCR, CTRL, true},
      // Caps Lock counts only where the description names it, and never stands in for Shift.
      {"ctrl d", 0x22, CTRL, true},        {"ctrl d", 0x22, CTRL | CAPS, true},
      {"D", 0x22, LSHIFT | CAPS, true},    {"D", 0x22, CAPS, false},
      {"d", 0x22, CAPS, true},             {"d", 0x22, LSHIFT | CAPS, false},
      {"capslock d", 0x22, CAPS, true},    {"capslock d", 0x22, 0, false},
      {"caps d", 0x22, CAPS, true},        {"caps d", 0x22, 0, false},
      {"capslock ctrl d", 0x22, CTRL, false},
  };
  for (const row& r : rows) EXPECT_EQ(matches(r.desc, r.code, r.qual), r.match) << '"' << r.desc << '"';
}

// Empty and wrong are different results: an empty, blank or null description returns 0 and gives
// an IX that never fires, while a bad one returns -1.
TEST(parseix, EmptyAndInvalidDescriptions) {
  IX ix;
  for (const char* empty : {"", "   ", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(ParseIX(empty, &ix), 0);
    InputEvent ev;
    ev.ie_Class = IECLASS_RAWKEY;
    // Raw key 0 without qualifiers is the event that an IX of plain zeros could match by accident,
    // so it is the one worth trying here.
    ev.ie_Code = 0;
    ev.ie_Qualifier = 0;
    EXPECT_FALSE(MatchIX(&ev, &ix)) << "the empty description matches nothing, raw key 0 included";
  }
  // These fail for different reasons: qualifiers without a key, words after the key, function keys
  // outside F1 to F12, misspelt or joined keywords, and more than one character where a single one
  // is needed.
  const char* bad[] = {"CTRL",       "ctrl prtscr x", "prtscr ctrl", "f13",      "F0", "controlc", "ctr prtscr",
                       "ctrlprtscr", "lshift",        "rawmouse x",  "é",        "ab", "d d",      "shift"};
  for (const char* b : bad) EXPECT_EQ(ParseIX(b, &ix), -1) << '"' << b << '"';
  // After a failed parse the IX is set to match nothing, so a caller that ignores the -1 does not
  // end up with a half-filled hotkey. ix holds the result of the last string in the list here.
  EXPECT_EQ(ix.ix_Class, IX_NOMATCH);
  EXPECT_EQ(ParseIX("ctrl c", nullptr), -1);
}

// Brokers and senders share one message port, so drain() shows all that they post in order of
// arrival, broker commands and hotkey events alike. A test builds a broker, hangs hotkeys on it,
// activates it, feeds keys and then drains.
class commodities : public platformtest {
 protected:
  MsgPort* port = nullptr;
  void SetUp() override {
    platformtest::SetUp();
    port = CreateMsgPort();
  }
  void TearDown() override {
    // Messages still queued are replied to before the port they sit on is deleted, and the port
    // goes before the base fixture shuts the platform down.
    drain();
    DeleteMsgPort(port);
    platformtest::TearDown();
  }
  // Empties the port and returns a (type, ID) pair per message. Both values are read before
  // ReplyMsg, because the message no longer belongs to the receiver afterwards.
  std::vector<std::pair<ULONG, LONG>> drain() {
    std::vector<std::pair<ULONG, LONG>> out;
    while (Message* m = GetMsg(port)) {
      auto* cx = reinterpret_cast<CxMsg*>(m);
      out.emplace_back(CxMsgType(cx), CxMsgID(cx));
      ReplyMsg(m);
    }
    return out;
  }
  // The new broker is inactive, so a test that expects hotkeys must call ActivateCxObj. With err
  // left null the caller learns of a failure only from the null result.
  CxObj* broker(const char* name, WORD unique = NBU_UNIQUE, BYTE pri = 0, LONG* err = nullptr) {
    NewBroker nb{NB_VERSION, name, "title", "descr", unique, 0, pri, port, 0};
    return CxBroker(&nb, err);
  }
  // Builds the usual hotkey chain: a filter, below it a sender, and below it, when swallowing, a
  // translator with no replacement event. The sender has to be attached first, since objects run
  // in list order and the translator removes the event. The filter is returned so that a test can
  // switch off this one hotkey.
  CxObj* hotkey(CxObj* b, const char* desc, LONG id, bool swallow) {
    CxObj* f = CxFilter(desc);
    AttachCxObj(f, CxSender(port, id));
    if (swallow) AttachCxObj(f, CxTranslate(nullptr));
    AttachCxObj(b, f);
    return f;
  }
};

TEST_F(commodities, GrabHotkeysPostTheirIdsAndAreSwallowed) {
  CxObj* b = broker("Kestrel.sbar Hotkeys");
  ASSERT_NE(b, nullptr);
  const char* table[] = {"CTRL PRTSCR",   "LALT PRTSCR",   "LCOMMAND PRTSCR", "LSHIFT LALT PRTSCR",
                         "LSHIFT CTRL PRTSCR", "RALT PRTSCR", "RSHIFT PRTSCR", "LSHIFT LCOMMAND PRTSCR"};
  // The ID is 300 plus the table index, so "LSHIFT LALT PRTSCR" at index 3 posts 303 and "CTRL
  // PRTSCR" at index 0 posts 300.
  for (int i = 0; i < 8; i++) hotkey(b, table[i], 300 + i, true);
  EXPECT_FALSE(platform::cxkey(RAWKEY_PRTSCR, CTRL)) << "brokers start inactive";
  EXPECT_TRUE(drain().empty());
  // ActivateCxObj returns the previous state, hence FALSE on the first activation.
  EXPECT_EQ(ActivateCxObj(b, TRUE), FALSE);
  // cxkey returns true when a broker swallowed the key and false when it goes on to the rest of
  // the system.
  EXPECT_TRUE(platform::cxkey(RAWKEY_PRTSCR, LSHIFT | LALT));
  EXPECT_FALSE(platform::cxkey(RAWKEY_PRTSCR, LSHIFT | LALT, true)) << "the key-up passes";
  EXPECT_FALSE(platform::cxkey(RAWKEY_PRTSCR, 0));
  EXPECT_TRUE(platform::cxkey(RAWKEY_PRTSCR, CTRL));
  auto got = drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::make_pair(CXM_IEVENT, LONG(303)));
  EXPECT_EQ(got[1], std::make_pair(CXM_IEVENT, LONG(300)));
  // Deleting the broker takes its whole tree of hotkeys along, so the same key passes again.
  DeleteCxObjAll(b);
  EXPECT_FALSE(platform::cxkey(RAWKEY_PRTSCR, CTRL));
  EXPECT_TRUE(platform::cxbrokers().empty());
}

// Without a translator the key is reported and still delivered. Three presses must give three
// messages: "s" and "S" share raw key 0x21 and are told apart by Shift alone, as are the two f12
// entries.
TEST_F(commodities, EditorKeysWithoutTranslatorPassOn) {
  CxObj* b = broker("paintclass Hotkeys", NBU_DUPLICATE);
  ActivateCxObj(b, TRUE);
  hotkey(b, "s", 6, false);
  hotkey(b, "S", 7, false);
  hotkey(b, "f12", 0x100D, false);
  hotkey(b, "lshift f12", 0x1010, false);
  EXPECT_FALSE(platform::cxkey(0x21, 0)) << "the key still reaches the window";
  platform::cxkey(0x21, RSHIFT);
  platform::cxkey(RAWKEY_F12, LSHIFT);
  auto got = drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].second, 6);
  EXPECT_EQ(got[1].second, 7);
  EXPECT_EQ(got[2].second, 0x1010) << "f12 alone must not fire with lshift";
}

TEST_F(commodities, MessagesCarryTheEvent) {
  CxObj* b = broker("b");
  ActivateCxObj(b, TRUE);
  hotkey(b, "ctrl c", 0x1000, false);
  platform::cxkey(0x33, CTRL);
  Message* m = GetMsg(port);
  ASSERT_NE(m, nullptr);
  // The event belongs to the message, so the test looks at it before the reply.
  auto* ev = static_cast<InputEvent*>(CxMsgData(reinterpret_cast<CxMsg*>(m)));
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->ie_Code, 0x33);
  EXPECT_EQ(ev->ie_Qualifier, CTRL);
  ReplyMsg(m);
  EXPECT_EQ(platform::cxmessagesposted(), 1u);
}

TEST_F(commodities, BrokerNamesAndErrors) {
  LONG err = -1;
  // Both strings are longer than a broker keeps: the name is cut from 30 to 24 characters, title
  // and description from 50 to 40.
  std::string longname(30, 'n'), longtitle(50, 't');
  NewBroker nb{NB_VERSION, longname.c_str(), longtitle.c_str(), longtitle.c_str(), NBU_UNIQUE, 0, 0, port, 0};
  CxObj* first = CxBroker(&nb, &err);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(err, CBERR_OK);
  auto info = platform::cxbrokers();
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].name.size(), 24u);
  EXPECT_EQ(info[0].title.size(), 40u);
  EXPECT_EQ(info[0].descr.size(), 40u);
  EXPECT_EQ(CxBroker(&nb, &err), nullptr);
  EXPECT_EQ(err, CBERR_DUP);
  // The 24-character name equals the stored, shortened one, so names collide after cutting.
  // NBU_DUPLICATE on the newcomer does not help when the existing broker demands to be unique.
  EXPECT_EQ(broker(longname.substr(0, 24).c_str(), NBU_DUPLICATE, 0, &err), nullptr) << "the first one is unique";
  EXPECT_EQ(err, CBERR_DUP);
  CxObj* a = broker("shared", NBU_DUPLICATE);
  CxObj* a2 = broker("shared", NBU_DUPLICATE);
  EXPECT_TRUE(a && a2);
  // Names are compared without regard to case, and the newcomer's own NBU_UNIQUE is enough to
  // refuse it, although both existing brokers allow duplicates.
  EXPECT_EQ(broker("Shared", NBU_UNIQUE, 0, &err), nullptr);
  NewBroker old = nb;
  old.nb_Version = 4;
  // A fresh name rules out the duplicate error, which leaves the version as the cause.
  old.nb_Name = "other";
  EXPECT_EQ(CxBroker(&old, &err), nullptr);
  EXPECT_EQ(err, CBERR_VERSION);
  EXPECT_EQ(CxBroker(nullptr, &err), nullptr);
  EXPECT_EQ(err, CBERR_SYSERR);
  // Makes the next object allocation fail; the broker then reports CBERR_SYSERR, the same code as
  // for a null NewBroker.
  platform::failnth("CxObj", 1);
  EXPECT_EQ(broker("nomem", NBU_UNIQUE, 0, &err), nullptr);
  EXPECT_EQ(err, CBERR_SYSERR);
  // Deleting the first frees its name.
  DeleteCxObjAll(first);
  EXPECT_NE(broker(longname.c_str()), nullptr);
}

// The second CxBroker call fails, but the broker already there gets CXCMD_UNIQUE, by which a
// program learns that it was started again. This broker is never activated: commands reach it all
// the same.
TEST_F(commodities, NotifyTellsTheFirstBroker) {
  broker("once", NBU_UNIQUE | NBU_NOTIFY);
  LONG err;
  EXPECT_EQ(broker("once", NBU_UNIQUE | NBU_NOTIFY, 0, &err), nullptr);
  auto got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], std::make_pair(CXM_COMMAND, CXCMD_UNIQUE));
  ASSERT_TRUE(platform::cxcommand("once", CXCMD_DISABLE));
  got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], std::make_pair(CXM_COMMAND, CXCMD_DISABLE));
  EXPECT_FALSE(platform::cxcommand("nobody", CXCMD_KILL));
}

TEST_F(commodities, FilterErrorsFollowTheirDescription) {
  CxObj* f = CxFilter("ctrl nosuchkey");
  EXPECT_EQ(CxObjError(f), COERR_BADFILTER);
  // A valid description clears the earlier error, so a filter can be repaired in place.
  SetFilter(f, "ctrl c");
  EXPECT_EQ(CxObjError(f), 0);
  SetFilter(f, "ctrl c x");
  EXPECT_EQ(CxObjError(f) & COERR_BADFILTER, COERR_BADFILTER);
  CxObj* empty = CxFilter("");
  EXPECT_EQ(CxObjError(empty), 0) << "an empty description is valid and matches nothing";
  AttachCxObj(f, nullptr);
  // The mask is needed because the bad description set just before may still have its own bit in
  // the error.
  EXPECT_TRUE(CxObjError(f) & COERR_NULLATTACH);
  CxObj* s = CxSender(port, 1);
  AttachCxObj(s, CxFilter("a"));
  // A sender cannot have children, and the error is recorded on the sender, not on the object
  // offered to it.
  EXPECT_TRUE(CxObjError(s) & COERR_BADTYPE);
  EXPECT_EQ(CxObjError(nullptr), COERR_ISNULL);
  AttachCxObj(nullptr, empty);  // deletes it
  EXPECT_EQ(CxObjType(empty), CX_INVALID);
  DeleteCxObjAll(f);
  DeleteCxObj(s);
}

// The low broker is created first, so the result can come only from priority: 5 sees the key
// before -5 and swallows it, and ID 1 is not posted.
TEST_F(commodities, SwallowStopsLowerBrokersAndOrderFollowsPriority) {
  CxObj* low = broker("low", NBU_UNIQUE, -5);
  CxObj* high = broker("high", NBU_UNIQUE, 5);
  ActivateCxObj(low, TRUE);
  ActivateCxObj(high, TRUE);
  hotkey(low, "ctrl a", 1, false);
  CxObj* hf = hotkey(high, "ctrl a", 2, true);
  EXPECT_TRUE(platform::cxkey(0x20, CTRL));
  auto got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].second, 2);
  ActivateCxObj(hf, FALSE);  // a switched-off filter lets the event through
  EXPECT_FALSE(platform::cxkey(0x20, CTRL));
  got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].second, 1);
  ASSERT_EQ(platform::cxbrokers()[0].name, "high");
}

// The library is withheld through the boot options, so it is absent from the start and not removed
// from a running system.
class nocommodities : public platformtest {
  platform::bootoptions options() override {
    auto o = platformtest::options();
    o.absent = {"commodities.library"};
    return o;
  }
};

TEST_F(nocommodities, LibraryCanBeAbsent) { EXPECT_EQ(OpenLibrary("commodities.library", 0), nullptr); }

}  // namespace

namespace {

// The input stream offers every event to the brokers before intuition sees it.
TEST_F(commodities, InputStreamReachesBrokers) {
  CxObj* b = broker("stream");
  ActivateCxObj(b, TRUE);
  hotkey(b, "LSHIFT LALT PRTSCR", 303, true);
  hotkey(b, "D", 2, false);
  platform::presskey(RAWKEY_LSHIFT);
  platform::presskey(RAWKEY_LALT);
  platform::typekey(RAWKEY_PRTSCR);
  platform::releasekey(RAWKEY_LALT);
  platform::releasekey(RAWKEY_LSHIFT);
  // The filter "D" needs a Shift, so typing the character must send the Shift qualifier along. The
  // earlier modifier presses and releases match neither filter, which leaves exactly two messages.
  platform::typechar('D');
  auto got = drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].second, 303);
  EXPECT_EQ(got[1].second, 2);
}

// A held hotkey fires once per press; "repeat" asks for its repeats too (500 ms, then every 33 ms).
// The repeats of a swallowed key are swallowed with it, so no window sees them alone.
TEST_F(commodities, AHeldHotkeyFiresOnceUnlessItAsksForRepeats) {
  // Time moves only through advance(), which counts in microseconds, so the number of repeats is
  // exact.
  platform::setclockmode(platform::clockmode::manual);
  CxObj* b = broker("held");
  ActivateCxObj(b, TRUE);
  hotkey(b, "ctrl f1", 1, false);
  hotkey(b, "repeat ctrl f2", 2, false);
  hotkey(b, "ctrl f3", 3, true);
  int passed = 0;  // repeats that got past the brokers
  // Priority -100 puts this handler behind the brokers, so it sees only what they let through.
  const int id = platform::addinputhandler(-100, [&](InputEvent& ev) {
    if (ev.ie_Qualifier & IEQUALIFIER_REPEAT) passed++;
    return false;
  });
  struct hold {
    UWORD key;
    // One second of holding gives repeats at 500, 533 and so on up to 995 ms, which is 16. Ctrl F1
    // fires once and lets 16 pass, Ctrl F2 fires 1 + 16 times, and the swallowed Ctrl F3 fires
    // once and lets none pass.
    size_t fires;
    int passed;
  } holds[] = {{RAWKEY_F1, 1, 16}, {RAWKEY_F1 + 1, 1 + 16, 16}, {RAWKEY_F1 + 2, 1, 0}};
  for (const hold& h : holds) {
    passed = 0;
    platform::presskey(RAWKEY_CONTROL);
    platform::presskey(h.key);
    platform::advance(1000000);
    platform::releasekey(h.key);
    // Control is still down during this second second, yet nothing more may arrive: the repeats
    // end with the release of the key.
    platform::advance(1000000);
    platform::releasekey(RAWKEY_CONTROL);
    EXPECT_EQ(drain().size(), h.fires) << "key " << h.key;
    EXPECT_EQ(passed, h.passed) << "key " << h.key;
  }
  // The handler holds a reference to a local variable, so it must go before the test returns.
  platform::reminputhandler(id);
}

// Our description keymap and the input stream's keymap must agree on every printable key.
TEST(parseix, KeymapAgreesWithInputStream) {
  // Starts at 0x21 because a space alone is an empty description, and ends at 0x7E, the last
  // printable ASCII character.
  for (int c = 0x21; c < 0x7F; c++) {
    UWORD code;
    bool shift;
    ASSERT_TRUE(platform::rawkeyfor(char(c), code, shift)) << char(c);
    char desc[2] = {char(c), 0};
    EXPECT_TRUE(matches(desc, code, shift ? IEQUALIFIER_LSHIFT : 0)) << desc;
  }
}

}  // namespace
