/*
 * Puts text on the clipboard through a single I/O request: clipopen creates it with its reply
 * port, clipwritetext reuses it for every write and the final update, and clipclose releases both.
 * The position inside the clip lives in the request, so the pieces must be written in file order.
 */
#include "frame/clipboard.h"

#include <cstring>

#include "frame/errorcode.h"

IOClipReq* clipopen(ULONG unit) {
  MsgPort* port = CreateMsgPort();
  if (!port) raisecode(errorcode("CBOP"));
  auto* req = reinterpret_cast<IOClipReq*>(CreateIORequest(port, sizeof(IOClipReq)));
  if (!req) {
    DeleteMsgPort(port);
    raisecode(errorcode("CBOP"));
  }
  if (OpenDevice(CLIPBOARDNAME, unit, reinterpret_cast<IORequest*>(req), 0) != 0) {
    DeleteIORequest(reinterpret_cast<IORequest*>(req));
    DeleteMsgPort(port);
    raisecode(errorcode("CBOP"));
  }
  return req;
}

void clipclose(IOClipReq* req) {
  if (!req) return;
  // The request holds the only pointer to its port, so it is read before the request is deleted.
  MsgPort* port = req->io_Message.mn_ReplyPort;
  CloseDevice(reinterpret_cast<IORequest*>(req));
  DeleteIORequest(reinterpret_cast<IORequest*>(req));
  DeleteMsgPort(port);
}

namespace {

// One CMD_WRITE; true when all of it was written.
bool clipwrite(IOClipReq* req, const void* data, ULONG length) {
  req->io_Command = CMD_WRITE;
  req->io_Data = static_cast<STRPTR>(const_cast<void*>(data));
  req->io_Length = length;
  req->io_Actual = 0;
  if (DoIO(reinterpret_cast<IORequest*>(req)) != 0) return false;
  return req->io_Actual == length;
}

bool clipwritelong(IOClipReq* req, ULONG value) {
  const UBYTE bytes[4] = {UBYTE(value >> 24), UBYTE(value >> 16), UBYTE(value >> 8), UBYTE(value)};
  return clipwrite(req, bytes, 4);
}

}  // namespace

LONG clipwritetext(IOClipReq* req, CONST_STRPTR text) {
  if (!req) raisecode(errorcode("CBWR"));
  if (!text) text = "";
  size_t len = std::strlen(text);
  if (len > 0x7FFFFFF0u) raisecode(errorcode("CBWR"));
  ULONG length = ULONG(len);
  // Five characters give padded 6 and a FORM size of 18: 12 bytes for FTXT, CHRS and the length,
  // then the text and its pad. CHRS itself still says 5.
  ULONG padded = (length + 1) & ~1u;

  // Clip ID 0 and offset 0 start a new clip; the device advances the offset after each write.
  req->io_Offset = 0;
  req->io_Error = 0;
  req->io_ClipID = 0;
  bool written = clipwritelong(req, MAKE_ID('F', 'O', 'R', 'M')) && clipwritelong(req, 12 + padded) &&
                 clipwritelong(req, MAKE_ID('F', 'T', 'X', 'T')) && clipwritelong(req, MAKE_ID('C', 'H', 'R', 'S')) &&
                 clipwritelong(req, length);
  if (written && length > 0) written = clipwrite(req, text, length);
  if (written && (length & 1)) {
    const UBYTE pad = 0;
    written = clipwrite(req, &pad, 1);
  }

  // The clip is ended in every case, so that the device releases it.
  req->io_Command = CMD_UPDATE;
  req->io_Data = nullptr;
  req->io_Length = 0;
  BYTE updated = DoIO(reinterpret_cast<IORequest*>(req));
  if (!written || updated != 0 || req->io_Error != 0) raisecode(errorcode("CBWR"));
  return 0;
}
