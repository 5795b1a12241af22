/*
 * Installs a commodities broker with one hotkey and turns its messages and the buttons of the
 * preferences window into opening, closing and console reports. The constructor stops at the first
 * resource it cannot get, and a null broker then means that there is no hotkey. Each input round
 * drains the broker's port before it polls the window.
 */
#include "host/prefs.h"

#include <cstdio>

#include "platform/commodities/commodities.h"

namespace host {

using platform::screenbar::prefswindow;

namespace {
constexpr LONG HOTKEY_PREFS = 1;  // the sender's message ID
}

prefs::prefs(platform::screenbar::sbarhost& host) : h(host), w(host) {
  cxbase = OpenLibrary("commodities.library", 37);
  if (!cxbase) return;
  port = CreateMsgPort();
  if (!port) return;
  NewBroker nb{};
  nb.nb_Version = NB_VERSION;
  nb.nb_Name = prefsbroker;
  nb.nb_Title = "Kestrel desktop";
  nb.nb_Descr = "Opens the screenbar preferences";
  // A second broker of this name is refused, and the running one is sent CXCMD_UNIQUE, which
  // commands() answers by showing the window.
  nb.nb_Unique = NBU_UNIQUE | NBU_NOTIFY;
  nb.nb_Flags = COF_SHOW_HIDE;
  nb.nb_Port = port;
  LONG error = 0;
  broker = CxBroker(&nb, &error);
  if (!broker) return;
  CxObj* filter = CxFilter(prefshotkey);
  if (filter) {
    AttachCxObj(filter, CxSender(port, HOTKEY_PREFS));
    AttachCxObj(filter, CxTranslate(nullptr));  // the key is the desktop's: no window sees it
  }
  // Attached before the error test, so that DeleteCxObjAll(broker) also takes the filter and its
  // children.
  AttachCxObj(broker, filter);
  // The filter collects errors from a bad hotkey description or from attaching a null object.
  if (!filter || CxObjError(filter)) {
    DeleteCxObjAll(broker);
    broker = nullptr;
    return;
  }
  // A new broker is inactive and passes on no events until this call.
  ActivateCxObj(broker, TRUE);
}

prefs::~prefs() {
  // The broker goes before its port, so that no new message arrives while the port is drained and
  // deleted; the library closes last because the broker calls need it.
  w.close();
  if (broker) DeleteCxObjAll(broker);
  if (port) {
    while (Message* m = GetMsg(port)) ReplyMsg(m);
    DeleteMsgPort(port);
  }
  if (cxbase) CloseLibrary(cxbase);
}

bool prefs::show() {
  if (w.isopen()) {
    w.open();  // to the front
    return true;
  }
  if (!w.open()) {
    std::printf("Kestrel desktop: the module has no preferences window\n");
    return false;
  }
  std::printf("Kestrel desktop: preferences of %s open\n", h.displayname().c_str());
  return true;
}

void prefs::commands() {
  if (!port) return;
  // Only the last request of a batch counts: the hotkey followed by "disappear" leaves just
  // unwanted set, so the window is not opened and closed again.
  bool wanted = false, unwanted = false;
  while (auto* m = reinterpret_cast<CxMsg*>(GetMsg(port))) {
    // Type and ID are read before the reply, after which the message belongs to its sender again.
    const ULONG type = CxMsgType(m);
    const LONG id = CxMsgID(m);
    ReplyMsg(reinterpret_cast<Message*>(m));
    if (type == CXM_IEVENT && id == HOTKEY_PREFS) wanted = true, unwanted = false;
    if (type != CXM_COMMAND) continue;
    switch (id) {
      case CXCMD_APPEAR:
      case CXCMD_UNIQUE: wanted = true, unwanted = false; break;
      case CXCMD_DISAPPEAR: unwanted = true, wanted = false; break;
      case CXCMD_DISABLE: ActivateCxObj(broker, FALSE); break;
      case CXCMD_ENABLE: ActivateCxObj(broker, TRUE); break;
      default: break;
    }
  }
  if (wanted) show();
  if (unwanted && w.isopen()) {
    w.close();
    std::printf("Kestrel desktop: preferences closed unchanged\n");
  }
}

void prefs::inputround() {
  commands();
  switch (w.poll()) {
    case prefswindow::saved:
      std::printf(w.written() ? "Kestrel desktop: preferences saved\n"
                              : "Kestrel desktop: preferences in use, but they could not be saved\n");
      break;
    case prefswindow::used:
      std::printf(w.written() ? "Kestrel desktop: preferences in use until the next start\n"
                              : "Kestrel desktop: preferences in use, but ENV: could not be written\n");
      break;
    case prefswindow::cancelled: std::printf("Kestrel desktop: preferences closed unchanged\n"); break;
    case prefswindow::none: break;
  }
}

std::unique_ptr<prefs> startprefs(platform::screenbar::sbarhost* host, bool openatstart) {
  if (!host) return nullptr;
  auto p = std::make_unique<prefs>(*host);
  if (p->hashotkey())
    std::printf("Kestrel desktop: %s opens the screenbar preferences\n", prefshotkey);
  else
    std::printf("Kestrel desktop: the preferences hotkey %s could not be installed\n", prefshotkey);
  if (openatstart) p->show();
  return p;
}

}  // namespace host
