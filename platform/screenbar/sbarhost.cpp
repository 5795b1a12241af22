#include "platform/screenbar/sbarhost.h"

#include <algorithm>
#include <cstring>

#include "platform/exec/exec.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"

namespace platform::screenbar {

namespace {

// The relay: a Notify object whose one method hands the bar signal to its host, so that the
// application's input round delivers it to every bar with the bar's own id.
IPTR relaydispatch(IClass* cl, Object* obj, Msg msg) {
  if (msg->MethodID == MUIM_SCREENBAR_SIGNAL) {
    if (sbarhost* h = *INST_DATA<sbarhost*>(cl, obj)) h->deliversignal();
    return 0;
  }
  return DoSuperMethodA(cl, obj, msg);
}

constexpr LONG BARMARGIN = 4;  // pixels between the bar's button and the screen's right edge

}  // namespace

IPTR sbarhost::bardispatch(IClass* cl, Object* obj, Msg msg) {
  // The host is found through the class, not a global: cl_UserData leads to the MUI_CustomClass,
  // whose mcc_UserData makesubclass() set to the host.
  auto* mc = reinterpret_cast<MUI_CustomClass*>(cl->cl_UserData);
  auto* h = mc ? static_cast<sbarhost*>(mc->mcc_UserData) : nullptr;
  // Read as full words: word 0 is the method, word 1 the cfgid and word 2 the storage pointer.
  const IPTR* w = reinterpret_cast<const IPTR*>(msg);
  switch (msg->MethodID) {
    case MUIM_GetConfigItem: {
      const configitem* it = h ? h->items.find(ULONG(w[1])) : nullptr;
      auto* storage = reinterpret_cast<IPTR*>(w[2]);
      // An item that is not in the store answers FALSE here; the superclass is not asked.
      if (!it || !storage) return FALSE;
      *storage = it->text ? reinterpret_cast<IPTR>(it->value.c_str()) : IPTR(it->number);
      return TRUE;
    }
    case MUIM_SCREENBAR_MENUOPEN:
    case MUIM_SCREENBAR_MENUCLOSED:
      if (h) {
        // Stays 0 for a button that is not in the list: a scratch object, or a bar that addbar()
        // is still building.
        ULONG id = 0;
        for (const sbarbar& b : h->list)
          if (b.button == obj) id = b.id;
        h->menus.push_back({id, msg->MethodID});
      }
      break;
  }
  return DoSuperMethodA(cl, obj, msg);
}

bool sbarhost::makesubclass() {
  if (sub) return true;
  if (!mcc) return false;
  sub = MUI_CreateCustomClass(nullptr, nullptr, mcc, 0, bardispatch);
  if (!sub) return false;
  sub->mcc_UserData = this;
  return true;
}

sbarhost::sbarhost(std::string storename) : items(std::move(storename)) {}

sbarhost::~sbarhost() {
  closemodule();
  mcc = nullptr;
}

bool sbarhost::openmodule(const char* libname, ULONG version) {
  // A class set by useclass() counts as open too: the answer is TRUE and no library is loaded.
  if (mcc) return true;
  if (!libname) return false;
  base = OpenLibrary(libname, version);
  if (!base) return false;
  using mccqueryfn = APTR (*)(Library*, LONG);
  auto query = libvector<mccqueryfn>(base, LIBV_USER);
  mcc = query ? static_cast<MUI_CustomClass*>(query(base, 0)) : nullptr;
  if (!mcc || !mcc->mcc_Class) {
    // mcc marks a class as in use, so it must be null again or the next call would report success.
    mcc = nullptr;
    CloseLibrary(base);
    base = nullptr;
    return false;
  }
  return true;
}

bool sbarhost::useclass(MUI_CustomClass* c) {
  // base stays null on this path, so closemodule() forgets the class without closing a library.
  if (mcc || !c || !c->mcc_Class) return false;
  mcc = c;
  return true;
}

void sbarhost::closemodule() {
  if (page) {
    if (std::function<void()> fn = pageclosing) fn();
  }
  closesettingspage();
  while (!list.empty()) removebar(list.back().id);
  dropapplication();
  if (sub) MUI_DeleteCustomClass(sub);  // before the module's class can go
  sub = nullptr;
  mcc = nullptr;
  if (base) {
    CloseLibrary(base);
    base = nullptr;
  }
}

bool sbarhost::makeapplication() {
  if (app) return true;
  app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Screenbar", MUIA_Application_Base, "SCREENBAR",
                      TAG_DONE);
  if (!app) return false;
  // The new application gets the stored items once; from then on publish() sends only the changed
  // ones.
  items.pushto(app);
  relayclass = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, sizeof(sbarhost*), relaydispatch);
  relay = relayclass ? NewObjectA(relayclass->mcc_Class, nullptr, nullptr) : nullptr;
  // AllocSignal(-1) takes any free bit and answers -1 when there is none. A missing relay gives -1
  // as well, so one test covers every failure.
  sigbit = relay ? AllocSignal(-1) : -1;
  if (sigbit < 0) {
    dropapplication();
    return false;
  }
  *INST_DATA<sbarhost*>(relayclass->mcc_Class, relay) = this;
  // The node is a member because MUI keeps it linked until RemInputHandler. It takes a mask, where
  // the screen takes the bit number: bit 17 becomes 0x20000 here and stays 17 in BarSignal.
  relaynode = MUI_InputHandlerNode{};
  relaynode.ihn_Object = relay;
  relaynode.ihn_Signals = 1u << sigbit;
  relaynode.ihn_Method = MUIM_SCREENBAR_SIGNAL;
  DoMethod(app, MUIM_Application_AddInputHandler, &relaynode);
  return true;
}

