#include "platform/screenbar/prefswindow.h"

#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/area.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/mui.h"
#include "platform/mui/notify.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"

namespace platform::screenbar {

namespace {
// A button marks itself through its user data when released over; poll() reads the mark.
Object* markedbutton(const char* label) {
  // The 3 counts the words after it: MUIM_Set, MUIA_UserData and 1. The mark is not cleared again,
  // as the button is disposed once poll() has acted on it.
  Object* b = MUI_MakeObject(MUIO_Button, IPTR(label));
  if (b) DoMethod(b, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_Set, MUIA_UserData, 1);
  return b;
}

void dispose(Object*& o) {
  if (o) MUI_DisposeObject(o);
  o = nullptr;
}
}  // namespace

bool prefswindow::pressed(Object* button) const {
  IPTR v = 0;
  return button && GetAttr(MUIA_UserData, button, &v) && v;
}

bool prefswindow::open(ULONG id) {
  if (win) {
    IPTR iw = 0;
    GetAttr(MUIA_Window_Window, win, &iw);
    if (auto* w = reinterpret_cast<Window*>(iw)) {
      WindowToFront(w);
      ActivateWindow(w);
    }
    return true;
  }
  Object* app = h.application();
  if (!app) return false;
  title = h.displayname();
  page = h.opensettingspage(id);
  if (!page) return false;
  save = markedbutton("Save");
  use = markedbutton("Use");
  cancel = markedbutton("Cancel");
  Object* gap1 = MUI_MakeObject(MUIO_HSpace, 0);
  Object* gap2 = MUI_MakeObject(MUIO_HSpace, 0);
  Object* row = (save && use && cancel && gap1 && gap2)
                    ? MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_SameSize, TRUE, MUIA_Group_Child,
                                    save, MUIA_Group_Child, gap1, MUIA_Group_Child, use, MUIA_Group_Child, gap2,
                                    MUIA_Group_Child, cancel, TAG_DONE)
                    : nullptr;
  if (!row) {
    for (Object** o : {&save, &use, &cancel, &gap1, &gap2}) dispose(*o);
    h.closesettingspage();
    page = nullptr;
    return false;
  }
  // The module as the host lists it: its preferences picture (ours now, disposed with the
  // window) beside its name. Without either the page stands alone.
  Object* image = h.prefsimage();
  Object* name = title.empty() ? nullptr
                               : MUI_NewObject(MUIC_Text, MUIA_Text_Contents, IPTR(title.c_str()),
                                               MUIA_Text_PreParse, IPTR("\33b"), TAG_DONE);
  Object* header = nullptr;
  if (image || name) {
    header = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, TAG_DONE);
    for (Object* o : {image, name}) {
      if (!o) continue;
      if (header)
        DoMethod(header, OM_ADDMEMBER, o);
      else
        MUI_DisposeObject(o);
    }
  }
  Object* root = MUI_NewObject(MUIC_Group, header ? MUIA_Group_Child : TAG_IGNORE, header, MUIA_Group_Child, page,
                               MUIA_Group_Child, row, TAG_DONE);
  win = root ? MUI_NewObject(MUIC_Window, MUIA_Window_Title, IPTR(title.c_str()), MUIA_Window_CloseGadget, TRUE,
                             MUIA_Window_RootObject, root, TAG_DONE)
             : nullptr;
  if (!win) {
    if (root) {
      DoMethod(root, OM_REMMEMBER, page);  // the page belongs to the host
      MUI_DisposeObject(root);
    } else {
      MUI_DisposeObject(row);
      if (header) MUI_DisposeObject(header);
    }
    save = use = cancel = nullptr;
    h.closesettingspage();
    page = nullptr;
    return false;
  }
  DoMethod(app, OM_ADDMEMBER, win);
  h.onpageclosing([this] { close(); });  // a bar removed takes its page: the window closes first
  SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
  IPTR isopen = 0;
  if (!GetAttr(MUIA_Window_Open, win, &isopen) || !isopen) {
    close();
    return false;
  }
  return true;
}

prefswindow::result prefswindow::poll() {
  if (!win) return none;
  if (pressed(save) || pressed(use)) {
    // Read before close() clears save, since the return value needs it. Save wins when both are
    // marked.
    const bool saving = pressed(save);
    if (saving)
      h.savesettingspage();
    else
      h.usesettingspage();
    writeok = h.lastwriteok();
    close();
    return saving ? saved : used;
  }
  IPTR v = 0;
  const bool closereq = GetAttr(MUIA_Window_CloseRequest, win, &v) && v;
  if (pressed(cancel) || closereq) {
    close();
    return cancelled;
  }
  return none;
}

void prefswindow::close() {
  if (!win) return;
  SetAttrs(win, MUIA_Window_Open, FALSE, TAG_DONE);
  if (Object* app = h.application()) DoMethod(app, OM_REMMEMBER, win);
  Object* root = nullptr;
  GetAttr(MUIA_Window_RootObject, win, reinterpret_cast<IPTR*>(&root));
  if (root) DoMethod(root, OM_REMMEMBER, page);  // the host disposes its page
  MUI_DisposeObject(win);
  win = page = save = use = cancel = nullptr;
  h.onpageclosing(nullptr);
  h.closesettingspage();
}

}  // namespace platform::screenbar
