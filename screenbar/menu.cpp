// The pop-up menu: its items, the per-screen submenus, ticks and hotkey texts, and the actions.
#include "screenbar/menu.h"

#include <cstring>

#include "frame/catalog.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/runtime.h"
#include "frame/textbuffer.h"
#include "grab/grabjob.h"
#include "platform/dos/dos.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"
#include "platform/mui/menu.h"
#include "platform/screenbar/screenbar.h"
#include "screenbar/grabstart.h"
#include "screenbar/sbarinstance.h"
#include "screenbar/statusport.h"

namespace {

constexpr const char* SHORTCUTVARIABLE = "KESTREL_SBAR_UNBROKENMENUSHORTCUTS";

// The rows are indexed by grab type in both buildmenu and grabmenutitles, so their order must
// follow the GRABTYPE_ values. Each code is the type plus one.
struct grabitemtext {
  const char* text;
  LONG catalog;
  LONG code;
};
// By grab type 0..7.
const grabitemtext grabtexts[GRABTYPECOUNT] = {
    {"Grab Screen", 30, MENUCODE_SCREEN},         {"Grab Window(s)", 31, MENUCODE_WINDOW},
    {"Grab Rectangle", 32, MENUCODE_RECTANGLE},   {"Grab Window Rectangle", 33, MENUCODE_WINDOWRECT},
    {"Grab Freehand", 34, MENUCODE_FREEHAND},     {"Grab Ellipse", 35, MENUCODE_ELLIPSE},
    {"Grab Polygon", 36, MENUCODE_POLYGON},       {"ReGrab Rectangle", 37, MENUCODE_REGRAB},
};
// The position is the value stored in job.format. A new name also needs the loop in buildmenu, the
// clamp in menuaction_do and the count in popupmenu changed.
const char* const formatnames[7] = {"PNG", "JPG", "TIFF", "IFF", "IFF DEEP", "SunRaster", "RAW"};

// Builds every item that carries an action code. TAG_IGNORE makes a tag pair drop out, so one tag
// list serves plain, toggle and radio items. With CopyStrings the item keeps its own copy of the
// title, which lets callers pass stack buffers. CommandString, set on plain items, lets the
// shortcut column show a whole hotkey description instead of one letter.
Object* newpair(CONST_STRPTR title, LONG code, IPTR value, bool checkit, IPTR exclude) {
  globalblock* g = currentglobal();
  if (!g || !g->valuepairclass) return nullptr;
  Object* o = NewObject(g->valuepairclass->mcc_Class, nullptr, MUIA_Menuitem_Title, IPTR(title),
                        MUIA_Menuitem_CopyStrings, TRUE, MUIA_VALUEPAIR_FIRST, IPTR(code), MUIA_VALUEPAIR_SECOND,
                        value, checkit ? MUIA_Menuitem_Checkit : TAG_IGNORE, TRUE,
                        checkit ? MUIA_Menuitem_Checked : TAG_IGNORE, FALSE,
                        exclude ? MUIA_Menuitem_Exclude : TAG_IGNORE, exclude,
                        checkit ? TAG_IGNORE : MUIA_Menuitem_CommandString, TRUE, TAG_DONE);
  // MUIM_Menustrip_Popup returns the chosen item's MUIA_UserData. Storing the object there lets
  // popupmenu ask it for its code and value.
  if (o) SetAttrs(o, MUIA_UserData, IPTR(o), TAG_DONE);
  return o;
}

// Skips a NULL child, so buildmenu can go on without checking each item it creates.
void add(Object* parent, Object* child) {
  if (parent && child) DoMethod(parent, OM_ADDMEMBER, IPTR(child));
}

Object* submenu(CONST_STRPTR title) {
  return MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, IPTR(title), MUIA_Menuitem_CopyStrings, TRUE, TAG_DONE);
}

// MUIA_NoNotify keeps the refresh from setting off notifications as if the user had toggled the
// item.
void tick(Object* item, bool on) {
  if (item) SetAttrs(item, MUIA_NoNotify, TRUE, MUIA_Menuitem_Checked, on ? TRUE : FALSE, TAG_DONE);
}