void sbarhost::dropapplication() {
  if (app && relay) DoMethod(app, MUIM_Application_RemInputHandler, &relaynode);
  if (app) MUI_DisposeObject(app);
  app = nullptr;
  if (relay) DisposeObject(relay);
  relay = nullptr;
  if (relayclass) MUI_DeleteCustomClass(relayclass);
  relayclass = nullptr;
  if (sigbit >= 0) {
    // Clears an arrival still pending, so that the next owner of the bit does not see a stale
    // signal.
    SetSignal(0, 1u << sigbit);
    FreeSignal(sigbit);
  }
  sigbit = -1;
}

ULONG sbarhost::addbar(const TagItem* tags, Screen* screen) {
  if (!makesubclass() || !makeapplication()) return 0;
  sbarbar b;
  b.id = nextid;
  b.screen = screen ? platform::lockscreen(screen) : LockPubScreen(nullptr);
  if (!b.screen) return 0;
  // The bar's own ports hang on this bit, read when the button is set up.
  b.screen->BarSignal = sigbit;
  b.button = NewObjectA(sub->mcc_Class, nullptr, const_cast<TagItem*>(tags));
  const LONG height = b.screen->BarHeight + 1;
  b.window = b.button ? MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_LeftEdge,
                                      LONG(b.screen->Width - height - BARMARGIN), MUIA_Window_TopEdge, 0,
                                      MUIA_Window_Height, height, MUIA_Window_Activate, FALSE,
                                      MUIA_Window_Screen, b.screen, MUIA_Window_RootObject, b.button, TAG_DONE)
                      : nullptr;
  if (!b.window) {
    if (b.button) DisposeObject(b.button);
    UnlockPubScreen(nullptr, b.screen);
    return 0;
  }
  DoMethod(app, OM_ADDMEMBER, b.window);
  SetAttrs(b.window, MUIA_Window_Open, TRUE);
  IPTR open = 0;
  GetAttr(MUIA_Window_Open, b.window, &open);
  if (!open) {
    DoMethod(app, OM_REMMEMBER, b.window);
    MUI_DisposeObject(b.window);
    UnlockPubScreen(nullptr, b.screen);
    return 0;
  }
  // Now that the button has its size, its window goes to the right end of the title bar.
  IPTR iw = 0;
  GetAttr(MUIA_Window_Window, b.window, &iw);
  if (auto* w = reinterpret_cast<Window*>(iw)) {
    const LONG width = std::max<LONG>(1, _width(b.button));
    ChangeWindowBox(w, std::max<LONG>(0, b.screen->Width - width - BARMARGIN), 0, w->Width, w->Height);
  }
  nextid++;
  list.push_back(b);
  return b.id;
}

