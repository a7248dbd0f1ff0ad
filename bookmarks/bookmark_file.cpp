/*
 * Reads and writes the bookmark file. Header builds the 27-byte prefix, and each folder becomes a
 * 264-byte block followed by its entries; WriteEntry and ReadEntry must keep the same field order.
 * Saving walks the tree in pre-order and stores each folder's Level, and loading rebuilds the
 * nesting from those levels through PlaceFolder, which tracks the folder placed last. A bookmark's
 * TLS mode travels either as a bit in the unused name bytes of its folder's block or as a suffix
 * after a NUL in its host name; TailCapacity decides which, the same way on both sides.
 */
#include "bookmarks/bookmark_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace drelm::bookmarks {

namespace {

constexpr char kTitle[] = "DrelmFTP Bookmark File.";
constexpr std::size_t kTitleLength = sizeof(kTitle) - 1;  // 23
constexpr std::uint8_t kTitleEnd = 0x1A;

std::array<std::uint8_t, kBookmarkHeaderSize> Header(std::uint16_t version) {
  std::array<std::uint8_t, kBookmarkHeaderSize> header{};
  header[0] = 24;
  std::memcpy(&header[1], kTitle, kTitleLength);
  header[24] = kTitleEnd;
  // The version goes low byte first, the same order the load reads back from bytes 25 and 26.
  header[25] = static_cast<std::uint8_t>(version & 0xFF);
  header[26] = static_cast<std::uint8_t>(version >> 8);
  return header;
}

void PutInt32(std::uint8_t* at, std::int32_t value) {
  // Going through uint32_t keeps negative values intact: -1 is written as four 0xFF bytes and
  // GetInt32 turns them back into -1.
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int32_t GetInt32(const std::uint8_t* at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

// ---- FTP over TLS (bookmark_file.h tells the layout) -----------------------------------------

constexpr char kTlsNames[][20] = {"", "explicit", "explicit-required", "implicit"};
constexpr std::uint8_t kTailMark[2] = {'T', 'L'};

// How many bookmarks of a folder whose name is `nameLength` bytes the bits
// after the name can mark.
std::size_t TailCapacity(std::size_t nameLength) {
  const std::size_t free = kFolderNameMax - nameLength;
  // The mark's two bytes come first, then eight bits per remaining byte: a 10-byte name leaves 245
  // bytes, so 243 × 8 = 1944 bookmarks; a name of 253 bytes or more leaves no room at all.
  return free > sizeof kTailMark ? (free - sizeof kTailMark) * 8 : 0;
}

// Whether the folder's bit marks bookmark `index` as "TLS if offered".
bool TailBit(const std::uint8_t* block, std::size_t nameLength, std::size_t index) {
  if (index >= TailCapacity(nameLength)) return false;
  const std::uint8_t* tail = block + 1 + nameLength;
  // Without the mark these bytes are ordinary name padding, so no bit is read from them.
  if (tail[0] != kTailMark[0] || tail[1] != kTailMark[1]) return false;
  return ((tail[2 + index / 8] >> (index % 8)) & 1) != 0;
}

// Whether the bookmark's mode travels after its host name.
bool TlsInHost(const TBookmarkData& b, std::size_t index, std::size_t nameLength) {
  if (b.Tls == btExplicitRequired || b.Tls == btImplicit) return true;
  // An if-offered bookmark falls back to the host suffix only when its index has no bit, e.g.
  // index 1944 in a folder with a 10-byte name.
  return b.Tls == btExplicitIfOffered && index >= TailCapacity(nameLength);
}

// Takes the mode off a host name read from the file; false for a name after
// NUL that is no mode.
bool SplitTlsFromHost(TBookmarkData& b) {
  const std::size_t nul = b.Hostname.find('\0');
  if (nul == std::string::npos) return true;
  const std::string name = b.Hostname.substr(nul + 1);
  // Only the names of modes 1 to 3 are accepted; any other text after the NUL leaves the host as
  // it was and returns false.
  for (std::uint8_t mode = btExplicitIfOffered; mode <= btImplicit; ++mode) {
    if (name == kTlsNames[mode]) {
      b.Tls = static_cast<TBookmarkTls>(mode);
      b.Hostname.resize(nul);
      return true;
    }
  }
  return false;
}

void WriteEntry(TEnhFileStream& stream, const TBookmarkData& b, bool tlsInHost) {
  // Appending '\0' as a char keeps the NUL inside the std::string, so the written host carries the
  // separator that SplitTlsFromHost looks for.
  stream.WriteString(tlsInHost ? b.Hostname + '\0' + kTlsNames[b.Tls] : b.Hostname);
  for (const std::string* text :
       {&b.Username, &b.Password, &b.Description, &b.LocalDir, &b.RemoteDir, &b.UsagePassword})
    stream.WriteString(*text);
  // The words go in the order ReadEntry reads them, with Timeout before RetryDelay, not in the
  // order the fields are declared.
  for (std::uint16_t word : {b.Port, b.ConRetries, b.Timeout, b.RetryDelay, b.Idletimeout, b.MaxLogin})
    stream.WriteWord(word);
  stream.WriteByte(b.UseProxy ? 1 : 0);
}

TBookmarkData ReadEntry(TEnhFileStream& stream, std::uint16_t version, const TBookmarkDefaults& defaults) {
  TBookmarkData b;
  for (std::string* text :
       {&b.Hostname, &b.Username, &b.Password, &b.Description, &b.LocalDir, &b.RemoteDir, &b.UsagePassword})
    *text = stream.ReadString();
  stream.ReadWord(b.Port);
  stream.ReadWord(b.ConRetries);
  stream.ReadWord(b.Timeout);
  if (version >= 4097)
    stream.ReadWord(b.RetryDelay);
  else
    b.RetryDelay = defaults.RetryDelay;
  if (version >= 4098)
    stream.ReadWord(b.Idletimeout);
  else
    b.Idletimeout = defaults.Idletimeout;
  if (version >= 4099) stream.ReadWord(b.MaxLogin);
  if (version >= 4101) {
    std::uint8_t useProxy = 0;
    stream.ReadByte(useProxy);
    b.UseProxy = useProxy != 0;
  } else {
    b.UseProxy = true;
  }
  return b;
}

// Called after SplitTlsFromHost has cut the mode off the host, so the NUL separator of a TLS
// bookmark does not count; Description, LocalDir and UsagePassword are not checked.
bool ReachesServerWithBreak(const TBookmarkData& b) {
  return HoldsLineBreak(b.Hostname) || HoldsLineBreak(b.Username) || HoldsLineBreak(b.Password) ||
         HoldsLineBreak(b.RemoteDir);
}

// Places a folder read at `level` relative to the folder placed before it.
// `previous` and `previousLevel` are updated to the new folder and its true
// level in the rebuilt tree.
TBookmarkFolder& PlaceFolder(TBookmarkTree& tree, TBookmarkFolder*& previous, int& previousLevel,
                             std::int32_t level, std::string name) {
  // A negative level is the top level; no level goes deeper than the cap.
  const int wanted = std::clamp<std::int32_t>(level, 0, kMaxFolderLevel);
  TBookmarkFolder* parent = &tree.Root();
  int placedLevel = 0;
  // With no folder placed yet, the first folder goes to the top level whatever level the file
  // gives.
  if (previous != nullptr) {
    if (wanted > previousLevel) {
      parent = previous;  // one step down, however many the file says
      placedLevel = previousLevel + 1;
    } else {
      TBookmarkFolder* sibling = previous;
      // Example: after a folder placed at level 2, a wanted level of 0 climbs two parents to its
      // top-level ancestor, whose parent, the root, receives the new folder as a sibling of that
      // ancestor.
      for (int at = previousLevel; at > wanted; --at) sibling = sibling->Parent;
      parent = sibling->Parent;
      placedLevel = wanted;
    }
  }
  TBookmarkFolder& folder = parent->AddChild(std::move(name));
  previous = &folder;
  previousLevel = placedLevel;
  return folder;
}

}  // namespace

bool HoldsLineBreak(const std::string& text) {
  // The length 3 is needed: built from the literal alone, the string would stop at the NUL and
  // leave it out of the set.
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

TBookmarkLoadResult LoadBookmarkFile(const std::string& fileName, TBookmarkTree& tree,
                                     const TBookmarkDefaults& defaults) {
  tree.Clear();
  TBookmarkLoadResult result;
  std::unique_ptr<TEnhFileStream> opened;
  try {
    opened = std::make_unique<TEnhFileStream>(fileName, TFileMode::OpenRead);
  } catch (const EStreamError&) {
    return result;  // missing or unreadable: an empty tree, no message
  }
  result.Opened = true;
  TEnhFileStream& stream = *opened;

  std::array<std::uint8_t, kBookmarkHeaderSize> header{};
  const std::size_t got = stream.Read(header.data(), header.size());
  const auto expected = Header(0);
  // Only the first 25 bytes (length byte, title, end byte) are compared, so any version passes
  // here and then decides which fields ReadEntry expects.
  if (got < header.size() || !std::equal(header.begin(), header.begin() + 25, expected.begin()))
    throw EBookMarkException(kBookmarkFileCorruptText);
  const auto version = static_cast<std::uint16_t>(header[25] | (header[26] << 8));

  TBookmarkFolder* previous = nullptr;
  int previousLevel = 0;
  std::array<std::uint8_t, kFolderBlockSize> block{};
  // A trailing piece shorter than a block ends the loop without error.
  while (stream.Read(block.data(), block.size()) == block.size()) {
    const std::size_t nameLength = block[0];
    std::string name(reinterpret_cast<const char*>(&block[1]), nameLength);
    TBookmarkFolder& folder =
        PlaceFolder(tree, previous, previousLevel, GetInt32(&block[256]), std::move(name));
    const std::int32_t count = GetInt32(&block[260]);
    // No room is made ahead for the count: entries are added as they are
    // read, so a count larger than the file holds ends in "eof".
    for (std::int32_t i = 0; i < count; ++i) {
      TBookmarkData entry = ReadEntry(stream, version, defaults);
      // The bit index is the entry's position in the file, refused entries included, which is the
      // same index the save used.
      if (TailBit(block.data(), nameLength, static_cast<std::size_t>(i))) entry.Tls = btExplicitIfOffered;
      if (!SplitTlsFromHost(entry) || ReachesServerWithBreak(entry)) {
        // A refused entry has still been read in full, so the stream stays at the start of the
        // next entry.
        ++result.Refused;
        continue;
      }
      folder.Bookmarks.push_back(std::move(entry));
    }
  }
  return result;
}

void SaveBookmarkFile(const std::string& fileName, const TBookmarkTree& tree, TSaveFault fault) {
  TEnhFileStream stream(fileName, TFileMode::Create, std::move(fault));
  const auto header = Header(kBookmarkFileVersion);
  stream.Write(header.data(), header.size());
  for (const TBookmarkFolder* folder : tree.PreOrder()) {
    std::array<std::uint8_t, kFolderBlockSize> block{};
    const std::size_t nameLength = std::min(folder->Name.size(), kFolderNameMax);
    block[0] = static_cast<std::uint8_t>(nameLength);
    std::memcpy(&block[1], folder->Name.data(), nameLength);
    const std::vector<TBookmarkData>& bookmarks = folder->Bookmarks;
    // The mark is written only when at least one bookmark is if-offered; indices past TailCapacity
    // are left to TlsInHost, which uses the same limit.
    for (std::size_t i = 0; i < bookmarks.size() && i < TailCapacity(nameLength); ++i) {
      if (bookmarks[i].Tls != btExplicitIfOffered) continue;
      std::uint8_t* tail = &block[1 + nameLength];
      tail[0] = kTailMark[0];
      tail[1] = kTailMark[1];
      tail[2 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    PutInt32(&block[256], folder->Level());
    PutInt32(&block[260],
             static_cast<std::int32_t>(std::min<std::size_t>(folder->Bookmarks.size(), INT32_MAX)));
    stream.Write(block.data(), block.size());
    for (std::size_t i = 0; i < bookmarks.size(); ++i)
      WriteEntry(stream, bookmarks[i], TlsInHost(bookmarks[i], i, nameLength));
  }
  stream.Close();
}

}  // namespace drelm::bookmarks