// Ticks item `index` of a radio group (nothing for a value outside it).
void tickradio(Object* const* items, LONG count, LONG index) {
  // Each item is set, not just the chosen one, so ticks from an earlier opening disappear.
  for (LONG i = 0; i < count; i++) tick(items[i], i == index);
}

// The owner of a window: its task's name, or the command of the shell that started it.
void appendowner(textbuffer* buf, Window* w) {
  // The port's signal task is taken as the owner. A window without a UserPort, or a port without a
  // task, adds nothing and leaves the brackets empty.
  MsgPort* port = w->UserPort;
  Task* task = port ? port->mp_SigTask : nullptr;
  if (!task) return;
  // Only an NT_PROCESS task is the start of a Process structure, so pr_CLI may be read only after
  // this test.
  if (task->tc_Node.ln_Type == NT_PROCESS) {
    auto* p = reinterpret_cast<Process*>(task);
    if (auto* cli = static_cast<CommandLineInterface*>(BADDR(p->pr_CLI))) {
      if (auto* name = static_cast<const unsigned char*>(BADDR(cli->cli_CommandName))) {
        // The command name is a BSTR: a length byte, then the characters without a terminator. The
        // bytes 4, L, i, s, t give "List". An empty name falls through to the task's name.
        if (name[0]) {
          // Makes a terminated copy, which appendplain needs. 255 is the most that a length byte
          // can announce.
          textbuf<255> command;
          textappendn(&command, reinterpret_cast<const char*>(name + 1), name[0]);
          appendplain(buf, command.text);
          return;
        }
      }
    }
  }
  appendplain(buf, task->tc_Node.ln_Name ? task->tc_Node.ln_Name : getcatstr("N/A", 47));
}

Object* windowitem(Window* w) {
  textbuf<1023> title;
  // The menu's own formatting codes go in through textcopy and textappend, text from other
  // programs through appendplain. Keeping the two apart is what stops a window title from changing
  // the item's style.
  textcopy(&title, "\33b");
  const char* t = reinterpret_cast<const char*>(w->Title);
  appendplain(&title, t && t[0] ? t : getcatstr("Unnamed", 48));
  // The fields are WORDs and %ld reads a LONG, hence the casts.
  textbuf<80> box;
  textformat(&box, "\33n (%ld/%ld, %ld x %ld) \33P[a0ff0000][\33b", LONG(w->LeftEdge), LONG(w->TopEdge), LONG(w->Width),
             LONG(w->Height));
  textappend(&title, box.text);
  appendowner(&title, w);
  textappend(&title, "\33n]");
  // The Window's address itself is the item's value, which startgrab later takes as its target.
  return menuaction(title.text, MENUCODE_THISWINDOW, IPTR(w));
}

// Call with the IBase lock held, as screenmenus does, because it walks the screen's window list.
// NULL when the submenu cannot be made; the caller then leaves this screen out.
Object* screenitem(Screen* s) {
  textbuf<1023> title;
  textcopy(&title, "\33b");
  const char* t = reinterpret_cast<const char*>(s->DefaultTitle);
  appendplain(&title, t ? t : getcatstr("Unnamed Screen", 46));
  textbuf<60> size;
  textformat(&size, "\33n (%ld x %ld)", LONG(s->Width), LONG(s->Height));
  textappend(&title, size.text);
  Object* sub = submenu(title.text);
  if (!sub) return nullptr;
  DoMethod(sub, MUIM_Menustrip_InitChange);
  textbuf<1023> grab;
  textformat(&grab, "%s (%ld x %ld)", getcatstr("\33bGrab Screen", 30), LONG(s->Width), LONG(s->Height));
  // The first entry grabs the whole screen, with the Screen's address as value. The windows follow
  // below the separator.
  add(sub, menuaction(grab.text, MENUCODE_THISSCREEN, IPTR(s)));
  add(sub, menuaction(reinterpret_cast<CONST_STRPTR>(NM_BARLABEL), MENUCODE_NONE, 0));
  for (Window* w = s->FirstWindow; w; w = w->NextWindow) add(sub, windowitem(w));
  DoMethod(sub, MUIM_Menustrip_ExitChange);
  return sub;
}

