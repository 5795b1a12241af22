// The settings page's "Grab Options" register page: watermark, overlay text, mouse pointer,
// countdown, notification, shutter and iris, post-grab script and audio unit, and the two Test
// buttons, which play their sample field's sample through the page hook.
#include "frame/builders.h"
#include "frame/catalog.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "screenbar/pagebuilders.h"
#include "screenbar/pagecontext.h"
#include "screenbar/sbarinstance.h"
#include "screenbar/settings.h"
#include "widgets/colour.h"
#include "widgets/position.h"

namespace {

Object* column(std::initializer_list<Object*> children) { return pagegroup(false, children); }
Object* label(CONST_STRPTR text) { return leftlabel(text); }

Object* watermark(pagecontext& pc) {
  Object* use = pc.option(getcatstr("Use Watermark/Overlay Image", 0x71), CFG_WATERMARK);
  Object* grid = positiongrid();
  pc.add(grid, CFG_WATERMARKPOS, MUIA_POSITION_VALUE, nullptr);
  Object* file = nullptr;
  Object* field = imagepopasl(&file, settingmaxchars(CFG_WATERMARKFILE));
  pc.add(file, CFG_WATERMARKFILE, MUIA_String_Contents, nullptr);
  Object* slider = nullptr;
  Object* opacity = opacityslider(&slider);
  pc.add(slider, CFG_WATERMARKOPACITY, MUIA_Numeric_Value, nullptr);
  pc.follow(use, MUIA_Selected, {grid, field, opacity});
  return section({use, pagegroup(true, {column({label(getcatstr("Position:", 0x72)), grid}), vbar(0),
                                        column({label(getcatstr("File:", 0x73)), field, opacity})})});
}

Object* overlay(pagecontext& pc) {
  Object* use = pc.option(getcatstr("Use Overlay Text", 0x74), CFG_OVERLAY);
  Object* grid = positiongrid();
  pc.add(grid, CFG_OVERLAYPOS, MUIA_POSITION_VALUE, nullptr);
  Object* text = nullptr;
  Object* textfield = overlaytextpopup(&text, settingmaxchars(CFG_OVERLAYTEXT));
  pc.add(text, CFG_OVERLAYTEXT, MUIA_String_Contents, nullptr);
  Object* colour = colourbutton("XXX");
  pc.add(colour, CFG_OVERLAYCOLOUR, MUIA_COLOURSWATCH_ARGB, nullptr);
  Object* slider = nullptr;
  Object* opacity = opacityslider(&slider);
  pc.add(slider, CFG_OVERLAYOPACITY, MUIA_Numeric_Value, nullptr);
  Object* font = nullptr;
  Object* fontfield = fontpopasl(&font, settingmaxchars(CFG_OVERLAYFONT));
  pc.add(font, CFG_OVERLAYFONT, MUIA_String_Contents, nullptr);
  Object* effect = effectcycle();
  pc.add(effect, CFG_OVERLAYEFFECT, MUIA_Cycle_Active, nullptr);
  Object* effectcolour = colourbutton(nullptr);
  pc.add(effectcolour, CFG_OVERLAYEFFECTCOLOUR, MUIA_COLOURSWATCH_ARGB, nullptr);
  pc.follow(use, MUIA_Selected, {grid, textfield, colour, effectcolour, opacity, fontfield, effect});
  Object* textcolumn = column({label(getcatstr("Text:", 0x75)), textfield,
                               pagegroup(true, {colour, opacity}, {{MUIA_Group_Spacing, 0}})});
  Object* fontcolumn = pagegroup(false, {label(getcatstr("Font:", 0x76)), fontfield,
                                         pagegroup(true, {effect, effectcolour}, {{MUIA_Group_Spacing, 0}})},
                                 {{MUIA_Weight, 30}});
  return section({use, pagegroup(true, {column({label(getcatstr("Position:", 0x72)), grid}), vbar(0), textcolumn,
                                        MUI_NewObject(MUIC_Balance, TAG_DONE), fontcolumn})});
}

Object* pointer(pagecontext& pc) {
  Object* use = pc.option(getcatstr("Grab the Mouse Pointer", 0x65), CFG_GRABPOINTER);
  Object* slider = nullptr;
  Object* opacity = opacityslider(&slider);
  pc.add(slider, CFG_POINTEROPACITY, MUIA_Numeric_Value, nullptr);
  Object* drawer = nullptr;
  Object* field = filefield(&drawer, getcatstr("Select Save Path", 0x6A), settingmaxchars(CFG_POINTERDRAWER), true);
  pc.add(drawer, CFG_POINTERDRAWER, MUIA_String_Contents, nullptr);
  pc.follow(use, MUIA_Selected, {field, opacity});
  return section({pagegroup(true, {use, hspacefixed(3), opacity}),
                  pagegroup(true, {rowlabel(getcatstr("Pointer Path:", 0x66), nullptr), field}),
                  pagegroup(true, {space(100), tinytext(getcatstr("The drawer set here must contain MorphOS compliant mouse-pointers.", 0x6B)),
                                   space(100)})});
}

// A sample row: the option, its file field and a Test button, the last two following the option.
Object* samplerow(pagecontext& pc, sbarinstance* data, CONST_STRPTR text, ULONG optionid, ULONG fileid, Object** fieldout) {
  Object* use = pc.option(text, optionid);
  Object* file = nullptr;
  Object* field = filefield(&file, getcatstr("Select a Sound Sample", 0x4C), settingmaxchars(fileid), false);
  pc.add(file, fileid, MUIA_String_Contents, nullptr);
  Object* test = framedtextbutton(getcatstr("Test", 0x79), 0);
  if (test && file)
    DoMethod(test, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(data->self), 5, MUIM_CallHook, IPTR(&data->prefshook), IPTR(data), 2,
             IPTR(file));
  pc.follow(use, MUIA_Selected, {field, test});
  *fieldout = file;
  return pagegroup(true, {use, field, test});
}

Object* countdown(pagecontext& pc, sbarinstance* data) {
  return section({pc.option(getcatstr("Show Countdown Window", 0x77), CFG_COUNTDOWNWINDOW),
                  samplerow(pc, data, getcatstr("Use Countdown Sample:", 0x78), CFG_COUNTDOWNSOUND, CFG_COUNTDOWNSAMPLE,
                            &data->countdownfield)});
}

Object* notification(pagecontext& pc) {
  CONST_STRPTR when[3] = {}, closes[4] = {};  // cycles copy their entries
  static const CONST_STRPTR times[] = {" 1 ", " 2 ", " 3 ", " 5 ", " 10 ", " 60 ", nullptr};
  when[0] = getcatstr("Always", 0xE0);
  when[1] = getcatstr("On Errors only", 0xE1);
  closes[0] = getcatstr("Immediately", 0xE5);
  closes[1] = getcatstr("Fading out", 0xE6);
  closes[2] = getcatstr("Quickly fading out", 0xE7);
  Object* w = pagecycle(when);
  Object* t = pagecycle(times);
  Object* c = pagecycle(closes);
  pc.add(w, CFG_NOTIFYERRORSONLY, MUIA_Cycle_Active, nullptr);
  pc.add(t, CFG_NOTIFYTIME, MUIA_Cycle_Active, nullptr);
  pc.add(c, CFG_NOTIFYCLOSE, MUIA_Cycle_Active, nullptr);
  return section({pagegroup(true, {pagetext(getcatstr("Show notification after grabbing:", 0xDF)), w,
                                   pagetext(getcatstr(" for ", 0xE2)), t, pagetext(getcatstr(" second(s) and ...", 0xE3)),
                                   space(100)}),
                  pagegroup(true, {pagetext(getcatstr("... close the requester ", 0xE4)), c,
                                   pagetext(getcatstr(" afterwards.", 0xE8)), space(100)})});
}

Object* shutter(pagecontext& pc, sbarinstance* data) {
  CONST_STRPTR iris[4] = {};
  iris[0] = getcatstr("Never", 0x16);
  iris[1] = getcatstr("Always", 0x17);
  iris[2] = getcatstr("Auto", 0x7F);
  Object* cycle = pagecycle(iris);
  pc.add(cycle, CFG_IRIS, MUIA_Cycle_Active, nullptr);
  return section({samplerow(pc, data, getcatstr("Use Shutter-Sound:", 0x7A), CFG_SHUTTERSOUND, CFG_SHUTTERSAMPLE, &data->shutterfield),
                  pagegroup(true, {space(100), tinytext(getcatstr("Use %t or %g in the filename to have individual sounds per grab type.", 0x7B)),
                                   space(100)}),
                  vspacefixed(3),
                  pagegroup(true, {pagetext(getcatstr("Show Iris Shutter Animation:", 0x59)), cycle, hspacefixed(3),
                                   tinytext(getcatstr("This option needs TinyGL.", 0x80))})});
}

Object* script(pagecontext& pc) {
  Object* use = pc.option(getcatstr("Use Post-Grab Script:", 0x7C), CFG_USESCRIPT);
  Object* file = nullptr;
  Object* field = filefield(&file, getcatstr("Select a Script", 0x7D), settingmaxchars(CFG_SCRIPT), false);
  pc.add(file, CFG_SCRIPT, MUIA_String_Contents, nullptr);
  pc.follow(use, MUIA_Selected, {field});
  return section({pagecolumns(2, {use, field, space(100), scripthelp()})});
}

Object* audiounit(pagecontext& pc) {
  static const CONST_STRPTR units[] = {" 0 ", " 1 ", " 2 ", " 3 ", nullptr};
  Object* cycle = pagecycle(units);
  pc.add(cycle, CFG_AHIUNIT, MUIA_Cycle_Active, nullptr);
  return section({pagegroup(true, {pagetext(getcatstr("Use AHI-Unit ", 0xCC)), cycle,
                                   pagetext(getcatstr(" to play samples.", 0xCD)), space(100)})});
}

}  // namespace

Object* buildgrabpage(pagecontext& pc, sbarinstance* data) {
  data->countdownfield = data->shutterfield = nullptr;
  return pagegroup(false, {watermark(pc), overlay(pc), pointer(pc), countdown(pc, data), notification(pc), shutter(pc, data),
                           script(pc), audiounit(pc)});
}
