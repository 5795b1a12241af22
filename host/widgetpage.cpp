// The widget page of the MUI demo (see widgetpage.h).
#include "host/widgetpage.h"

#include <cmath>
#include <cstdio>

#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/library.h"
#include "imaging/argbimage.h"
#include "platform/exec/exec.h"
#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "platform/timer/clock.h"
#include "widgets/widgets.h"

namespace host {
namespace {

using platform::mui::get;

// Three 24 x 24 icons drawn in code: a pen stroke, a ring and a filled square.
std::vector<uint32_t> drawicons() {
  // One strip 72 pixels wide holds the three cells side by side, at columns 0, 24 and 48. Pixels
  // start as 0, so whatever the shapes leave out keeps alpha 0.
  std::vector<uint32_t> p(size_t(72) * 24, 0);
  for (LONG y = 0; y < 24; y++)
    for (LONG x = 0; x < 24; x++) {
      // Distance from the cell's rising diagonal x + y = 23. The 1.6 limit admits |x + y - 23| up
      // to 2 (2 / 1.414 = 1.41) but not 3 (2.12), so a row gets at most five stroke pixels.
      const double d = std::fabs(double(x) - double(23 - y)) / std::sqrt(2.0);
      if (d < 1.6 && x > 3 && x < 21) p[size_t(y) * 72 + size_t(x)] = 0xFF203040;
      // 11.5 is the middle of columns 0..23, which keeps the ring symmetric in its cell.
      const double r = std::hypot(x - 11.5, y - 11.5);
      if (r > 6.5 && r < 9.5) p[size_t(y) * 72 + 24 + size_t(x)] = 0xFFC04020;
      if (x >= 5 && x < 19 && y >= 5 && y < 19) p[size_t(y) * 72 + 48 + size_t(x)] = 0xFF2060C0;
    }
  return p;
}

// Hook entry for the status notifications. h_Data must hold the page, which build sets before it
// registers the hook; the object and message arguments are not used.
IPTR statusentry(Hook* hook, APTR, APTR) {
  static_cast<widgetpage*>(hook->h_Data)->showstatus();
  return 0;
}

IPTR replayentry(Hook* hook, APTR, APTR) {
  static_cast<widgetpage*>(hook->h_Data)->replay();
  return 0;
}

Object* label(const char* text) { return MUI_NewObject(MUIC_Text, MUIA_Text_Contents, text, TAG_DONE); }

// A row in a group frame with the caption as the frame's title.
Object* framed(const char* title, std::initializer_list<Object*> kids) {
  // Takes over the kids: each one ends up in the group or is disposed here, so the caller must not
  // dispose them itself afterwards. A kid that is NULL is left out and the group is still
  // returned.
  Object* g = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Frame, MUIV_Frame_Group, MUIA_FrameTitle, title,
                            TAG_DONE);
  for (Object* k : kids) {
    if (g && k)
      DoMethod(g, OM_ADDMEMBER, k);
    else
      MUI_DisposeObject(k);
  }
  return g;
}

}  // namespace

widgetpage::~widgetpage() {
  if (!g_) return;
  {
    // The classes are freed while the module's context is in force, and the inner block ends that
    // scope before the library it came from closes. The icon button class goes before pressarea_,
    // from which it was made.
    contextscope scope(g_);
    freedialclass(dial_);
    freeiconbuttonclass(iconbutton_);
    freepressclass(pressswatch_);
    freepressclass(pressarea_);
  }
  // The opening is given back first; only then is the public base taken off the system.
  if (base_) CloseLibrary(base_);
  if (pub_) RemLibrary(pub_);
}

void widgetpage::showstatus() {
  // All values are read back from the objects, not taken from the notification that called, so one
  // hook serves every watched attribute.
  std::snprintf(status_text_, sizeof status_text_, "Dial %ld degrees, distance %ld; position %ld; colour %08lX",
                long(get(dialobj_, MUIA_Numeric_Value)), long(get(dialobj_, MUIA_DIAL_DISTANCE)),
                long(get(grid_, MUIA_POSITION_VALUE)), static_cast<unsigned long>(get(popup_, MUIA_COLOURSWATCH_ARGB)));
  SetAttrs(status_, MUIA_Text_Contents, status_text_, TAG_DONE);
}

