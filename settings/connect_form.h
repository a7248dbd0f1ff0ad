#pragma once
// TConnectForm: the logic of the connect dialog ("Connect to"), which
// collects the account and connection settings of one server: for a direct
// connection from the main window, and for creating and editing bookmarks.
// Created once at start-up and reused. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/tls_mode.h"
#include "forms/form.h"
#include "settings/caption_colors.h"
#include "settings/connect_form_names.h"
#include "settings/connection_limits.h"

namespace drelm::settings {

// What the dialog holds, as a bookmark or the controller takes it.
struct TConnectValues {
  std::string Hostname;
  std::string Username;
  std::string Password;
  std::string LocalDir;
  std::string RemoteDir;
  std::uint16_t Port = 21;
  std::uint16_t ConRetries = 0;
  std::int32_t Timeout = 0;
  std::int32_t RetryDelay = 0;
  std::int32_t Idletimeout = 0;
  std::uint16_t MaxLogin = 0;  // 0 unlimited, 1 login only once, else the limit
  bool UseProxy = false;
  // A new connection asks for TLS and goes on plainly when the server
  // refuses it.
  engine::TTlsMode Tls = engine::tmExplicitIfOffered;
};

// The settings a cleared dialog starts with.
struct TConnectDefaults {
  int ConRetries = 50;
  int ConTimeout = 120;
  int RetryDelay = 5;
  int IdleTimeout = 30;
};

// The anonymous password the dialog offers: an e-mail-shaped text.
inline constexpr const char* kConnectAnonymousPassword = "guest@drelmftp.invalid";

class TConnectForm : public forms::TForm {
 public:
  TConnectForm();

  std::function<TConnectDefaults()> Defaults;
  // The folder browser of the "..." button: "Select download directory".
  std::function<std::optional<std::string>(const std::string& title)> ChooseFolder;
  // The main window's caption bar colours, which the dialog's own caption
  // bar takes each time it is shown.
  std::function<TCaptionColors()> MainCaptionColors;
  // Shows why OK did not close the dialog (an error box of the main window).
  std::function<void(const std::string& text)> ShowRefusal;

  // Shows the dialog modally (its caption bar in the main window's colours)
  // and returns the result.
  int Execute();

  // Empties the dialog: host, directories; port 21; the numbers from the
  // settings; anonymous login, unlimited logins, proxy on, explicit TLS if
  // the server offers it.
  void ClearFields();

  // The login limit as one number: 0 unlimited, 1 login only once, else NumEdit6.
  int MaxLoginValue() const;
  // The encryption chosen with the four buttons.
  engine::TTlsMode TlsValue() const;
  void SetTlsValue(engine::TTlsMode mode);

  // The fields from a bookmark's values, and back (numbers kept in 16 bits).
  void Fill(const TConnectValues& values);
  TConnectValues Read() const;

  // The refusal of the first text field (host, user, password, remote or
  // local folder) that holds a line break or NUL, which would end an FTP
  // command early and start another; empty when every field is sound. OK
  // shows it and keeps the dialog open.
  std::string RefusedField() const;

 private:
  void Build();
  void Wire();
  void FollowHost();
  void FollowLoginLimit();
  void FollowTlsChoice();
  // An ftp:// or http:// URL in the host field is taken apart into the fields.
  void TakeURLApart();
  void Accept();
};

}  // namespace drelm::settings
