#pragma once
// Properties of the settings store reader that hold for any bytes: reading
// never fails, and what was read is written out and read back unchanged.
// Shared by the libFuzzer target and the bounded random-input test.
#include <string>
#include <string_view>

#include "platform/registry_store.h"
#include "platform/text_format.h"

namespace drelm::fuzz {

// Returns the name of a broken property, or null.
inline const char* CheckSettingsStore(std::string_view bytes) {
  const platform::TRegistryStore store = platform::ParseStore(bytes);
  const std::string text = platform::SerializeStore(store);
  const platform::TRegistryStore again = platform::ParseStore(text);
  if (platform::SerializeStore(again) != text) return "a written store does not read back unchanged";
  std::size_t values = 0;
  for (const std::string& key : again.KeyNames()) {
    if (!store.HasKey(key)) return "a key appeared in the round trip";
    for (const std::string& name : again.ValueNames(key)) {
      ++values;
      if (again.Value(key, name) != store.Value(key, name)) return "a value changed in the round trip";
    }
  }
  // A store never holds more values than the input has lines.
  std::size_t lines = 1;
  for (const char c : bytes) lines += c == '\n';
  if (values > lines) return "more values than lines";
  // The stored texts go through the formatter as the settings texts do.
  for (const std::string& key : again.KeyNames())
    for (const std::string& name : again.ValueNames(key))
      (void)platform::FormatText(again.Value(key, name)->Data, {key, 1, 2.5});
  return nullptr;
}

}  // namespace drelm::fuzz
