// The colour field, its drag-and-drop and the colour pop-up, driven through the MUI driver.
#include <gtest/gtest.h>

#include "platform/exec/serial.h"
#include "platform/mui/classes.h"
#include "widgets/colour.h"
#include "widgetfixture.h"

using namespace platform::mui;
using widgettest::widgets;

namespace {

class colour : public widgets {
 protected:
  // One extra attribute can be passed in; left out, TAG_IGNORE makes the tag list skip that pair.
  // The fixed 40 x 20 size is what the pixel positions in the tests rely on: in a row the first
  // swatch is read at x = 20 and the second at x = 60.
  Object* swatch(ULONG argb, ULONG kind, ULONG extra = TAG_IGNORE, IPTR value = 0) {
    return NewObject(g->colourswatchclass->mcc_Class, nullptr, MUIA_COLOURSWATCH_ARGB, argb, MUIA_COLOURDROP_KIND,
                     kind, MUIA_Draggable, TRUE, MUIA_Dropable, TRUE, MUIA_FixWidth, 40, MUIA_FixHeight, 20, extra,
                     value, TAG_DONE);
  }
  // Made dropable but not draggable: it serves as a target, and its own kind must be refused when
  // it is offered to a field.
  Object* adjuster() {
    return NewObject(g->colouradjustclass->mcc_Class, nullptr, MUIA_Dropable, TRUE, MUIA_COLOURDROP_KIND,
                     MUIV_COLOURDROP_ADJUST, TAG_DONE);
  }
};

TEST_F(colour, TheClassesSitOnTheirSuperclasses) {
  EXPECT_EQ(g->colourdropareaclass->mcc_Super, MUI_GetClass(MUIC_Area));
  EXPECT_EQ(g->colourswatchclass->mcc_Super, g->colourdropareaclass->mcc_Class);
  EXPECT_EQ(g->colourpopupclass->mcc_Super, MUI_GetClass(MUIC_Popobject));
  EXPECT_EQ(g->colouradjustclass->mcc_Super, MUI_GetClass(MUIC_Coloradjust));
}

TEST_F(colour, ASwatchPaintsItsColourAndSizesItself) {
  Object* plain = swatch(0x80123456, 0);
  Object* blank = swatch(0xFF00FF00, 0, MUIA_COLOURSWATCH_NOCOLOUR, TRUE);
  show(row({plain, blank}));
  EXPECT_EQ(pixel(20, 10), 0x80123456u) << "written as it is, alpha included";
  // With NOCOLOUR set the swatch must leave something other than its green here, while the
  // attribute itself still reads back unchanged below.
  const ULONG background = pixel(60, 10);
  EXPECT_NE(background, 0xFF00FF00u);
  EXPECT_EQ(get(blank, MUIA_COLOURSWATCH_ARGB), 0xFF00FF00u) << "still carries its colour";
  EXPECT_EQ(get(blank, MUIA_COLOURSWATCH_NOCOLOUR), IPTR(TRUE));
  set(blank, MUIA_COLOURSWATCH_NOCOLOUR, FALSE);
  EXPECT_EQ(pixel(60, 10), 0xFF00FF00u) << "a set redraws";
  set(plain, MUIA_COLOURSWATCH_ARGB, 0xFF0000FF);
  EXPECT_EQ(pixel(20, 10), 0xFF0000FFu);

  // Made without any attribute and never shown, so both the colour and the sizes below are the
  // class's own defaults.
  Object* loose = NewObject(g->colourswatchclass->mcc_Class, nullptr, TAG_DONE);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(get(loose, MUIA_COLOURSWATCH_ARGB), 0xFF000000u) << "the default colour";
  const MUI_MinMax mm = askminmax(loose);
  EXPECT_EQ(mm.MinWidth, 2);
  EXPECT_EQ(mm.MinHeight, 2);
  EXPECT_EQ(mm.DefWidth, 16);
  EXPECT_EQ(mm.DefHeight, 12);
  EXPECT_EQ(mm.MaxWidth, 10000);
  MUI_DisposeObject(loose);
}

TEST_F(colour, DropsAcceptOnlyFieldsFromElsewhere) {
  Object* a = swatch(0x80123456, MUIV_COLOURDROP_FIELD);
  Object* b = swatch(0xFF000000, MUIV_COLOURDROP_FIELD);
  Object* none = swatch(0xFFFFFFFF, 0);
  Object* adj = adjuster();
  Object* plain = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
  show(row({a, b, none, adj, plain}));
  // Both sides must carry a kind and differ as objects: a field may go to another field or to the
  // adjuster, but not to itself, and the adjuster is no source for a field. Kind 0 is refused on
  // either side, and so is a plain rectangle, which is not of these classes.
  struct {
    Object *target, *source;
    ULONG answer;
  } const queries[] = {
      {b, a, MUIV_DragQuery_Accept},   {adj, a, MUIV_DragQuery_Accept}, {a, a, MUIV_DragQuery_Refuse},
      {a, adj, MUIV_DragQuery_Refuse}, {b, none, MUIV_DragQuery_Refuse}, {none, a, MUIV_DragQuery_Refuse},
      {a, plain, MUIV_DragQuery_Refuse},
  };
  for (const auto& q : queries) EXPECT_EQ(DoMethod(q.target, MUIM_DragQuery, q.source), q.answer);
  EXPECT_EQ(get(adj, MUIA_COLOURDROP_KIND), MUIV_COLOURDROP_ADJUST);
  EXPECT_EQ(get(none, MUIA_COLOURDROP_KIND), 0u);
  // A drop on itself changes nothing.
  DoMethod(a, MUIM_DragDrop, a, 0, 0);
  // The drop was sent directly, without a query to refuse it first, so the drop method has to cope
  // with its own object as source.
  EXPECT_EQ(get(a, MUIA_COLOURSWATCH_ARGB), 0x80123456u);
}

TEST_F(colour, ASwatchDroppedOnTheAdjusterAndAnotherBack) {
  Object* a = swatch(0x80123456, MUIV_COLOURDROP_FIELD);
  Object* b = swatch(0xFF000000, MUIV_COLOURDROP_FIELD);
  Object* adj = adjuster();
  show(row({a, b, adj}));
  set(adj, MUIA_Coloradjust_ARGB, 0x40FFFFFF);
  // Set up before the trace begins; the checks below ask only about attributes listened to here.
  for (Object* o : {adj, b}) listen(o, MUIA_COLOURDROP_SOURCE);
  listen(b, MUIA_COLOURSWATCH_ARGB);

  notifytrace trace;
  ASSERT_TRUE(drag(a, adj, boxof(adj).left + 5, boxof(adj).top + 5));
  // MUI hands out three 32-bit guns, red, green and blue, each with its 8-bit value repeated in
  // all four bytes: 0x12 becomes 0x12121212.
  const ULONG* rgb = reinterpret_cast<const ULONG*>(get(adj, MUIA_Coloradjust_RGB));
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb[0], 0x12121212u);
  EXPECT_EQ(rgb[1], 0x34343434u);
  EXPECT_EQ(rgb[2], 0x56565656u);
  // The adjuster stood at 0x40FFFFFF and received 0x80123456: the low 24 bits are replaced and its
  // own alpha 0x40 stays.
  EXPECT_EQ(get(adj, MUIA_Coloradjust_ARGB), 0x40123456u) << "the dropped alpha has no effect";
  EXPECT_EQ(notified(trace, adj, MUIA_COLOURDROP_SOURCE), 1u);

