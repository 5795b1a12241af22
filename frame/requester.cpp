#include "frame/requester.h"

#include "frame/runtime.h"
#include "platform/exec/exec.h"

LONG showrequester(CONST_STRPTR title, CONST_STRPTR bodyformat, CONST_STRPTR gadgets, const IPTR* args) {
  textbuf<1024> body;
  textformatv(&body, bodyformat ? bodyformat : "", args);
  textbuf<1200> line;
  textcopy(&line, "requester ");
  textappend(&line, title ? title : "");
  textappend(&line, ": ");
  textappend(&line, body.text);
  textappend(&line, " [");
  textappend(&line, gadgets ? gadgets : "");
  textappend(&line, "]\n");
  KPutStr(line.text);
  return 0;
}