// Only the first character counts: "1" and "12" turn the mode on, "0" and "yes" do not. A missing
// variable makes GetVar return -1, which means off. GVF_GLOBAL_ONLY passes over variables local to
// a shell.
bool shortcutmode() {
  char buf[2] = {0, 0};
  if (GetVar(SHORTCUTVARIABLE, buf, 2, GVF_GLOBAL_ONLY) < 0) return false;
  return buf[0] >= '1' && buf[0] <= '9';
}

// Any value other than 0 becomes 0, so a flag toggled here ends up as exactly 0 or 1.
WORD invert(WORD v) { return v ? 0 : 1; }

}  // namespace

// Only the escape character itself is dropped. What followed it stays as ordinary text, so escape,
// b, "Work" becomes "bWork". NULL adds nothing.
void appendplain(textbuffer* buf, const char* text) {
  if (!text) return;
  for (const char* p = text; *p; p++)
    if (*p != '\33') textappendchar(buf, *p);
}

Object* menuaction(CONST_STRPTR title, LONG code, IPTR value) { return newpair(title, code, value, false, 0); }

Object* menutoggle(CONST_STRPTR title, LONG code, IPTR value) { return newpair(title, code, value, true, 0); }

// The exclude mask has a bit for every sibling except the item itself: index 2 gives all bits but
// the one worth 4. Bit n means the nth entry of the submenu, so radio items must be added in index
// order with nothing in front of them.
Object* menuradio(CONST_STRPTR title, LONG code, LONG index) {
  return newpair(title, code, IPTR(index), true, IPTR(~(1u << index)));
}

// NM_BARLABEL is a marker and not a text; it turns the item into a separator line.
Object* menubar() {
  return MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, NM_BARLABEL, TAG_DONE);
}

void setmenushortcut(Object* item, CONST_STRPTR text) {
  if (item) SetAttrs(item, MUIA_Menuitem_Shortcut, IPTR(text), TAG_DONE);
}

