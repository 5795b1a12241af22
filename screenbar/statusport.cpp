// The status port, the bar signal, the button's cleanup, sounds and the desktop command.
#include "screenbar/statusport.h"

#include <cstring>

#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/ports.h"
#include "frame/runtime.h"
#include "frame/soundplayer.h"
#include "frame/timer.h"
#include "grab/statusmessage.h"
#include "platform/dos/dos.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/menu.h"
#include "platform/rexxsyslib/rexxsyslib.h"
#include "screenbar/hotkeys.h"
#include "screenbar/sbarclass.h"
#include "screenbar/sbarinstance.h"

struct parkedrexx {
  parkedrexx* next;
  MsgPort* port;  // public memory, PA_IGNORE: the late reply lands here and signals nobody
  RexxMsg* msg;
};

namespace {

// Takes every message off the port: ours are acted on (when `act`) and freed, foreign ones are
// replied when they can be and left alone otherwise.
void drainstatus(Object* obj, sbarinstance* data, MsgPort* port, bool act) {
  while (Message* m = GetMsg(port)) {
    const LONG command = statusmessagecommand(m, data->channel);
    if (!command || m->mn_ReplyPort) {
      if (m->mn_ReplyPort) ReplyMsg(m);
      continue;
    }
    auto* sm = reinterpret_cast<statusmessage*>(m);
    if (act) {
      switch (command) {
        case STATUS_PLAYSAMPLE: playsamplefile(data, sm->body.path, nullptr); break;
        case STATUS_COUNTDOWNTICK: playcountdowntick(data); break;
        case STATUS_LASTRECT:
          data->job.lastrectx = sm->body.rect[0];
          data->job.lastrecty = sm->body.rect[1];
          data->job.lastrectwidth = sm->body.rect[2];
          data->job.lastrectheight = sm->body.rect[3];
          if (data->grabitems[GRABTYPE_REGRAB])
            SetAttrs(data->grabitems[GRABTYPE_REGRAB], MUIA_Menuitem_Enabled, TRUE, TAG_DONE);
          break;
        default: break;
      }
    }
    (void)obj;
    freestatusmessage(m);
  }
}

}  // namespace

void openstatusport(sbarinstance* data) {
  globalblock* g = currentglobal();
  Forbid();
  const bool taken = FindPort(STATUSPORTNAME) != nullptr;
  data->statusport = createport(data->job.barsignal, taken ? nullptr : STATUSPORTNAME);
  data->statuspublic = data->statusport && !taken;
  if (data->statuspublic && g) g->publicstatus = data->channel;
  Permit();
  if (data->statusport) statuschannelattach(data->channel, data->statusport);
}

statuschannel* publicstatuschannel() {
  globalblock* g = currentglobal();
  if (!g) return nullptr;
  Forbid();
  statuschannel* ch = g->publicstatus;
  Permit();
  return ch;
}

IPTR sbarcleanup(IClass* cl, Object* obj, Msg msg) {
  sbarinstance* data = INST_DATA<sbarinstance>(cl, obj);
  if (MsgPort* port = data->statusport) {
    statuschanneldetach(data->channel);  // from here no grab posts to this port
    globalblock* g = currentglobal();
    Forbid();
    if (port->mp_Node.ln_Name) {
      RemPort(port);
      FreeVec(const_cast<char*>(port->mp_Node.ln_Name));
      port->mp_Node.ln_Name = nullptr;
    }
    if (g && g->publicstatus == data->channel) g->publicstatus = nullptr;
    Permit();
    drainstatus(obj, data, port, false);
    deleteport(port);
    data->statusport = nullptr;
    data->statuspublic = FALSE;
  }
  for (grabtyperecord& r : data->types) r.hotkey = nullptr;
  soundplayerdispose(data->player);
  data->player = nullptr;
  closehotkeys(data);
  data->issetup = FALSE;
  return DoSuperMethodA(cl, obj, msg);
}

