#pragma once
// Opening a file only when it is a regular file, judged by the object a name leads to before
// anything opens it, for servers that open names their clients chose.
#include <string>

namespace platform {

// The name under which the system reaches the object open at `fd` (its /proc/self/fd link),
// whatever names or links led to it.
std::string descriptor_link(int fd);

// Opens the object that `place` (an O_PATH descriptor, closed here) names with `flags`, when it
// is a regular file; -1 otherwise (also when `place` is -1). An O_PATH descriptor only names the
// object: a FIFO, a device or a socket is looked at and never opened, so no pty is allocated, no
// writer waiting on a FIFO is let go and no serial line is touched. The open goes through the
// descriptor's own /proc link, so it reaches the very file that was looked at, and a file put
// at the name meanwhile is not the one opened. It does not wait (O_NONBLOCK): a file under
// another's lease would otherwise hold the caller until that one let go.
int open_regular(int place, int flags);

}  // namespace platform
