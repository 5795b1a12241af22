// The settings page: its structure, the "Kestrel Options" register page and the rules both pages
// share (labels, disabling, registration). The "Grab Options" page is in settingspage2.cpp.
#include "screenbar/settingspage.h"

#include "frame/builders.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/catalog.h"
#include "frame/helpers.h"
#include "frame/library.h"
#include "imaging/argbimage.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/text.h"
#include "screenbar/pagebuilders.h"
#include "screenbar/pagecontext.h"
#include "screenbar/sbarinstance.h"
#include "screenbar/settings.h"
#include "widgets/colour.h"
#include "widgets/logobutton.h"
#include "widgets/position.h"
#include "widgets/rotopicture.h"

// Registrations are only collected here, because the Mccprefs object that takes them is made last;
// buildsettingspage replays the list on it.
void pagecontext::add(Object* gadget, ULONG id, ULONG attr, Object* label) {
  // A gadget that failed to be made is dropped quietly. So is anything past MAXREGISTRATIONS,
  // which therefore has to cover the gadgets of both pages, with a hotkey gadget counting twice.
  if (!gadget || count >= MAXREGISTRATIONS) return;
  regs[count++] = {gadget, id, attr, label};
}

// Ties the disabled state of the targets to one attribute of the controller: 0 disables them, any
// other value enables them.
void pagecontext::follow(Object* controller, ULONG attr, std::initializer_list<Object*> targets) {
  if (!controller) return;
  for (Object* t : targets) {
    if (!t) continue;
    // A notification fires on a change only, so the targets are disabled by hand first; this suits
    // a controller that starts at 0.
    SetAttrs(t, MUIA_Disabled, TRUE, TAG_DONE);
    // MUIV_NotTriggerValue passes on the negated value: a cycle at entry 0 sets MUIA_Disabled to
    // TRUE, at entry 1, 2 or 3 to FALSE.
    DoMethod(controller, MUIM_Notify, attr, MUIV_EveryTime, IPTR(t), 3, MUIM_Set, MUIA_Disabled, MUIV_NotTriggerValue);
  }
}

// Builds a labelled check gadget and registers its selected state in one step. The label goes
// along with the registration, and the caller still has to place the returned object in a group.
Object* pagecontext::option(CONST_STRPTR text, ULONG id) {
  Object* label = nullptr;
  Object* o = checklabel(text, &label);
  add(o, id, MUIA_Selected, label);
  return o;
}

