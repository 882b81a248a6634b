/*
 * Watches a path through a nonblocking inotify descriptor, and runs a FIFO writer on its own
 * thread so that waiting() can read which syscall that thread sits in.
 */
#include "tests/servers/open_watch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

#include "tests/servers/tftp_fixture.h"

namespace test_support {

// IN_NONBLOCK lets fired() return at once when no event is queued.
open_watch::open_watch(const std::string& path, uint32_t event) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  watching_ = ::inotify_add_watch(fd_, path.c_str(), event | IN_DONT_FOLLOW) >= 0;
}

open_watch::~open_watch() { ::close(fd_); }

bool open_watch::fired() const {
  char events[4096];
  // With no queued event, read fails with EAGAIN. Any queued events are consumed.
  return ::read(fd_, events, sizeof events) > 0;
}

waiting_writer::waiting_writer(std::string path)
    : path_(std::move(path)), thread_([this] {
        // Recorded so that waiting() can read this thread's /proc task entry.
        task_ = static_cast<pid_t>(::syscall(SYS_gettid));
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        released_ = true;
        if (fd >= 0) ::close(fd);
      }) {}

waiting_writer::~waiting_writer() {
  // A nonblocking read-only open succeeds without a writer. It is held until the join so that the
  // writer's open can return.
  const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  thread_.join();
  if (reader >= 0) ::close(reader);
}

bool waiting_writer::waiting() const {
  if (released_ || task_ == 0) return false;
  const std::string call = read_file("/proc/self/task/" + std::to_string(task_) + "/syscall");
  // The syscall file begins with the syscall's number and a space. released_ is checked again
  // because the open may return between the two reads.
  return !released_ && call.starts_with(std::to_string(SYS_openat) + " ");
}

}  // namespace test_support
