/*
 * Produces the raw byte image of a bookmark file by appending to one string as calls are chained.
 * The constructor writes the header. Folder appends a fixed 264-byte block. Entry appends seven
 * length-prefixed scrambled strings, then little-endian words whose number depends on the version
 * given to the constructor. Nothing is reordered or checked, so calls must come in file order.
 */
#pragma once
// Builds bookmark files byte by byte for the tests, from the layout alone:
// the header, raw folder blocks and entries with the fields a version has.
#include <cstdint>
#include <string>
#include <string_view>

#include "bookmarks/enh_file_stream.h"

namespace drelm::testing {

struct TBookmarkEntryBytes {
  std::string Hostname, Username, Password, Description, LocalDir, RemoteDir, UsagePassword;
  std::uint16_t Port = 21, ConRetries = 3, Timeout = 60, RetryDelay = 30, Idletimeout = 120, MaxLogin = 2;
  std::uint8_t UseProxy = 0;
};

class TBookmarkFileBytes {
 public:
  explicit TBookmarkFileBytes(std::uint16_t version = 4101, char titleEnd = 0x1A) : version_(version) {
    // The leading 24 counts the 23 title characters plus titleEnd; with the version word the
    // header is 27 bytes.
    text_ += static_cast<char>(24);
    text_ += "DrelmFTP Bookmark File.";
    text_ += titleEnd;
    Word(version);
  }

  TBookmarkFileBytes& Folder(std::string_view name, std::int32_t level, std::int32_t count) {
    // Layout: byte 0 holds the name length, the name starts at byte 1, and the level and entry
    // count sit at 256 and 260 as little-endian int32. All other bytes stay zero, so a name may be
    // at most 255 bytes.
    std::string block(264, '\0');
    block[0] = static_cast<char>(name.size());
    block.replace(1, name.size(), name);
    PutInt(block, 256, level);
    PutInt(block, 260, count);
    text_ += block;
    return *this;
  }

  TBookmarkFileBytes& Entry(const TBookmarkEntryBytes& e) {
    for (const std::string* s :
         {&e.Hostname, &e.Username, &e.Password, &e.Description, &e.LocalDir, &e.RemoteDir, &e.UsagePassword})
      String(*s);
    Word(e.Port);
    Word(e.ConRetries);
    Word(e.Timeout);
    // Each later version adds one field: 4097 RetryDelay, 4098 Idletimeout, 4099 MaxLogin, 4101
    // the UseProxy byte. Version 4100 therefore writes the same as 4099.
    if (version_ >= 4097) Word(e.RetryDelay);
    if (version_ >= 4098) Word(e.Idletimeout);
    if (version_ >= 4099) Word(e.MaxLogin);
    if (version_ >= 4101) text_ += static_cast<char>(e.UseProxy);
    return *this;
  }

  // A string field with any length field, followed by the bytes given.
  TBookmarkFileBytes& RawString(std::int32_t length, std::string_view bytes) {
    // The length is written as given even when it disagrees with the bytes, so tests can build
    // negative or oversized length fields.
    std::string field(4, '\0');
    PutInt(field, 0, length);
    text_ += field;
    text_ += bookmarks::ScrambleText(bytes);
    return *this;
  }

  const std::string& Text() const { return text_; }

 private:
  // Low byte first; 4101 (0x1005) becomes 05 10.
  void Word(std::uint16_t value) {
    text_ += static_cast<char>(value & 0xFF);
    text_ += static_cast<char>(value >> 8);
  }
  void String(const std::string& s) { RawString(static_cast<std::int32_t>(s.size()), s); }
  // Overwrites four existing bytes rather than appending; -5 becomes FB FF FF FF.
  static void PutInt(std::string& out, std::size_t at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }

  std::uint16_t version_;
  std::string text_;
};

}  // namespace drelm::testing