void widgetpage::replay() {
  start_ = platform::now();
  // No count is ever -1, so the next working tick sets the text even when the same number was on
  // show before.
  shown_ = -1;
  running_ = true;
  if (emblempages_) SetAttrs(emblempages_, MUIA_Group_ActivePage, 0, TAG_DONE);
}

void widgetpage::tick() {
  // Nothing is drawn or finished while the countdown is hidden, but the clock runs on: the first
  // tick after it reappears jumps to the count due by then.
  if (!running_ || !countdown_ || !(_flags(countdown_) & MADF_SHOWN)) return;
  // Five seconds counted down; the old number zooms out in the first 0.3 s of each. Then the
  // page rests: the countdown stays at 0 and the turning emblem gives way to a still one.
  const uint64_t elapsed = platform::now() - start_;
  // The clock is in microseconds. With elapsed = 2150000, second is 2, within is 150000 and the
  // text becomes "3". The cap at WIDGETPAGECOUNT keeps a late tick from showing a negative count.
  const LONG second = LONG(std::min<uint64_t>(elapsed / 1000000, WIDGETPAGECOUNT));
  // At the end within is pinned to a full second, so the last update gets the final values 255 and
  // 100 whenever that tick comes.
  const LONG within = second == WIDGETPAGECOUNT ? 1000000 : LONG(elapsed % 1000000);
  if (second != shown_) {
    shown_ = second;
    std::snprintf(text_, sizeof text_, "%ld", long(WIDGETPAGECOUNT - second));
    SetAttrs(countdown_, MUIA_COUNTDOWN_TEXT, text_, TAG_DONE);
  }
  // The first argument climbs from 0 to 255 in 300000 microseconds and stays there; the second
  // runs 0..100 over the second. For within = 150000 they are 127 and 15. The product peaks at
  // 255000000, which fits a 32-bit LONG.
  DoMethod(countdown_, MUIM_COUNTDOWN_UPDATE, std::min<LONG>(255, within * 255 / 300000), within / 10000);
  // Checked after the update, so that the 0 is drawn once before running_ turns later ticks away.
  if (second == WIDGETPAGECOUNT) {
    running_ = false;
    if (emblempages_) SetAttrs(emblempages_, MUIA_Group_ActivePage, 1, TAG_DONE);
  }
}

