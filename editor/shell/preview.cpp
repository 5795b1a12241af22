// The preview host: the grab opens in the editor in an application of its own, and "Save" hands
// the edited picture back to the save step (with the path the person may have changed).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/canvas/canvas.h"
#include "editor/shell/paintclass.h"
#include "editor/shell/paintids.h"
#include "frame/builders.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/library.h"
#include "frame/runtime.h"
#include "grab/iris.h"
#include "grab/preview.h"
#include "platform/asl/asl.h"
#include "platform/exec/exec.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/menu.h"
#include "platform/mui/request.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "screenbar/settingspage.h"
#include "widgets/logobutton.h"

namespace {

// Runs a complete MUI application around one editor object and reports whether the grab should
// still be saved. The GUI is built bottom up, then notifications turn buttons and window events
// into return IDs, and one input loop acts on these until the person saves or quits. The picture
// record changes hands on the way: its pixels are freed once the application exists, and only a
// successful save puts a new buffer in. At the end the application goes first, with the editor
// inside it, and the class after it.
constexpr LONG PREVIEW_SAVE = LONG(0x800EBA1A);
constexpr LONG PREVIEW_ABOUT = 2;
constexpr LONG PREVIEW_MUI = 3;
// Counted without the terminating zero, so the caller's path buffer must hold 1024 bytes.
constexpr LONG PREVIEWPATHMAX = 1023;

// MUI hands a chosen item's user data back from the input loop as a return ID, so menu items need
// no notification of their own.
Object* menuentry(CONST_STRPTR title, CONST_STRPTR shortcut, IPTR userdata) {
  return MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, IPTR(title), MUIA_Menuitem_Shortcut, IPTR(shortcut),
                       MUIA_UserData, userdata, TAG_DONE);
}

// A large grab makes the editor's window larger than its screen, with Save and Abort off the
// edge: the window is opened again at the screen's size (the canvas scrolls).
IPTR attr(Object* obj, ULONG id) {
  IPTR v = 0;
  GetAttr(id, obj, &v);
  return v;
}

void fitonscreen(Object* win) {
  // MUI gives a Window pointer only while the window is open, so this must run after opening; if
  // opening failed, nothing is done.
  auto* w = reinterpret_cast<Window*>(attr(win, MUIA_Window_Window));
  Screen* s = w ? w->WScreen : nullptr;
  if (!s || (w->Width <= s->Width && w->Height <= s->Height)) return;
  // The inner size leaves out the borders: on a screen 1024 wide with borders of 4 and 18, at most
  // 1002 remain. Both sizes are worked out before the window closes, because w is no longer valid
  // after that.
  const LONG innerw = std::min<LONG>(LONG(attr(win, MUIA_Window_Width)), s->Width - w->BorderLeft - w->BorderRight);
  const LONG innerh = std::min<LONG>(LONG(attr(win, MUIA_Window_Height)), s->Height - w->BorderTop - w->BorderBottom);
  SetAttrs(win, MUIA_Window_Open, FALSE, TAG_DONE);
  SetAttrs(win, MUIA_Window_LeftEdge, 0, MUIA_Window_TopEdge, 0, MUIA_Window_Width, innerw, MUIA_Window_Height, innerh,
           TAG_DONE);
  SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
}

}  // namespace