void sbarhost::freebar(sbarbar& b) {
  if (page && pagebar == b.id) {  // the page's notifications carry its bar: it goes first
    if (std::function<void()> fn = pageclosing) fn();  // a copy: the callee may replace it
    closesettingspage();
  }
  SetAttrs(b.window, MUIA_Window_Open, FALSE);
  DoMethod(app, OM_REMMEMBER, b.window);
  MUI_DisposeObject(b.window);  // and the button with it
  // The screen forgets the bit when its last bar is gone.
  if (std::none_of(list.begin(), list.end(), [&](const sbarbar& o) { return o.screen == b.screen; }))
    b.screen->BarSignal = -1;
  UnlockPubScreen(nullptr, b.screen);
}

bool sbarhost::removebar(ULONG id) {
  auto it = std::find_if(list.begin(), list.end(), [id](const sbarbar& b) { return b.id == id; });
  if (it == list.end()) return false;
  // A copy, because erasing ends the life of the element that freebar() still needs.
  sbarbar b = *it;
  list.erase(it);
  freebar(b);
  return true;
}

// The pointer leads into the vector, so it holds only until a bar is added or removed.
const sbarbar* sbarhost::bar(ULONG id) const {
  for (const sbarbar& b : list)
    if (b.id == id) return &b;
  return nullptr;
}

// A bar whose window does not open again answers FALSE but stays in the list.
bool sbarhost::reopenbar(ULONG id) {
  const sbarbar* b = bar(id);
  if (!b) return false;
  SetAttrs(b->window, MUIA_Window_Open, FALSE);
  SetAttrs(b->window, MUIA_Window_Open, TRUE);
  IPTR open = 0;
  GetAttr(MUIA_Window_Open, b->window, &open);
  return open != 0;
}

void sbarhost::deliversignal() {
  // Over a copy: a bar may go while the signal is handed round.
  const std::vector<sbarbar> snap = list;
  // Each id is looked up again before sending, since an earlier bar's handler may have removed
  // this one and disposed its button. Bars added meanwhile wait for the next signal.
  for (const sbarbar& b : snap)
    if (bar(b.id)) DoMethod(b.button, MUIM_SCREENBAR_SIGNAL, IPTR(b.id));
}

LONG sbarhost::inputround() {
  if (!app) return 0;
  const ULONG mask = sigbit >= 0 ? 1u << sigbit : 0;
  // Takes only the bars' bit and clears it, so one arrival is delivered once; the task's other
  // pending signals stay set.
  ULONG sigs = SetSignal(0, mask) & mask;
  return LONG(DoMethod(app, MUIM_Application_NewInput, &sigs));
}

// When scratch comes back TRUE the caller owns the object and must dispose it. Neither a screen
// nor an application is needed for it. The result may be null even then.
Object* sbarhost::askobject(bool& scratch) {
  scratch = false;
  if (!list.empty()) return list.front().button;
  if (!makesubclass()) return nullptr;
  scratch = true;
  return NewObjectA(sub->mcc_Class, nullptr, nullptr);
}

std::string sbarhost::displayname() {
  bool scratch;
  Object* o = askobject(scratch);
  if (!o) return "";
  IPTR v = 0;
  std::string name;
  // Copied before the scratch object goes, as the text may belong to it.
  if (GetAttr(MUIA_SCREENBAR_NAME, o, &v) && v) name = reinterpret_cast<const char*>(v);
  if (scratch) DisposeObject(o);
  return name;
}

