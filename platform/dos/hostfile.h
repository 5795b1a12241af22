// Reading host files that other people may have sent: only regular files, never a blocking open.
//
// A FIFO, a device, a socket or a drawer put where a picture, an icon, a sample, a clip or a
// setting is looked for would block the reading task for ever (an open of a FIFO waits for a
// writer, a read of it for data) or hand over endless bytes; with the clock jumping to the next
// wake-up in tests, such a hang stops time too. So the file is opened with O_NONBLOCK (an open
// that never waits), checked with fstat on the open descriptor (no window between the check and
// the open), and only a regular file is read, in blocking mode again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A read-only, close-on-exec descriptor of the host file when it is a regular file; -1
// otherwise, with errno ENOENT (missing), EISDIR (a drawer) or EINVAL (a FIFO, device or socket).
int openregularfile(const std::string& host);

enum class regularread { ok, missing, notfile, toolarge, failed };

// The whole regular file, at most `limit` bytes (a larger one is toolarge and nothing is read).
// out is empty unless ok.
regularread readregularfile(const std::string& host, uint64_t limit, std::vector<uint8_t>& out);

}  // namespace platform
