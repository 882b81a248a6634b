#pragma once
// Meeting files as the test user of tests/peers/start (TESSARY_SSH_USER) would, without becoming
// that user: while an object lives, the file-system user and group of the thread that made it
// are the test user's, so root's permissions no longer count for the files it opens. Linux
// keeps these per thread and a new thread takes its starter's, so a worker started while the
// object lives (a connection, a server) opens files as the test user for its whole life. The
// making thread gets its own back when the object goes.
#include <sys/types.h>

#include <string>

namespace test_support {

class test_user_files {
 public:
  test_user_files();
  ~test_user_files();
  test_user_files(const test_user_files&) = delete;
  test_user_files& operator=(const test_user_files&) = delete;

  // Why the thread does not meet files as the test user; empty when it does.
  const std::string& failure() const { return failure_; }

 private:
  uid_t saved_uid_ = 0;
  gid_t saved_gid_ = 0;
  std::string failure_;
};

}  // namespace test_support
