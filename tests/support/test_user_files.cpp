#include "tests/support/test_user_files.h"

#include <pwd.h>
#include <sys/fsuid.h>

#include "tests/support/peer_env.h"

namespace test_support {

test_user_files::test_user_files() {
  const std::string user = env("TESSARY_SSH_USER");
  const passwd* entry = user.empty() ? nullptr : getpwnam(user.c_str());
  if (!entry) {
    failure_ = "no test user (tests/peers/start names it in TESSARY_SSH_USER)";
    return;
  }
  // Each call answers the id it replaces, so the second one tells whether the first took.
  saved_gid_ = static_cast<gid_t>(setfsgid(entry->pw_gid));
  saved_uid_ = static_cast<uid_t>(setfsuid(entry->pw_uid));
  if (static_cast<uid_t>(setfsuid(entry->pw_uid)) != entry->pw_uid ||
      static_cast<gid_t>(setfsgid(entry->pw_gid)) != entry->pw_gid)
    failure_ = "cannot open files as " + user + " (only root can)";
}

test_user_files::~test_user_files() {
  setfsuid(saved_uid_);
  setfsgid(saved_gid_);
}

}  // namespace test_support