  // A field takes the whole colour, alpha included, with notifications on both attributes.
  trace.clear();
  ASSERT_TRUE(drag(a, b, boxof(b).left + 5, boxof(b).top + 5));
  EXPECT_EQ(get(b, MUIA_COLOURSWATCH_ARGB), 0x80123456u);
  EXPECT_EQ(pixel(boxof(b).left + 20, boxof(b).top + 10), 0x80123456u);
  EXPECT_EQ(notified(trace, b, MUIA_COLOURSWATCH_ARGB), 1u);
  // The events are searched by hand because the value matters as well: the notification has to
  // carry the object that was dropped, not just happen.
  bool sourced = false;
  for (const notifyevent& e : trace.events())
    sourced |= e.source == b && e.attr == MUIA_COLOURDROP_SOURCE && e.value == IPTR(a);
  EXPECT_TRUE(sourced);
  set(b, MUIA_COLOURSWATCH_ARGB, 0xFF00FF00);
  // The way back, with a new colour in b, so that a's change cannot be mistaken for the value it
  // started with.
  ASSERT_TRUE(drag(b, a, boxof(a).left + 5, boxof(a).top + 5));
  EXPECT_EQ(get(a, MUIA_COLOURSWATCH_ARGB), 0xFF00FF00u);
}

