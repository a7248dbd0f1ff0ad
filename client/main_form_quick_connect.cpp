// URLs into sessions and downloads: quick connect from a typed or copied
// ftp:// URL, "Download file..." and the URL snatcher, which turn an ftp://
// or http:// URL into a queued download without a main connection.
#include <cctype>
#include <memory>
#include <string_view>

#include "client/main_form.h"
#include "client/transfer_flags.h"
#include "client/url_password_mask.h"
#include "engine/date_time.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/proxy_mode.h"
#include "engine/server_info.h"
#include "engine/tls_mode.h"
#include "engine/url_data.h"
#include "platform/text_format.h"

namespace drelm::client {

using language::TMessageId;

namespace {

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

engine::TProxyMode ProxyModeOf(std::int32_t stored) {
  const std::int32_t mode = stored & 0xFF;
  return mode <= engine::pmUSERLogin ? static_cast<engine::TProxyMode>(mode) : engine::pmNone;
}

}  // namespace

void TMainForm::WireQuickConnect() {
  OnClick(main_names::kQuickConnectButton, [this] { URLButtonClick(); });
  OnClick(main_names::kQuickConnectItem, [this] { URLButtonClick(); });
  OnClick(main_names::kDownloadUrlButton, [this] { DownloadFileButtonClick(); });
  OnClick(main_names::kUrlSnatcherItem, [this] { URLSnatcher1Click(); });
  OnClick(main_names::kTrayUrlSnatcherItem, [this] { URLSnatcher1Click(); });
}

// ---- quick connect ----------------------------------------------------------------------------

void TMainForm::URLButtonClick() {
  thread_.Check("TMainForm::URLButtonClick");
  if (!view_) return;
  std::string text;
  if (std::optional<std::string> clipboard = view_->ClipboardText(kQuickConnectClipboardMax))
    if (UpperCase(std::string_view(*clipboard).substr(0, 6)) == "FTP://") text = *clipboard;
  if (!view_->InputQuery(Message(TMessageId::QuickConnect), Message(TMessageId::HostOrUrlPrompt), text) ||
      text.empty())
    return;
  const std::string upper = UpperCase(text);
  if (upper.find("HTTP://") != std::string::npos) {
    view_->MessageBox(Message(TMessageId::NoHttpUrlsHere), kApplicationTitle, language::mkInformation,
                      forms::bsOK);
    return;
  }
  // A bare host name: an anonymous session on port 21.
  if (upper.find("FTP://") == std::string::npos) text = "ftp://" + text;
  ConnectToURL(text);
}

// ---- downloads from URLs --------------------------------------------------------------------

bool TMainForm::QueueURLDownload(const std::string& text) {
  thread_.Check("TMainForm::QueueURLDownload");
  engine::TURLData url;
  // The parser refuses CR, LF and NUL, encoded or not; a URL without a host
  // has no server to fetch from; "." and ".." name folders, and the local
  // file would land outside the download folder.
  if (!engine::ParseURL(text, url) || url.Host.empty() || url.FileName.empty() || url.FileName == "." ||
      url.FileName == "..")
    return false;
  engine::TFTPServerInfo* account = DrelmControl1.FindServerInfo(url.Host, url.Username, url.Port);
  if (account == nullptr) {
    auto info = std::make_unique<engine::TFTPServerInfo>();
    if (DataModule1) {
      info->ConRetries = static_cast<std::uint16_t>(DataModule1->Int("ConRetries").Value());
      info->Timeout = DataModule1->Int("ConTimeout").Value();
      info->RetryDelay = DataModule1->Int("RetryDelay").Value();
      info->ProxyServer = DataModule1->Str("ProxyServer").Value();
      info->Mode = ProxyModeOf(DataModule1->Int("ProxyMode").Value());
      info->Idletimeout = DataModule1->Int("IdleTimeout").Value();
    }
    info->MaxLogin = 0;
    info->UseProxy = true;
    info->AssignURL(url);
    // A new FTP server asks for TLS when it offers it, as a new connection
    // from the connect dialog does; an ftps:// URL already chose implicit TLS.
    if ((url.Flags & engine::jfHTTP) == 0 && !url.ImplicitTls) info->Tls = engine::tmExplicitIfOffered;
    account = DrelmControl1.AddServerInfo(std::move(info));
  }
  auto job = std::make_unique<engine::TFTPJob>();
  job->MaxAttempts = queue_.MaxAttempts();
  job->SetServerInfo(account);
  job->AssignURL(url);
  job->Kind = engine::jkDownload;
  job->Date = CurrentMoment();
  std::string localDir = DataModule1 ? DataModule1->Str("URLLocalDir").Value() : std::string();
  job->LocalDir = localDir.empty() ? DirBrowser1.Directory() : localDir;
  SetTransferFlags(*job, queue_.Switches);
  queue_.AppendQueueRow(std::move(job));
  return true;
}

void TMainForm::DownloadFileButtonClick() {
  thread_.Check("TMainForm::DownloadFileButtonClick");
  if (!view_) return;
  std::string text;
  if (!view_->InputQuery(Message(TMessageId::DownloadFileCaption), Message(TMessageId::DownloadUrlPrompt),
                         text))
    return;
  if (!QueueURLDownload(text)) ShowMessageBox(Message(TMessageId::NotAUrl), language::mkError, forms::bsOK);
}

// ---- the URL snatcher ---------------------------------------------------------------------

void TMainForm::URLSnatcher1Click() { SetURLSnatcher(!urlSnatcher_); }

void TMainForm::ClipboardChanged() {
  thread_.Check("TMainForm::ClipboardChanged");
  if (!urlSnatcher_ || destroying_ || !view_) return;
  std::optional<std::string> text = view_->ClipboardText(kSnatcherClipboardMax);
  if (!text) return;
  if (*text == lastClipboardText_) return;
  lastClipboardText_ = *text;
  // Only the text after the last "." counts: a page address is not a download.
  const std::string ignore = DataModule1 ? DataModule1->Str("ClipboardIgnore").Value() : ".HTML.HTM";
  if (text->find('.') != std::string::npos && ExtensionInList(ExtensionOf(*text), LowerCase(ignore))) return;
  if (!QueueURLDownload(*text)) return;
  AddLogLine(platform::FormatText(Message(TMessageId::UrlSnatched), {MaskURLPassword(*text)}));
  PlayEventSound(TEventSound::URLSnatch);
}

}  // namespace drelm::client
