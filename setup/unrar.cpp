/*
 * Offers an unrar-style archive interface on top of libarchive. RAROpenArchive checks the file,
 * builds a reader limited to real archive formats, and opens it together with any numbered
 * follow-on volumes. The caller then alternates RARReadHeader, which moves to the next entry and
 * fills the header, with RARProcessFile, which extracts or skips that entry. TRarArchive holds the
 * state these calls share: the current entry, the last header, the password, the callbacks, and a
 * fatal flag that makes every later read or process call fail. Extraction places each entry below
 * the destination folder and refuses names, links and existing objects that lead elsewhere.
 */
#include "setup/unrar.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "setup/entry_path.h"

namespace drelm::setup {

namespace {

// Size of the buffer each file's data is copied through: 64 KiB.
constexpr std::size_t kBlockBytes = std::size_t{64} * 1024;
// At most this many volumes after the first are looked for.
constexpr int kMaxVolumes = 999;

// "NAME.part0001.rar" and the volumes after it that exist, in order.
std::vector<std::string> VolumesOf(const std::string& first, const TRarVolumeCallback& volumes) {
  std::vector<std::string> names{first};
  const std::size_t part = first.rfind(".part");
  // Too short to hold one digit and ".rar" after the last ".part", so only the given file is used.
  if (part == std::string::npos || first.size() < part + 5 + 1 + 4) return names;
  const std::size_t digits_begin = part + 5;
  const std::size_t digits_end = first.size() - 4;
  // The text between ".part" and ".rar" must be 1 to 6 characters, all digits; otherwise only the
  // given file is used.
  if (std::string_view(first).substr(digits_end) != ".rar" || digits_end <= digits_begin ||
      digits_end - digits_begin > 6)
    return names;
  int number = 0;
  for (std::size_t i = digits_begin; i < digits_end; ++i) {
    if (first[i] < '0' || first[i] > '9') return names;
    number = number * 10 + (first[i] - '0');
  }
  const std::size_t width = digits_end - digits_begin;
  // For "Setup.part01.rar", width is 2 and number is 1, so the names tried next are
  // Setup.part02.rar, Setup.part03.rar and so on.
  for (int next = number + 1; next <= number + kMaxVolumes; ++next) {
    std::string digits = std::to_string(next);
    // Zero-padded back to the first name's width. A number with more digits, such as 10 after
    // part9, is used as is.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    std::string name = first.substr(0, digits_begin) + digits + ".rar";
    // The first missing or unreadable volume ends the list.
    if (access(name.c_str(), R_OK) != 0) break;
    // A negative answer from the callback stops the search, and that volume is not added.
    if (volumes && volumes(name, kRarVolumeNotify) < 0) break;
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

class TRarArchive {
 public:
  // Owns the libarchive reader; the entry belongs to the reader and is not freed here.
  ~TRarArchive() {
    if (reader_) archive_read_free(reader_);
  }

  struct archive* reader_ = nullptr;
  // The entry RARReadHeader last read; it is cleared once processed, and null means nothing is
  // pending.
  struct archive_entry* entry_ = nullptr;
  RARHeaderData header_;
  // Set by a fatal libarchive result; later reads and processing then fail at once.
  bool fatal_ = false;
  std::string password_;
  // How often the password has been handed to libarchive for the current entry.
  int password_offers_ = 0;
  TRarDataCallback data_;
  TRarRefusalCallback refusal_;

  static const char* Passphrase(struct archive*, void* context) {
    auto* self = static_cast<TRarArchive*>(context);
    // libarchive asks again after a wrong one; offer ours once per entry.
    if (self->password_.empty() || self->password_offers_++ > 0) return nullptr;
    return self->password_.c_str();
  }

  int Refuse(const std::string& why) {
    if (refusal_) refusal_(header_.FileName, why);
    // Skipping the refused entry's data lets the next header be read; the caller sees a create
    // error.
    if (archive_read_data_skip(reader_) == ARCHIVE_FATAL) fatal_ = true;
    return kRarCreateError;
  }

  int Unpack(const std::string& destination);
  int UnpackFile(const std::string& path);
};

// Defined here, after TRarArchive's definition, so the delete sees the complete type.
void TRarArchiveDeleter::operator()(TRarArchive* archive) const { delete archive; }

TRarHandle RAROpenArchive(TRAROpenArchiveData& data, const TRarVolumeCallback& volumes) {
  // Comments are not read; the comment fields are always reported empty.
  data.CmtState = 0;
  data.CmtBuf.clear();
  struct stat info {};
  // A missing or unreadable file is an open error; a folder or device is a bad archive.
  if (data.ArcName.empty() || stat(data.ArcName.c_str(), &info) != 0 ||
      access(data.ArcName.c_str(), R_OK) != 0) {
    data.OpenResult = kRarOpenError;
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    data.OpenResult = kRarBadArchive;
    return nullptr;
  }
  // From here, every early return frees the reader through the handle's deleter.
  TRarHandle archive(new TRarArchive);
  archive->reader_ = archive_read_new();
  if (!archive->reader_) {
    data.OpenResult = kRarNoMemory;
    return nullptr;
  }
  struct archive* reader = archive->reader_;
  // Only formats of real archives: libarchive's text formats (mtree) would
  // take almost any file for an archive.
  archive_read_support_format_rar(reader);
  archive_read_support_format_rar5(reader);
  archive_read_support_format_zip(reader);
  archive_read_support_format_7zip(reader);
  archive_read_support_format_tar(reader);
  archive_read_support_format_cpio(reader);
  // All compression filters are allowed, so a gzip-compressed tar still opens.
  archive_read_support_filter_all(reader);
  // The archive object itself is the callback's context; it owns the reader and so outlives it.
  archive_read_set_passphrase_callback(reader, archive.get(), &TRarArchive::Passphrase);

  const std::vector<std::string> names = VolumesOf(data.ArcName, volumes);
  std::vector<const char*> pointers;
  pointers.reserve(names.size() + 1);
  for (const std::string& name : names) pointers.push_back(name.c_str());
  pointers.push_back(nullptr);
  // The name list must end in a null pointer; 10240 is the block size libarchive reads the files
  // with.
  if (archive_read_open_filenames(reader, pointers.data(), 10240) != ARCHIVE_OK) {
    // Only an out-of-memory error is told apart; any other failure to open is a bad archive.
    data.OpenResult = archive_errno(reader) == ENOMEM ? kRarNoMemory : kRarBadArchive;
    return nullptr;
  }
  data.OpenResult = kRarSuccess;
  return archive;
}

int RARReadHeader(TRarArchive& archive, RARHeaderData& header) {
  // Cleared first so that a failed read leaves nothing for RARProcessFile to process.
  archive.entry_ = nullptr;
  if (archive.fatal_) return kRarBadData;
  struct archive_entry* entry = nullptr;
  const int result = archive_read_next_header(archive.reader_, &entry);
  if (result == ARCHIVE_EOF) return kRarEndArchive;
  // Warnings count as success; a fatal result poisons the archive for all later calls.
  if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
    if (result == ARCHIVE_FATAL) archive.fatal_ = true;
    return archive_errno(archive.reader_) == ENOMEM ? kRarNoMemory : kRarBadData;
  }
  archive.entry_ = entry;
  // Each new entry may be offered the password once again.
  archive.password_offers_ = 0;
  RARHeaderData& filled = archive.header_;
  // The header is rebuilt from defaults, so nothing of the previous entry carries over.
  filled = RARHeaderData{};
  const char* name = archive_entry_pathname(entry);
  if (!name) name = archive_entry_pathname_utf8(entry);
  filled.FileName = name ? name : "";
  if (archive_entry_is_encrypted(entry)) filled.Flags |= kRarFlagEncrypted;
  const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
  // An unknown or negative size reads as 0.
  filled.UnpSize = size > 0 ? size : 0;
  // The names in the locale's form, else in UTF-8 (a name the locale cannot
  // hold).
  const char* hardlink = archive_entry_hardlink(entry);
  if (!hardlink) hardlink = archive_entry_hardlink_utf8(entry);
  const char* symlink = archive_entry_symlink(entry);
  if (!symlink) symlink = archive_entry_symlink_utf8(entry);
  // A hard-link entry can carry a regular file type, so the link target is tested before the type.
  if (hardlink) {
    filled.Kind = TRarEntryKind::HardLink;
    filled.LinkTarget = hardlink;
  } else {
    switch (archive_entry_filetype(entry)) {
      case AE_IFREG:
        filled.Kind = TRarEntryKind::File;
        break;
      case AE_IFDIR:
        filled.Kind = TRarEntryKind::Directory;
        break;
      case AE_IFLNK:
        filled.Kind = TRarEntryKind::SymbolicLink;
        filled.LinkTarget = symlink ? symlink : "";
        break;
      default:
        filled.Kind = TRarEntryKind::Other;
        break;
    }
  }
  // Every non-folder entry, links included, gets the archive attribute.
  filled.FileAttr = filled.Kind == TRarEntryKind::Directory ? kRarAttrDirectory : kRarAttrArchive;
  header = filled;
  return kRarSuccess;
}

int TRarArchive::UnpackFile(const std::string& path) {
  struct stat existing {};
  // lstat, so an existing symbolic link is removed itself rather than followed.
  if (lstat(path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return Refuse("a folder of that name is in the way");
    if (unlink(path.c_str()) != 0) return Refuse("the file in the way cannot be replaced");
  }
  // O_EXCL and O_NOFOLLOW make creation fail if anything has appeared at the path since the
  // removal above, so data is never written through a link. The new file starts owner-only.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    // The data is still skipped so the next header can be read.
    if (archive_read_data_skip(reader_) == ARCHIVE_FATAL) fatal_ = true;
    return kRarCreateError;
  }
  // Every failure after creation closes the file and removes the partial copy.
  const auto fail = [&](int code) {
    close(fd);
    unlink(path.c_str());
    return code;
  };
  std::vector<char> block(kBlockBytes);
  for (;;) {
    const la_ssize_t got = archive_read_data(reader_, block.data(), block.size());
    if (got == 0) break;
    // A warning carries no data, so reading goes on.
    if (got == ARCHIVE_WARN) continue;
    if (got < 0) {
      if (got == ARCHIVE_FATAL) fatal_ = true;
      return fail(archive_errno(reader_) == ENOMEM ? kRarNoMemory : kRarBadData);
    }
    std::size_t done = 0;
    // write can store fewer bytes than asked or be interrupted, so this loops until the whole
    // block is on disk.
    while (done < static_cast<std::size_t>(got)) {
      const ssize_t written = write(fd, block.data() + done, static_cast<std::size_t>(got) - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return fail(kRarWriteError);
      done += static_cast<std::size_t>(written);
    }
    // The callback sees each block after it is written; a negative answer aborts and removes the
    // file.
    if (data_ && data_(block.data(), static_cast<int>(got)) < 0) return fail(kRarAborted);
  }
  // The stored permissions, without set-id bits, and never unreadable to the owner.
  const mode_t mode = (archive_entry_perm(entry_) & 0777) | S_IRUSR | S_IWUSR;
  // Stored 04775 gives 0775 after the mask, stays 0775 with the owner bits, and becomes 0755
  // without group and other write. Stored 0 gives 0600.
  fchmod(fd, mode & ~static_cast<mode_t>(S_IWGRP | S_IWOTH));
  if (archive_entry_mtime_is_set(entry_)) {
    // Only the modification time is set; the access time is left unchanged.
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {archive_entry_mtime(entry_), archive_entry_mtime_nsec(entry_)}};
    futimens(fd, times);
  }
  // A failed close may mean lost data, so the file is removed.
  if (close(fd) != 0) {
    unlink(path.c_str());
    return kRarCloseError;
  }
  return kRarSuccess;
}

int TRarArchive::Unpack(const std::string& destination) {
  std::string why;
  // SafeEntryName decides which names are accepted and fills why when it refuses one.
  const std::optional<std::string> name = SafeEntryName(header_.FileName, &why);
  if (!name) return Refuse(why);
  if (destination.empty()) return Refuse("no destination folder was given");
  // An empty name has nowhere to go: its data is skipped and it counts as done.
  if (name->empty()) {
    if (archive_read_data_skip(reader_) == ARCHIVE_FATAL) fatal_ = true;
    return kRarSuccess;
  }
  const std::string root = WithoutTrailingSlash(destination);
  // Checked before any folder is made, so no mkdir below goes through a link.
  if (PathCrossesLink(root, *name)) return Refuse("the name leads through a link or a file");
  // The folders above the entry.
  std::string path = root;
  std::string_view rest = *name;
  // Each folder above the entry is made in turn: "a/b/c.txt" under /d makes /d/a and /d/a/b, and
  // the entry becomes /d/a/b/c.txt. A folder already there is fine.
  for (std::size_t slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
    path += '/';
    path += rest.substr(0, slash);
    rest.remove_prefix(slash + 1);
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
      if (archive_read_data_skip(reader_) == ARCHIVE_FATAL) fatal_ = true;
      return kRarCreateError;
    }
  }
  path = root + "/" + *name;
  switch (header_.Kind) {
    case TRarEntryKind::Directory: {
      struct stat existing {};
      if (lstat(path.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode))
        return Refuse("a file of that name is in the way");
      // An existing folder counts as success.
      if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return kRarCreateError;
      if (archive_read_data_skip(reader_) == ARCHIVE_FATAL) fatal_ = true;
      return kRarSuccess;
    }
    case TRarEntryKind::SymbolicLink: {
      // LinkStaysInside judges the target against the entry's name; the link text is stored
      // unchanged.
      if (!LinkStaysInside(*name, header_.LinkTarget)) return Refuse("the link leads outside the folder");
      struct stat existing {};
      // Anything other than a folder in the way is removed first, since symlink does not replace
      // an existing name.
      if (lstat(path.c_str(), &existing) == 0 && (S_ISDIR(existing.st_mode) || unlink(path.c_str()) != 0))
        return Refuse("something of that name is in the way");
      // Data is skipped before the link is made, so a failed symlink still leaves the reader ready
      // for the next header.
      if (archive_read_data_skip(reader_) == ARCHIVE_FATAL) fatal_ = true;
      return symlink(header_.LinkTarget.c_str(), path.c_str()) == 0 ? kRarSuccess : kRarCreateError;
    }
    case TRarEntryKind::HardLink: {
      const std::optional<std::string> target = SafeEntryName(header_.LinkTarget);
      struct stat source {};
      // The target must already be a regular file below the folder, reached without links; linking
      // to anything else is refused.
      if (!target || target->empty() || PathCrossesLink(root, *target) ||
          lstat((root + "/" + *target).c_str(), &source) != 0 || !S_ISREG(source.st_mode))
        return Refuse("the link leads outside the folder");
      struct stat existing {};
      if (lstat(path.c_str(), &existing) == 0 && (S_ISDIR(existing.st_mode) || unlink(path.c_str()) != 0))
        return Refuse("something of that name is in the way");
      if (archive_read_data_skip(reader_) == ARCHIVE_FATAL) fatal_ = true;
      return link((root + "/" + *target).c_str(), path.c_str()) == 0 ? kRarSuccess : kRarCreateError;
    }
    case TRarEntryKind::Other:
      // Any other kind, such as a device or a pipe, is refused rather than created.
      return Refuse("the entry is neither a file, a folder nor a link");
    case TRarEntryKind::File:
      break;
  }
  return UnpackFile(path);
}

int RARProcessFile(TRarArchive& archive, int operation, const std::string& destination) {
  // Needs a header read just before it. A second call for the same entry, or any call after a
  // fatal error, fails.
  if (!archive.entry_ || archive.fatal_) return kRarReadError;
  int result = kRarSuccess;
  if (operation == kRarExtract) {
    result = archive.Unpack(destination);
  } else if (archive_read_data_skip(archive.reader_) != ARCHIVE_OK) {
    archive.fatal_ = true;
    result = kRarBadData;
  }
  // Cleared whatever the result, so each header is processed at most once.
  archive.entry_ = nullptr;
  return result;
}

void RARSetPassword(TRarArchive& archive, const std::string& password) {
  archive.password_ = password;
  // A newly set password may be offered again for the current entry.
  archive.password_offers_ = 0;
}

void RARSetProcessDataProc(TRarArchive& archive, TRarDataCallback callback) {
  archive.data_ = std::move(callback);
}

void RARSetRefusalProc(TRarArchive& archive, TRarRefusalCallback callback) {
  archive.refusal_ = std::move(callback);
}

// Frees the reader through the deleter; the handle is null afterwards.
void RARCloseArchive(TRarHandle& archive) { archive.reset(); }

}  // namespace drelm::setup
