/*
 * Parses OpenSSH known_hosts text into numbered entries and judges a presented key against them
 * for one host and port. add splits the text into lines and keeps only those parse_line accepts,
 * and read feeds it a whole file, treating a file that is not there as empty. check looks first
 * for a revoked mark on the key across all lines, then at the unmarked lines that name the host,
 * which keys_of finds through comma wildcard lists or hashed "|1|" names. Names are compared in
 * lowercase, bracketed with the port when it is not 22.
 */
#include "connections/known_hosts.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "config/base64.h"
#include "platform/atomic_file.h"

namespace {

// Carriage return counts as a blank, so lines of a file with CRLF endings parse like the others.
constexpr std::string_view blanks = " \t\r";

// The next blank-separated field of `rest`, taken off its front; empty at the end.
std::string_view next_field(std::string_view& rest) {
  const size_t start = rest.find_first_not_of(blanks);
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  // With no blank after the field, find_first_of gives npos and the clamp makes the field run to
  // the end.
  const size_t end = std::min(rest.find_first_of(blanks), rest.size());
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end);
  return field;
}

// The bytes of a Base64 field written as OpenSSH writes it; nothing when it is not that.
bool decode(std::string_view text, std::string& bytes) {
  bytes = base64_bytes(text);
  // The round trip keeps only text that is exactly the Base64 form of the bytes it decodes to, and
  // an empty result counts as failure.
  return !bytes.empty() && base64_text(bytes.data(), bytes.size()) == text;
}

std::string lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

// '*' stands for any run of characters, '?' for any one.
bool wildcard_matches(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      // The last star takes one character more, and matching goes on after it.
      p = star + 1;
      // For example, pattern "a*c" against "abbc": the star first takes nothing, then "b", then
      // "bb", after which "c" matches and the whole name is used up.
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A comma list: one negated pattern that matches rules the name out, else one plain pattern
// must match.
bool list_matches(std::string_view patterns, const std::string& name) {
  bool matched = false;
  while (!patterns.empty()) {
    const size_t comma = std::min(patterns.find(','), patterns.size());
    std::string_view pattern = patterns.substr(0, comma);
    patterns.remove_prefix(std::min(comma + 1, patterns.size()));
    const bool negated = !pattern.empty() && pattern.front() == '!';
    if (negated) pattern.remove_prefix(1);
    // names() has already lowered the name, so this makes the match ignore case. A negated match
    // returns at once, even after an earlier plain match.
    if (!wildcard_matches(lower(pattern), name)) continue;
    if (negated) return false;
    matched = true;
  }
  return matched;
}

// "|1|salt|hash": the hash is HMAC-SHA1 of the name with the salt as key.
bool hashed_matches(std::string_view field, const std::string& name) {
  constexpr std::string_view magic = "|1|";
  // Host fields not in the "|1|" form never match here.
  if (!field.starts_with(magic)) return false;
  field.remove_prefix(magic.size());
  const size_t bar = field.find('|');
  std::string salt, hash;
  if (bar == std::string_view::npos || !decode(field.substr(0, bar), salt) || !decode(field.substr(bar + 1), hash))
    return false;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (!HMAC(EVP_sha1(), salt.data(), static_cast<int>(salt.size()),
            reinterpret_cast<const unsigned char*>(name.data()), name.size(), digest, &length))
    return false;
  // Lengths are compared first, so a stored hash of any other length never matches.
  return hash.size() == length && std::memcmp(hash.data(), digest, length) == 0;
}

// One line of a file; false when it holds no readable entry.
bool parse_line(std::string_view text, known_host_line& line) {
  std::string_view field = next_field(text);
  if (field.empty() || field.front() == '#') return false;
  // A marker takes the first field, and the host list comes after it.
  if (field.front() == '@') {
    if (field == "@revoked")
      line.marker = known_host_line::mark::revoked;
    else if (field == "@cert-authority")
      line.marker = known_host_line::mark::cert_authority;
    else
      return false;
    field = next_field(text);
  }
  const std::string_view type = next_field(text);
  const std::string_view key = next_field(text);
  // The type name inside the key blob must equal the type field, so an entry whose blob holds
  // another type than it claims is dropped.
  if (field.empty() || key.empty() || !decode(key, line.key) || key_type_of(line.key) != type) return false;
  line.hosts = field;
  line.key_type = type;
  return true;
}

}  // namespace

