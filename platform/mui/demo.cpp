// The demo window (see demo.h).
#include "platform/mui/demo.h"

#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/list.h"
#include "platform/mui/menu.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"

namespace platform::mui {

namespace {

// Builds the widget demo as one MUI object tree: an application holding one window, whose
// horizontal root group holds two columns, a divider and a border scroller. The helpers return the
// compound pieces (pop-up list, settings group, menus), or null on failure. makedemo collects the
// gadgets in two vectors, then builds the groups around them, and only then tests everything in
// one place. Each object must end up with exactly one owner, because disposing an owner disposes
// its children. Notifications are connected last, once all their objects are known to exist.
const char* cycleentries[] = {"Point", "Tile", "Brush", nullptr};
// The null at the end marks where the array stops, since no count is passed with it. File scope
// keeps the strings valid for as long as an object points at them.
const char* radioentries[] = {"Draw", "Erase", nullptr};
const char* registertitles[] = {"Page", "Other", nullptr};
const char* listentries[] = {"Background", "Layer 1", "Layer 2", nullptr};
const char* poplistentries[] = {"320", "640", "1024", nullptr};
const char* popobjectentries[] = {"Dot", "Pen", "Line", "Fill", nullptr};

// A 16 x 8 two-colour body, one plane pair: a checker of colours 1 and 2 (depth 2, rows of one
// 16-bit word per plane).
const UBYTE body[] = {0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F,
                      0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0,
                      0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F,
                      0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0};
// Three 32-bit values (red, green, blue) per colour: 12 values make 4 colours, the number a depth
// of 2 can address.
const ULONG bodycolours[] = {0x00000000, 0x00000000, 0x00000000, 0x20202020, 0x40404040, 0xC0C0C0C0,
                             0xE0E0E0E0, 0x80808080, 0x40404040, 0x30303030, 0xA0A0A0A0, 0xF0F0F0F0};

// A Popobject whose panel is a list: a double-click on an entry writes it into the string.
Object* popobjectwithlist() {
  Object* list = MUI_NewObject(MUIC_List, TAG_DONE);
  // A count of -1 tells the list to read entries up to the null, so the array can grow without a
  // change here.
  if (list) DoMethod(list, MUIM_List_Insert, IPTR(popobjectentries), IPTR(-1), MUIV_List_Insert_Bottom);
  Object* lv = list ? MUI_NewObject(MUIC_Listview, MUIA_Listview_List, list, MUIA_Frame, MUIV_Frame_InputList, TAG_DONE)
                    : nullptr;
  // Without a listview nobody owns the list, so it goes here. From this point lv stands for both
  // objects.
  if (!lv && list) MUI_DisposeObject(list);
  Object* str = MUI_NewObject(MUIC_String, MUIA_String_Contents, "Pen", TAG_DONE);
  // Made only when lv exists, so the single test of pop below also covers a failed list or
  // listview.
  Object* pop = lv ? MUI_NewObject(MUIC_Popobject, MUIA_Popstring_String, str, MUIA_Popstring_Button,
                                   MUI_MakeObject(MUIO_PopButton, MUII_PopUp), MUIA_Popobject_Object, lv, TAG_DONE)
                   : nullptr;
  if (!pop) {
    if (lv) MUI_DisposeObject(lv);
    else if (str) MUI_DisposeObject(str);
    return nullptr;
  }
  // Static because the Popobject keeps the pointer and calls the hook long after this function has
  // returned. Sharing one hook between calls works since it holds no state of its own: the
  // listview and the string arrive as arguments.
  static Hook objstr{};
  // Runs when the pop-up closes with success. Double-clicking "Line" closes it with TRUE, the
  // active entry is then "Line", and that becomes the string's contents.
  objstr.h_Entry = [](Hook*, APTR listview, APTR string) -> IPTR {
    // Stays 0 when no row is active, and the string then keeps its old contents.
    IPTR entry = 0;
    DoMethod(static_cast<Object*>(listview), MUIM_List_GetEntry, MUIV_List_GetEntry_Active, &entry);
    if (entry) SetAttrs(static_cast<Object*>(string), MUIA_String_Contents, entry, TAG_DONE);
    return 0;
  };
  SetAttrs(pop, MUIA_Popobject_ObjStrHook, &objstr, TAG_DONE);
  // The 2 counts what follows it: the method and its one argument. The TRUE passed to
  // MUIM_Popstring_Close means success, and that is what leads to the hook; closing with FALSE
  // would drop the choice.
  DoMethod(lv, MUIM_Notify, MUIA_Listview_DoubleClick, TRUE, pop, 2, MUIM_Popstring_Close, TRUE);
  return pop;
}

// A settings group of two labelled rows, each gadget registered with a configuration item.
Object* prefsrows() {
  // Both gadgets are kept in variables because they are needed twice: as children of their rows
  // and again for the registration below.
  Object* check = MUI_MakeObject(MUIO_Checkmark, nullptr);
  Object* name = MUI_NewObject(MUIC_String, MUIA_String_Contents, "Grab_%n", TAG_DONE);
  Object* rows[2] = {
      MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Child, MUI_MakeObject(MUIO_Label, "Sound", 0),
                    MUIA_Group_Child, check, TAG_DONE),
      MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Child, MUI_MakeObject(MUIO_Label, "Name", 0),
                    MUIA_Group_Child, name, TAG_DONE)};
  Object* prefs = MUI_NewObject(MUIC_Mccprefs, MUIA_Frame, MUIV_Frame_Group, MUIA_Group_Child, rows[0],
                                MUIA_Group_Child, rows[1], TAG_DONE);
  // The parts are tested as well as the group, because the calls below use check and name
  // directly. Disposing prefs takes the rows and gadgets it holds with it.
  if (!prefs || !rows[0] || !rows[1] || !check || !name) {
    if (prefs) MUI_DisposeObject(prefs);
    return nullptr;
  }
  // Each gadget is registered under an id of its own with the attribute that carries its value:
  // MUIA_Selected for the checkmark, MUIA_String_Contents for the string. Two gadgets with the
  // same id would share one setting.
  DoMethod(prefs, MUIM_Mccprefs_RegisterGadget, check, 0x012C8001, 3, 0, MUIA_Selected, 0);
  DoMethod(prefs, MUIM_Mccprefs_RegisterGadget, name, 0x012CC001, 3, 0, MUIA_String_Contents, 0);
  return prefs;
}