// Keeps pointers to the items that popupmenu will tick or retitle. No setting is read here, so all
// ticks are off until the first opening.
void buildmenu(sbarinstance* data) {
  globalblock* g = currentglobal();
  data->strip = MUI_NewObject(MUIC_Menustrip, TAG_DONE);
  data->grabmenu = data->strip ? MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, IPTR(getcatstr("Grab", 14)), TAG_DONE) : nullptr;
  if (!data->grabmenu) return;
  add(data->strip, data->grabmenu);
  Object* m = data->grabmenu;

  Object* delay = menuaction(getcatstr("Grab Delay", 15), MENUCODE_NONE, 0);
  for (LONG i = 0; i < 11; i++) {
    // The entries run parallel to the table behind delayseconds: entry 5 stands for 10 seconds.
    data->delayitems[i] = menuradio(g ? g->delaynames[i] : "", MENUCODE_DELAY, i);
    add(delay, data->delayitems[i]);
  }
  add(m, delay);

  Object* quick = submenu(getcatstr("Quick Options", 16));
  add(quick, data->pointeritem = menutoggle(getcatstr("Grab Mouse-Pointer", 17), MENUCODE_GRABPOINTER, 0));
  add(quick, data->shadowsitem = menutoggle(getcatstr("Grab Window Shadows", 18), MENUCODE_WINDOWSHADOWS, 0));
  add(quick, data->previewitem = menutoggle(getcatstr("Show Preview", 19), MENUCODE_PREVIEW, 0));
  add(quick, data->countdownitem = menutoggle(getcatstr("Show Countdown", 20), MENUCODE_COUNTDOWN, 0));
  // popupmenu ticks these by position, 0 for the script up to 4 for the overlay, so a change of
  // order must be made there too.
  const struct {
    const char* text;
    LONG catalog, code;
  } options[5] = {{"Use Grabscript", 25, MENUCODE_USESCRIPT},
                  {"Use Shutter Sound", 26, MENUCODE_SHUTTERSOUND},
                  {"Use Countdown Sound", 27, MENUCODE_COUNTDOWNSOUND},
                  {"Use Watermark", 28, MENUCODE_WATERMARK},
                  {"Use Overlay-Text", 29, MENUCODE_OVERLAY}};
  for (int i = 0; i < 5; i++)
    add(quick, data->optionitems[i] = menutoggle(getcatstr(options[i].text, options[i].catalog), options[i].code, 0));
  Object* notify = submenu(getcatstr("Show Notification", 220));
  // The index is stored as job.notifyerrorsonly, so entry 0 must stay "Always" and entry 1 the
  // errors-only choice.
  add(notify, data->notifyitems[0] = menuradio(getcatstr("Always", 221), MENUCODE_NOTIFY, 0));
  add(notify, data->notifyitems[1] = menuradio(getcatstr("On Errors Only", 222), MENUCODE_NOTIFY, 1));
  add(quick, notify);
  Object* format = submenu(getcatstr("Image Format", 211));
  for (LONG i = 0; i < 7; i++) add(format, data->formatitems[i] = menuradio(formatnames[i], MENUCODE_FORMAT, i));
  add(quick, format);
  Object* iris = submenu(getcatstr("Show Iris Animation", 21));
  add(iris, data->irisitems[0] = menuradio(getcatstr("Never", 22), MENUCODE_IRIS, 0));
  add(iris, data->irisitems[1] = menuradio(getcatstr("Always", 23), MENUCODE_IRIS, 1));
  add(iris, data->irisitems[2] = menuradio(getcatstr("Automatic, depending on available Video-Memory", 24), MENUCODE_IRIS, 2));
  add(quick, iris);
  add(m, quick);

  add(m, menubar());
  // Stops short of ReGrab, which gets its own section between separators below.
  for (int t = 0; t < GRABTYPE_REGRAB; t++)
    add(m, data->grabitems[t] = menuaction(getcatstr(grabtexts[t].text, grabtexts[t].catalog), grabtexts[t].code, 0));
  add(m, menubar());
  data->grabitems[GRABTYPE_REGRAB] = menuaction(getcatstr(grabtexts[7].text, grabtexts[7].catalog), MENUCODE_REGRAB, 0);
  if (data->grabitems[GRABTYPE_REGRAB]) SetAttrs(data->grabitems[GRABTYPE_REGRAB], MUIA_Menuitem_Enabled, FALSE, TAG_DONE);
  add(m, data->grabitems[GRABTYPE_REGRAB]);
  add(m, menubar());
  add(m, menuaction(getcatstr("Open Kestrel Drawer", 38), MENUCODE_OPENDRAWER, 0));
  add(m, menubar());
}

void freescreenmenus(sbarinstance* data) {
  while (screenmenunode* n = data->screenmenus) {
    // The list head moves on before the node is freed, since the next pointer lies inside the
    // node.
    data->screenmenus = n->next;
    // The submenu is taken out of the menu before it is disposed; otherwise the menu would keep a
    // child that no longer exists.
    if (data->grabmenu) DoMethod(data->grabmenu, OM_REMMEMBER, IPTR(n->submenu));
    MUI_DisposeObject(n->submenu);
    taskfree(n);
  }
}