bool known_host_line::names(const std::string& host, uint16_t port) const {
  // For example, host "Example" on port 2222 is looked up as "[example]:2222".
  const std::string name = lower(port == 22 ? host : "[" + host + "]:" + std::to_string(port));
  return hosts.starts_with('|') ? hashed_matches(hosts, name) : list_matches(hosts, name);
}

std::string known_host_line::place() const { return "line " + std::to_string(number) + " of " + file; }

std::string key_type_of(std::string_view key) {
  if (key.size() < 4) return "";
  const auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(key[i])); };
  // A big-endian 32-bit length prefix: bytes 00 00 00 0b followed by "ssh-ed25519" give that
  // 11-character name.
  const size_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
  // A length longer than what follows the prefix yields an empty type, which no type field equals.
  if (length > key.size() - 4) return "";
  return std::string(key.substr(4, length));
}

void known_hosts::add(std::string_view text, const std::string& file) {
  int number = 0;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    known_host_line line;
    line.file = file;
    // Every line is counted, comments and rejected ones too, so place() names the line as the file
    // numbers it.
    line.number = ++number;
    if (parse_line(text.substr(0, end), line)) lines.push_back(std::move(line));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

bool known_hosts::read(const std::string& path, std::string& why) {
  std::string text;
  if (!platform::read_file(path, text)) {
    // Only a file that is not there holds no key; one that is there but cannot be read may
    // hold the very key that would be refused.
    if (errno == ENOENT || errno == ENOTDIR) return true;
    why = path + " cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  add(text, path);
  return true;
}

std::vector<const known_host_line*> known_hosts::keys_of(const std::string& host, uint16_t port) const {
  std::vector<const known_host_line*> found;
  for (const known_host_line& line : lines)
    if (line.marker == known_host_line::mark::none && line.names(host, port)) found.push_back(&line);
  return found;
}

known_host_finding known_hosts::check(const std::string& host, uint16_t port, std::string_view key) const {
  using verdict = known_host_finding::verdict;
  known_host_finding finding;
  // The revoked check ignores host names: a key revoked under any name is refused for every host.
  for (const known_host_line& line : lines) {
    if (line.marker == known_host_line::mark::revoked && line.key == key) {
      finding.is = verdict::revoked;
      finding.lines = {line};
      return finding;
    }
  }
  const std::vector<const known_host_line*> held = keys_of(host, port);
  const std::string type = key_type_of(key);
  for (const known_host_line* line : held) {
    if (line->key == key) {
      finding.is = verdict::known;
      finding.lines = {*line};
      return finding;
    }
    // Stored keys of the offered type that differ from it are kept as the lines that stand in its
    // way.
    if (line->key_type == type) finding.lines.push_back(*line);
  }
  if (!finding.lines.empty()) {
    finding.is = verdict::changed;
    return finding;
  }
  // Reached only when no stored key shares the type: with, say, only ssh-rsa stored and ed25519
  // offered, the verdict is other_types listing the rsa lines.
  for (const known_host_line* line : held) finding.lines.push_back(*line);
  finding.is = finding.lines.empty() ? verdict::new_host : verdict::other_types;
  return finding;
}

std::vector<std::string> known_hosts::key_types(const std::string& host, uint16_t port) const {
  std::vector<std::string> types;
  for (const known_host_line* line : keys_of(host, port))
    if (std::find(types.begin(), types.end(), line->key_type) == types.end()) types.push_back(line->key_type);
  return types;
}
