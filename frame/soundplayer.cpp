#include "frame/soundplayer.h"

#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/ports.h"
#include "frame/runtime.h"
#include "platform/multimedia/audio.h"

namespace {

void disposesound(soundrecord* sound) {
  DisposeObject(sound->object);
  taskfree(sound);
}

void unlink(soundplayer* player, soundplayback* pb) {
  for (soundplayback** p = &player->running; *p; p = &(*p)->next)
    if (*p == pb) {
      *p = pb->next;
      break;
    }
  pb->next = nullptr;
}

// A playback whose message is back (or never went out): count it off its sample and free it.
void collect(soundplayer* player, soundplayback* pb) {
  unlink(player, pb);
  if (soundrecord* sound = pb->sound) {
    sound->playbacks--;
    if (sound->freewhendone && sound->playbacks <= 0) disposesound(sound);
  }
  DisposeObject(pb->output);
  taskfree(pb);
}

// Takes a message that was already replied off the port again.
void takeback(MsgPort* port, Message* msg) {
  Forbid();
  for (Node* n = port->mp_MsgList.lh_Head; n->ln_Succ; n = n->ln_Succ)
    if (n == &msg->mn_Node) {
      Remove(n);
      break;
    }
  Permit();
}

}  // namespace

soundplayer* soundplayernew(LONG signalbit, LONG unit) {
  auto* player = static_cast<soundplayer*>(taskalloc(sizeof(soundplayer)));
  if (!player) return nullptr;
  player->port = createport(signalbit, nullptr);
  if (!player->port) {
    taskfree(player);
    return nullptr;
  }
  player->audiobase = OpenLibrary("multimedia/audio.output", 52);
  player->unit = unit;
  return player;
}

void soundplayerdispose(soundplayer* player) {
  if (!player) return;
  // A stopped playback has replied its message when the stop returns.
  for (soundplayback* pb = player->running; pb; pb = pb->next) DoMethod(pb->output, MMM_Stop);
  soundreap(player);
  // An output that has not replied yet replies when it is disposed; after that nothing is left
  // that could reach the port.
  for (soundplayback* pb = player->running; pb; pb = pb->next) {
    DisposeObject(pb->output);
    pb->output = nullptr;
  }
  soundreap(player);
  while (player->running) collect(player, player->running);
  deleteport(player->port);
  CloseLibrary(player->audiobase);
  taskfree(player);
}

soundrecord* soundload(CONST_STRPTR path) {
  globalblock* g = currentglobal();
  if (!g || !g->MultimediaBase || !path || !*path) return nullptr;
  Object* object = MediaNewObjectTags(MMA_Path, path, MMA_StreamName, MMCLASS_FILESTREAM, MMA_Decode, 1);
  if (!object) return nullptr;
  auto* sound = static_cast<soundrecord*>(taskalloc(sizeof(soundrecord)));
  if (!sound) {
    DisposeObject(object);
    return nullptr;
  }
  sound->object = object;
  sound->freewhendone = 1;
  return sound;
}

void soundkeep(soundrecord* sound) {
  if (sound) sound->freewhendone = 0;
}

void soundfree(soundrecord* sound) {
  if (!sound) return;
  if (sound->playbacks > 0)
    sound->freewhendone = 1;
  else
    disposesound(sound);
}

soundplayback* soundplay(soundplayer* player, soundrecord* sound) {
  if (!player || !sound || !sound->object) return nullptr;
  auto* pb = static_cast<soundplayback*>(taskalloc(sizeof(soundplayback)));
  if (!pb) return nullptr;
  pb->msg.mn_Node.ln_Type = NT_MESSAGE;
  pb->msg.mn_ReplyPort = player->port;
  pb->msg.mn_Length = UWORD(sizeof(soundplayback));
  pb->output = NewObject(nullptr, MMCLASS_AUDIOOUTPUT, MMA_AudioUnit, player->unit, TAG_DONE);
  if (!pb->output) {
    taskfree(pb);
    return nullptr;
  }
  if (!MediaConnect(sound->object, 0, pb->output, 0, nullptr)) {
    DisposeObject(pb->output);
    taskfree(pb);
    return nullptr;
  }
  sound->playbacks++;
  pb->sound = sound;
  pb->next = player->running;
  player->running = pb;
  if (!DoMethod(pb->output, MMM_ReplyAtEnd, &pb->msg)) {
    pb->sound = nullptr;
    sound->playbacks--;
    collect(player, pb);
    return nullptr;
  }
  if (!DoMethod(pb->output, MMM_Start, 0)) {
    // A start that fails replies at once (or at the dispose): take the message back and free
    // the playback now, so that nothing waits for it.
    DisposeObject(pb->output);
    pb->output = nullptr;
    takeback(player->port, &pb->msg);
    pb->sound = nullptr;
    sound->playbacks--;
    collect(player, pb);
    return nullptr;
  }
  return pb;
}

void soundreap(soundplayer* player) {
  if (!player) return;
  while (Message* m = GetMsg(player->port)) collect(player, reinterpret_cast<soundplayback*>(m));
}
