// Text clips on clipboard.device: one IFF FTXT clip with a single CHRS chunk.
//
//   clipopen(unit)              opens clipboard.device on the unit with a private reply port;
//                               raises "CBOP" when the port, the request or the device cannot be
//                               had, and then holds nothing.
//   clipwritetext(req, text)    writes FORM <12+P> FTXT CHRS <L> text [pad] (big-endian sizes,
//                               P = L rounded up to even) as a new clip and commits it with
//                               CMD_UPDATE; 0 on success. Raises "CBWR" when any write fails or
//                               writes less than asked, or the commit reports an error. The clip
//                               is always ended with CMD_UPDATE, even after a failed write, so the
//                               device lets go of it (a half clip never replaces the current one).
//                               The request stays open either way.
//   clipclose(req)              closes the device and frees the request and its port; NULL is
//                               harmless.
// A request belongs to the task or process that opened it. Texts are limited to 2^31 bytes.
#pragma once

#include "platform/clipboard/clipboard.h"

IOClipReq* clipopen(ULONG unit);
LONG clipwritetext(IOClipReq* req, CONST_STRPTR text);
void clipclose(IOClipReq* req);
