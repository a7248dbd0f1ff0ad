#pragma once
// A numbered list of user-visible texts with built-in defaults that a language
// file replaces line by line at start-up. Safe to read from any thread.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace drelm::platform {

class TReplaceableTexts {
 public:
  explicit TReplaceableTexts(std::vector<std::string> defaults);

  const std::vector<std::string>& Defaults() const { return defaults_; }
  std::vector<std::string> All() const;
  // Entry i of `texts` replaces text i; missing entries keep their text, extra
  // entries are ignored.
  void Replace(std::vector<std::string> texts);
  // Back to the built-in texts.
  void Restore();
  // Text number `index`; empty when out of range.
  std::string Text(std::size_t index) const;

 private:
  const std::vector<std::string> defaults_;
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};

}  // namespace drelm::platform
