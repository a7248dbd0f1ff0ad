/*
 * Builds the expected bytes of a queue file by hand, so tests can compare what the writer saved
 * and can give the reader hand-made, odd or cut files. The constructor writes the 20-byte magic
 * and the version word. Each later call appends to one growing string, so the order of calls is
 * the order of the file. Server and Job each write a tag string and then their fields. Text
 * returns everything written so far.
 */
#pragma once
// Queue file contents built byte by byte from the format, independently of
// the writer: little-endian numbers, strings as a 4-byte length and bytes
// combined with the key 5A 1E 93 6C (byte k, counting from 1, with key byte
// k mod 4).
#include <bit>
#include <cstdint>
#include <string>

namespace drelm::testing {

// Members are declared in the order Server writes them, and tests fill them by brace lists.
// Reordering a member shifts every test's values into the wrong field.
struct TServerRecord {
  std::string address, hostname, username, password;
  std::uint8_t mode;
  std::string proxyServer;
  std::uint8_t useProxy;
  std::int32_t retryDelay, timeout, idleTimeout;
  std::uint16_t port, conRetries;
};

// Same rule as TServerRecord: the member order is the order in Job and in every brace list that
// builds one.
struct TJobRecord {
  std::string localDir, remoteDir, fileName;
  std::int32_t size, attempt, maxAttempts, viewPhase;
  std::uint8_t flags, kind;
  double date;
};

class TQueueFileBytes {
 public:
  // The version goes into the header and is also kept, because Server checks it to decide whether
  // to write the mode byte.
  explicit TQueueFileBytes(std::uint16_t version = 4101) : version_(version) {
    // The length 20 is given explicitly, so the string is exactly the magic, ending with its 0x1A
    // byte.
    text_ = std::string("DrelmFTP Queue File\x1A", 20);
    Word(version);
  }

  void Raw(const std::string& bytes) { text_ += bytes; }
  void Byte(std::uint8_t value) { text_ += static_cast<char>(value); }
  void Word(std::uint16_t value) {
    Byte(static_cast<std::uint8_t>(value));
    Byte(static_cast<std::uint8_t>(value >> 8));
  }
  // Writes the two's-complement bits low byte first, so -1 becomes FF FF FF FF and 0x7FFFFFF0
  // becomes F0 FF FF 7F.
  void Integer(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  void String(const std::string& value) {
    static const std::uint8_t key[4] = {0x5A, 0x1E, 0x93, 0x6C};
    // The length counts the bytes before encoding and is not itself encoded; an empty string is
    // four zero bytes and nothing more.
    Integer(static_cast<std::int32_t>(value.size()));
    for (std::size_t k = 1; k <= value.size(); ++k)
      Byte(static_cast<std::uint8_t>(static_cast<std::uint8_t>(value[k - 1]) ^ key[k % 4]));
  }
  // A tag is an ordinary encoded string: "SV" is the length 02 00 00 00 followed by two encoded
  // bytes, not the raw letters.
  void Tag(const std::string& tag) { String(tag); }

  void Server(const TServerRecord& r) {
    Tag("SV");
    String(r.address);
    String(r.hostname);
    String(r.username);
    String(r.password);
    // Only version 4101 and later get the mode byte. With 4100 the record's mode is dropped, and
    // the byte after the password is the proxy string's length.
    if (version_ >= 4101) Byte(r.mode);
    String(r.proxyServer);
    Byte(r.useProxy);
    Integer(r.retryDelay);
    Integer(r.timeout);
    Integer(r.idleTimeout);
    Word(r.port);
    Word(r.conRetries);
  }
  void Job(const TJobRecord& r) {
    Tag("QI");
    String(r.localDir);
    String(r.remoteDir);
    String(r.fileName);
    Integer(r.size);
    Integer(r.attempt);
    Integer(r.maxAttempts);
    Integer(r.viewPhase);
    Byte(r.flags);
    Byte(r.kind);
    // The double's bits are written low byte first, eight bytes in all, as the last field of a
    // job. Tests use this to find where the date starts.
    const auto bits = std::bit_cast<std::uint64_t>(r.date);
    for (int i = 0; i < 8; ++i) Byte(static_cast<std::uint8_t>(bits >> (8 * i)));
  }

  const std::string& Text() const { return text_; }

 private:
  std::uint16_t version_;
  std::string text_;
};

}  // namespace drelm::testing
