// Sample playback for the bar: decoded sample files played on audio outputs of the multimedia
// framework, each playback returning its message to the player's port when it ends. The port
// hangs on a signal bit the caller owns (the bar's signal); the caller calls soundreap when that
// signal arrives.
//
//   soundplayernew(bit, unit)   a player on the bit, playing on the audio unit; NULL when the
//                               record or the port cannot be made (the audio output class not
//                               opening only means nothing will play).
//   soundplayerdispose(p)       stops every playback still running, collects all of them as
//                               soundreap does, then deletes the port: nothing can reply to a
//                               port that is gone. NULL is harmless.
//   soundload(path)             a sample, decoded now; NULL when the framework is not open, the
//                               path is empty or the file does not decode. It starts marked
//                               "free when done".
//   soundkeep(s) / soundfree(s) keep the sample after its playbacks / free it: at once when
//                               nothing plays it, else when its last playback is collected.
//   soundplay(p, s)             starts one playback; its message, or NULL when nothing could be
//                               started (nothing then waits to be collected, and the sample is
//                               left as it was: the caller frees a sample it loaded for this).
//   soundreap(p)                collects finished playbacks, freeing samples marked and done.
// Records come from the opening's task pool: call these inside the opening's context, from the
// task that made the player. Playbacks reply from their own processes.
#pragma once

#include "platform/exec/exec.h"
#include "platform/intuition/boopsi.h"

struct soundrecord {
  Object* object;      // the decoding object
  LONG freewhendone;   // 1: free the sample when no playback of it is left
  LONG playbacks;      // playbacks started and not yet collected
};

struct soundplayback;

struct soundplayer {
  MsgPort* port;       // reply port of the playbacks, on the caller's signal bit
  LONG unit;           // the audio unit of every output
  Library* audiobase;  // multimedia/audio.output, held for the player's lifetime
  soundplayback* running;  // playbacks started and not yet collected
};

// The message of one playback, replied by its output when the playback ends.
struct soundplayback {
  Message msg;
  Object* output;
  soundrecord* sound;
  soundplayback* next;  // in the player's running chain
};

soundplayer* soundplayernew(LONG signalbit, LONG unit);
void soundplayerdispose(soundplayer* player);
soundrecord* soundload(CONST_STRPTR path);
void soundkeep(soundrecord* sound);
void soundfree(soundrecord* sound);
soundplayback* soundplay(soundplayer* player, soundrecord* sound);
void soundreap(soundplayer* player);
