#pragma once
// The lines of OpenSSH known_hosts files and what they say of a server's host key, read as
// sshd(8) describes them: "[@marker] hosts key-type base64-key [comment]". The hosts are a comma
// list of patterns ('*' and '?' wildcards, a leading '!' to negate) or one hashed name
// ("|1|salt|hash", the HMAC-SHA1 of the name keyed by the salt). A name is the host for port 22
// and "[host]:port" for any other port, so a bare name never stands for another port. Lines
// that cannot be read (a key that is not Base64 or does not carry its stated type, an unknown
// marker) are skipped, as OpenSSH skips them; so is a comment or an empty line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One readable line.
struct known_host_line {
  enum class mark { none, revoked, cert_authority };

  mark marker = mark::none;
  std::string hosts;     // the host field as written
  std::string key_type;  // "ssh-ed25519", "ssh-rsa", ...
  std::string key;       // the key's bytes as the SSH protocol carries them
  std::string file;      // where the line was read
  int number = 0;        // its line number in that file, from 1

  // The line's host field names `host` at `port` (the marker aside).
  bool names(const std::string& host, uint16_t port) const;
  // "line <number> of <file>", for telling the user which line to edit.
  std::string place() const;
};

// What the lines say of one key offered by one host.
struct known_host_finding {
  enum class verdict {
    known,        // a line holds this key for the host
    changed,      // lines hold other keys of this key's type for the host, and none this one
    other_types,  // lines hold keys for the host, all of other types than this one
    revoked,      // a line marks this key as revoked
    new_host,     // no line holds a key for the host
  };

  verdict is = verdict::new_host;
  // known: the line that holds the key; changed: the lines holding the other keys of its type;
  // other_types: every line holding a key for the host; revoked: the line that marks it.
  std::vector<known_host_line> lines;
};

// The type a key's bytes carry (their first string); empty when they carry none.
std::string key_type_of(std::string_view key);

class known_hosts {
 public:
  // Takes the readable lines of `text`, as read from the file named `file`.
  void add(std::string_view text, const std::string& file);
  // Reads the file at `path` and takes its lines. A missing file holds nothing (also when a
  // folder above it is missing or is no folder). False, with `why` naming the file and the
  // reason, when it is there but cannot be read.
  bool read(const std::string& path, std::string& why);

  // What the lines say of `key` offered by `host` at `port`. A key marked revoked is refused
  // for every host, whichever hosts its line names: it is known to be in other hands. Lines
  // marked as certificate authorities are not read: they never make a key known, and count as
  // no key of the host.
  known_host_finding check(const std::string& host, uint16_t port, std::string_view key) const;
  // The types of the keys held for `host` at `port`, each once, in the order of the lines
  // (revoked and certificate-authority lines count as none).
  std::vector<std::string> key_types(const std::string& host, uint16_t port) const;

 private:
  // The lines that hold a key for the host.
  std::vector<const known_host_line*> keys_of(const std::string& host, uint16_t port) const;

  std::vector<known_host_line> lines;
};
