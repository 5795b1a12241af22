// The settings model: the 67 IDs and their defaults, what the host's stored values become in the
// bar (clamps, cuts, parsed numbers), and the host's change notifications.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screenbar/sbarclass.h"
#include "screenbar/settings.h"
#include "tests/screenbar/sbarfixture.h"

namespace {

using settings = sbartest;

TEST_F(settings, SixtySevenIdsAndNothingAroundThem) {
  int numbers = 0, texts = 0;
  // Both kinds share one run of numbers from 1 to CFG_COUNT, so a number taken by a text must be
  // refused under the number base and the other way round.
  for (int n = 1; n <= CFG_COUNT; n++) {
    const ULONG num = CFG_NUMBERBASE + ULONG(n), txt = CFG_TEXTBASE + ULONG(n);
    const bool isnum = issettingid(num) != 0, istxt = issettingid(txt) != 0;
    EXPECT_NE(isnum, istxt) << "number " << n << " belongs to exactly one kind";
    numbers += isnum;
    texts += istxt;
    // The table is ordered by number without gaps, which lets entry n sit at index n - 1.
    EXPECT_EQ(settingtable[n - 1].id, isnum ? num : txt);
  }
  EXPECT_EQ(numbers + texts, 67);
  // The low byte is the number: 0x43 is 67, the last one, and 0x44 is just past it. Number 0 is
  // refused under both bases, and so is a valid low part under a changed high word. A hit is -1,
  // not 1.
  struct edge {
    ULONG id;
    LONG want;
  } edges[] = {
      {0x012C8000, 0}, {0x012CC000, 0}, {0x012C8044, 0}, {0x012CC044, 0}, {0x012C80FF, 0},
      {0x012C8001, 0},   // n 1 is a text
      {0x012CC001, -1}, {0x012CC02D, -1}, {0x012C8043, -1}, {0x012C8002, -1},
      {0x022C8002, 0},  {0x012D8002, 0},  {0x0, 0},         {0xFFFFFFFF, 0},
  };
  for (const edge& e : edges) {
    EXPECT_EQ(issettingid(e.id), e.want) << std::hex << e.id;
    EXPECT_EQ(host->issetting(e.id), e.want != 0) << std::hex << e.id << " through the host";
  }
  // Number 1 is a text, so asking for it under the number base finds no entry and gives 0.
  EXPECT_EQ(host->settingdefault(0x012C8001), 0u);
  EXPECT_EQ(host->settingdefault(CFG_JPEGQUALITY), 95u);
  EXPECT_STREQ(reinterpret_cast<const char*>(host->settingdefault(CFG_FILENAME)), "%tGrab_%D_%n.%x");
  EXPECT_STREQ(reinterpret_cast<const char*>(host->settingdefault(CFG_OVERLAYTEXT)), "Kestrel.sbar %v\\n%D %T");
}

TEST_F(settings, EveryTextFieldHoldsWhatItsSettingMayStore) {
  for (const settingentry& e : settingtable) {
    // Clearing the low byte leaves the base, as no number goes beyond 67; numeric settings are
    // skipped here.
    if ((e.id & 0xFFFFFF00u) != CFG_TEXTBASE) continue;
    EXPECT_GT(e.limit, 0) << e.name;
    EXPECT_EQ(settingmaxchars(e.id), e.limit) << e.name;
    // The limit counts characters without the closing NUL, so a field needs at least limit + 1
    // bytes. With size equal to limit the last character would be lost.
    if (e.rule == applyrule::text || e.rule == applyrule::countdownsample)
      EXPECT_GT(e.size, size_t(e.limit)) << e.name << ": the destination cuts before the setting does";
  }
  // Zero is the answer for a numeric setting and for number 68, which does not exist.
  EXPECT_EQ(settingmaxchars(CFG_JPEGQUALITY), 0);
  EXPECT_EQ(settingmaxchars(0x012CC044), 0);
}

TEST_F(settings, DefaultsWithNothingStored) {
  ASSERT_NE(host->addbar(), 0u);
  sbarinstance* d = data(button());
  const grabjob& j = d->job;
  EXPECT_STREQ(d->savedrawer, "RAM:");
  EXPECT_STREQ(j.filename, "%tGrab_%D_%n.%x");
  EXPECT_STREQ(j.overlaytext, "Kestrel.sbar %v\\n%D %T");
  EXPECT_STREQ(j.pointerdrawer, "MOSSYS:Prefs/Pointers/Default");
  EXPECT_STREQ(d->shuttersample, "SYS:Data/Screenbar/Kestrel/Samples/Kestrel");
  EXPECT_STREQ(d->countdownsample, "SYS:Data/Screenbar/Kestrel/Samples/Beep");
  // The values are read while the table is built, so it must come after addbar(), whose Setup
  // fills the instance data. Colours with the top bit set are cast because they turn negative as a
  // LONG.
  const struct {
    const char* what;
    LONG got, want;
  } numbers[] = {
      {"png", j.pngcompression, 9},        {"delay", d->delayindex, 3},        {"sequence", j.sequence, 1},
      {"watermark pos", j.watermarkpos, 4}, {"overlay opacity", j.overlayopacity, 80},
      {"overlay colour", j.overlaycolour, 0x00FFFFFF}, {"effect amount", j.overlayeffectamount, 60},
      {"iris", j.iris, 2},                 {"pointer opacity", j.pointeropacity, 255},
      {"resize width", j.resizewidth, 640}, {"resize height", j.resizeheight, 480},
      {"interpolation", j.interpolation, 2}, {"jpeg", j.jpegquality, 95}, {"raw", j.rawformat, 2},
      {"notify time", j.notifytime, 2},    {"notify close", j.notifyclose, 1},
      {"window fill", d->types[1].fillbackground, 1}, {"window colour", d->types[1].fillcolour, LONG(0xFF808080)},
      {"window activate", d->types[1].activatewindow, 1}, {"winrect activate", d->types[3].activatewindow, 1},
      {"freehand colour", d->types[4].fillcolour, LONG(0xFF000000)}, {"regrab fill", d->types[7].fillbackground, 0},
      {"countdown sound", d->countdownsoundflag, 1},
  };
  for (const auto& n : numbers) EXPECT_EQ(n.got, n.want) << n.what;
  const char* hotkeys[8] = {"CTRL PRTSCR",  "LALT PRTSCR", "LCOMMAND PRTSCR", "LSHIFT LALT PRTSCR",
                            "LSHIFT CTRL PRTSCR", "RALT PRTSCR", "RSHIFT PRTSCR", "LSHIFT LCOMMAND PRTSCR"};
  for (int t = 0; t < 8; t++) EXPECT_STREQ(d->types[t].hotkeytext, hotkeys[t]) << t;
  // -1 marks that no grab has reported a rectangle yet; zero could not, being a valid left edge.
  EXPECT_EQ(j.lastrectx, -1);
  EXPECT_EQ(j.lastrectheight, -1);
}

TEST_F(settings, StoredValuesAreClampedCutAndParsed) {
  ASSERT_NE(host->addbar(), 0u);
  sbarinstance* d = data(button());
  // The field pointers aim into the live bar, so each row sees what its own store has just done.
  // They stay valid because the bar is not disposed of during the test.
  struct numbercase {
    ULONG id;
    LONG stored;
    const WORD* field;
    WORD want;
  } numbers[] = {
      {CFG_JPEGQUALITY, 0, &d->job.jpegquality, 1},
      {CFG_JPEGQUALITY, 1000, &d->job.jpegquality, 100},
      {CFG_FORMAT, 9, &d->job.format, 6},
      {CFG_FORMAT, -3, &d->job.format, 0},
      {CFG_TIFFCOMPRESSION, 7, &d->job.tiffcompression, 4},
      {CFG_RAWFORMAT, 6, &d->job.rawformat, 5},
      {CFG_POINTEROPACITY, 50, &d->job.pointeropacity, 128},
      {CFG_POINTEROPACITY, 0x7FFFFFFF, &d->job.pointeropacity, 255},  // 64-bit product, then the clamp
      {CFG_POINTEROPACITY, -0x7FFFFFFF, &d->job.pointeropacity, 0},
      {CFG_PNGCOMPRESSION, 0x12345, &d->job.pngcompression, 0x2345},  // a WORD keeps the low 16 bits
      {CFG_IRIS, 7, &d->job.iris, 7},  // out of range, kept: the menu ticks nothing for it
  };
  for (const numbercase& c : numbers) {
    // The host notifies the bar of the change at once; no new Setup is needed before the field is
    // read.
    host->setnumber(c.id, c.stored);
    EXPECT_EQ(*c.field, c.want) << std::hex << c.id << " stored " << std::dec << c.stored;
  }
  // Leading blanks are skipped, a sign is taken, $ starts hexadecimal and % binary, and parsing
  // stops at the first character that is no digit: "12x34" gives 12. Too large a number keeps its
  // low 32 bits, so 99999999999 becomes 1215752191.
  struct textcase {
    const char* stored;
    LONG want;
  } sizes[] = {
      {"1024px", 1024}, {"abc", 0}, {"", 0}, {"  \t 800", 800}, {"-12", -12}, {"$1F", 31},
      {"%101", 5},      {"$", 0},   {"12x34", 12}, {"99999999999", LONG(99999999999ll & 0xFFFFFFFF)},
  };
  for (const textcase& c : sizes) {
    host->settext(CFG_RESIZEWIDTH, c.stored);
    EXPECT_EQ(d->job.resizewidth, c.want) << '"' << c.stored << '"';
  }
  host->setnumber(CFG_DELAY, 12);
  EXPECT_EQ(d->delayindex, 12) << "kept; clamped where it is used";

  // Must be longer than the largest text limit, or the length check below would fail for a setting
  // that cut nothing.
  const std::string longtext(3000, 'x');
  for (const settingentry& e : settingtable) {
    if (e.rule != applyrule::text) continue;
    host->settext(e.id, longtext.c_str());
    // The table stores byte offsets from the start of the instance data, hence the char pointer.
    const char* field = reinterpret_cast<const char*>(d) + e.offset;
    EXPECT_EQ(std::strlen(field), size_t(e.limit)) << e.name;
  }
  // A NULL text from the host is "".
  applysetting(button(), d, CFG_FILENAME, 0);
  EXPECT_STREQ(d->job.filename, "");
}

TEST_F(settings, ForeignIdsAreNotTakenForSettings) {
  ASSERT_NE(host->addbar(), 0u);
  sbarinstance* d = data(button());
  // A copy, not a reference: it has to keep the state from before the foreign writes.
  const grabjob before = d->job;
  host->setnumber(0x012C8001, 5);  // no numeric setting has number 1
  host->setnumber(0x12345678, 5);
  EXPECT_EQ(std::memcmp(&before, &d->job, sizeof before), 0);
  // The drawer lies outside the job, so the comparison above does not cover it.
  EXPECT_STREQ(d->savedrawer, "RAM:");
}

TEST_F(settings, MenuChangesLastUntilTheNextSetup) {
  const ULONG id = host->addbar();
  ASSERT_NE(id, 0u);
  sbarinstance* d = data(button());
  ASSERT_EQ(d->job.watermark, 1);
  // The choice is scripted first because the popup takes it while it runs. The option is on by
  // default, so choosing it turns it off.
  platform::mui::scriptmenupath({"Grab", "Quick Options", "Use Watermark"});
  DoMethod(button(), MUIM_SBAR_POPUP);
  EXPECT_EQ(d->job.watermark, 0) << "the running bar's copy only";
  EXPECT_EQ(host->store().find(CFG_WATERMARK), nullptr) << "nothing is written";
  // Runs Cleanup and Setup on the same object, which is why d can still be used afterwards.
  ASSERT_TRUE(host->reopenbar(id));
  EXPECT_EQ(d->job.watermark, 1) << "the next Setup reads the settings again";
}

TEST_F(settings, TheCountdownSampleLoadsOncePerPath) {
  std::string w = "RIFF";
  // Appends the low n bytes of v, lowest first, as WAV wants them: put(8000, 4) adds 40 1F 00 00
  // in hexadecimal.
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; i++) w += char(v >> (8 * i) & 0xFF);
  };
  // The RIFF size counts what follows it: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // header and 200 of samples, 236 together.
  put(36 + 200, 4);
  w += "WAVEfmt ";
  // Format chunk of 16 bytes: PCM, one channel, 8000 Hz, 16000 bytes a second (8000 times 2), 2
  // bytes a frame, 16 bits a sample.
  put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
  w += "data";
  put(200, 4);
  w += std::string(200, '\0');
  // The file has to be there before the setting changes, since the sample is loaded when the path
  // is applied, not at the first tick.
  ASSERT_TRUE(writefile("T:beep.wav", w));
  ASSERT_NE(host->addbar(), 0u);
  sbarinstance* d = data(button());
  EXPECT_EQ(d->countdownsound, nullptr) << "the default sample is not in the data drawer here";
  host->settext(CFG_COUNTDOWNSAMPLE, "T:beep.wav");
  // Remembered to tell by its address whether the second store of this path loads again.
  soundrecord* loaded = d->countdownsound;
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->freewhendone, 0) << "kept after playing";
  host->settext(CFG_COUNTDOWNSAMPLE, "T:beep.wav");
  EXPECT_EQ(d->countdownsound, loaded) << "the same path is not loaded again";
  // The failed load still displaces the earlier sound, so the old sample does not play under the
  // new path.
  host->settext(CFG_COUNTDOWNSAMPLE, "T:nosuch.wav");
  EXPECT_EQ(d->countdownsound, nullptr) << "a path that does not load leaves the tick silent";
}

}  // namespace