namespace {

// The position is the value stored for CFG_FORMAT and also the page number in imagesaving, so the
// order here, the order of the pages there and the table's clamp of 0 to 6 must change together.
const CONST_STRPTR formatnames[] = {"PNG", "JPEG", "TIFF", "IFF ILBM", "IFF DEEP", "SunRaster", "RAW", nullptr};

// A row of the grab type table: label, hotkey, options.
Object* typerow(pagecontext& pc, CONST_STRPTR label, CONST_STRPTR width, ULONG hotkeyid, Object* options) {
  // Stays null for a hotkeyid of 0, which marks a row that only continues the options of the row
  // above it.
  Object* hotkey = nullptr;
  if (hotkeyid) {
    hotkey = hotkeygadget(settingmaxchars(hotkeyid));
    // The same gadget is registered twice under one ID, once for each attribute, so a hotkey row
    // uses two places in the registration list.
    pc.add(hotkey, hotkeyid, MUIA_String_Contents, nullptr);
    pc.add(hotkey, hotkeyid, MUIA_Keyadjust_Key, nullptr);
  }
  // A missing part is replaced by a spacer, so each row has three children; the spacer for a
  // missing label gets the same width text, which keeps the columns in line.
  return pagegroup(true, {label ? pagelabel(label, width) : spacerfixtext(width), hotkey ? hotkey : space(100),
                          options ? options : space(100)});
}

// "Fill Background" with its colour button, which follows the option.
Object* fillrow(pagecontext& pc, ULONG fillid, ULONG colourid) {
  Object* fill = pc.option(getcatstr("Fill Background", 0x61), fillid);
  Object* colour = colourbutton("XXX");
  // The swatch carries the colour as one ARGB longword, alpha on top, as in the table's default
  // 0xFF808080 for the window fill.
  pc.add(colour, colourid, MUIA_COLOURSWATCH_ARGB, nullptr);
  pc.follow(fill, MUIA_Selected, {colour});
  return pagegroup(true, {fill, colour, space(100)});
}

Object* activaterow(pagecontext& pc, ULONG id) { return pc.option(getcatstr("Activate Window", 0x5F), id); }

Object* grabtypes(pagecontext& pc) {
  // The order follows the grab type numbers 0 to 6, and the closing null ends the list for
  // longeststring.
  const CONST_STRPTR labels[] = {getcatstr("Screen:", 0x51),   getcatstr("Window:", 0x52),   getcatstr("Rectangle:", 0x53),
                                 getcatstr("Window Rect.:", 0x54), getcatstr("Freehand:", 0x55), getcatstr("Ellipse:", 0x56),
                                 getcatstr("Poly Line:", 0x57), nullptr};
  // The width is passed around as a text, not as a number: the longest label serves as the measure
  // for the title, the labels and the spacers.
  CONST_STRPTR w = longeststring(labels);
  Object* header = pagecolumns(7, {righttitle(getcatstr("Grab Type", 0x5C), w), vbar(0), columntitle(getcatstr("Hotkey", 0x5D), nullptr),
                                   vbar(0), columntitle(getcatstr("Options", 0x5E), nullptr), vbar(0), space(0)},
                               {{MUIA_Group_Spacing, 0}});
  Object* rules = pagegroup(false, {rulerline(-20), rulerline(-12), rulerline(-8), rulerline(-6), rulerline(-4), rulerline(-2)},
                            {{MUIA_Group_Spacing, 0}});
  // Made ahead of the rows because the object is needed by itself to receive its help text; the
  // same goes for the magnifier below.
  Object* shadows = pc.option(getcatstr("Grab Window Shadows", 0x67), CFG_WINDOWSHADOWS);
  if (shadows)
    SetAttrs(shadows, MUIA_ShortHelp,
             IPTR(getcatstr("This options only works if the skin for the screen supports shadows for windows and has them enabled.", 0xC2)),
             TAG_DONE);
  Object* windowfill = fillrow(pc, CFG_WINDOW_FILL, CFG_WINDOW_COLOUR);
  Object* magnifier = pc.option(getcatstr("Show Magnifier", 0x63), CFG_MAGNIFIER);
  if (magnifier)
    SetAttrs(magnifier, MUIA_ShortHelp, IPTR(getcatstr("Using the magnifier requires compositing to be enabled for the screen", 0x69)),
             TAG_DONE);
  // The elements of a braced list are evaluated from left to right, so the rows register their
  // gadgets in the order they stand here, after the options built above. The two rows with a null
  // label and a hotkeyid of 0 hold further options of the Window row.
  return section({header, rules,
                  typerow(pc, labels[0], w, CFG_HOTKEY_SCREEN, nullptr),
                  typerow(pc, labels[1], w, CFG_HOTKEY_WINDOW, activaterow(pc, CFG_WINDOW_ACTIVATE)),
                  typerow(pc, nullptr, w, 0, shadows),
                  typerow(pc, nullptr, w, 0, windowfill),
                  typerow(pc, labels[2], w, CFG_HOTKEY_RECTANGLE, magnifier),
                  typerow(pc, getcatstr("Regrab Rect.:", 0x58), w, CFG_HOTKEY_REGRAB, nullptr),
                  typerow(pc, labels[3], w, CFG_HOTKEY_WINDOWRECT, activaterow(pc, CFG_WINDOWRECT_ACTIVATE)),
                  typerow(pc, labels[4], w, CFG_HOTKEY_FREEHAND, fillrow(pc, CFG_FREEHAND_FILL, CFG_FREEHAND_COLOUR)),
                  typerow(pc, labels[5], w, CFG_HOTKEY_ELLIPSE, fillrow(pc, CFG_ELLIPSE_FILL, CFG_ELLIPSE_COLOUR)),
                  typerow(pc, labels[6], w, CFG_HOTKEY_POLYLINE, fillrow(pc, CFG_POLYLINE_FILL, CFG_POLYLINE_COLOUR))});
}

// A format page: its gadget with a hidden empty cycle, so every page is as high as a cycle.
Object* formatpage(Object* content) {
  static const CONST_STRPTR none[] = {"", nullptr};
  // The ghost is the page group's second page: never shown, it only lends its height.
  return pagegroup(false, {content, pagecycle(none)}, {{MUIA_Group_PageMode, TRUE}});
}

Object* imagesaving(pagecontext& pc) {
  const CONST_STRPTR labels[] = {getcatstr("Save Path:", 0x4D), getcatstr("Save Filename:", 0x4E),
                                 getcatstr("Image Format:", 0xCF), getcatstr("Grab Delay:", 0x50),
                                 getcatstr("Resize image:", 0xC3), nullptr};
  // Grab Delay and Resize image have no row in this section; their labels are in the list just to
  // take part in the width.
  CONST_STRPTR w = longeststring(labels);
  Object* drawer = nullptr;
  // The helper returns the whole composite for the layout and hands out the string gadget through
  // its first argument. Only the string gadget is registered, since it holds MUIA_String_Contents.
  // Its length comes from the settings table, here 511 characters.
  Object* drawerfield = filefield(&drawer, getcatstr("Select Save Path", 0x6A), settingmaxchars(CFG_SAVEDRAWER), true);
  pc.add(drawer, CFG_SAVEDRAWER, MUIA_String_Contents, nullptr);
  Object* name = nullptr;
  Object* namefield = templatepopup(&name, settingmaxchars(CFG_FILENAME));
  pc.add(name, CFG_FILENAME, MUIA_String_Contents, nullptr);
  Object* format = pagecycle(formatnames);
  pc.add(format, CFG_FORMAT, MUIA_Cycle_Active, nullptr);

  // The range 0 to 9 is kept by the slider alone, as the table stores this setting without a
  // clamp; the final 9 repeats the table's default.
  Object* png = prefslider(0, 0, 9, 9);
  pc.add(png, CFG_PNGCOMPRESSION, MUIA_Numeric_Value, nullptr);
  Object* ruler = pagegroup(true, {rulerlabel(getcatstr("Poor", 0x6E), -1), rulerticks(), rulerlabel(getcatstr("Good", 0x6F), 0),
                                   rulerticks(), rulerlabel(getcatstr("Best", 0x70), 1)},
                            {{MUIA_Group_Spacing, 0}});
  // The range 1 to 100 and the start value 95 repeat the clamp and the default of CFG_JPEGQUALITY
  // and have to stay equal to them.
  Object* jpeg = prefslider(2, 1, 100, 95);
  pc.add(jpeg, CFG_JPEGQUALITY, MUIA_Numeric_Value, nullptr);
  static const CONST_STRPTR tiffs[] = {"None", "PACKBITS", "LZW", "DEFLATE", "JPEG", nullptr};
  CONST_STRPTR tiffnames[6];
  // The loop runs to 6 in order to copy the closing null as well. Only entry 0 is translated; the
  // others are names of methods. The position is the stored value, clamped to 0 to 4 by the table.
  for (int i = 0; i < 6; i++) tiffnames[i] = i == 0 ? getcatstr("None", 0xD0) : tiffs[i];
  Object* tiff = pagecycle(tiffnames);
  pc.add(tiff, CFG_TIFFCOMPRESSION, MUIA_Cycle_Active, nullptr);
  // Three gadgets with the same text are needed: each has its own setting, and a MUI object can be
  // a child of only one group.
  Object* ilbm = pc.option(getcatstr("Save Alpha-Channel", 0xD1), CFG_ILBMALPHA);
  Object* deep = pc.option(getcatstr("Save Alpha-Channel", 0xD1), CFG_DEEPALPHA);
  Object* sun = pc.option(getcatstr("Save Alpha-Channel", 0xD1), CFG_SUNRASTERALPHA);
  // The position is the stored CFG_RAWFORMAT, where the default 2 is ARGB 32, and it also selects
  // the row of layouts below.
  static const CONST_STRPTR raws[] = {"RGB 24", "BGR 24", "ARGB 32", "RGBA 32", "ABGR 32", "BGRA 32", nullptr};
  Object* raw = pagecycle(raws);
  pc.add(raw, CFG_RAWFORMAT, MUIA_Cycle_Active, nullptr);
  // One row per entry of raws, in the same order, giving the channel of each byte: 0 is alpha, 1
  // red, 2 green, 3 blue, and -1 marks the absent fourth byte of a 24-bit format. BGRA 32 is thus
  // 3, 2, 1, 0 and BGR 24 is 3, 2, 1, -1.
  static const LONG layouts[6][4] = {{1, 2, 3, -1}, {3, 2, 1, -1}, {0, 1, 2, 3}, {1, 2, 3, 0}, {0, 3, 2, 1}, {3, 2, 1, 0}};
  // Starts empty and gets its rows in the loop, so the page number equals the index in layouts and
  // the cycle's value can be used for it unchanged.
  Object* bytes = pagegroup(false, {}, {{MUIA_Group_PageMode, TRUE}});
  for (const auto& l : layouts) {
    Object* row = pagegroup(true, {rawchannelbox(l[0]), rawchannelbox(l[1]), rawchannelbox(l[2]), rawchannelbox(l[3])},
                            {{MUIA_Group_Spacing, 0}});
    if (bytes && row) DoMethod(bytes, OM_ADDMEMBER, IPTR(row));
  }
  if (raw && bytes)
    DoMethod(raw, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, IPTR(bytes), 3, MUIM_Set, MUIA_Group_ActivePage, MUIV_TriggerValue);
  CONST_STRPTR comp = getcatstr("Compression:", 0x4F);
  // One page per format, in the order of formatnames: choosing SunRaster, entry 5, shows the sixth
  // page, the one with sun.
  Object* pages = pagegroup(false,
                            {formatpage(pagegroup(true, {pagelabel(comp, nullptr), pagegroup(false, {png, ruler})})),
                             formatpage(pagegroup(true, {pagelabel(comp, nullptr), jpeg})),
                             formatpage(pagegroup(true, {pagelabel(comp, nullptr), tiff})), formatpage(ilbm),
                             formatpage(deep), formatpage(sun),
                             formatpage(pagegroup(true, {pagelabel(getcatstr("Format:", 0xD2), nullptr), raw, bytes}))},
                            {{MUIA_Group_PageMode, TRUE}});
  // The cycle's entry number goes straight to the page group, so the page follows however the
  // cycle is changed, by the user or by a value set into it.
  if (format && pages)
    DoMethod(format, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, IPTR(pages), 3, MUIM_Set, MUIA_Group_ActivePage, MUIV_TriggerValue);
  pc.formatpages = pages;
  pc.rawpages = bytes;
  // With two columns the children are read in pairs, a label or spacer first and its gadget
  // second. Twelve children make six rows; a single child added or left out would shift all the
  // pairs after it.
  return section({pagecolumns(2, {pagelabel(labels[0], w), drawerfield, pagelabel(labels[1], w), namefield, spacerfixtext(w),
                                  pc.option(getcatstr("Add sequential number to already existing Files", 0x6D), CFG_SEQUENCE),
                                  spacerfixtext(w),
                                  pc.option(getcatstr("Copy file path to clipboard every time an image is saved", 0x62), CFG_CLIPBOARD),
                                  pagelabel(labels[2], w), format, spacerfixtext(w), pages})},
                 false, getcatstr("Image Saving", 0x6C));
}

Object* resizing(pagecontext& pc) {
  CONST_STRPTR modes[5];
  // Never has to stay entry 0, as this is the value at which the follow call below disables the
  // other gadgets.
  modes[0] = getcatstr("Never", 0xC4);
  modes[1] = getcatstr("Scale down only", 0xC5);
  modes[2] = getcatstr("Scale up only", 0xC6);
  modes[3] = getcatstr("Scale up and down", 0xC7);
  modes[4] = nullptr;
  Object* mode = pagecycle(modes);
  pc.add(mode, CFG_RESIZE, MUIA_Cycle_Active, nullptr);
  Object* wstr = nullptr;
  Object* hstr = nullptr;
  Object* width = sizepoplist(640, true, &wstr, settingmaxchars(CFG_RESIZEWIDTH));
  Object* height = sizepoplist(480, false, &hstr, settingmaxchars(CFG_RESIZEHEIGHT));
  // The sizes are registered as texts, since their settings are text settings; they become numbers
  // only when applysetting parses them.
  pc.add(wstr, CFG_RESIZEWIDTH, MUIA_String_Contents, nullptr);
  pc.add(hstr, CFG_RESIZEHEIGHT, MUIA_String_Contents, nullptr);
  Object* to = pagetext(getcatstr(" to ", 0xC8));
  Object* x = pagetext(getcatstr("x", 0xC9));
  Object* aspect = pc.option("Keep Aspect-Ratio", CFG_KEEPASPECT);
  Object* interlabel = pagelabel(getcatstr("Interpolation:", 0xCB), nullptr);
  // The position is the stored CFG_INTERPOLATION; the default 2 selects Bilinear.
  CONST_STRPTR kernels[7];
  kernels[0] = getcatstr("None", 0xCA);
  kernels[1] = "Box";
  kernels[2] = "Bilinear ";
  kernels[3] = "Bicubic";
  kernels[4] = "Lanczos ";
  kernels[5] = "Spline";
  kernels[6] = nullptr;
  Object* radio = MUI_NewObject(MUIC_Radio, MUIA_Radio_Entries, IPTR(kernels), MUIA_Radio_Columns, 2, MUIA_CycleChain, 1, TAG_DONE);
  pc.add(radio, CFG_INTERPOLATION, MUIA_Radio_Active, nullptr);
  // Labels are listed beside the gadgets so that the whole row is ghosted with them. Entry 0
  // disables all seven; entries 1 to 3 enable them.
  pc.follow(mode, MUIA_Cycle_Active, {to, width, x, height, aspect, interlabel, radio});
  pc.resizetargets[0] = width;
  pc.resizetargets[1] = aspect;
  pc.resizetargets[2] = radio;
  return section({pagegroup(true, {pagelabel(getcatstr("Resize Image:", 0xC3), nullptr), mode, to, width, x, height}),
                  pagegroup(true, {spacerfixtext(getcatstr("Resize Image:", 0xC3)), aspect, space(100)}),
                  MUI_MakeObject(MUIO_HBar, 2), pagegroup(true, {interlabel, radio})});
}

}  // namespace

