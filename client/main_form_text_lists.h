#pragma once
// The lists of texts that the main window takes from the language file at its
// creation, in this order: "DrelmDisplay" (18 texts of the status panel),
// "FTPStrings" (15 engine texts), "Sockets" (9 socket texts) and
// "DialogCaptions" (4 message box captions). Main thread only.
#include "language/text_lists.h"

namespace drelm::client {

language::TTextListRegistry MainFormTextLists();

}  // namespace drelm::client