// Reaches the pop-up's inner objects by walking the tree. The field is the last child of the
// pop-up, its user data leads to the adjuster, and the adjuster's parent is the panel, whose user
// data points back to the field. A change to that layout or those links has to be followed here.
class colourpopup : public colour {
 protected:
  void SetUp() override {
    colour::SetUp();
    pop = NewObject(g->colourpopupclass->mcc_Class, nullptr, MUIA_COLOURSWATCH_ARGB, 0xFF808080, MUIA_FixWidthTxt,
                    "XXX", TAG_DONE);
    ASSERT_NE(pop, nullptr);
    other = swatch(0xFF102030, MUIV_COLOURDROP_FIELD);
    show(row({pop, other}));
    const std::vector<Object*> kids = children(pop);
    ASSERT_FALSE(kids.empty());
    field = kids.back();
    adj = reinterpret_cast<Object*>(get(field, MUIA_UserData));
    ASSERT_NE(adj, nullptr);
    Object* panel = reinterpret_cast<Object*>(get(adj, MUIA_Parent));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(reinterpret_cast<Object*>(get(panel, MUIA_UserData)), field);
    const std::vector<Object*> rows = children(panel);
    ASSERT_EQ(rows.size(), 3u);
    // The third row of the panel holds the buttons: the first child is OK and the last is abort;
    // the one between them is not used by the tests.
    const std::vector<Object*> buttons = children(rows[2]);
    ASSERT_EQ(buttons.size(), 3u);
    ok = buttons[0];
    abortbutton = buttons[2];
    listen(pop, MUIA_COLOURSWATCH_ARGB);
    listen(field, MUIA_COLOURSWATCH_ARGB);
  }
  Object *pop = nullptr, *other = nullptr, *field = nullptr, *adj = nullptr, *ok = nullptr, *abortbutton = nullptr;
};

// The colour given at creation must reach both the attribute and the picture in the field without
// any later set.
TEST_F(colourpopup, ShowsItsColourAndAnswersItBeforeAnySet) {
  EXPECT_EQ(get(pop, MUIA_COLOURSWATCH_ARGB), 0xFF808080u);
  // Sampled in the middle of the field, away from its edges.
  const box b = boxof(field);
  EXPECT_EQ(pixel(b.left + b.width / 2, b.top + b.height / 2), 0xFF808080u);
  EXPECT_EQ(get(field, MUIA_COLOURDROP_KIND), MUIV_COLOURDROP_FIELD);
  EXPECT_EQ(get(adj, MUIA_COLOURDROP_KIND), MUIV_COLOURDROP_ADJUST);
}

