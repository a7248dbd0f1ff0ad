#pragma once
// The table of every setting the client keeps: its key, type and default,
// in registration order (the order in which the load and store passes visit
// them). What each value means and how it is encoded is told beside the
// handlers (data_module.cpp). Pure data.
#include <cstddef>
#include <cstdint>
#include <span>

namespace drelm::settings {

enum class TSettingType { Int, Bool, Str };

struct TSettingEntry {
  const char* Key;
  TSettingType Type;
  std::int32_t IntDefault;  // Int, and Bool as 0 or 1
  const char* StrDefault;   // Str
};

std::span<const TSettingEntry> SettingsTable();

// The store path below the current user's root.
inline constexpr const char* kSettingsKeyPath = "Software\\DrelmFTP";

}  // namespace drelm::settings
