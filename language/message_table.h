#pragma once
// The program's message table (StrRes): 128 built-in English texts, cited by
// index ("message 47"). A leading "~" or "!" is the marker of a log line, and
// trailing blanks belong to the text. The language file's "Strings" section
// replaces the table (res_loader.h). Pure data; safe from any thread.
#include <cstddef>
#include <string>
#include <vector>

namespace drelm::language {

inline constexpr std::size_t kMessageCount = 128;

// The web host of the FTP search service, named by message 106.
inline constexpr const char* kFTPSearchHostName = "ftpsearch.example.org";

// The built-in table, index 0 to 127.
const std::vector<std::string>& DefaultMessages();

}  // namespace drelm::language