// TRUE tells the caller to save: picture then holds either the untouched grab, when the GUI could
// not be made, or a new buffer from taskalloc that the caller owns. FALSE means the person quit or
// the task was cancelled, and picture->pixels is NULL. outpath is rewritten only on Save.
BOOL previewwindow(STRPTR outpath, previewpicture* picture) {
  MUI_CustomClass* cls = makepaintclass();
  if (!cls) return TRUE;  // no editor: the grab is saved as it came
  // The information window's picture button opens the module's web page through the settings
  // page's hook (action 1, no bar instance), as the page's own picture button does.
  Hook pagehook{};
  // The hook lives on the stack, which is enough because the application that may call it is
  // disposed of before this function returns.
  pagehook.h_Entry = prefshook;
  pagehook.h_Data = currentglobal();

  Object* editor = NewObject(cls->mcc_Class, nullptr, MUIA_PAINTCLASS_PIXELS, IPTR(picture->pixels),
                             MUIA_PAINTCLASS_WIDTH, IPTR(picture->width), MUIA_PAINTCLASS_HEIGHT, IPTR(picture->height),
                             MUIA_PAINTCLASS_DATADIR, IPTR("SYS:Data/Screenbar/Kestrel/"), MUIA_PAINTCLASS_LAYERCOUNT, 1,
                             TAG_DONE);
  Object* pathstring = stringgadget(outpath, PREVIEWPATHMAX + 1);
  Object* pathfield = MUI_NewObject(MUIC_Popasl, MUIA_Popstring_String, IPTR(pathstring), MUIA_Popstring_Button,
                                    IPTR(MUI_MakeObject(MUIO_PopButton, MUII_PopFile)), ASLFR_TitleText,
                                    IPTR("Select a File"), TAG_DONE);
  Object* save = framedtextbutton("Save", 0);
  Object* abort = framedtextbutton("Abort", 0);
  Object* row = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_VertWeight, 0, MUIA_Group_Child, IPTR(rowlabel("Save", nullptr)),
                              MUIA_Group_Child, IPTR(pathfield), MUIA_Group_Child, IPTR(hspacefixed(3)), MUIA_Group_Child,
                              IPTR(save), MUIA_Group_Child, IPTR(hspacefixed(3)), MUIA_Group_Child, IPTR(abort),
                              MUIA_Group_Child, IPTR(space2(0)), TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Spacing, 0, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0,
                               MUIA_InnerBottom, 0, MUIA_Frame, 9, MUIA_Background, 0x23, MUIA_Group_Child, IPTR(row),
                               MUIA_Group_Child, IPTR(editor), TAG_DONE);
  // The border scroller attributes must be given at creation for objects inside the window to be
  // able to put scrollers in its frame.
  Object* main = MUI_NewObject(MUIC_Window, MUIA_Window_Title, IPTR("Kestrel Preview"), MUIA_Window_ID,
                               MAKE_ID('T', 'A', 'L', '3'), MUIA_Window_AppWindow, TRUE,
                               MUIA_Window_UseBottomBorderScroller, TRUE, MUIA_Window_UseRightBorderScroller, TRUE,
                               MUIA_Window_RootObject, IPTR(root), TAG_DONE);
  Object* logo = makelogobutton();
  Object* ok = framedtextbutton("\033bOk", 0);
  Object* info = MUI_NewObject(
      MUIC_Window, MUIA_Window_Title, IPTR("Information"), MUIA_Window_RootObject,
      IPTR(MUI_NewObject(MUIC_Group, MUIA_Group_Child, IPTR(logo), MUIA_Group_Child,
                         IPTR(MUI_NewObject(MUIC_Text, MUIA_Text_PreParse, IPTR("\033c"), MUIA_Text_Contents,
                                            IPTR("\033bKestrel.sbar\033n\n1.662 (14.03.21)\n\nGrabs the screen, windows and "
                                                 "shapes, and edits the grab before it is saved."),
                                            TAG_DONE)),
                         MUIA_Group_Child, IPTR(ok), TAG_DONE)),
      MUIA_Window_DefaultObject, IPTR(ok), MUIA_Window_ActiveObject, IPTR(ok), TAG_DONE);
  // Quit carries the same ID as the Abort button and the close gadget, so all three lead to the
  // same question in the loop.
  Object* project = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, IPTR("Project"), MUIA_Family_Child,
                                  IPTR(menuentry("About...", "?", PREVIEW_ABOUT)), MUIA_Family_Child,
                                  IPTR(MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, NM_BARLABEL, TAG_DONE)),
                                  MUIA_Family_Child, IPTR(menuentry("Quit", "Q", IPTR(MUIV_Application_ReturnID_Quit))),
                                  TAG_DONE);
  Object* settings = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, IPTR("Settings"), MUIA_Family_Child,
                                   IPTR(menuentry("MUI...", nullptr, PREVIEW_MUI)), TAG_DONE);
  Object* strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child, IPTR(project), MUIA_Family_Child, IPTR(settings), TAG_DONE);
  // Once made, the application owns both windows, everything in them and the menu strip; disposing
  // of it frees them all.
  Object* app = (editor && main && info)
                    ? MUI_NewObject(MUIC_Application, MUIA_Application_Title, IPTR("Kestrel Preview"),
                                    MUIA_Application_Version, IPTR("$VER: " KESTREL_VSTRING), MUIA_Application_Description,
                                    IPTR("Kestrel grabs Everything!"), MUIA_Application_Base, IPTR("MARLIN"),
                                    MUIA_Application_UseCommodities, FALSE, MUIA_Application_Menustrip, IPTR(strip),
                                    MUIA_Application_Window, IPTR(main), MUIA_Application_Window, IPTR(info), TAG_DONE)
                    : nullptr;
  if (!app) {
    // What was made goes again; the grab is saved unedited.
    for (Object* o : {strip, info, main}) if (o) MUI_DisposeObject(o);
    if (!main) {
      if (root) MUI_DisposeObject(root);
      else for (Object* o : {row, editor}) if (o) MUI_DisposeObject(o);
    }
    freepaintclass(cls);
    return TRUE;
  }
  // The editor keeps its own copy in its first layer.
  taskfree(picture->pixels);
  // From here on there is no original to fall back on; NULL keeps the freed block from being used
  // again.
  picture->pixels = nullptr;

  // A close request only reports the click. The window stays open until the loop has ended, so the
  // person can still answer no.
  DoMethod(main, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, IPTR(app), 2, MUIM_Application_ReturnID,
           IPTR(MUIV_Application_ReturnID_Quit));
  if (abort) DoMethod(abort, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(app), 2, MUIM_Application_ReturnID,
                      IPTR(MUIV_Application_ReturnID_Quit));
  if (save) DoMethod(save, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(app), 2, MUIM_Application_ReturnID, IPTR(PREVIEW_SAVE));
  // The information window is closed by the notification itself, without a return ID, so the loop
  // never hears of it.
  if (ok) DoMethod(ok, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(info), 3, MUIM_Set, MUIA_Window_Open, FALSE);
  DoMethod(info, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, IPTR(info), 3, MUIM_Set, MUIA_Window_Open, FALSE);
  // The 4 counts the method, the hook and the two values after it; MUI passes the hook a pointer
  // to those two values.
  if (logo) DoMethod(logo, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(logo), 4, MUIM_CallHook, IPTR(&pagehook), 0, 1);

  SetAttrs(main, MUIA_Window_Open, TRUE, TAG_DONE);
  fitonscreen(main);
  bool decided = false, saving = false;
  // MUI reads this as the signals that arrived and writes back those to wait for, so it starts at
  // 0 and must be kept between rounds.
  ULONG sigs = 0;
  while (!decided) {
    const LONG id = LONG(DoMethod(app, MUIM_Application_NewInput, IPTR(&sigs)));
    if (id == MUIV_Application_ReturnID_Quit) {
      // The left button gives 1 and the right one 0. A requester that cannot be opened also gives
      // 0, so editing goes on rather than the picture being lost.
      const LONG answer = MUI_RequestA(app, main, 0, "Kestrel Preview", "Yes, Quit|Geez no!",
                                       "Do you really want to quit Image editing without saving?", nullptr);
      if (answer == 1) decided = true;
    } else if (id == PREVIEW_SAVE) {
      IPTR text = 0;
      GetAttr(MUIA_String_Contents, pathstring, &text);
      // A longer text is cut at 1023 bytes, which leaves room for the zero written after the copy.
      const size_t n = text ? strnlen(reinterpret_cast<const char*>(text), PREVIEWPATHMAX) : 0;
      std::memcpy(outpath, text ? reinterpret_cast<const char*>(text) : "", n);
      outpath[n] = 0;
      IPTR w = 0, h = 0;
      // The size is asked for at save time, as it need not be that of the original grab any more.
      GetAttr(MUIA_CANVAS_WIDTH, editor, &w);
      GetAttr(MUIA_CANVAS_HEIGHT, editor, &h);
      // The buffer has one spare column and row: a 640 by 480 picture gets 641 * 4 * 481 = 1233284
      // bytes.
      auto* out = (w > 0 && h > 0) ? static_cast<uint32_t*>(taskalloc(size_t(w + 1) * 4 * size_t(h + 1))) : nullptr;
      if (out) {
        LONG width = LONG(w), height = LONG(h);
        // Width and height go in by address, and the values found there after the call are the
        // ones handed to the caller.
        DoMethod(editor, MUIM_PAINTCLASS_GETIMAGE, IPTR(-2), IPTR(out), IPTR(&width), IPTR(&height), 1);
        // Ownership of the buffer passes to the caller here; it comes from taskalloc, as it must,
        // since the pixels are released with taskfree.
        picture->pixels = out;
        picture->width = width;
        picture->height = height;
        decided = saving = true;
      } else {
        // Nothing is lost: the editor stays open with the picture, and the person is told.
        DisplayBeep(nullptr);
        MUI_RequestA(app, main, 0, "Kestrel Preview", "*Ok",
                     "There is not enough memory to hand the picture over.\nClose other programs and save again.",
                     nullptr);
      }
    } else if (id == PREVIEW_ABOUT) {
      SetAttrs(info, MUIA_Window_Open, TRUE, TAG_DONE);
    } else if (id == PREVIEW_MUI) {
      DoMethod(app, MUIM_Application_OpenConfigWindow, 0);
    }
    // Leaving here avoids one more Wait, which could sleep until some unrelated signal came.
    if (decided) break;
    // Zero signals mean MUI has more input queued, so the loop asks again at once instead of
    // waiting.
    if (sigs) {
      const ULONG got = Wait(sigs | SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D);
      if (got & SIGBREAKF_CTRL_C) break;  // cancelled without a question
      if (got & SIGBREAKF_CTRL_D) runiris(nullptr, "", nullptr);
      // The break signals are handled here, so only the remaining ones are passed to MUI in the
      // next round.
      sigs = got & ~(SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D);
    }
  }
  SetAttrs(main, MUIA_Window_Open, FALSE, TAG_DONE);
  MUI_DisposeObject(app);
  // The class can go only now, since the editor made from it was freed together with the
  // application.
  freepaintclass(cls);
  if (!saving) picture->pixels = nullptr;
  return saving ? TRUE : FALSE;
}
