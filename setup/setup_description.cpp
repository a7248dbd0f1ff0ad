/*
 * Reads SETUP.INI beside the setup program into a TSetupDescription, and SETUP.DAT as raw text.
 */
#include "setup/setup_description.h"

#include "setup/atomic_file.h"
#include "setup/setup_ini.h"
#include "setup/uninstall_registration.h"

namespace drelm::setup {

std::optional<TSetupDescription> ReadSetupDescription(const std::filesystem::path& source_dir) {
  std::string text;
  if (!ReadSmallFile(source_dir / kSetupIniName, kMaxIniBytes, text)) return std::nullopt;
  const TIniFile ini = TIniFile::Parse(text);
  TSetupDescription description;
  description.AppName = ini.ReadString("Setup", "AppName");
  description.AppVersion = ini.ReadString("Setup", "AppVersion");
  description.FolderName = ini.ReadString("Setup", "FolderName");
  description.MainExe = ini.ReadString("Setup", "MainExe");
  description.Icon = ini.ReadString("Setup", "Icon");
  // The check comes after all the keys are read, and an unusable AppName discards the whole
  // description.
  if (!IsUsableAppName(description.AppName)) return std::nullopt;
  const std::int64_t count = ini.ReadInteger("Uninstall", "files", 0, 0, kMaxExtraFiles);
  // With files=3 the loop reads file1, file2 and file3 in order; a missing key still adds an
  // entry, holding whatever ReadString returns for it.
  for (std::int64_t i = 1; i <= count; ++i)
    description.ExtraFiles.push_back(ini.ReadString("Uninstall", "file" + std::to_string(i)));
  return description;
}

std::optional<std::string> ReadSetupText(const std::filesystem::path& source_dir) {
  std::string text;
  if (!ReadSmallFile(source_dir / kSetupTextName, std::size_t{1} << 20, text)) return std::nullopt;
  return text;
}

std::string CaptionOf(const TSetupDescription& description) {
  // AppName "Editor" and AppVersion "2.1" give "Editor 2.1"; an empty version leaves a trailing
  // space.
  return description.AppName + " " + description.AppVersion;
}

}  // namespace drelm::setup
