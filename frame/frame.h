// The frame of the module, as the other subsystems use it. One include for the lot.
//
// Context      currentglobal() is the opening's globalblock (frame/globalblock.h) for the code
//              running now; entry points set it with guarded(g, failed, fn) or contextscope.
//              Dispatchers find their opening with classglobal(cl); processes are started with
//              startopeningprocess() (frame/process.h), which keeps the opening alive.
// Errors       raisecode(errorcode("FILE")) to the innermost handler (try/catch raisederror);
//              guarded() is the outermost handler of an entry point (frame/context.h).
// Memory       rtalloc/rtfree (cleared, tracked, raise "MEM"), taskalloc/taskfree (the
//              opening's pool, NULL on failure), poolalloc/poolfree (frame/runtime.h).
// Text         textbuffer and textbuf<N> with copy/append cut at the capacity
//              (frame/textbuffer.h); textformat (the system formatter), debugline (serial
//              debug output); strreplace, chomp, fastsqrt, fillbytes (frame/helpers.h);
//              getcatstr (frame/catalog.h).
// Timers       newtimer/settimer/starttimer/stoptimer/disposetimer, createsignalport
//              (frame/timer.h); createport/deleteport, named ports (frame/ports.h).
// Start-up     the library bases and classes in the global block (the widget classes from
//              widgets/widgets.h); newcustomclass for classes that belong to the opening;
//              errorrequester (frame/startup.h). The resampler's shared table cache is
//              g->scalecache (imaging/resample.h).
// Workers      startprocess/processstarted, a process start with a hand-shake (frame/workerstart.h).
// Services     clipopen/clipwritetext/clipclose, text clips (frame/clipboard.h); the bar's
//              sample player soundplayernew/soundload/soundplay/soundreap (frame/soundplayer.h);
//              the GUI object builders space, textbutton, checklabel, ... (frame/builders.h).
#pragma once

#include "frame/builders.h"
#include "frame/catalog.h"
#include "frame/clipboard.h"
#include "frame/context.h"
#include "frame/errorcode.h"
#include "frame/globalblock.h"
#include "frame/helpers.h"
#include "frame/ports.h"
#include "frame/process.h"
#include "frame/runtime.h"
#include "frame/soundplayer.h"
#include "frame/startup.h"
#include "frame/textbuffer.h"
#include "frame/timer.h"
#include "frame/workerstart.h"
