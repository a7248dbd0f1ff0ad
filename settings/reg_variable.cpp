/*
 * Implements the registry-backed variables. Each typed variable encodes its value for
 * TRegKey::SetValue when WriteValue is called, and decodes what QueryValue returns when ReadValue
 * is called. Every change, including one that is read back, goes through SetValue and then
 * ValueSet, which refreshes the bound controls before OnChange fires. The base class holds
 * back-references to its TRegSource and its controls, and clears both when it is destroyed.
 */
#include "settings/reg_variable.h"

#include <algorithm>

#include "settings/reg_controls.h"
#include "settings/reg_errors.h"
#include "settings/reg_source.h"

namespace drelm::settings {

namespace {

// The stored bytes as a dword, or nothing when the value is missing or longer
// than 4 bytes. Shorter values are zero-filled.
std::optional<std::uint32_t> QueryDword(const platform::TRegKey& key, const std::string& name) {
  // Bytes are read little-endian: stored bytes 2C 01 give 300, and a single byte 07 gives 7 with
  // the upper bytes zero.
  const std::optional<platform::TRegValue> value = key.QueryValue(name);
  if (!value || value->Data.size() > 4) return std::nullopt;
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < value->Data.size(); ++i)
    bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(value->Data[i])) << (8 * i);
  return bits;
}

void Store(platform::TRegKey& key, const std::string& name, platform::TRegValue value) {
  // A refused store is reported by throwing, not by a return value.
  if (!key.SetValue(name, std::move(value))) throw ERegistryError(kRegistryWriteError);
}

}  // namespace

TCustomRegVariable::TCustomRegVariable(std::string name) : Name(std::move(name)) {}

TCustomRegVariable::~TCustomRegVariable() {
  // Unregisters first, so the source stops visiting this variable. Each control's binding is then
  // cleared directly rather than through Unbind, so the vector being walked is not changed.
  SetRegSource(nullptr);
  for (TRegBoundControl* control : controls_) control->bound_ = nullptr;
}

void TCustomRegVariable::SetRegSource(TRegSource* source) {
  if (source_) source_->Unregister(this);
  source_ = source;
  if (source_) source_->Register(this);
}

void TCustomRegVariable::ValueSet() {
  // By index: a control's handler may bind or unbind controls.
  for (std::size_t i = 0; i < controls_.size(); ++i) controls_[i]->ShowValue();
  if (OnChange) OnChange(*this);
}

void TCustomRegVariable::Bind(TRegBoundControl* control) { controls_.push_back(control); }

void TCustomRegVariable::Unbind(TRegBoundControl* control) { std::erase(controls_, control); }

TRegStrVariable::TRegStrVariable(std::string name, std::string defaultValue)
    : TCustomRegVariable(std::move(name)), DefaultValue(std::move(defaultValue)), value_(DefaultValue) {}

void TRegStrVariable::SetValue(std::string value) {
  value_ = std::move(value);
  ValueSet();
}

void TRegStrVariable::WriteValue(platform::TRegKey& key) {
  Store(key, RegKey, platform::StringValue(value_));
}

void TRegStrVariable::ReadValue(const platform::TRegKey& key) {
  std::optional<platform::TRegValue> value = key.QueryValue(RegKey);
  if (!value) {
    SetValue(DefaultValue);
    return;
  }
  std::string text = std::move(value->Data);
  // Only one terminating zero is dropped, so a value that ends in two zero bytes keeps one of
  // them.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  SetValue(std::move(text));
}

TRegIntVariable::TRegIntVariable(std::string name, std::int32_t defaultValue)
    : TCustomRegVariable(std::move(name)), DefaultValue(defaultValue), value_(defaultValue) {}

void TRegIntVariable::SetValue(std::int32_t value) {
  value_ = value;
  ValueSet();
}

void TRegIntVariable::WriteValue(platform::TRegKey& key) {
  // A negative value is stored as its bit pattern: -1 becomes FFFFFFFF and reads back as -1
  // through the reverse cast.
  Store(key, RegKey, platform::DwordValue(static_cast<std::uint32_t>(value_)));
}

void TRegIntVariable::ReadValue(const platform::TRegKey& key) {
  const std::optional<std::uint32_t> bits = QueryDword(key, RegKey);
  SetValue(bits ? static_cast<std::int32_t>(*bits) : DefaultValue);
}

TRegBoolVariable::TRegBoolVariable(std::string name, bool defaultValue)
    : TCustomRegVariable(std::move(name)), DefaultValue(defaultValue), value_(defaultValue) {}

void TRegBoolVariable::SetValue(bool value) {
  value_ = value;
  ValueSet();
}

void TRegBoolVariable::WriteValue(platform::TRegKey& key) {
  Store(key, RegKey, platform::DwordValue(value_ ? 1 : 0));
}

void TRegBoolVariable::ReadValue(const platform::TRegKey& key) {
  const std::optional<std::uint32_t> bits = QueryDword(key, RegKey);
  // Only the lowest byte counts: a stored 256 reads as false, and 1 or 255 reads as true.
  SetValue(bits ? (*bits & 0xFF) != 0 : DefaultValue);
}

}  // namespace drelm::settings