// Opens the panel twice. The first edit is thrown away by abort; the second, made after reopening,
// is taken over by OK.
TEST_F(colourpopup, AbortKeepsTheColourAndOkTakesTheAdjustersWithOneNotification) {
  ASSERT_TRUE(click(field));
  ASSERT_TRUE(popopen(pop));
  EXPECT_EQ(get(adj, MUIA_Coloradjust_ARGB), 0xFF808080u) << "the panel opens on the field's colour";
  set(adj, MUIA_Coloradjust_ARGB, 0xFF112233);
  {
    // This trace lives only for the abort, so its events stay apart from those counted for OK.
    notifytrace trace;
    ASSERT_TRUE(click(abortbutton));
    EXPECT_FALSE(popopen(pop));
    EXPECT_EQ(get(pop, MUIA_COLOURSWATCH_ARGB), 0xFF808080u);
    EXPECT_EQ(notified(trace, pop, MUIA_COLOURSWATCH_ARGB), 0u);
  }
  ASSERT_TRUE(click(field));
  set(adj, MUIA_Coloradjust_ARGB, 0xFF445566);
  // Started after the adjuster has been changed, so the single notification expected below belongs
  // to the click on OK.
  notifytrace trace;
  ASSERT_TRUE(click(ok));
  EXPECT_FALSE(popopen(pop));
  EXPECT_EQ(get(pop, MUIA_COLOURSWATCH_ARGB), 0xFF445566u);
  EXPECT_EQ(notified(trace, pop, MUIA_COLOURSWATCH_ARGB), 1u);
  const box b = boxof(field);
  EXPECT_EQ(pixel(b.left + b.width / 2, b.top + b.height / 2), 0xFF445566u);
}

TEST_F(colourpopup, DropsOnTheOpenPanelWaitForOkAndDropsOnTheFieldCountAtOnce) {
  ASSERT_TRUE(click(field));
  ASSERT_TRUE(popopen(pop));
  // Sent straight to the adjuster, with no pointer drag. Only the low 24 bits are compared after
  // it, since a drop leaves the adjuster's alpha alone.
  DoMethod(adj, MUIM_DragDrop, other, 0, 0);
  EXPECT_EQ(get(adj, MUIA_Coloradjust_ARGB) & 0xFFFFFF, 0x102030u);
  // The panel works on its own copy: until OK the pop-up still answers the old colour.
  EXPECT_EQ(get(pop, MUIA_COLOURSWATCH_ARGB), 0xFF808080u);
  ASSERT_TRUE(click(abortbutton));

  notifytrace trace;
  ASSERT_TRUE(drag(other, field, boxof(field).left + 2, boxof(field).top + 2));
  EXPECT_EQ(get(pop, MUIA_COLOURSWATCH_ARGB), 0xFF102030u);
  EXPECT_EQ(notified(trace, pop, MUIA_COLOURSWATCH_ARGB), 1u);
}

TEST_F(colourpopup, TheMirrorBetweenPopupAndFieldGoesAroundOnce) {
  // Emptied first, so the search at the end sees only lines written during this test.
  platform::clearserial();
  notifytrace trace;
  set(pop, MUIA_COLOURSWATCH_ARGB, 0xFF00FF00);
  EXPECT_EQ(get(field, MUIA_COLOURSWATCH_ARGB), 0xFF00FF00u);
  EXPECT_EQ(notified(trace, pop, MUIA_COLOURSWATCH_ARGB), 1u);
  // The two directions differ. A set on the pop-up changes the field without a notification from
  // the field, which keeps the change from coming back; a set on the field notifies on both, once
  // each.
  EXPECT_EQ(notified(trace, field, MUIA_COLOURSWATCH_ARGB), 0u);
  trace.clear();
  set(field, MUIA_COLOURSWATCH_ARGB, 0xFF0000FF);
  EXPECT_EQ(get(pop, MUIA_COLOURSWATCH_ARGB), 0xFF0000FFu);
  EXPECT_EQ(notified(trace, pop, MUIA_COLOURSWATCH_ARGB), 1u);
  EXPECT_EQ(notified(trace, field, MUIA_COLOURSWATCH_ARGB), 1u);
  // No line may report a cut loop: the round trip has to end by itself.
  for (const std::string& line : platform::seriallines()) EXPECT_EQ(line.find("loop cut"), std::string::npos);
}

}  // namespace