bool widgetpage::build(Object* app, LONG left, LONG top) {
  pub_ = libinit(0, SysBase);
  if (!pub_) return false;
  // OpenLibrary searches by name, so the base must be renamed before the next line can find it.
  pub_->lib_Node.ln_Name = WIDGETPAGELIBRARY;
  base_ = OpenLibrary(WIDGETPAGELIBRARY, 0);
  openerbase* ob = base_ ? openerof(base_) : nullptr;
  if (!ob) return false;
  g_ = ob->global;
  // Stays in force to the end of build, covering the making of the classes and of their objects.
  contextscope scope(g_);
  pressarea_ = makepressareaclass();
  pressswatch_ = makepressswatchclass();
  // Needs pressarea_ as its base class, so that one is made first.
  iconbutton_ = makeiconbuttonclass(pressarea_);
  dial_ = makedialclass();
  if (!pressarea_ || !pressswatch_ || !iconbutton_ || !dial_) return false;
  icons_ = drawicons();

  auto swatch = [&](ULONG colour) {
    return NewObject(g_->colourswatchclass->mcc_Class, nullptr, MUIA_COLOURSWATCH_ARGB, colour, MUIA_COLOURDROP_KIND,
                     MUIV_COLOURDROP_FIELD, MUIA_Draggable, TRUE, MUIA_Dropable, TRUE, MUIA_Frame, MUIV_Frame_ImageButton,
                     MUIA_FixWidth, 36, MUIA_FixHeight, 24, TAG_DONE);
  };
  Object* red = swatch(0xFFE04020);
  Object* marker = swatch(WIDGETPAGEMARKER);
  popup_ = NewObject(g_->colourpopupclass->mcc_Class, nullptr, MUIA_COLOURSWATCH_ARGB, 0xFF808080, MUIA_FixWidthTxt,
                     "XXX", TAG_DONE);
  Object* adjuster = NewObject(g_->colouradjustclass->mcc_Class, nullptr, MUIA_Dropable, TRUE, MUIA_COLOURDROP_KIND,
                               MUIV_COLOURDROP_ADJUST, TAG_DONE);

  // Slider and bar get the same range and the same start value, because the notification set up
  // below only passes on later changes.
  Object* slider = MUI_NewObject(MUIC_Slider, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 100, MUIA_Numeric_Value, 60,
                                 TAG_DONE);
  Object* bar = NewObject(g_->opacitybarclass->mcc_Class, nullptr, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 100,
                          MUIA_Numeric_Value, 60, MUIA_FixHeight, 6, TAG_DONE);
  grid_ = NewObject(g_->positionclass->mcc_Class, nullptr, TAG_DONE);
  argbimage* emblem = makeemblempicture();
  Object* roto = emblem ? NewObject(g_->rotopictureclass->mcc_Class, nullptr, MUIA_ROTOPICTURE_PICTURE, emblem,
                                    MUIA_FixWidth, 72, MUIA_FixHeight, 72, TAG_DONE)
                        : nullptr;
  // A picture that went into an object is left to that object; only when none was made is it still
  // ours to free.
  if (emblem && !roto) freepicture(emblem);
  // The emblem turns while the countdown runs; at rest a still one (the preferences picture)
  // takes its place, so that the page costs nothing while nobody looks.
  Object* still = MUI_NewObject(MUIC_Dtpic, MUIA_Dtpic_Name, "SYS:Data/Screenbar/Kestrel/Prefs.png", TAG_DONE);
  // The order of the children fixes the page numbers that replay and tick use: 0 turning, 1 still.
  emblempages_ = roto && still ? MUI_NewObject(MUIC_Group, MUIA_Group_PageMode, TRUE, MUIA_Group_Child, roto,
                                               MUIA_Group_Child, still, TAG_DONE)
                               : nullptr;
  // Without a page group the turning emblem stands alone, and emblempages_ is NULL if that is
  // missing too, hence the checks in replay and tick.
  if (!emblempages_) {
    MUI_DisposeObject(still);
    emblempages_ = roto;
  }
  Object* logo = makelogobutton();

  Object* hold = NewObject(pressarea_->mcc_Class, nullptr, MUIA_PRESS_RMBMODE, PRESSMODE_HOLD, MUIA_Frame,
                           MUIV_Frame_Button, MUIA_Background, MUII_ButtonBack, MUIA_InputMode,
                           MUIV_InputMode_RelVerify, MUIA_FixWidth, 36, MUIA_FixHeight, 24, TAG_DONE);
  Object* toggleswatch = NewObject(pressswatch_->mcc_Class, nullptr, MUIA_PRESS_RMBMODE, PRESSMODE_TOGGLE,
                                   MUIA_COLOURSWATCH_ARGB, 0xFFF0C040, MUIA_COLOURDROP_KIND, MUIV_COLOURDROP_FIELD,
                                   MUIA_Dropable, TRUE, MUIA_Frame, MUIV_Frame_ImageButton, MUIA_FixWidth, 36,
                                   MUIA_FixHeight, 24, TAG_DONE);
  Object* iconrow = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 2, TAG_DONE);
  for (LONG i = 0; i < 3; i++) {
    // The cell is a local of the loop body, so its address is good only during the NewObject call.
    // It points into icons_, a member that outlives build.
    const iconcell cell{icons_.data(), 72, 24 * i, 0, 24, 24};
    // The first icon is a plain push button, the other two keep their state as toggles.
    Object* b = NewObject(iconbutton_->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_ImageButton, MUIA_Background,
                          MUII_ButtonBack, MUIA_InputMode, i == 0 ? MUIV_InputMode_RelVerify : MUIV_InputMode_Toggle,
                          MUIA_PRESS_RMBMODE, PRESSMODE_TOGGLE, MUIA_PRESS_LMBENABLE, TRUE, MUIA_ICONBUTTON_CELL, &cell,
                          MUIA_ICONBUTTON_TOOL, i, TAG_DONE);
    if (iconrow && b) DoMethod(iconrow, OM_ADDMEMBER, b);
  }
  dialobj_ = NewObject(dial_->mcc_Class, nullptr, MUIA_Numeric_Min, 1, MUIA_Numeric_Max, 360, MUIA_Numeric_Value, 136,
                       MUIA_DIAL_MAXDISTANCE, 64, MUIA_DIAL_DISTANCE, 64, MUIA_FixWidth, 110, MUIA_FixHeight, 110,
                       TAG_DONE);
  // RelVerify input makes the countdown act as a button, which the click notification below
  // depends on.
  countdown_ = NewObject(g_->countdownclass->mcc_Class, nullptr, MUIA_FixWidth, 190, MUIA_FixHeight, 96,
                         MUIA_InputMode, MUIV_InputMode_RelVerify, TAG_DONE);
  status_ = MUI_NewObject(MUIC_Text, MUIA_Frame, MUIV_Frame_Text, MUIA_Text_Contents, "", TAG_DONE);

  Object* colours = framed("Colours: drag a swatch onto another, the pop-up or the adjuster",
                           {red, marker, popup_, adjuster});
  Object* opacity = MUI_NewObject(MUIC_Group, MUIA_Frame, MUIV_Frame_Group, MUIA_Group_Spacing, 1, MUIA_Group_Child,
                                  slider, MUIA_Group_Child, bar, TAG_DONE);
  Object* pictures = framed("Position, emblem and badge", {grid_, emblempages_, logo});
  Object* presses = framed("Right button: hold, toggle; icon buttons",
                           {label("hold"), hold, label("toggle"), toggleswatch, iconrow});
  Object* turning = framed("Dial (drag it) and countdown (click it)", {dialobj_, countdown_});
  Object* root = colours && opacity && pictures && presses && turning && status_
                     ? MUI_NewObject(MUIC_Group, MUIA_Group_Child, colours, MUIA_Group_Child, opacity,
                                     MUIA_Group_Child, pictures, MUIA_Group_Child, presses, MUIA_Group_Child, turning,
                                     MUIA_Group_Child, status_, TAG_DONE)
                     : nullptr;
  window_ = root ? MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Kestrel widgets", MUIA_Window_ID,
                                 MAKE_ID('W', 'D', 'G', 'T'), MUIA_Window_LeftEdge, left, MUIA_Window_TopEdge, top,
                                 MUIA_Window_RootObject, root, TAG_DONE)
                 : nullptr;
  if (!window_) {
    for (Object* o : {colours, opacity, pictures, presses, turning, status_}) MUI_DisposeObject(o);
    return false;
  }
  // From here the application owns the window and disposes it, which is why the destructor does
  // not.
  DoMethod(app, OM_ADDMEMBER, window_);
  // One way only: the bar follows the slider, with MUIV_TriggerValue replaced by the new value at
  // each change.
  DoMethod(slider, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, bar, 3, MUIM_Set, MUIA_Numeric_Value,
           MUIV_TriggerValue);
  // The notifications keep the address of the hook, so it is a member and the page must stay in
  // place as long as the objects live.
  statushook_.h_Entry = statusentry;
  statushook_.h_Data = this;
  for (auto [obj, attr] : {std::pair{dialobj_, MUIA_Numeric_Value}, std::pair{dialobj_, MUIA_DIAL_DISTANCE},
                           std::pair{grid_, MUIA_POSITION_VALUE}, std::pair{popup_, MUIA_COLOURSWATCH_ARGB}})
    DoMethod(obj, MUIM_Notify, attr, MUIV_EveryTime, MUIV_Notify_Self, 2, MUIM_CallHook, &statushook_);
  // Closing only hides the window; the object stays with the application.
  DoMethod(window_, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Self, 3, MUIM_Set, MUIA_Window_Open,
           FALSE);
  replayhook_.h_Entry = replayentry;
  replayhook_.h_Data = this;
  // FALSE makes it fire when the button is let go, not when it goes down.
  DoMethod(countdown_, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 2, MUIM_CallHook, &replayhook_);
  replay();
  // Fills the line once by hand, since the notifications report changes and not the starting
  // values.
  showstatus();
  return true;
}

}  // namespace host
