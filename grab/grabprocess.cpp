// The grab process: its start, its name, the dispatch to the mode and the report.
#include "grab/grabprocess.h"

#include <cstring>

#include "frame/catalog.h"
#include "frame/errorcode.h"
#include "frame/runtime.h"
#include "frame/workerstart.h"
#include "grab/drawers.h"
#include "grab/grabmodes.h"
#include "grab/grabresult.h"
#include "grab/infowindow.h"
#include "grab/liveness.h"

namespace {

constexpr CONST_STRPTR GRABPROCBASENAME = "Corvid";

// The serial of the target if it is open now (0 when it is not): the one check by pointer that
// a grab makes, at its start, before anything of the target is used.
ULONG targetserial(APTR target, WORD mode) {
  if (!target) return 0;
  ULONG key = LockIBase(0);
  ULONG serial = 0;
  for (Screen* s = platform::intuitionbase()->FirstScreen; s && !serial; s = s->NextScreen) {
    if (mode != GRABMODE_THISWINDOW) {
      if (s == target && s->Open) serial = s->Serial;
      continue;
    }
    for (Window* w = s->FirstWindow; w; w = w->NextWindow)
      if (w == target && w->Open) {
        serial = w->Serial;
        break;
      }
  }
  UnlockIBase(key);
  return serial;
}

LONG rungrabmode(const grabprocessargs& start, const grabmodeargs& a) {
  screenref screen{static_cast<Screen*>(start.target), start.targetserial};
  switch (a.job->grabmode) {
    case GRABMODE_SCREEN:
    case GRABMODE_THISSCREEN: return grabscreen(screen, a);
    case GRABMODE_WINDOWS: return grabwindows(screen, a);
    case GRABMODE_RECTANGLE: return grabrect(screen, a);
    case GRABMODE_WINDOWRECT: return grabwindowrect(screen, a);
    case GRABMODE_FREEHAND: return grabfreehand(screen, a);
    case GRABMODE_ELLIPSE: return grabellipse(screen, a);
    case GRABMODE_POLYGON: return grabpolygon(screen, a);
    case GRABMODE_REGRAB: return regrabrect(screen, a);
    case GRABMODE_THISWINDOW:
      return grabcompositewindow({static_cast<Window*>(start.target), start.targetserial}, a);
    default: return GRABRESULT_NONE;
  }
}

void reportresult(const grabjob* job, LONG result, CONST_STRPTR outpath) {
  const grabresultinfo* info = grabresultentry(result);
  if (!info) return;
  textbuf<1024> text;
  CONST_STRPTR builtin = getcatstr(info->text, info->catalog);
  // The path goes into a MUI text: an escape character in it must not start a text escape.
  if (info->withpath) textformat(&text, builtin, muisafetext(outpath).c_str());
  else textcopy(&text, builtin);
  grabreport(job, info->kind, text.text);
}

}  // namespace

LONG uniqueprocname(textbuffer* namebuffer) {
  if (!namebuffer || !namebuffer->text) return 0;
  textbuf<GRABPROCNAMESIZE - 1> base;
  textcopy(&base, namebuffer->text);
  textbuf<GRABPROCNAMESIZE - 1> name;
  for (LONG n = 1;; n++) {
    textformat(&name, "%s.%ld", base.text, n);
    Forbid();
    bool taken = FindTask(name.text) != nullptr;
    Permit();
    if (!taken) {
      textcopy(namebuffer, name.text);
      return n;
    }
  }
}

LONG startgrabprocess(APTR target, CONST_STRPTR drawer, textbuffer* namebuffer, const grabjob* job,
                      statuschannel* statusport, Process** started) {
  if (started) *started = nullptr;
  if (!job || !namebuffer) return 0;
  auto* args = static_cast<grabprocessargs*>(AllocVec(sizeof(grabprocessargs), MEMF_PUBLIC | MEMF_CLEAR));
  if (!args) return 0;  // as a failed start block: nothing runs, nothing is said
  args->drawer = drawer ? drawer : "";
  std::memcpy(&args->job, job, sizeof(grabjob));
  args->target = target;
  args->targetserial = targetserial(target, job->grabmode);
  args->statusport = statuschannelhold(statusport);

  LONG result = 0;
  // The name is looked up and taken under one Forbid, so that two starts never pick one name
  // (the hand-shake's wait gives the Forbid up once the process exists under its name).
  Forbid();
  textcopy(namebuffer, GRABPROCBASENAME);
  uniqueprocname(namebuffer);
  Process* p = startprocess(&grabprocess, GRABPROCPRIORITY, namebuffer->text, args, GRABPROCSTACK, nullptr, &result);
  Permit();
  if (started) *started = p;
  if (!p) {
    statuschannelrelease(args->statusport);
    if (result == LONG(errorcode("SIG"))) grabreport(job, GRABREPORT_DEBUG, "Could not allocate Signal for thread");
    else if (result == LONG(errorcode("PROC"))) grabreport(job, GRABREPORT_DEBUG, "CreateNewProc() failed");
  }
  FreeVec(args);
  return 0;
}

LONG grabprocess(startblock* sb, APTR argp) {
  auto* args = static_cast<grabprocessargs*>(argp);
  grabprocessargs start;
  std::memcpy(&start, args, sizeof(start));
  char drawer[GRABDRAWERSIZE];
  char filetemplate[GRABTEMPLATESIZE];
  grabjobcopytext(drawer, sizeof drawer, args->drawer);
  grabjobcopytext(filetemplate, sizeof filetemplate, args->job.filename);
  processstarted(sb, 0);  // the starter goes on; args is no longer ours

  char outpath[GRABOUTPATHSIZE] = {0};
  grabjob& job = start.job;
  resetgrabregions(&job);
  grabmodeargs a{filetemplate, drawer, outpath, start.statusport, &job};
  LONG result = GRABRESULT_NONE;
  try {
    result = rungrabmode(start, a);
  } catch (...) {
    freegrabregions(&job);
    statuschannelrelease(start.statusport);
    throw;
  }
  freegrabregions(&job);
  reportresult(&job, result, outpath);
  statuschannelrelease(start.statusport);
  return 0;
}

void grabreport(const grabjob* job, LONG kind, CONST_STRPTR text) {
  if (!text) text = "";
  if (kind == GRABREPORT_DEBUG) {
    debugline("CORVID: %s\n", text);
    return;
  }
  textbuf<127> title;
  if (kind == GRABREPORT_SUCCESS) {
    textcopy(&title, "\033o\033P[ff00a000]");
    textappend(&title, getcatstr("Success!", 129));
  } else {
    textcopy(&title, "\033o\033P[ffff0000]");
    textappend(&title, getcatstr("ERROR", 130));
  }
  infowindow(title.text, text, kind, job);
}

void grabreportlog(LONG kind, CONST_STRPTR text) { grabreport(nullptr, kind, text); }
