// A walk's folder entered and listed in one write: CWD, PWD, PASV, the type
// and LIST go out together, and the server answers them in that order. One
// round trip per folder fewer than the change and the listing one after the
// other. A refused change still lets LIST run (on the folder the session is
// in): its listing is read to stay in step and dropped. Replies out of order,
// or a failure that is not transient, turn the shortcut off for the worker;
// the folder is then entered and listed step by step.
#include "engine/ftp_strings.h"
#include "engine/notify_codes.h"
#include "engine/reply_text.h"
#include "engine/walk_names.h"
#include "engine/walk_trail.h"
#include "engine/worker.h"

namespace drelm::engine {

namespace {

// Whether a reply where CWD's belongs can be CWD's: a positive or negative
// completion, not PWD's or PASV's answer and not a preliminary reply.
bool IsChangeReply(const std::string& reply) {
  const int code = ReplyCode(reply);
  return code >= 200 && code < 600 && code != 257 && code != 227 && (code < 300 || code >= 400);
}

bool Accepted(const std::string& reply) { return ReplyCode(reply) / 100 == 2; }

void ForgetListing(std::vector<TDirListEntry>& list) { std::vector<TDirListEntry>().swap(list); }

}  // namespace

TDrelm::TWalkListing TDrelm::ChangeDirAndList(const std::string& path, bool* connectionLost) {
  *connectionLost = false;
  listFailureTransient_ = false;
  progress_.BytesReceived = 0;
  std::vector<std::string> replies;
  bool failed = false;
  bool transient = false;
  try {
    FetchListing({"CWD " + path, "PWD"}, &replies);
  } catch (const std::exception& error) {
    failed = true;
    transient = MayRetry(error, 0);
    HandleError(error, false);
  }
  dataSocket_->Close();
  progress_.BytesReceived = 0;
  const bool inStep = controlSocket_->Connected();
  if (replies.size() == 2 && !IsChangeReply(replies[0])) {
    // Answered out of order: nothing of it can be trusted, and the folder
    // is entered step by step, now and from here on.
    walkListsAsItEnters_ = false;
    ForgetListing(report_.DirList);
    ReportInLog(WalkListingOutOfOrderText());
    *connectionLost = !inStep;
    return TWalkListing::FellBack;
  }
  if (replies.size() == 2 && inStep && !Accepted(replies[0])) {
    // The listing that came was of the folder the session stayed in.
    ForgetListing(report_.DirList);
    report_.LastResponse = replies[0];
    Notify(ncDirChangeRefused, nullptr, true);
    return TWalkListing::Refused;
  }
  if (replies.size() == 2 && inStep) {
    report_.CurrentDir = ReplyCode(replies[1]) == 257 ? CurrentDirOfPwdReply(replies[1]) : PrintDir();
    Notify(ncDirChanged, nullptr, true);
    if (!failed) {
      Notify(ncDirListed, nullptr, true);
      return TWalkListing::Listed;
    }
    listFailureTransient_ = transient;
    ForgetListing(report_.DirList);
    Notify(ncDirListFailed, nullptr, true);
    return TWalkListing::Entered;
  }
  // Failed before the change was answered, or the connection went: a
  // failure that a new connection may mend keeps the shortcut.
  if (!transient) walkListsAsItEnters_ = false;
  ForgetListing(report_.DirList);
  *connectionLost = !inStep;
  return TWalkListing::FellBack;
}

bool TDrelm::ReconnectForWalk() {
  for (int retry = 0; retry < settings_.TransientRetries; ++retry) {
    if (ReconnectAfterTransientFailure(retry, report_.ErrorMessage)) return true;
    if (Terminated()) break;
  }
  return false;
}

int TDrelm::EnterAndListWalkFolder(TWalkTrail& trail, const std::string& path, int parent, bool* refused,
                                   std::optional<bool>* listed) {
  *refused = false;
  listed->reset();
  if (!settings_.SendAhead || !PassiveMode() || !pipelineTransfer_ || !walkListsAsItEnters_)
    return EnterWalkFolder(trail, path, parent, refused);
  bool connectionLost = false;
  const TWalkListing outcome = ChangeDirAndList(path, &connectionLost);
  if (outcome == TWalkListing::Refused) {
    *refused = true;
    return TWalkTrail::kNone;
  }
  if (outcome == TWalkListing::FellBack) {
    // A lost connection is made again (with the transient failures'
    // pauses and limit); without one the walk ends at its next check, as
    // after a failed CWD.
    if (connectionLost && !ReconnectForWalk()) {
      Terminate();
      return TWalkTrail::kNone;
    }
    return EnterWalkFolder(trail, path, parent, refused);
  }
  const int folder = trail.EnterUnlessLoop(report_.CurrentDir, parent);
  if (folder == TWalkTrail::kNone) {
    ReportInLog(RemoteLoopSkippedText(path));
    return folder;
  }
  // A listing that failed in a way worth another try is taken again by the
  // caller, on a new connection when it needs one.
  if (outcome == TWalkListing::Listed || !listFailureTransient_) *listed = outcome == TWalkListing::Listed;
  return folder;
}

}  // namespace drelm::engine