LONG screenmenus(sbarinstance* data) {
  if (!data->grabmenu) return 0;
  // InitChange and ExitChange enclose the whole rebuild, so MUI updates the menu once and not for
  // each submenu.
  DoMethod(data->grabmenu, MUIM_Menustrip_InitChange);
  freescreenmenus(data);
  // tail points at the link to fill next, which keeps the nodes in the order of the screen list.
  screenmenunode** tail = &data->screenmenus;
  // Held over the whole walk, so neither the screens nor the windows listed by screenitem can
  // change meanwhile.
  const ULONG lock = LockIBase(0);
  if (IntuitionBase* ib = platform::intuitionbase()) {
    for (Screen* s = ib->FirstScreen; s; s = s->NextScreen) {
      Object* sub = screenitem(s);
      if (!sub) continue;
      auto* n = static_cast<screenmenunode*>(taskalloc(sizeof(screenmenunode)));
      // A submenu without a node could not be found and removed at the next rebuild, so it is
      // disposed before it ever enters the menu.
      if (!n) {
        MUI_DisposeObject(sub);
        continue;
      }
      n->submenu = sub;
      *tail = n;
      tail = &n->next;
      add(data->grabmenu, sub);
    }
  }
  UnlockIBase(lock);
  DoMethod(data->grabmenu, MUIM_Menustrip_ExitChange);
  return 0;
}

// Builds each title anew from the catalog text, so repeated calls do not pile up hotkeys. A type
// with a hotkey reads like "Grab Screen (ctrl alt s)"; one with an empty description shows the
// label alone.
LONG grabmenutitles(sbarinstance* data) {
  for (int t = 0; t < GRABTYPECOUNT; t++) {
    textbuf<200> title;
    textcopy(&title, "\33l");
    textappend(&title, getcatstr(grabtexts[t].text, grabtexts[t].catalog));
    if (data->types[t].hotkeytext[0]) {
      textappend(&title, " (\33b\33r");
      appendplain(&title, data->types[t].hotkeytext);
      textappend(&title, "\33n)");
    }
    if (data->grabitems[t]) SetAttrs(data->grabitems[t], MUIA_Menuitem_Title, IPTR(title.text), TAG_DONE);
  }
  return 0;
}

void showcompositingitems(sbarinstance* data, bool compositing) {
  // Enabled again on a compositing screen, so a bar moved to one gets them back.
  for (Object* item : {data->grabitems[GRABTYPE_WINDOW], data->shadowsitem})
    if (item) SetAttrs(item, MUIA_Menuitem_Enabled, compositing ? TRUE : FALSE, TAG_DONE);
}

// Settings change only in the button's instance data; the ticks follow at the next popupmenu. The
// grab codes use _screen(obj), so the object must be set up by MUI when they are carried out.
LONG menuaction_do(Object* obj, sbarinstance* data, LONG code, IPTR value) {
  grabjob& job = data->job;
  switch (code) {
    case MENUCODE_NONE: break;
    case MENUCODE_SCREEN:
    case MENUCODE_WINDOW:
    case MENUCODE_RECTANGLE:
    case MENUCODE_WINDOWRECT:
    case MENUCODE_FREEHAND:
    case MENUCODE_ELLIPSE:
    case MENUCODE_POLYGON:
    case MENUCODE_REGRAB:
    case MENUCODE_THISSCREEN:
    // The menu codes 1 to 10 are startgrab's own action codes and pass through unchanged, so the
    // two numberings must stay equal.
    case MENUCODE_THISWINDOW: startgrab(obj, data, code, _screen(obj), value); break;
    case MENUCODE_GRABPOINTER: job.grabpointer = invert(job.grabpointer); break;
    case MENUCODE_WINDOWSHADOWS: job.windowshadows = invert(job.windowshadows); break;
    // Clamped to the delay table: -3 becomes 0 and 42 becomes 10.
    case MENUCODE_DELAY: data->delayindex = LONG(value) < 0 ? 0 : LONG(value) > 10 ? 10 : LONG(value); break;
    case MENUCODE_PREVIEW: job.preview = invert(job.preview); break;
    case MENUCODE_COUNTDOWN: job.countdownwindow = invert(job.countdownwindow); break;
    case MENUCODE_NOTIFY: job.notifyerrorsonly = WORD(value); break;
    case MENUCODE_IRIS: job.iris = WORD(value); break;
    case MENUCODE_FORMAT: job.format = WORD(LONG(value) < 0 ? 0 : LONG(value) > 6 ? 6 : LONG(value)); break;
    case MENUCODE_USESCRIPT: job.usescript = invert(job.usescript); break;
    case MENUCODE_SHUTTERSOUND: job.shuttersound = invert(job.shuttersound); break;
    case MENUCODE_COUNTDOWNSOUND: data->countdownsoundflag = invert(data->countdownsoundflag); break;
    case MENUCODE_WATERMARK: job.watermark = invert(job.watermark); break;
    case MENUCODE_OVERLAY: job.overlay = invert(job.overlay); break;
    case MENUCODE_OPENDRAWER: opendrawerindesktop(data->savedrawer); break;
    default: break;
  }
  return 0;
}

