#pragma once
// The uninstall registration: one key per application in the machine-level
// store (a settings store file, platform/registry_file.h), below
// kUninstallKey, named after the application, with the values
// "DisplayName" (name and version) and "UnInstallString" (the command line
// that starts the uninstaller on the application's uninstall file).
// Every change reads the store, changes it and writes it back atomically.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace drelm::setup {

inline constexpr std::string_view kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Whether the name can name a key of its own: not empty, at most 255 bytes,
// no backslash and no control byte.
bool IsUsableAppName(std::string_view name);

// `program` KILL "`uninstall_file`". Paths holding a double quote or a
// control byte cannot be written into it: nothing then.
std::string UninstallCommandLine(const std::string& program, const std::string& uninstall_file);

// Writes the application's key. False with `error` naming the failed step.
bool WriteRegistration(const std::filesystem::path& store_file, const std::string& app_name,
                       const std::string& display_name, const std::string& command_line, std::string& error);

// The result of removing a registration.
enum class TRegistrationRemoval { Removed, Absent, StoreUnreadable, StoreUnwritable };
TRegistrationRemoval RemoveRegistration(const std::filesystem::path& store_file, const std::string& app_name);

struct TRegistration {
  std::string AppName;
  std::string DisplayName;
  std::string CommandLine;
};
// Every registration in the store (none when it cannot be read).
std::vector<TRegistration> ReadRegistrations(const std::filesystem::path& store_file);

}  // namespace drelm::setup