Object* sbarhost::prefsimage() {
  bool scratch;
  Object* o = askobject(scratch);
  if (!o) return nullptr;
  IPTR v = 0;
  if (!GetAttr(MUIA_SCREENBAR_PREFSIMAGE, o, &v)) v = 0;
  if (scratch) DisposeObject(o);
  return reinterpret_cast<Object*>(v);
}

bool sbarhost::issetting(ULONG cfgid) {
  bool scratch;
  Object* o = askobject(scratch);
  if (!o) return false;
  // The module answers -1 for a known item, so any value but 0 counts.
  const bool known = DoMethod(o, MUIM_SCREENBAR_ISSETTING, cfgid) != 0;
  if (scratch) DisposeObject(o);
  return known;
}

IPTR sbarhost::settingdefault(ULONG cfgid) {
  bool scratch;
  Object* o = askobject(scratch);
  if (!o) return 0;
  const IPTR v = DoMethod(o, MUIM_SCREENBAR_SETTINGDEFAULT, cfgid);
  // A text default of a scratch object is the module's constant text: it outlives the object.
  if (scratch) DisposeObject(o);
  return v;
}

void sbarhost::publish(const std::vector<ULONG>& changed, writeto where) {
  // Without an application there is nothing to update; makeapplication() hands over the whole
  // store later. An id that is no longer in the store was reset, and is removed from the
  // application too.
  if (app) {
    for (ULONG cfgid : changed) {
      if (const configitem* it = items.find(cfgid)) {
        if (it->text)
          platform::mui::setconfigtext(app, cfgid, it->value.c_str());
        else
          platform::mui::setconfignumber(app, cfgid, IPTR(it->number));
      } else {
        platform::mui::removeconfigitem(app, cfgid);
      }
    }
  }
  // Written once for all changes and before the bars are told, even when the list of changes is
  // empty.
  writeok = where == writeto::env ? items.saveenv() : items.save();
  for (ULONG cfgid : changed) {
    // Over a copy: a bar may go while the change is handed round.
    const std::vector<sbarbar> snap = list;
    for (const sbarbar& b : snap)
      if (bar(b.id)) DoMethod(b.button, MUIM_SCREENBAR_SETTINGCHANGED, cfgid);
    // A scratch owner is not in the list of bars, so it is told separately.
    if (pageowner) DoMethod(pageowner, MUIM_SCREENBAR_SETTINGCHANGED, cfgid);
  }
}

void sbarhost::setnumber(ULONG cfgid, LONG value) {
  items.setnumber(cfgid, value);
  publish({cfgid}, writeto::envandarc);
}

void sbarhost::settext(ULONG cfgid, const char* text) {
  items.settext(cfgid, text);
  publish({cfgid}, writeto::envandarc);
}

void sbarhost::usenumber(ULONG cfgid, LONG value) {
  items.setnumber(cfgid, value);
  publish({cfgid}, writeto::env);
}

void sbarhost::usetext(ULONG cfgid, const char* text) {
  items.settext(cfgid, text);
  publish({cfgid}, writeto::env);
}

void sbarhost::resetitem(ULONG cfgid) {
  // Nothing stored means nothing to forget: no file is written and no bar is told.
  if (items.remove(cfgid)) publish({cfgid}, writeto::envandarc);
}

bool sbarhost::textattribute(ULONG cfgid, ULONG attr) const {
  if (attr == MUIA_String_Contents || attr == MUIA_Keyadjust_Key || attr == MUIA_Text_Contents) return true;
  // For other attributes the type already in the store decides; an item not stored there counts as
  // a number.
  const configitem* it = items.find(cfgid);
  return it && it->text;
}