// Refreshes everything that may have changed since the last opening, shows the menu and carries
// out the choice before it returns.
LONG popupmenu(Object* obj, sbarinstance* data) {
  if (!data->strip) return 0;
  screenmenus(data);
  const grabjob& job = data->job;
  // Clamps as delayseconds does, so the ticked entry is the delay a grab would really use: an
  // index of 15 ticks entry 10, 60 seconds.
  tickradio(data->delayitems, 11, data->delayindex < 0 ? 0 : data->delayindex > 10 ? 10 : data->delayindex);
  tick(data->countdownitem, job.countdownwindow);
  tickradio(data->irisitems, 3, job.iris);
  tickradio(data->formatitems, 7, job.format);
  tick(data->optionitems[0], job.usescript);
  tick(data->optionitems[1], job.shuttersound);
  tick(data->optionitems[2], data->countdownsoundflag);
  tick(data->optionitems[3], job.watermark);
  tick(data->optionitems[4], job.overlay);
  tick(data->pointeritem, job.grabpointer);
  tick(data->shadowsitem, job.windowshadows);
  tickradio(data->notifyitems, 2, job.notifyerrorsonly);
  // Read at each opening, so the mode may change between two of them. Each branch therefore also
  // undoes the other: this one resets the titles to the bare label, the other clears the
  // shortcuts.
  if (shortcutmode()) {
    for (int t = 0; t < GRABTYPECOUNT; t++) {
      if (data->grabitems[t])
        SetAttrs(data->grabitems[t], MUIA_Menuitem_Title, IPTR(getcatstr(grabtexts[t].text, grabtexts[t].catalog)), TAG_DONE);
      textbuf<HOTKEYTEXTSIZE> plain;
      appendplain(&plain, data->types[t].hotkeytext);
      setmenushortcut(data->grabitems[t], plain.text);
    }
  } else {
    for (Object* item : data->grabitems) setmenushortcut(item, nullptr);
    grabmenutitles(data);
  }
  tick(data->previewitem, job.preview);
  DoMethod(obj, MUIM_SCREENBAR_MENUOPEN);
  // Popup takes screen coordinates: the button's box is in its window.
  LONG x = _left(obj), y = _top(obj) + _height(obj);
  // A button at 10, 2 with height 12 in a window at 100, 30 opens its menu at 110, 44, just below
  // the button.
  if (Window* w = _window(obj)) {
    x += w->LeftEdge;
    y += w->TopEdge;
  }
  auto* item = reinterpret_cast<Object*>(DoMethod(data->strip, MUIM_Menustrip_Popup, IPTR(obj), 0, x, y));
  // NULL means the menu was left without a choice. MENUCLOSED is still sent below, so each
  // MENUOPEN gets its counterpart.
  if (item) {
    // Starting from 0, a failed GetAttr leaves MENUCODE_NONE, which does nothing.
    IPTR code = 0, value = 0;
    GetAttr(MUIA_VALUEPAIR_FIRST, item, &code);
    GetAttr(MUIA_VALUEPAIR_SECOND, item, &value);
    menuaction_do(obj, data, LONG(code), value);
  }
  DoMethod(obj, MUIM_SCREENBAR_MENUCLOSED);
  return 0;
}
