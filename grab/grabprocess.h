// The grab process and its start.
//
// Every grab runs in a process of its own. startgrabprocess (called from the bar's task) copies
// the job, the save drawer and the target into the new process and returns as soon as the
// process has taken its copies; the bar's job may change from then on without touching the
// grab. The process runs the mode's routine (grab/grabmodes.h), which ends in the save step,
// and turns the result into a report: the result window or a debug line.
//
// The target is the screen to grab on for every mode but GRABMODE_THISWINDOW, whose target is
// the window.
// The process never keeps a bare pointer to it: startgrabprocess checks, under the intuition
// lock, that the target is still open and takes its serial (the platform's identity of a screen
// or window); every later use checks pointer and serial again, so a target that closed, even one
// whose address a new window took, gives "Screen is gone!" or "Window is gone!".
//
// Names: "Corvid.N" with the first N no task has (uniqueprocname), written back into the name
// buffer (capacity GRABPROCNAMESIZE - 1 is enough). The process holds the status channel (its port to
// the bar) and the opening from before its start to its end; `started`, when given, receives the
// process so that the bar can signal it (Ctrl-C cancels whatever the grab is doing) and see it
// end. startgrabprocess returns 0 in every case; a failed start leaves *started NULL ("SIG" and
// "PROC" leave a debug line, "MEM" nothing).
#pragma once

#include "grab/grabjob.h"
#include "grab/statusmessage.h"
#include "frame/textbuffer.h"
#include "platform/exec/exec.h"

constexpr size_t GRABPROCNAMESIZE = 60;
constexpr LONG GRABPROCPRIORITY = 1;
constexpr ULONG GRABPROCSTACK = 150000;
constexpr size_t GRABDRAWERSIZE = 512;
constexpr size_t GRABTEMPLATESIZE = 512;
constexpr size_t GRABOUTPATHSIZE = 1024;

// What the starter hands to the new process; valid only until the process reported its start.
struct grabprocessargs {
  CONST_STRPTR drawer;     // the save drawer text
  grabjob job;             // a complete copy of the bar's job
  APTR target;             // Screen* or Window*, see above
  ULONG targetserial;      // the target's serial when the start checked it
  statuschannel* statusport;  // held for the process
  WORD pad;
};

LONG startgrabprocess(APTR target, CONST_STRPTR drawer, textbuffer* namebuffer, const grabjob* job,
                      statuschannel* statusport, Process** started = nullptr);

// Makes the name unique among the tasks: "name.1", "name.2", ... the first that no task has is
// written back (cut to the buffer and to GRABPROCNAMESIZE - 1 characters); returns the number.
LONG uniqueprocname(textbuffer* namebuffer);

// The process entry (runs under startprocess, frame/workerstart.h).
struct startblock;
LONG grabprocess(startblock* sb, APTR args);

// Reports: kind 0 success and 1 error open the result window with the job's notification
// settings; kind 2 writes "CORVID: " text to the serial debug output. grabreportlog is
// grabreport without a job.
void grabreport(const grabjob* job, LONG kind, CONST_STRPTR text);
void grabreportlog(LONG kind, CONST_STRPTR text);
