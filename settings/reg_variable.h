#pragma once
// Registry-backed variables: each holds one setting with its value name
// (RegKey) and default, belongs to one TRegSource, and reports through three
// events:
//   OnChange  every time the value is set (also with the same value again)
//   OnRead    after the value was read in a load pass
//   OnWrite   at the start of the variable's turn in a store pass
// Setting the value also sends ShowValue to every bound control, in binding
// order, before OnChange.
//
// Storage: a string as type 1 with one zero byte after it (an empty string is
// the single zero byte), an integer and a boolean as a 4-byte little-endian
// dword (the boolean as 0 or 1). Reading: an integer value longer than 4
// bytes, or a missing one, gives the default (a shorter one is zero-filled);
// a boolean is read like an integer and only its lowest byte decides; a
// string drops its terminating zero, and a stored empty string stays empty
// whatever the default. The stored type is not checked.
//
// The variables, their source and their controls refer to one another without
// owning: destroying any of them detaches it from the others. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace drelm::settings {

class TRegSource;
class TRegBoundControl;

class TCustomRegVariable {
 public:
  using TNotifyEvent = std::function<void(TCustomRegVariable& sender)>;

  explicit TCustomRegVariable(std::string name);
  virtual ~TCustomRegVariable();
  TCustomRegVariable(const TCustomRegVariable&) = delete;
  TCustomRegVariable& operator=(const TCustomRegVariable&) = delete;

  std::string Name;  // the component name, used in error texts
  TNotifyEvent OnRead;
  TNotifyEvent OnChange;
  TNotifyEvent OnWrite;
  std::string RegKey;  // the name of the stored value

  TRegSource* RegSource() const { return source_; }
  // Leaves the old source and registers, at the end of its list, with the new one.
  void SetRegSource(TRegSource* source);

  // Stores the value under RegKey in the open key; throws kRegistryWriteError
  // when the store refuses it.
  virtual void WriteValue(platform::TRegKey& key) = 0;
  // Reads the stored value (or takes the default) and sets it with SetValue.
  virtual void ReadValue(const platform::TRegKey& key) = 0;

  // The bound controls, in binding order.
  const std::vector<TRegBoundControl*>& Controls() const { return controls_; }

 protected:
  // After a new value is in place: ShowValue to each control, then OnChange.
  void ValueSet();

 private:
  friend class TRegSource;
  friend class TRegBoundControl;
  void Bind(TRegBoundControl* control);
  void Unbind(TRegBoundControl* control);

  TRegSource* source_ = nullptr;
  std::vector<TRegBoundControl*> controls_;
};

class TRegStrVariable : public TCustomRegVariable {
 public:
  explicit TRegStrVariable(std::string name, std::string defaultValue = {});

  std::string DefaultValue;
  const std::string& Value() const { return value_; }
  void SetValue(std::string value);
  // The value becomes the default by plain assignment: no event, no refresh.
  void AssignDefault() { value_ = DefaultValue; }

  void WriteValue(platform::TRegKey& key) override;
  void ReadValue(const platform::TRegKey& key) override;

 private:
  std::string value_;
};

class TRegIntVariable : public TCustomRegVariable {
 public:
  explicit TRegIntVariable(std::string name, std::int32_t defaultValue = 0);

  std::int32_t DefaultValue;
  std::int32_t Value() const { return value_; }
  void SetValue(std::int32_t value);
  void AssignDefault() { value_ = DefaultValue; }

  void WriteValue(platform::TRegKey& key) override;
  void ReadValue(const platform::TRegKey& key) override;

 private:
  std::int32_t value_;
};

class TRegBoolVariable : public TCustomRegVariable {
 public:
  explicit TRegBoolVariable(std::string name, bool defaultValue = false);

  bool DefaultValue;
  bool Value() const { return value_; }
  void SetValue(bool value);
  void AssignDefault() { value_ = DefaultValue; }

  void WriteValue(platform::TRegKey& key) override;
  void ReadValue(const platform::TRegKey& key) override;

 private:
  bool value_;
};

}  // namespace drelm::settings