IPTR sbarsignal(Object* obj, sbarinstance* data) {
  if (data->statusport) drainstatus(obj, data, data->statusport, true);
  if (data->player) soundreap(data->player);
  drainhotkeys(obj, data);
  return 0;
}

void keepgrabprocess(sbarinstance* data, Process* process) {
  // Ended processes are forgotten first: the list holds only what may still need stopping.
  grabprocessnode** link = &data->processes;
  while (grabprocessnode* n = *link) {
    if (platform::processended(n->process)) {
      *link = n->next;
      taskfree(n);
    } else {
      link = &n->next;
    }
  }
  if (!process) return;
  auto* n = static_cast<grabprocessnode*>(taskalloc(sizeof(grabprocessnode)));
  if (!n) return;
  n->process = process;
  n->next = data->processes;
  data->processes = n;
}

void stopgrabprocesses(sbarinstance* data) {
  for (int attempt = 0; attempt < SBAR_STOPATTEMPTS && data->processes; attempt++) {
    bool running = false;
    Forbid();  // the look at a process's state and the signal are one step against its end
    for (grabprocessnode* n = data->processes; n; n = n->next) {
      if (platform::processended(n->process)) continue;
      Signal(&n->process->pr_Task, SIGBREAKF_CTRL_C);
      running = true;
    }
    Permit();
    if (!running) break;
    Delay(5);
  }
  while (grabprocessnode* n = data->processes) {
    if (!platform::processended(n->process))
      debugline("D: Marlin: Could not quit \"%s\"\n", n->process->pr_Task.tc_Node.ln_Name);
    data->processes = n->next;
    taskfree(n);
  }
}

LONG playsamplefile(sbarinstance* data, const char* path, soundrecord* sound) {
  if (!sound) sound = path && path[0] ? soundload(path) : nullptr;  // freed when its playback ends
  if (!sound) return 0;
  if (!data->player || !soundplay(data->player, sound)) {
    if (sound->freewhendone && !sound->playbacks) soundfree(sound);
  }
  return 0;
}

LONG playcountdowntick(sbarinstance* data) {
  if (data->countdownsoundflag && data->countdownsound && data->player) soundplay(data->player, data->countdownsound);
  return 0;
}

LONG opendrawerindesktop(const char* drawer) {
  if (!drawer) return 0;
  // The drawer goes into a quoted URI: everything but plain path characters is percent-encoded,
  // so neither a quote nor a control character can change the command.
  textbuf<1023> encoded;
  static const char hex[] = "0123456789ABCDEF";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(drawer); *p; p++) {
    const unsigned char c = *p;
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::strchr("-._~/:", c);
    if (plain) {
      textappendchar(&encoded, char(c));
    } else {
      textappendchar(&encoded, '%');
      textappendchar(&encoded, hex[c >> 4]);
      textappendchar(&encoded, hex[c & 15]);
    }
  }
  textbuf<1023> command;
  textformat(&command, "loaduri \"file://%s?mode=thumbs&view=icons\"", encoded.text);
  return desktopcommand(command.text);
}

LONG desktopcommand(const char* command) { return sendarexx(command, nullptr); }

BOOL initport(MsgPort* port) {
  std::memset(port, 0, sizeof *port);
  const BYTE bit = AllocSignal(-1);
  if (bit < 0) return FALSE;  // never borrow a bit that someone else waits on
  port->mp_Node.ln_Type = NT_MSGPORT;
  port->mp_Node.ln_Pri = 0;
  port->mp_Flags = PA_SIGNAL;
  port->mp_SigBit = UBYTE(bit);
  port->mp_SigTask = FindTask(nullptr);
  NewList(reinterpret_cast<List*>(&port->mp_MsgList));
  return TRUE;
}

