// Messages and ports. One lock guards every message list and every message's ln_Type, so that
// any thread may put, get and reply; the public port list is guarded by Forbid.
#include <mutex>

#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "platform/exec/kernel.h"

namespace platform {

std::mutex& messagelock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

namespace {
List& portlist() {
  static List* l = [] {
    auto* list = new List;
    NewList(list);
    return list;
  }();
  return *l;
}

// The message is queued before the signal is raised, so a woken task finds it. Ports with another
// action than PA_SIGNAL only queue. Signal runs while messagelock is held and so must not take
// that lock itself.
void arrive_locked(MsgPort* port, Message* message) {
  AddTail(&port->mp_MsgList, &message->mn_Node);
  if ((port->mp_Flags & 3) == PA_SIGNAL && port->mp_SigTask) Signal(port->mp_SigTask, 1u << port->mp_SigBit);
}
}  // namespace

void ports_shutdown() {
  Forbid();
  // Only the list head is reset; the ports keep their old links.
  NewList(&portlist());
  Permit();
}

// Removes the message from the port's list when it is on it (a reply already taken by GetMsg
// is not); under messagelock.
bool takefromport_locked(MsgPort* port, Message* message) {
  if (!port) return false;
  for (Node* n = port->mp_MsgList.lh_Head; n->ln_Succ; n = n->ln_Succ)
    if (n == &message->mn_Node) {
      Remove(n);
      return true;
    }
  return false;
}

}  // namespace platform

void PutMsg(MsgPort* port, Message* message) {
  if (!port || !message) return;
  std::lock_guard<std::mutex> g(platform::messagelock());
  message->mn_Node.ln_Type = NT_MESSAGE;
  platform::arrive_locked(port, message);
}

Message* GetMsg(MsgPort* port) {
  if (!port) return nullptr;
  std::lock_guard<std::mutex> g(platform::messagelock());
  return reinterpret_cast<Message*>(RemHead(&port->mp_MsgList));
}

void ReplyMsg(Message* message) {
  if (!message) return;
  std::lock_guard<std::mutex> g(platform::messagelock());
  MsgPort* port = message->mn_ReplyPort;
  if (!port) {
    message->mn_Node.ln_Type = NT_FREEMSG;
    return;
  }
  message->mn_Node.ln_Type = NT_REPLYMSG;
  platform::arrive_locked(port, message);
}

// Returns the first message without removing it; GetMsg does that. The signal can be left over
// from a message already taken, so the list is checked again after each Wait.
Message* WaitPort(MsgPort* port) {
  if (!port) return nullptr;
  for (;;) {
    ULONG bit;
    {
      std::lock_guard<std::mutex> g(platform::messagelock());
      Node* head = port->mp_MsgList.lh_Head;
      if (head->ln_Succ) return reinterpret_cast<Message*>(head);
      // The lock is dropped before waiting, or PutMsg could never deliver. A message that arrives
      // in between leaves its signal pending, so Wait returns at once.
      bit = 1u << port->mp_SigBit;
    }
    Wait(bit);
  }
}

MsgPort* CreateMsgPort() {
  if (platform::faultpoint("CreateMsgPort")) return nullptr;
  // The signal bit belongs to the calling task, so the task that creates the port is the one that
  // can wait on it.
  BYTE bit = AllocSignal(-1);
  if (bit < 0) return nullptr;
  auto* port = static_cast<MsgPort*>(AllocVec(sizeof(MsgPort), MEMF_PUBLIC | MEMF_CLEAR));
  if (!port) {
    FreeSignal(bit);
    return nullptr;
  }
  port->mp_Node.ln_Type = NT_MSGPORT;
  port->mp_Flags = PA_SIGNAL;
  port->mp_SigBit = UBYTE(bit);
  port->mp_SigTask = FindTask(nullptr);
  NewList(&port->mp_MsgList);
  return port;
}

// Messages still queued are neither replied to nor freed, and a public port must go through
// RemPort first because its node is freed here.
void DeleteMsgPort(MsgPort* port) {
  if (!port) return;
  platform::freesignalof(port->mp_SigTask, port->mp_SigBit);
  port->mp_Node.ln_Type = 0xFF;
  FreeVec(port);
}

void AddPort(MsgPort* port) {
  if (!port) return;
  port->mp_Node.ln_Type = NT_MSGPORT;
  {
    std::lock_guard<std::mutex> g(platform::messagelock());
    // Empties the message list, so a port has to be added before messages are put to it.
    NewList(&port->mp_MsgList);
  }
  Forbid();
  // Sorted by priority: of two ports with the same name, FindPort returns the one with the higher
  // priority.
  Enqueue(&platform::portlist(), &port->mp_Node);
  Permit();
}

void RemPort(MsgPort* port) {
  if (!port) return;
  Forbid();
  if (port->mp_Node.ln_Succ && port->mp_Node.ln_Pred) {
    // Set links are not enough to go by: after ports_shutdown a port still has them but is no
    // longer listed, and Remove would write to its old neighbours.
    for (Node* n = platform::portlist().lh_Head; n->ln_Succ; n = n->ln_Succ)
      if (n == &port->mp_Node) {
        Remove(n);
        break;
      }
  }
  port->mp_Node.ln_Succ = port->mp_Node.ln_Pred = nullptr;
  Permit();
}

// Forbid covers only the search. A caller that goes on to use the port should hold its own Forbid
// around both steps, or the owner may remove it in between.
MsgPort* FindPort(CONST_STRPTR name) {
  Forbid();
  auto* port = reinterpret_cast<MsgPort*>(FindName(&platform::portlist(), name));
  Permit();
  return port;
}
