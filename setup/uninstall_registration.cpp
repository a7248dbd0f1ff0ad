/*
 * Maintains one uninstall key per application in a settings store file and lists those keys back.
 * Each write or removal loads the whole store, changes one key and saves the whole store again, so
 * the keys of other applications survive; listing only loads. App names and command-line parts are
 * checked before use.
 */
#include "setup/uninstall_registration.h"

#include "platform/registry_file.h"
#include "platform/registry_store.h"

namespace drelm::setup {

namespace {

std::string KeyOf(std::string_view app_name) {
  // "MyApp" gives kUninstallKey followed by a backslash and MyApp. A backslash in the name would
  // add another key level, which IsUsableAppName rules out.
  return std::string(kUninstallKey) + "\\" + std::string(app_name);
}

bool HasControlByte(std::string_view text) {
  for (const char c : text) {
    // Bytes 0x00 to 0x1f and DEL count; bytes of 0x80 and above pass, so UTF-8 names are kept.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  }
  return false;
}

std::string StringOf(const std::optional<platform::TRegValue>& value) {
  if (!value || value->Type != platform::rtString) return {};
  std::string text = value->Data;
  // One trailing NUL terminator is dropped from stored string data. A missing value, or one of
  // another type, reads as empty.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

}  // namespace

bool IsUsableAppName(std::string_view name) {
  return !name.empty() && name.size() <= 255 && name.find('\\') == std::string_view::npos &&
         !HasControlByte(name);
}

std::string UninstallCommandLine(const std::string& program, const std::string& uninstall_file) {
  for (const std::string* part : {&program, &uninstall_file}) {
    // Nothing inside the quotes is escaped, so a quote in either part cannot be written at all;
    // the program part itself is not quoted.
    if (part->find('"') != std::string::npos || HasControlByte(*part)) return {};
  }
  // Program /p/uninst and file /opt/App/.uninstall.uif give: /p/uninst KILL
  // "/opt/App/.uninstall.uif".
  return program + " KILL \"" + uninstall_file + "\"";
}

bool WriteRegistration(const std::filesystem::path& store_file, const std::string& app_name,
                       const std::string& display_name, const std::string& command_line, std::string& error) {
  if (!IsUsableAppName(app_name)) {
    error = "Assertion failure: the application name cannot name a registry key";
    return false;
  }
  std::error_code ignored;
  // A failure here is not reported by itself; only the load and save results below decide the
  // outcome.
  std::filesystem::create_directories(store_file.parent_path(), ignored);
  platform::TRegistryStore store;
  if (!platform::LoadStoreFile(store_file, store)) {
    error = "Assertion failure: could not open the uninstall registry key";
    return false;
  }
  const std::string key = KeyOf(app_name);
  // Loading first keeps every other key in the saved file; the key is created before its two
  // values are set.
  store.CreateKey(key);
  store.SetValue(key, "DisplayName", platform::StringValue(display_name));
  store.SetValue(key, "UnInstallString", platform::StringValue(command_line));
  if (!platform::SaveStoreFile(store_file, store)) {
    error = "Assertion failure: could not write the uninstall registry key";
    return false;
  }
  return true;
}

TRegistrationRemoval RemoveRegistration(const std::filesystem::path& store_file,
                                        const std::string& app_name) {
  platform::TRegistryStore store;
  std::error_code ignored;
  // A store file that does not exist counts as unreadable, not as one holding no registration.
  if (!std::filesystem::exists(store_file, ignored) || !platform::LoadStoreFile(store_file, store))
    return TRegistrationRemoval::StoreUnreadable;
  // A name that cannot name a key, or a key that is not there, gives Absent without writing the
  // store.
  if (!IsUsableAppName(app_name) || !store.DeleteKey(KeyOf(app_name))) return TRegistrationRemoval::Absent;
  return platform::SaveStoreFile(store_file, store) ? TRegistrationRemoval::Removed
                                                    : TRegistrationRemoval::StoreUnwritable;
}

std::vector<TRegistration> ReadRegistrations(const std::filesystem::path& store_file) {
  platform::TRegistryStore store;
  std::vector<TRegistration> registrations;
  if (!platform::LoadStoreFile(store_file, store)) return registrations;
  const std::string prefix = std::string(kUninstallKey) + "\\";
  for (const std::string& key : store.KeyNames()) {
    // Skips the Uninstall key itself and any shorter name.
    if (key.size() <= prefix.size()) continue;
    std::string head = key.substr(0, prefix.size());
    // When neither one orders before the other they are equal without regard to case, so a prefix
    // spelt in other letter case still matches.
    if (platform::TCaseInsensitiveLess{}(head, prefix) || platform::TCaseInsensitiveLess{}(prefix, head))
      continue;
    // The app name is the rest of the key name after the prefix, as stored; missing values read as
    // empty.
    registrations.push_back({key.substr(prefix.size()), StringOf(store.Value(key, "DisplayName")),
                             StringOf(store.Value(key, "UnInstallString"))});
  }
  return registrations;
}

}  // namespace drelm::setup