// The window's menus: a checkmark item, a bar and a submenu.
Object* demomenus() {
  // The innermost calls run first, so the children exist before the menu that adopts them.
  // NM_BARLABEL as a title makes the separator, and giving "Format" children of its own turns it
  // into a submenu. The items a user can pick carry different MUIA_UserData values, 1 to 3, to
  // tell them apart.
  return MUI_NewObject(
      MUIC_Menustrip, MUIA_Family_Child,
      MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Project", MUIA_Family_Child,
                    MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "Snap to grid", MUIA_Menuitem_Checkit, TRUE,
                                  MUIA_Menuitem_Checked, TRUE, MUIA_Menuitem_Toggle, TRUE, MUIA_UserData, 1, TAG_DONE),
                    MUIA_Family_Child, MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, NM_BARLABEL, TAG_DONE),
                    MUIA_Family_Child,
                    MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "Format", MUIA_Family_Child,
                                  MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "PNG", MUIA_UserData, 2, TAG_DONE),
                                  MUIA_Family_Child,
                                  MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "JPEG", MUIA_UserData, 3, TAG_DONE),
                                  TAG_DONE),
                    TAG_DONE),
      TAG_DONE);
}

}  // namespace

demo makedemo(LONG left, LONG top) {
  demo d;
  // The left and right columns. The vectors keep every object reachable until a group adopts it,
  // which the cleanup below relies on.
  std::vector<demoobject> l, r;
  // In MUI text, \033c centres the line, \033b turns bold on, \033n returns to normal and
  // \033P[...] sets the pen colour for what follows.
  l.push_back({"text", MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "\033c\033bKestrel\033n \033P[ff2060c0]demo",
                                     MUIA_Frame, MUIV_Frame_Text, MUIA_Background, MUII_TextBack, TAG_DONE)});
  // The underscore marks the G as the button's shortcut key.
  l.push_back({"button", MUI_MakeObject(MUIO_Button, "_Grab")});
  l.push_back({"string", MUI_NewObject(MUIC_String, MUIA_String_Contents, "Work:", TAG_DONE)});
  l.push_back({"cycle", MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, cycleentries, TAG_DONE)});
  l.push_back({"radio", MUI_NewObject(MUIC_Radio, MUIA_Radio_Entries, radioentries, TAG_DONE)});
  // The name matters: the loop at the end looks for "slider" to connect the border scroller.
  // Maximum and start value match that scroller, so the two agree when the window opens.
  l.push_back({"slider", MUI_NewObject(MUIC_Slider, MUIA_Numeric_Max, 100, MUIA_Numeric_Value, 30, TAG_DONE)});
  l.push_back({"numericbutton",
               MUI_NewObject(MUIC_Numericbutton, MUIA_Numeric_Max, 400, MUIA_Numeric_Value, 100, TAG_DONE)});
  l.push_back({"numericstring", MUI_NewObject(MUIC_NumericString, MUIA_Numeric_Max, 999, MUIA_Numeric_Value, 42,
                                              TAG_DONE)});
  l.push_back({"numeric", MUI_NewObject(MUIC_Numeric, MUIA_Numeric_Max, 360, MUIA_Numeric_Value, 90, MUIA_Frame,
                                        MUIV_Frame_Text, TAG_DONE)});
  // The %ld in the info text is replaced by the current level, so the gauge reads 50.
  l.push_back({"gauge", MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Current, 50, MUIA_Gauge_InfoText,
                                      "%ld", MUIA_Frame, MUIV_Frame_Gauge, TAG_DONE)});
  l.push_back({"check", MUI_MakeObject(MUIO_Checkmark, nullptr)});
  // With 3 of 10 entries visible, the first visible entry can run from 0 to 7.
  l.push_back({"prop", MUI_NewObject(MUIC_Prop, MUIA_Frame, MUIV_Frame_Prop, MUIA_Prop_Horiz, TRUE, MUIA_Prop_Entries, 10,
                                     MUIA_Prop_Visible, 3,
                                     TAG_DONE)});
  l.push_back({"bar", MUI_MakeObject(MUIO_HBar, 4)});
  l.push_back({"rect", MUI_NewObject(MUIC_Rectangle, MUIA_Background, "2:ffffffff,00000000,00000000", MUIA_FixHeight,
                                     10, TAG_DONE)});

  Object* list = MUI_NewObject(MUIC_List, MUIA_Frame, MUIV_Frame_InputList, TAG_DONE);
  if (list) DoMethod(list, MUIM_List_Insert, IPTR(listentries), IPTR(-1), MUIV_List_Insert_Bottom);
  // Must stay first in r: the divider is placed after index 0, which puts it between this object
  // and the register.
  r.push_back({"listview", MUI_NewObject(MUIC_Listview, MUIA_Listview_List, list, TAG_DONE)});
  r.push_back({"register",
               MUI_NewObject(MUIC_Register, MUIA_Register_Titles, registertitles, MUIA_Group_Child,
                             MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "\033cFirst page", TAG_DONE),
                             MUIA_Group_Child, MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "Second page", TAG_DONE),
                             TAG_DONE)});
  r.push_back({"poplist", MUI_NewObject(MUIC_Poplist, MUIA_Poplist_Array, poplistentries, MUIA_Popstring_String,
                                        MUI_NewObject(MUIC_String, MUIA_String_Contents, "640", TAG_DONE),
                                        MUIA_Popstring_Button, MUI_MakeObject(MUIO_PopButton, MUII_PopUp), TAG_DONE)});
  r.push_back({"popobject", popobjectwithlist()});
  // Type 0 is ASL's file requester, which suits the MUII_PopFile button.
  r.push_back({"popasl", MUI_NewObject(MUIC_Popasl, MUIA_Popasl_Type, 0, MUIA_Popstring_String,
                                       MUI_NewObject(MUIC_String, MUIA_String_Contents, "RAM:grab.png", TAG_DONE),
                                       MUIA_Popstring_Button, MUI_MakeObject(MUIO_PopButton, MUII_PopFile), TAG_DONE)});
  r.push_back({"mccprefs", prefsrows()});
  // Alpha comes first: A0 alpha, 30 red, 80 green, E0 blue.
  r.push_back({"coloradjust", MUI_NewObject(MUIC_Coloradjust, MUIA_Coloradjust_ARGB, 0xA03080E0, TAG_DONE)});
  r.push_back({"keyadjust", MUI_NewObject(MUIC_Keyadjust, MUIA_Keyadjust_Key, "ctrl alt g", TAG_DONE)});
  r.push_back({"textinput", MUI_NewObject(MUIC_Textinput, MUIA_String_Contents, "Text", MUIA_Frame, MUIV_Frame_String,
                                          TAG_DONE)});
  // A row takes 4 bytes, one 16-bit word for each of two planes, so the 64 bytes of body fill 16
  // rows. Width, height, depth and data must be changed together, or the class would read past the
  // array.
  r.push_back({"bodychunk",
               MUI_NewObject(MUIC_Bodychunk, MUIA_Bodychunk_Body, body, MUIA_Bodychunk_Depth, 2,
                             MUIA_Bodychunk_Compression, 0, MUIA_Bodychunk_Masking, 0, MUIA_Bitmap_Width, 16,
                             MUIA_Bitmap_Height, 16, MUIA_Bitmap_SourceColors, bodycolours, MUIA_FixWidth, 16,
                             MUIA_FixHeight, 16, TAG_DONE)});
  r.push_back({"image", MUI_NewObject(MUIC_Image, MUIA_Image_Spec, "6:39", MUIA_Frame, MUIV_Frame_ImageButton,
                                      TAG_DONE)});
  // The Dtpic shows our emblem; when the file cannot be written it shows nothing, as for any
  // missing picture.
  writeemblempng(DEMO_PICTURE, DEMO_PICTURESIZE);
  r.push_back({"dtpic", MUI_NewObject(MUIC_Dtpic, MUIA_Dtpic_Name, DEMO_PICTURE, TAG_DONE)});
  r.push_back({"scrollgroup",
               MUI_NewObject(MUIC_Scrollgroup, MUIA_Scrollgroup_Contents,
                             MUI_NewObject(MUIC_Virtgroup, MUIA_Group_Child,
                                           MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "Virtual contents", TAG_DONE),
                                           TAG_DONE),
                             MUIA_FixHeight, 48, TAG_DONE)});

  // A failed object only clears the flag, and building goes on, so that one cleanup below serves
  // every case. A null from prefsrows, for example, ends in the whole demo being disposed.
  bool ok = true;
  for (const demoobject& o : l) ok = ok && o.obj;
  for (const demoobject& o : r) ok = ok && o.obj;
  Object* lcol = MUI_NewObject(MUIC_Group, TAG_DONE);
  Object* rcol = MUI_NewObject(MUIC_Group, TAG_DONE);
  for (const demoobject& o : l)
    if (o.obj && lcol) DoMethod(lcol, OM_ADDMEMBER, o.obj);
  // A divider lying between the list view and the register.
  Object* vbalance = MUI_NewObject(MUIC_Balance, TAG_DONE);
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].obj && rcol) DoMethod(rcol, OM_ADDMEMBER, r[i].obj);
    // Tied to the index and not to r[0].obj, so the divider joins rcol even if the list view
    // failed; the cleanup counts on that.
    if (i == 0 && vbalance && rcol) DoMethod(rcol, OM_ADDMEMBER, vbalance);
  }
  Object* balance = MUI_NewObject(MUIC_Balance, TAG_DONE);
  Object* menus = demomenus();
  // A scroller in the window's right border, moving the slider.
  Object* borderprop = MUI_NewObject(MUIC_Prop, MUIA_Prop_UseWinBorder, MUIV_Prop_UseWinBorder_Right, MUIA_Prop_Entries,
                                     110, MUIA_Prop_Visible, 10, MUIA_Prop_First, 30, TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Frame, MUIV_Frame_Group, MUIA_Group_Child,
                               lcol, MUIA_Group_Child, balance, MUIA_Group_Child, rcol, MUIA_Group_Child, borderprop,
                               TAG_DONE);
  // The window adopts root and menus, and the application adopts the window. Each step needs the
  // one before, so a missing root leaves both win and app null.
  Object* win = root ? MUI_NewObject(MUIC_Window, MUIA_Window_Title, "MUI demo", MUIA_Window_ID, DEMO_WINDOWID,
                                     MUIA_Window_LeftEdge, left, MUIA_Window_TopEdge, top,
                                     MUIA_Window_UseRightBorderScroller, TRUE, MUIA_Window_RootObject, root,
                                     MUIA_Window_Menustrip, menus, TAG_DONE)
                     : nullptr;
  Object* app = win ? MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Kestrel MUI demo",
                                    MUIA_Application_Window, win, TAG_DONE)
                    : nullptr;
  // Only a window takes over the menu strip, so without one it is still loose.
  if (!win && menus) MUI_DisposeObject(menus);
  // Disposes the outermost owner that was made, which takes everything below it along. Disposing
  // an inner object as well would free it twice.
  if (!ok || !lcol || !rcol || !balance || !vbalance || !borderprop || !menus || !app) {
    if (app) MUI_DisposeObject(app);
    else if (win) MUI_DisposeObject(win);
    else if (root) MUI_DisposeObject(root);
    else {
      // With no root, nothing has adopted these four.
      for (Object* o : {lcol, rcol, balance, borderprop})
        if (o) MUI_DisposeObject(o);
    }
    // If rcol exists, the divider was added to it and went with it.
    if (vbalance && !rcol) MUI_DisposeObject(vbalance);
    // Gadgets of a column whose group could not be made were never adopted, so they are disposed
    // one by one. Those of the other column have already gone with their group.
    if (!lcol || !rcol) {
      for (const demoobject& o : l)
        if (o.obj && !lcol) MUI_DisposeObject(o.obj);
      for (const demoobject& o : r)
        if (o.obj && !rcol) MUI_DisposeObject(o.obj);
    }
    return demo{};
  }
  DoMethod(win, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID,
           IPTR(MUIV_Application_ReturnID_Quit));
  d.app = app;
  d.window = win;
  // The order is left column, right column, then the three extras: 14 and 13 gadgets put
  // "listview" at index 14 and "balance" at 27.
  d.objects = l;
  d.objects.insert(d.objects.end(), r.begin(), r.end());
  d.objects.push_back({"balance", balance});
  d.objects.push_back({"vbalance", vbalance});
  d.objects.push_back({"borderprop", borderprop});
  // 110 entries less 10 visible let First run from 0 to 100, the slider's range, so
  // MUIV_TriggerValue can pass it on unscaled. The 3 counts MUIM_Set and its two arguments. The
  // link runs one way: moving the slider leaves the scroller where it is.
  for (const demoobject& o : l)
    if (o.name == "slider")
      DoMethod(borderprop, MUIM_Notify, MUIA_Prop_First, MUIV_EveryTime, o.obj, 3, MUIM_Set, MUIA_Numeric_Value,
               MUIV_TriggerValue);
  return d;
}

}  // namespace platform::mui
