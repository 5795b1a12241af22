/*
 * Passes a saved file on to other programs, as a path on the clipboard or as a command line run by
 * DOS. Neither function tells its caller of a failure.
 */
#include "grab/postsave.h"

#include "frame/clipboard.h"
#include "frame/errorcode.h"
#include "grab/textvars.h"
#include "platform/dos/dos.h"

LONG copypathtoclipboard(CONST_STRPTR path) {
  // Declared outside the try block so that clipclose gets the request even when clipwritetext
  // raises.
  IOClipReq* req = nullptr;
  try {
    req = clipopen(0);
    clipwritetext(req, path);
  } catch (const raisederror&) {
  }
  clipclose(req);
  return 0;
}

void runpostgrabcommand(const grabjob* job, CONST_STRPTR drawer, CONST_STRPTR filename, const grabtimes* t,
                        LONG width, LONG height) {
  if (!job->usescript || !job->script[0]) return;
  textbuf<COMMANDTEXTSIZE> line;
  if (!expandcommand(&line, job->script, job, drawer, filename, t, width, height)) return;
  BPTR in = Open("NIL:", MODE_NEWFILE);
  BPTR out = Open("NIL:", MODE_NEWFILE);
  const TagItem tags[] = {{SYS_Asynch, TRUE},   {SYS_Input, IPTR(in)}, {SYS_Output, IPTR(out)},
                          {SYS_UserShell, TRUE}, {NP_Cli, TRUE},       {TAG_DONE, 0}};
  SystemTagList(line.text, tags);
}
