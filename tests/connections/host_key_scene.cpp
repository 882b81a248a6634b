/*
 * Lays out one host-key case for a connection test: a logged private sshd with an ed25519 key,
 * HOME and APPDATA pointed at two fresh folders, and the user's and Tessary's known_hosts written
 * as the case asks. Placeholders in the case's texts are filled from the sshd's port, its key and
 * a stranger's key. Setup errors are kept in failure_ rather than thrown, so a test checks
 * failure() before connecting. The destructor puts HOME and APPDATA back.
 */
#include "tests/connections/host_key_scene.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "connections/host_key_check.h"
#include "tests/support/peer_env.h"

namespace connection_test {

namespace {

using form = known_hosts_layout::form;

std::string replaced(std::string text, const std::string& name, const std::string& value) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
    text.replace(at, name.size(), value);
  return text;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An empty saved value unsets the variable, so a variable that was set but empty comes back unset.
void restore(const char* name, const std::string& value) {
  if (value.empty())
    unsetenv(name);
  else
    setenv(name, value.c_str(), 1);
}

}  // namespace

// Each case gives its name, the user's layout, Tessary's layout, the refusal text (null when the
// log-in goes on) and whether the server's key is added; a wildcard line that already holds the
// server's key lets the log-in go on without adding it.
const std::vector<host_key_case> host_key_cases = {
    {"the user's known_hosts is root's own",
     {form::root_only, "{host} {X}\n"},
     {},
     "The host key of {host} cannot be checked: {user} cannot be read (Permission denied); refusing to connect",
     false},
    {"a folder stands at the user's known_hosts",
     {form::folder},
     {},
     "The host key of {host} cannot be checked: {user} cannot be read (Is a directory); refusing to connect",
     false},
    {"Tessary's known_hosts is root's own",
     {},
     {form::root_only, "{host} {X}\n"},
     "The host key of {host} cannot be checked: {tessary} cannot be read (Permission denied); refusing to connect",
     false},
    {"a folder stands at Tessary's known_hosts",
     {},
     {form::folder},
     "The host key of {host} cannot be checked: {tessary} cannot be read (Is a directory); refusing to connect",
     false},
    {"the user revoked the key that Tessary's file holds for the host",
     {form::readable, "@revoked {host} {S}\n"},
     {form::readable, "{host} {S}\n"},
     "The host key of {host} is marked as revoked at line 1 of {user}; refusing to connect",
     false},
    {"the user revoked the key for every host",
     {form::readable, "# keys no longer trusted\n@revoked * {S}\n"},
     {},
     "The host key of {host} is marked as revoked at line 2 of {user}; refusing to connect",
     false},
    {"a name without a port is port 22 only",
     {form::readable, "127.0.0.1 {X}\n"},
     {},
     nullptr,
     true},
    {"a changed key names the line that holds the old one",
     {form::readable, "# port 22 has a key of its own\n127.0.0.1 {X}\n{host} {X}\n"},
     {},
     "The host key of {host} has changed; refusing to connect (someone may be listening in; to accept the new "
     "one, remove the old key at line 3 of {user})",
     false},
    {"a wildcard names the host", {form::readable, "[127.0.0.*]:* {S}\n"}, {}, nullptr, false},
    {"a certificate authority's line is not read", {form::readable, "@cert-authority * {S}\n"}, {}, nullptr, true},
};

host_key_scene::host_key_scene(const host_key_case& which, const std::string& sftp_server)
    : which(which), server(sftp_server, test_support::env("TESSARY_SSH_USER"), 0, true, {"ed25519"}) {
  // The environment is switched before any early return, so the destructor's restore always
  // matches a change made here.
  saved_home = test_support::env("HOME");
  saved_appdata = test_support::env("APPDATA");
  setenv("HOME", home.path().c_str(), 1);
  setenv("APPDATA", appdata.path().c_str(), 1);
  stranger = stranger_host_key("ed25519");
  if (!server.ready()) {
    failure_ = server.failure();
    return;
  }
  if (stranger.empty()) {
    failure_ = "ssh-keygen could not make a stranger's key";
    return;
  }
  // The .ssh folder is made only when the user's file is laid out at all; a missing layout leaves
  // the home empty.
  if (which.user_file.is != form::missing) mkdir(home.file(".ssh").c_str(), 0755);
  lay_out(which.user_file, user_known_hosts_path());
  lay_out(which.tessary_file, tessary_known_hosts_path());
  // Recorded after the sshd started, because filling needs its port and key; an early return
  // leaves it empty.
  tessary_before = filled(which.tessary_file.text);
}

host_key_scene::~host_key_scene() {
  restore("HOME", saved_home);
  restore("APPDATA", saved_appdata);
}

// A folder layout only makes the directory; a text layout is written filled, then given mode 0600
// for root_only and 0644 otherwise.
void host_key_scene::lay_out(const known_hosts_layout& layout, const std::string& path) {
  if (layout.is == form::missing) return;
  if (layout.is == form::folder) {
    if (mkdir(path.c_str(), 0755) != 0) failure_ = "cannot make the folder " + path;
    return;
  }
  std::ofstream(path) << filled(layout.text);
  if (chmod(path.c_str(), layout.is == form::root_only ? 0600 : 0644) != 0) failure_ = "cannot lay out " + path;
}

std::string host_key_scene::filled(const std::string& text) const {
  std::string done = replaced(text, "{host}", "[127.0.0.1]:" + std::to_string(server.port()));
  done = replaced(std::move(done), "{S}", server.host_key("ed25519"));
  done = replaced(std::move(done), "{X}", stranger);
  done = replaced(std::move(done), "{user}", user_known_hosts_path());
  return replaced(std::move(done), "{tessary}", tessary_known_hosts_path());
}

std::string host_key_scene::failure() const { return failure_; }

std::string host_key_scene::refusal() const { return which.refusal ? filled(which.refusal) : ""; }

std::string host_key_scene::tessary_file_after() const {
  // The expected file is the laid-out text with the server's line appended when the case adds the
  // key.
  return which.key_added ? tessary_before + filled("{host} {S}\n") : tessary_before;
}

std::string host_key_scene::tessary_file() const {
  struct stat status {};
  const std::string path = tessary_known_hosts_path();
  // An absent path or a folder gives "", matching what tessary_file_after expects for those
  // layouts.
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? file_text(path) : "";
}

std::unique_ptr<test_support::test_user_files> host_key_scene::reader() const {
  // Only a root_only file needs reading as the test user; every other case reads as the test
  // itself.
  if (which.user_file.is != form::root_only && which.tessary_file.is != form::root_only) return nullptr;
  return std::make_unique<test_support::test_user_files>();
}

}  // namespace connection_test
