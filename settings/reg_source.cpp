/*
 * Keeps the variables registered to one registry key and runs the load and store passes over them.
 * Each pass opens the key through OpenKey, checks each variable in registration order and moves
 * its value through the key. The store pass first has each bound control hand its content to the
 * variable. Variables register and unregister themselves, and the destructor clears the back
 * pointer of any still registered.
 */
#include "settings/reg_source.h"

#include <algorithm>
#include <exception>

#include "settings/reg_controls.h"
#include "settings/reg_errors.h"
#include "settings/reg_variable.h"

namespace drelm::settings {

namespace {

// rkCURRENT_USER, and any value outside the enum, maps to CurrentUser.
platform::TRegRoot RootOf(TRootKey key) {
  switch (key) {
    case rkCLASSES_ROOT:
      return platform::TRegRoot::ClassesRoot;
    case rkLOCAL_MACHINE:
      return platform::TRegRoot::LocalMachine;
    case rkUSERS:
      return platform::TRegRoot::Users;
    case rkCURRENT_USER:
      break;
  }
  return platform::TRegRoot::CurrentUser;
}

}  // namespace

TRegSource::TRegSource(std::string name) : Name(std::move(name)) {}

TRegSource::~TRegSource() {
  // Variables that outlive the source see a null RegSource, so CheckVariable rejects them.
  for (TCustomRegVariable* variable : variables_) variable->source_ = nullptr;
}

void TRegSource::Register(TCustomRegVariable* variable) { variables_.push_back(variable); }

// Removes every entry for the variable, duplicates included.
void TRegSource::Unregister(TCustomRegVariable* variable) { std::erase(variables_, variable); }

std::unique_ptr<platform::TRegKey> TRegSource::OpenKey() const {
  std::string refusal;
  std::unique_ptr<platform::TRegKey> key = Registry.CreateKey(RootOf(RootKey), Path, &refusal);
  // The registry's own refusal text is shown when it gives one; otherwise the generic access
  // error.
  if (!key) throw ERegistryError(refusal.empty() ? std::string(kRegistryAccessError) : refusal);
  return key;
}

void TRegSource::CheckVariable(const TCustomRegVariable& variable) {
  if (variable.RegKey.empty()) throw ERegistryError(EmptyRegKeyText(variable.Name));
  if (!variable.RegSource()) throw ERegistryError(MissingRegSourceText(variable.Name));
}

void TRegSource::ReadAll() {
  const std::unique_ptr<platform::TRegKey> key = OpenKey();
  // By index: a handler may register further variables.
  for (std::size_t i = 0; i < variables_.size(); ++i) {
    // The pointer is read afresh each time because a handler may grow variables_; the loop bound
    // also picks up the new entries.
    TCustomRegVariable& variable = *variables_[i];
    CheckVariable(variable);
    variable.ReadValue(*key);
    // OnRead runs after ReadValue, so it sees the value just loaded.
    if (variable.OnRead) variable.OnRead(variable);
  }
}

void TRegSource::WriteAll() {
  const std::unique_ptr<platform::TRegKey> key = OpenKey();
  try {
    for (std::size_t i = 0; i < variables_.size(); ++i) {
      TCustomRegVariable& variable = *variables_[i];
      CheckVariable(variable);
      // OnWrite runs before the controls hand over their content, so any value it sets is replaced
      // by a bound control's text or state.
      if (variable.OnWrite) variable.OnWrite(variable);
      for (std::size_t c = 0; c < variable.Controls().size(); ++c) variable.Controls()[c]->TakeValue();
      variable.WriteValue(*key);
    }
  } catch (...) {
    // Any refusal text from this Close is dropped; the original error is rethrown.
    key->Close();  // what was stored before the error is kept
    throw;
  }
  std::string refusal;
  // Close can refuse after every value has been written; that refusal fails the whole pass.
  if (!key->Close(&refusal))
    throw ERegistryError(refusal.empty() ? std::string(kRegistryWriteError) : refusal);
}

}  // namespace drelm::settings
