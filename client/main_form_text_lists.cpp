/*
 * Builds the registry of the four text lists that the main window reads from the language file.
 * Each list is registered under its section name, with its default texts taken from the engine,
 * transport and language modules.
 */
#include "client/main_form_text_lists.h"

#include "engine/display_texts.h"
#include "engine/ftp_strings.h"
#include "language/dialog_captions.h"
#include "transport/socket_texts.h"

namespace drelm::client {

language::TTextListRegistry MainFormTextLists() {
  language::TTextListRegistry lists;
  lists.Register("DrelmDisplay", engine::DisplayTexts());
  lists.Register("FTPStrings", engine::FTPStrings());
  lists.Register("Sockets", transport::SocketTexts());
  lists.Register("DialogCaptions", language::DialogCaptions());
  return lists;
}

}  // namespace drelm::client
