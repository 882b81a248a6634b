#pragma once
// Seeing that a server never opened what it refused: an inotify watch that tells whether an
// object was opened (or an entry made in a folder, as a pty allocated through a devpts ptmx
// makes one), and a writer blocked in its open of a FIFO, which any reader's open lets go.
#include <sys/inotify.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace test_support {

// Tells whether the object at `path` was opened (IN_OPEN), or an entry was made in the folder at
// `path` (IN_CREATE), since the watch began. Links at `path` are watched, not followed.
class open_watch {
 public:
  open_watch(const std::string& path, uint32_t event);
  ~open_watch();
  open_watch(const open_watch&) = delete;
  open_watch& operator=(const open_watch&) = delete;
  bool watching() const { return watching_; }
  bool fired() const;

 private:
  int fd_;
  bool watching_ = false;
};

// A writer blocked in its open of the FIFO at `path`, as one is until a reader opens the FIFO.
class waiting_writer {
 public:
  explicit waiting_writer(std::string path);
  // Lets the writer go (a reader that stays open until it has) and waits for it.
  ~waiting_writer();
  waiting_writer(const waiting_writer&) = delete;
  waiting_writer& operator=(const waiting_writer&) = delete;
  // True while the writer waits inside its open.
  bool waiting() const;

 private:
  std::string path_;
  std::atomic<pid_t> task_ = 0;
  std::atomic<bool> released_ = false;
  std::thread thread_;
};

}  // namespace test_support
