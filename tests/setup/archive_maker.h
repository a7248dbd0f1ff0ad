/*
 * Writes a test archive with libarchive from a list of entries, each a file, folder, symbolic link
 * or hard link, either as ZIP or as gzip-compressed restricted pax tar. Entries go in list order
 * with a fixed modification time, and names are passed through unchanged, so tests can build
 * archives holding any names they want to check. Only opening the output file is checked; it
 * throws when the file cannot be opened.
 */
#pragma once
// Archives made by the test itself with libarchive's writer: any names,
// hostile ones included, in ZIP or tar form.
#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace drelm::setup::testing {

enum class TMadeKind { File, Folder, SymbolicLink, HardLink };

// Content is a file's bytes or either kind of link's target; Mode is applied only to files, other
// kinds get fixed permissions.
struct TMadeEntry {
  TMadeEntry(std::string name, TMadeKind kind = TMadeKind::File, std::string content = {}, int mode = 0644)
      : Name(std::move(name)), Kind(kind), Content(std::move(content)), Mode(mode) {}
  std::string Name;
  TMadeKind Kind;
  std::string Content;  // a file's bytes; a link's target
  int Mode;
};

enum class TMadeFormat { Zip, TarGz };

inline void MakeArchive(const std::filesystem::path& file, const std::vector<TMadeEntry>& entries,
                        TMadeFormat format = TMadeFormat::TarGz) {
  struct archive* writer = archive_write_new();
  if (format == TMadeFormat::Zip) {
    archive_write_set_format_zip(writer);
  } else {
    archive_write_set_format_pax_restricted(writer);
    archive_write_add_filter_gzip(writer);
  }
  if (archive_write_open_filename(writer, file.c_str()) != ARCHIVE_OK) {
    archive_write_free(writer);
    throw std::runtime_error("cannot write " + file.string());
  }
  for (const TMadeEntry& made : entries) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, made.Name.c_str());
    // Every entry gets the same fixed time, so archives made from the same list do not vary with
    // the clock.
    archive_entry_set_mtime(entry, 1700000000, 0);
    switch (made.Kind) {
      case TMadeKind::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, static_cast<mode_t>(made.Mode));
        archive_entry_set_size(entry, static_cast<la_int64_t>(made.Content.size()));
        break;
      case TMadeKind::Folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, 0755);
        break;
      case TMadeKind::SymbolicLink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_perm(entry, 0777);
        archive_entry_set_symlink(entry, made.Content.c_str());
        break;
      // A hard link is a regular entry of size zero naming its target; no data is written for it.
      case TMadeKind::HardLink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_hardlink(entry, made.Content.c_str());
        archive_entry_set_size(entry, 0);
        break;
    }
    archive_write_header(writer, entry);
    // Data follows only for files with content, matching the size set in their header.
    if (made.Kind == TMadeKind::File && !made.Content.empty())
      archive_write_data(writer, made.Content.data(), made.Content.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
}

}  // namespace drelm::setup::testing