Object* buildsettingspage(Object* obj, sbarinstance* data) {
  (void)obj;
  // Lives for this call only. The builders fill it, and its list is used up by the loop at the
  // end, before it goes out of scope.
  pagecontext pc;
  Object* first = pagegroup(false, {grabtypes(pc), imagesaving(pc), resizing(pc)});
  if (first) {
    // The slider runs from 0 to 10 and starts at 3, the default of CFG_DELAY; these are the eleven
    // values that the menu's delay items have room for.
    Object* delay = prefslider(1, 0, 10, 3);
    pc.add(delay, CFG_DELAY, MUIA_Numeric_Value, nullptr);
    DoMethod(first, OM_ADDMEMBER, IPTR(section({pagegroup(true, {pagelabel(getcatstr("Grab Delay:", 0x50), nullptr), delay})})));
    DoMethod(first, OM_ADDMEMBER,
             IPTR(section({pagegroup(true, {space(0), pc.option(getcatstr("Show editable preview of the Kestrel", 0x7E), CFG_PREVIEW)})})));
  }
  Object* second = buildgrabpage(pc, data);
  CONST_STRPTR titles[3];  // Register copies its titles
  titles[0] = getcatstr("Kestrel Options", 0x5A);
  titles[1] = getcatstr("Grab Options", 0x5B);
  titles[2] = nullptr;
  Object* reg = first && second ? MUI_NewObject(MUIC_Register, MUIA_Register_Titles, IPTR(titles), MUIA_Background,
                                                MUII_RegisterBack, MUIA_Group_Child, IPTR(first), MUIA_Group_Child, IPTR(second),
                                                TAG_DONE)
                                : nullptr;
  if (!reg) {
    MUI_DisposeObject(first);
    MUI_DisposeObject(second);
    // The instance outlives the page, so its two pointers to page gadgets are cleared here and
    // below whenever no page results.
    data->countdownfield = data->shutterfield = nullptr;
    return nullptr;
  }
  // The about row: the name and version, or (a click on the left) the turning emblem.
  Object* toggle = MUI_NewObject(MUIC_Rectangle, MUIA_InputMode, MUIV_InputMode_Toggle, MUIA_ShowSelState, FALSE, TAG_DONE);
  Object* name = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, IPTR(KESTREL_VSTRING), MUIA_Text_PreParse, IPTR("\33c\33b"), TAG_DONE);
  globalblock* g = currentglobal();
  Object* emblem = nullptr;
  // Without the class the emblem stays null and the rest of the row is still built; the
  // notification further down checks for this.
  if (g && g->rotopictureclass) {
    argbimage* picture = makeemblempicture();
    // TAG_IGNORE takes the place of the picture tag when no picture could be made, so the object
    // is created without one.
    emblem = NewObject(g->rotopictureclass->mcc_Class, nullptr, MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_Frame,
                       MUIV_Frame_Group, picture ? MUIA_ROTOPICTURE_PICTURE : TAG_IGNORE, IPTR(picture), TAG_DONE);
    // The picture is freed here only if no object came about; otherwise it is left to the emblem.
    if (!emblem) freepicture(picture);
  }
  // Page 0 shows the name and page 1 the emblem, so the toggle's selected state, 0 or 1, can be
  // used as the page number directly.
  Object* about = pagegroup(false, {name, pagegroup(true, {space(20), emblem, space(20)})}, {{MUIA_Group_PageMode, TRUE}});
  Object* logo = makelogobutton();
  Object* row = pagegroup(true, {toggle, about, space(100), logo}, {{MUIA_Background, MUII_TextBack}, {MUIA_Frame, MUIV_Frame_Text}});
  if (toggle && about)
    DoMethod(toggle, MUIM_Notify, MUIA_Selected, MUIV_EveryTime, IPTR(about), 3, MUIM_Set, MUIA_Group_ActivePage, MUIV_TriggerValue);
  // Acts when the button is released, as MUIA_Pressed falls to FALSE, and brings the name page
  // back.
  if (emblem && about) DoMethod(emblem, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(about), 3, MUIM_Set, MUIA_Group_ActivePage, 0);
  // The 5 counts the method ID and the four values after it. The hook is a field of the instance
  // and the target is the bar's button, so both must exist as long as the page does.
  if (logo) DoMethod(logo, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(obj), 5, MUIM_CallHook, IPTR(&data->prefshook), IPTR(data), 1, 0);
  Object* root = MUI_NewObject(MUIC_Mccprefs, MUIA_Group_Child, IPTR(reg), MUIA_Group_Child, IPTR(space(20)), MUIA_Group_Child,
                               IPTR(row), TAG_DONE);
  if (!root) {
    data->countdownfield = data->shutterfield = nullptr;
    return nullptr;
  }
  // Registration comes last because it is a method of the finished root. By now all notifications
  // are in place, so a value set into a gadget from here on also reaches the pages and the
  // disabled states that depend on it.
  for (int i = 0; i < pc.count; i++) registersetting(root, pc.regs[i].gadget, pc.regs[i].id, pc.regs[i].attr, pc.regs[i].label);
  return root;
}
