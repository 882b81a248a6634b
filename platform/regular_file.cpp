/*
 * Opens a descriptor's object again only when it is a regular file, reopening through the
 * descriptor's /proc link and checking that the same device and inode were reached.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

std::string descriptor_link(int fd) {
  // Fits "/proc/self/fd/" (14 characters), an int of up to 11 characters and the terminator.
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  return link;
}

int open_regular(int place, int flags) {
  if (place < 0) return -1;
  struct stat looked {};
  const bool regular = ::fstat(place, &looked) == 0 && S_ISREG(looked.st_mode);
  int fd = regular ? ::open(descriptor_link(place).c_str(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  ::close(place);
  struct stat opened {};
  // A failed fstat, or a different device or inode, means another object was reached, so the
  // caller gets -1.
  if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_dev != looked.st_dev || opened.st_ino != looked.st_ino)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

}  // namespace platform