void freeport(MsgPort* port) {
  if (!port || port->mp_Flags != PA_SIGNAL) return;
  SetSignal(0, 1u << port->mp_SigBit);
  FreeSignal(port->mp_SigBit);
  port->mp_Flags = PA_IGNORE;
}

void reapparkedrexx(bool closing) {
  globalblock* g = currentglobal();
  if (!g) return;
  parkedrexx** link = &g->parkedcommands;
  while (parkedrexx* p = *link) {
    if (GetMsg(p->port)) {
      if (p->msg->rm_Args[0]) DeleteArgstring(p->msg->rm_Args[0]);
      if (p->msg->rm_Result1 == 0 && p->msg->rm_Result2) DeleteArgstring(reinterpret_cast<STRPTR>(p->msg->rm_Result2));
      DeleteRexxMsg(p->msg);
      FreeVec(p->port);
      *link = p->next;
      FreeVec(p);
    } else {
      link = &p->next;
    }
  }
  // What is still out at the end stays allocated: the desktop may reply to it yet.
  if (closing && g->parkedcommands) debugline("Kestrel.sbar: desktop command unanswered at close\n");
  if (closing) g->parkedcommands = nullptr;
}

LONG sendarexx(const char* command, STRPTR* result) {
  globalblock* g = currentglobal();
  if (result) *result = nullptr;
  if (!g || !g->RexxSysBase) {
    DisplayBeep(nullptr);
    return 0;
  }
  reapparkedrexx(false);
  // The port lives in public memory, so that a reply that comes after the time-out is harmless.
  auto* port = static_cast<MsgPort*>(AllocVec(sizeof(MsgPort), MEMF_PUBLIC | MEMF_CLEAR));
  if (!port) return 0;
  if (!initport(port)) {
    FreeVec(port);
    return 0;
  }
  RexxMsg* msg = CreateRexxMsg(port, nullptr, DESKTOPPORTNAME);
  STRPTR arg = msg && command ? CreateArgstring(command, ULONG(std::strlen(command) + 1)) : nullptr;
  if (!arg) {
    DeleteRexxMsg(msg);
    freeport(port);
    FreeVec(port);
    return 0;
  }
  msg->rm_Args[0] = arg;
  msg->rm_Action = LONG(RXCOMM | (result ? RXFF_RESULT : 0));
  Forbid();
  MsgPort* desktop = FindPort(DESKTOPPORTNAME);
  if (desktop) PutMsg(desktop, &msg->rm_Node);
  Permit();
  LONG answer = 0;
  bool replied = !desktop;
  if (desktop) {
    timerobj* timer = newtimer(port->mp_SigBit);
    if (timer) {
      settimer(timer, REXXTIMEOUTSECONDS, 0);
      starttimer(timer);
    }
    for (;;) {
      if (GetMsg(port)) {
        replied = true;
        break;
      }
      if (!timer || GetMsg(timer->port)) break;  // no timer: no unbounded wait either
      Wait(1u << port->mp_SigBit);
    }
    if (timer) {
      stoptimer(timer);
      disposetimer(timer);
    }
    if (replied) {
      answer = msg->rm_Result1 == 0 ? -1 : 0;
      STRPTR text = msg->rm_Result1 == 0 ? reinterpret_cast<STRPTR>(msg->rm_Result2) : nullptr;
      if (result && text)
        *result = text;
      else if (text)
        DeleteArgstring(text);
    }
  }
  if (!replied) {
    // The desktop still has the message: park it with its port until the reply comes.
    auto* p = static_cast<parkedrexx*>(AllocVec(sizeof(parkedrexx), MEMF_PUBLIC | MEMF_CLEAR));
    freeport(port);
    if (p) {
      p->port = port;
      p->msg = msg;
      p->next = g->parkedcommands;
      g->parkedcommands = p;
    }
    return 0;
  }
  DeleteArgstring(arg);
  DeleteRexxMsg(msg);
  freeport(port);
  FreeVec(port);
  return answer;
}
