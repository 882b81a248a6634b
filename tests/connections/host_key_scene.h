#pragma once
// The host-key cases that every place checking keys must meet alike (terminal and explorer
// sessions, sftp:// homes): a private sshd with an ed25519 key, and the user's and Tessary's
// known_hosts laid out for one case, with what a connection must then do. The SSH2 tests and
// the SFTP back end's tests run the same table.
#include <memory>
#include <string>
#include <vector>

#include "tests/connections/private_sshd.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_user_files.h"

namespace connection_test {

// One known_hosts file as a case lays it out. In its text "{host}" stands for the server's
// name in known_hosts ("[127.0.0.1]:<port>"), "{S}" for the server's key, "{X}" for a stranger's
// key of the same type ("<type name> <base64>").
struct known_hosts_layout {
  enum class form {
    missing,
    readable,   // the text, readable by everyone
    root_only,  // the text, root's own with mode 0600, read as the test user
    folder,     // a folder stands at the file's name
  };
  form is = form::missing;
  const char* text = "";
};

struct host_key_case {
  const char* name;
  known_hosts_layout user_file;     // ~/.ssh/known_hosts
  known_hosts_layout tessary_file;  // known_hosts in the configuration folder
  // What refuses the key, with "{host}" as above and "{user}" and "{tessary}" for the paths of
  // the two files; null when the log-in goes on.
  const char* refusal;
  // When the log-in goes on: the server's key is added to Tessary's file (it was new).
  bool key_added;
};

extern const std::vector<host_key_case> host_key_cases;

// A case laid out: the sshd and the two files, in a home and a configuration folder that the
// test user reaches. HOME and APPDATA name them while the object lives.
class host_key_scene {
 public:
  // `sftp_server` as for private_sshd; the sshd keeps a log of what clients tried.
  host_key_scene(const host_key_case& which, const std::string& sftp_server);
  ~host_key_scene();
  host_key_scene(const host_key_scene&) = delete;
  host_key_scene& operator=(const host_key_scene&) = delete;

  // Why the scene could not be laid out; empty when it is ready.
  std::string failure() const;
  const private_sshd& sshd() const { return server; }
  // The case's refusal with its names filled in; empty when the log-in goes on.
  std::string refusal() const;
  // Tessary's known_hosts as the connection must leave it ("" for none or a folder).
  std::string tessary_file_after() const;
  // Tessary's known_hosts as it is.
  std::string tessary_file() const;
  // Connections started while the result lives read the files as the case wants them read:
  // as the test user when one of them is root's own, else as the test itself. Null for the
  // latter.
  std::unique_ptr<test_support::test_user_files> reader() const;

 private:
  std::string filled(const std::string& text) const;
  void lay_out(const known_hosts_layout& layout, const std::string& path);

  const host_key_case& which;
  private_sshd server;
  test_support::temp_folder home{test_support::temp_folder::reach::everyone};
  test_support::temp_folder appdata{test_support::temp_folder::reach::everyone};
  std::string stranger;
  std::string saved_home, saved_appdata;
  std::string tessary_before;
  std::string failure_;
};

}  // namespace connection_test