Object* sbarhost::opensettingspage(ULONG id) {
  closesettingspage();
  Object* owner = nullptr;
  bool scratch = false;
  if (id) {
    const sbarbar* b = bar(id);
    if (!b) return nullptr;
    owner = b->button;
  } else {
    owner = askobject(scratch);
    if (!owner) return nullptr;
  }
  // With bars 3 and 5, id 0 gives 3 and id 5 gives 5. Without bars it is 0, which tells the module
  // that no bar is concerned.
  const ULONG barid = scratch ? 0 : id ? id : list.front().id;
  page = reinterpret_cast<Object*>(DoMethod(owner, MUIM_SCREENBAR_SETTINGSPAGE, IPTR(barid)));
  if (!page) {
    if (scratch) DisposeObject(owner);
    return nullptr;
  }
  // The scratch object is kept until closesettingspage(), because the page may refer to the object
  // that built it.
  pageowner = scratch ? owner : nullptr;
  pagebar = barid;
  // One item per cfgid: the Keyadjust registration when there is one, else the last.
  for (const platform::mui::gadgetregistration& r : platform::mui::registered(page)) {
    if (!r.gadget) continue;
    // Registered as string, Keyadjust, string, an id keeps the Keyadjust entry: once held, it is
    // not replaced, not even by a second Keyadjust.
    auto it = std::find_if(pageitems.begin(), pageitems.end(), [&](const pageitem& p) { return p.cfgid == r.cfgid; });
    if (it == pageitems.end())
      pageitems.push_back({r.gadget, r.cfgid, r.attr});
    else if (it->attr != MUIA_Keyadjust_Key)
      *it = {r.gadget, r.cfgid, r.attr};
  }
  for (const pageitem& p : pageitems) {
    IPTR value;
    if (const configitem* it = items.find(p.cfgid))
      value = it->text ? reinterpret_cast<IPTR>(it->value.c_str()) : IPTR(it->number);
    else
      value = DoMethod(owner, MUIM_SCREENBAR_SETTINGDEFAULT, p.cfgid);
    // A text gadget gets an empty string in place of a null pointer; for a number 0 is a value
    // like any other.
    if (textattribute(p.cfgid, p.attr) && !value) value = reinterpret_cast<IPTR>("");
    SetAttrs(p.gadget, p.attr, value);
  }
  return page;
}

LONG sbarhost::storepage(writeto where) {
  if (!page) return -1;
  std::vector<ULONG> changed;
  for (const pageitem& p : pageitems) {
    IPTR v = 0;
    // A gadget that does not answer the attribute leaves its stored item as it was.
    if (!GetAttr(p.attr, p.gadget, &v)) continue;
    const configitem* old = items.find(p.cfgid);
    if (textattribute(p.cfgid, p.attr)) {
      const char* text = v ? reinterpret_cast<const char*>(v) : "";
      // Only an item stored with the same type and value is skipped. One that was never stored
      // counts as changed even if untouched: a default of 5 shown on the page is stored as 5 and
      // adds 1 to the result.
      if (old && old->text && old->value == text) continue;
      items.settext(p.cfgid, text);
    } else {
      const LONG n = LONG(v);
      if (old && !old->text && old->number == n) continue;
      items.setnumber(p.cfgid, n);
    }
    changed.push_back(p.cfgid);
  }
  publish(changed, where);
  return LONG(changed.size());
}

LONG sbarhost::savesettingspage() { return storepage(writeto::envandarc); }

LONG sbarhost::usesettingspage() { return storepage(writeto::env); }

void sbarhost::closesettingspage() {
  // The items point at gadgets inside the page, so they go first, then the page, then the object
  // that built it. With no page open this does nothing, so callers need not check.
  pageitems.clear();
  if (page) MUI_DisposeObject(page);
  page = nullptr;
  if (pageowner) DisposeObject(pageowner);
  pageowner = nullptr;
  pagebar = 0;
}

}  // namespace platform::screenbar
