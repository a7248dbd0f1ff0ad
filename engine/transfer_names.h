#pragma once
// Names and paths of a transfer. Pure functions, any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace drelm::engine {

// Whether a job's FileName is one plain name that stays inside the folder it
// is joined to: not empty, not "." or "..", no "/" and no zero byte.
bool IsSafeFileName(std::string_view name);

// The local path of a file: the folder, a "/" when it has none at its end,
// and the name. An empty folder gives the name alone.
std::string LocalPathOf(const std::string& folder, const std::string& name);

// The size in a SIZE reply: the number from the given position (0-based) on,
// at most `length` characters, leading blanks allowed. Throws EConvertError
// when it is not a number.
std::int64_t SizeOfReply(std::string_view reply, std::size_t from,
                         std::size_t length = std::string_view::npos);

}  // namespace drelm::engine
