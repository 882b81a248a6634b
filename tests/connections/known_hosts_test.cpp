// known_hosts lines against a host, a port and an offered key: which names stand for which
// ports, patterns, negation and hashed names, revoked keys and certificate-authority lines,
// other key types, the lines a verdict points at, and lines that cannot be read. Then the key
// types known for a host, and files that are missing or cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "config/base64.h"
#include "connections/known_hosts.h"
#include "tests/support/temp_folder.h"

namespace {

using verdict = known_host_finding::verdict;

std::string ssh_string(const std::string& text) {
  const auto size = static_cast<uint32_t>(text.size());
  return std::string{static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                     static_cast<char>(size)} +
         text;
}

// A key's bytes as the SSH protocol carries them: its type, then (here) 32 bytes of `fill`.
std::string key_bytes(const std::string& type, char fill) { return ssh_string(type) + ssh_string(std::string(32, fill)); }

const std::string key_a = key_bytes("ssh-ed25519", 'a');
const std::string key_b = key_bytes("ssh-ed25519", 'b');
const std::string key_r = key_bytes("ssh-rsa", 'r');

std::string base64_of(const std::string& bytes) { return base64_text(bytes.data(), bytes.size()); }

// "{A}", "{B}", "{R}" stand for the keys as a line holds them ("<type> <base64>"); "{a}" for
// the Base64 of key A alone.
std::string lines_of(std::string text) {
  const std::pair<std::string, std::string> names[] = {
      {"{A}", "ssh-ed25519 " + base64_of(key_a)},
      {"{B}", "ssh-ed25519 " + base64_of(key_b)},
      {"{R}", "ssh-rsa " + base64_of(key_r)},
      {"{a}", base64_of(key_a)},
  };
  for (const auto& [name, value] : names)
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
      text.replace(at, name.size(), value);
  return text;
}

// What `ssh-keygen -H` wrote for "[127.0.0.1]:2222" and for "host.example".
const char* const hashed_loopback_2222 = "|1|nE48ncgnSmWzSPeEqFf1dD3DK6k=|KDbC+cAZkQrzuNTtSaPlYRy91Mc=";
const char* const hashed_host_example = "|1|Iv15gF5Kz2JZECjU9IXYBNZmgfw=|O6J4qHsNPIdNzywbuyVBOHNk+pA=";

struct row {
  const char* name;
  std::string lines;
  const char* host;
  uint16_t port;
  const std::string& offered;
  verdict is;
  std::vector<int> pointed_at;  // the numbers of the lines the verdict names
};

TEST(known_hosts_lines, give_each_host_port_and_key_its_verdict) {
  const row rows[] = {
      {"a bare name is port 22", "host.example {A}", "host.example", 22, key_a, verdict::known, {1}},
      {"a bare name is not another port", "host.example {A}", "host.example", 2222, key_b, verdict::new_host, {}},
      {"a bracketed name is its port", "[host.example]:2222 {A}", "host.example", 2222, key_b, verdict::changed, {1}},
      {"a bracketed name is not port 22", "[host.example]:2222 {A}", "host.example", 22, key_b, verdict::new_host, {}},
      {"names are matched without case", "Host.Example {A}", "HOST.example", 22, key_a, verdict::known, {1}},
      {"one name of a list", "other.example,host.example {A}", "host.example", 22, key_a, verdict::known, {1}},
      {"a star", "*.example {A}", "host.example", 22, key_b, verdict::changed, {1}},
      {"a star does not give a port", "*.example {A}", "host.example", 2222, key_b, verdict::new_host, {}},
      {"a question mark and a star in a bracketed name", "[127.0.0.?]:* {A}", "127.0.0.1", 2222, key_a,
       verdict::known, {1}},
      {"a question mark stands for one character", "[127.0.0.?]:* {A}", "127.0.0.10", 2222, key_b,
       verdict::new_host, {}},
      {"a negated name rules the host out", "*.example,!host.example {A}", "host.example", 22, key_b,
       verdict::new_host, {}},
      {"a negated name leaves the others", "*.example,!host.example {A}", "other.example", 22, key_b,
       verdict::changed, {1}},
      {"a negated name alone names no host", "!other.example {A}", "host.example", 22, key_b, verdict::new_host, {}},
      {"a hashed bracketed name", std::string(hashed_loopback_2222) + " {A}", "127.0.0.1", 2222, key_b,
       verdict::changed, {1}},
      {"a hashed bracketed name is not port 22", std::string(hashed_loopback_2222) + " {A}", "127.0.0.1", 22, key_b,
       verdict::new_host, {}},
      {"a hashed bare name", "# hashed\n" + std::string(hashed_host_example) + " {A}", "host.example", 22, key_a,
       verdict::known, {2}},
      {"a hashed bare name is not another port", std::string(hashed_host_example) + " {A}", "host.example", 2222,
       key_b, verdict::new_host, {}},
      {"a revoked key is refused where it is known", "host.example {A}\n@revoked host.example {A}", "host.example", 22,
       key_a, verdict::revoked, {2}},
      {"a revoked key is refused for every host", "@revoked old.example {A}", "host.example", 2222, key_a,
       verdict::revoked, {1}},
      {"another key's revocation leaves this one known", "@revoked * {B}\nhost.example {A}", "host.example", 22, key_a,
       verdict::known, {2}},
      {"a revoked key is no key of the host", "@revoked host.example {B}", "host.example", 22, key_a,
       verdict::new_host, {}},
      {"a certificate authority makes no key known", "@cert-authority host.example {A}", "host.example", 22, key_a,
       verdict::new_host, {}},
      {"a certificate authority is no key of the host", "@cert-authority *.example {A}\nhost.example {B}",
       "host.example", 22, key_a, verdict::changed, {2}},
      {"only keys of another type", "host.example {R}", "host.example", 22, key_a, verdict::other_types, {1}},
      {"a changed key points at the keys of its type", "host.example {R}\nhost.example {B}\nhost.example {B}",
       "host.example", 22, key_a, verdict::changed, {2, 3}},
      {"the other types point at every key of the host", "host.example {R}\nother.example {B}\n*.example {R}",
       "host.example", 22, key_a, verdict::other_types, {1, 3}},
      {"one key of several", "host.example {R}\nhost.example {B}\nhost.example {A}", "host.example", 22, key_a,
       verdict::known, {3}},
      {"comments, blank and unread lines are counted", "# a comment\n\n   \nhost.example ssh-ed25519 AAAA\nhost.example {B}",
       "host.example", 22, key_a, verdict::changed, {5}},
      {"tabs, a comment and a carriage return", "\thost.example\t{A}  the office server\r\n", "host.example", 22, key_a,
       verdict::known, {1}},
      {"a key whose type is not the one it carries is not read", "host.example ssh-rsa {a}", "host.example", 22,
       key_a, verdict::new_host, {}},
      {"a key that is not Base64 is not read", "host.example ssh-ed25519 {a}!", "host.example", 22, key_a,
       verdict::new_host, {}},
      {"an unknown marker is not read", "@trusted host.example {B}", "host.example", 22, key_a, verdict::new_host, {}},
      {"a line without a key is not read", "host.example ssh-ed25519", "host.example", 22, key_a, verdict::new_host,
       {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    known_hosts stored;
    stored.add(lines_of(r.lines), "/k");
    const known_host_finding found = stored.check(r.host, r.port, r.offered);
    EXPECT_EQ(found.is, r.is);
    std::vector<int> numbers;
    for (const known_host_line& line : found.lines) {
      numbers.push_back(line.number);
      EXPECT_EQ(line.file, "/k");
    }
    EXPECT_EQ(numbers, r.pointed_at);
  }
}

// The types that decide which key a server is asked for: those of the host's keys only, once
// each, in the order of the lines.
TEST(known_hosts_lines, know_the_types_held_for_a_host) {
  known_hosts stored;
  stored.add(lines_of("@revoked host.example {A}\n@cert-authority host.example {A}\nhost.example {R}\n"
                      "[host.example]:2222 {A}\n*.example {R}\nhost.example {B}\n"),
             "/k");
  EXPECT_EQ(stored.key_types("host.example", 22), (std::vector<std::string>{"ssh-rsa", "ssh-ed25519"}));
  EXPECT_EQ(stored.key_types("host.example", 2222), (std::vector<std::string>{"ssh-ed25519"}));
  EXPECT_EQ(stored.key_types("other.host", 22), std::vector<std::string>{});
}

// A file that is not there holds no key, also below a folder that is missing or is a file; one
// that is there but cannot be read is an error that names it and says why. (A file the user may
// not read is met through the real sshd, as the test user: root reads every file.)
TEST(known_hosts_files, missing_ones_hold_nothing_and_unreadable_ones_fail_with_the_reason) {
  test_support::temp_folder folder;
  std::ofstream(folder.file("plain")) << lines_of("host.example {A}\n");
  ASSERT_EQ(mkdir(folder.file("a-folder").c_str(), 0755), 0);
  struct {
    std::string path;
    bool readable;
    std::string why;
  } const cases[] = {
      {folder.file("missing"), true, ""},
      {folder.file("missing-folder/known_hosts"), true, ""},
      {folder.file("plain/known_hosts"), true, ""},
      {folder.file("a-folder"), false, folder.file("a-folder") + " cannot be read (Is a directory)"},
      {folder.file("plain"), true, ""},
  };
  known_hosts stored;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string why;
    EXPECT_EQ(stored.read(c.path, why), c.readable);
    EXPECT_EQ(why, c.why);
  }
  const known_host_finding found = stored.check("host.example", 22, key_a);
  EXPECT_EQ(found.is, verdict::known);
  ASSERT_EQ(found.lines.size(), 1u);
  EXPECT_EQ(found.lines.front().place(), "line 1 of " + folder.file("plain"));
}

}  // namespace
