// Logging on: directly to the server, or through an FTP proxy that takes the
// target in the user name; attempts, waits between them and giving up.
#include "engine/ftp_strings.h"
#include "engine/notify_codes.h"
#include "engine/reply_text.h"
#include "engine/server_info.h"
#include "engine/text_tools.h"
#include "engine/tls_texts.h"
#include "engine/worker.h"

namespace drelm::engine {

void TDrelm::LogOnAs(const std::string& userCommand, const std::string& password, bool forProxy) {
  auto refuse = [&] {
    if (forProxy) throw EDrelmException(fsInvalidProxyPassword);
    Notify(ncAuthFailed);
    SetState(wsAuthFailed);
    throw EDrelmException(fsInvalidLogin);
  };
  SendCommand(userCommand);
  const int reply = ReadReply();
  if (reply == 3) {
    SendCommand(CommandLine("PASS", password));
    if (ReadReply() != 2) {
      if (!forProxy) GiveUpWhenTlsDemanded();
      refuse();
    }
  } else if (reply >= 4) {
    if (!forProxy) GiveUpWhenTlsDemanded();
    refuse();
  }
}

void TDrelm::ProbeRestartAndSystem(const std::string& followUp) {
  // Many servers refuse REST (and SIZE) while the type is ASCII, the usual
  // type right after log-on; probing then would find no resume support.
  transferType_ = 0;  // a new control connection
  passiveHostReplaced_ = false;
  // The probes (and the caller's next command) go out in one write and are
  // answered in order: one round trip instead of one each. REST 0 clears
  // the marker of REST 1; a server that refused REST 1 refuses it too.
  std::vector<std::string> commands{"TYPE I", "REST 1", "REST 0", "SYST"};
  if (!followUp.empty()) commands.push_back(followUp);
  SendCommands(commands);
  // As SelectTransferType: a refused type is not remembered.
  if (ReadReply() == 2) transferType_ = 'I';
  report_.RestSupported = ReadReply() < 4;
  ReadReply();
  if (ReadReply() > 2)
    report_.SystemType = "n/a";
  else
    report_.SystemType =
        report_.LastResponse.size() > 4 ? report_.LastResponse.substr(4, 255) : std::string();
}

bool TDrelm::WaitForRetry() {
  // No reset here: the notification just before it reset the event before
  // its handler ran, so a job or a cancel from then on ends the wait.
  wakeEvent_.WaitFor(static_cast<std::int64_t>(ServerInfo->RetryDelay) * timings_.SecondMs);
  return !Terminated();
}

bool TDrelm::RunLogonAttempts(const std::function<void()>& attempt, bool direct) {
  for (int number = 1;; ++number) {
    bool loggedOn = false;
    logonHopeless_ = false;
    report_.CertificateProblem = TCertificateProblem::None;
    report_.CertificateVerifyError.clear();
    report_.TlsVersion.clear();
    report_.TlsCipher.clear();
    try {
      attempt();
      ProtectDataChannel();
      ProbeRestartAndSystem("PWD");
      Job.Kind.store(jkIdle, std::memory_order_release);
      progress_.State = wsIdle;
      loggedOn = true;
    } catch (const std::exception& error) {
      HandleError(error, false);
    }
    if (loggedOn) {
      report_.CurrentDir = PrintDir(/*sent=*/true);
      Notify(ncLoggedOn, nullptr, true);
      return true;
    }
    if (Terminated()) return false;
    Notify(ncLogonAttemptFailed);
    // ConRetries 0 or 1 means a single attempt; the worker waits only
    // between attempts, not after the last one.
    if (number >= ServerInfo->ConRetries || logonHopeless_) {
      Notify(ncLogonGivenUp, nullptr, true);
      // Through a proxy the worker ends all the same: its body disconnects.
      if (direct) Terminate();
      return false;
    }
    // Through a proxy the state shows what the failure left.
    if (direct) SetState(wsWaitingForLogon);
    if (!WaitForRetry()) return false;
  }
}

bool TDrelm::LogOnDirectly() {
  return RunLogonAttempts(
      [this] {
        controlSocket_->Close();
        Notify(ncConnecting);
        SetState(wsConnecting);
        controlSocket_->Host = ServerInfo->Hostname;
        controlSocket_->Open();
        Notify(ncConnected);
        if (ServerInfo->Tls == tmImplicit) StartControlTls();
        if (ReadReply() != 2) throw EDrelmException(fsServerNotReady);
        StartTlsAfterGreeting();
        LogOnAs(CommandLine("USER", ServerInfo->Username), ServerInfo->Password, false);
      },
      /*direct=*/true);
}

bool TDrelm::ThroughProxy() const {
  return settings_.UseProxy && (settings_.ProxyMode == pmUSER || settings_.ProxyMode == pmUSERLogin);
}

void TDrelm::AimControlAtProxy() {
  // A port that is not a number escapes the logon and ends the worker.
  const std::string proxyPortText = SeparatedField(settings_.ProxyServer, 2);
  const auto proxyPort = StrToInt(proxyPortText);
  if (proxyPort < 0 || proxyPort > 65535) throw EConvertError("'" + proxyPortText + "' is not a valid port");
  controlSocket_->Host = SeparatedField(settings_.ProxyServer, 1);
  controlSocket_->Port = static_cast<std::uint16_t>(proxyPort);
}

void TDrelm::LogOnAtProxy() {
  if (ReadReply() != 2) throw EDrelmException(fsLoginNotPossible);
  if (settings_.ProxyMode == pmUSERLogin)
    LogOnAs(CommandLine("USER", SeparatedField(settings_.ProxyServer, 3)),
            SeparatedField(settings_.ProxyServer, 4), true);
  std::string target = CommandLine("USER", ServerInfo->Username);
  target.append(1, '@').append(ServerInfo->Hostname);
  if (ServerInfo->Port != 21) target.append(1, ' ').append(std::to_string(ServerInfo->Port));
  LogOnAs(target, ServerInfo->Password, false);
}

bool TDrelm::LogOnThroughProxy() {
  SetState(wsConnecting);
  AimControlAtProxy();
  // The proxy would see the encrypted session's end: TLS that the account
  // demands cannot be had this way.
  if (ServerInfo->Tls == tmExplicitRequired || ServerInfo->Tls == tmImplicit)
    throw EDrelmException(kTlsThroughProxyText);
  return RunLogonAttempts(
      [&] {
        Notify(ncConnecting);
        SetState(wsConnecting);
        controlSocket_->Close();
        controlSocket_->Open();
        SetState(wsConnecting);
        Notify(ncConnected);
        LogOnAtProxy();
      },
      /*direct=*/false);
}

}  // namespace drelm::engine
