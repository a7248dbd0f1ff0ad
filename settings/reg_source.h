#pragma once
// TRegSource: the key under which a family of registry variables keeps its
// values, and the two passes over them. ReadAll loads every registered
// variable in registration order; WriteAll stores them in that order. Each
// pass opens the key once (creating it when it is missing) and closes it at
// the end, also when an error ends the pass early.
//
// Errors (ERegistryError or whatever a handler throws) end the pass at once:
// the variables not yet visited keep their value and, in a store pass, are not
// stored; what was stored before the error is kept. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace drelm::settings {

class TCustomRegVariable;

enum TRootKey { rkCLASSES_ROOT, rkCURRENT_USER, rkLOCAL_MACHINE, rkUSERS };

class TRegSource {
 public:
  explicit TRegSource(std::string name = "RegSource1");
  // Clears the RegSource of every variable still registered.
  ~TRegSource();
  TRegSource(const TRegSource&) = delete;
  TRegSource& operator=(const TRegSource&) = delete;

  std::string Name;
  TRootKey RootKey = rkCURRENT_USER;
  std::string Path;  // below the root, e.g. "Software\DrelmFTP"
  // Where the roots are kept; tests point the roots at their own files.
  platform::TRegistry Registry;

  // The load pass: per variable, the checks, ReadValue (which sets the value
  // and so refreshes controls and fires OnChange), then OnRead.
  void ReadAll();
  // The store pass: per variable, the checks, OnWrite, TakeValue from each
  // bound control, then WriteValue. Throws kRegistryWriteError when the values
  // cannot be written.
  void WriteAll();

  // The registered variables, in registration order.
  const std::vector<TCustomRegVariable*>& Variables() const { return variables_; }

 private:
  friend class TCustomRegVariable;
  void Register(TCustomRegVariable* variable);
  void Unregister(TCustomRegVariable* variable);
  std::unique_ptr<platform::TRegKey> OpenKey() const;
  static void CheckVariable(const TCustomRegVariable& variable);

  std::vector<TCustomRegVariable*> variables_;
};

}  // namespace drelm::settings
