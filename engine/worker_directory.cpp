// Remote directories: change, print and list the current directory.
#include <vector>

#include "engine/ftp_strings.h"
#include "engine/listing_parser.h"
#include "engine/notify_codes.h"
#include "engine/reply_text.h"
#include "engine/worker.h"
#include "transport/buffered_line_reader.h"

namespace drelm::engine {

bool TDrelm::ChangeDir(const std::string& directory) {
  try {
    const std::string change = directory == ".." ? std::string("CDUP") : "CWD " + directory;
    if (!settings_.SendAhead) {
      SendCommand(change);
      if (ReadReply() < 3) {
        report_.CurrentDir = PrintDir();
        Notify(ncDirChanged, nullptr, true);
        return true;
      }
      Notify(ncDirChangeRefused, nullptr, true);
      return false;
    }
    // CWD and PWD go out in one write: PWD's reply names the new directory
    // after a change, and is read and let go after a refusal.
    SendCommands({change, "PWD"});
    int changed = ReadReply();
    if (ReplyCode(report_.LastResponse) == 257) {
      // PWD answered first: the change's own reply comes next, and the
      // directory is asked again once it is in.
      changed = ReadReply();
      if (changed < 3) {
        report_.CurrentDir = PrintDir();
        Notify(ncDirChanged, nullptr, true);
        return true;
      }
    } else if (changed < 3) {
      report_.CurrentDir = PrintDir(/*sent=*/true);
      Notify(ncDirChanged, nullptr, true);
      return true;
    } else {
      const std::string refusal = report_.LastResponse;
      ReadReply();
      report_.LastResponse = refusal;
    }
    Notify(ncDirChangeRefused, nullptr, true);
  } catch (const std::exception& error) {
    // A command refused before sending, or a connection that went away:
    // the owner hears of the failed change all the same, and a worker
    // without its connection ends.
    HandleError(error, true);
    if (!controlSocket_->Connected()) Terminate();
    Notify(ncDirChangeRefused, nullptr, true);
  }
  return false;
}

std::string TDrelm::PrintDir(bool sent) {
  try {
    if (!sent) SendCommand("PWD");
    const int reply = ReadReply();
    // A reply of another kind where PWD's belongs: asked again on its own.
    if (sent && reply == 2 && ReplyCode(report_.LastResponse) != 257) return PrintDir();
    if (reply > 2) throw EDrelmException(fsPWDNotAvailable);
    return CurrentDirOfPwdReply(report_.LastResponse);
  } catch (const std::exception& error) {
    HandleError(error, true);
    return {};
  }
}

std::string TDrelm::CurrentDirOfPwdReply(const std::string& reply) {
  std::string directory = DirectoryOfPwdReply(reply);
  if (progress_.PathDelimiter == 0)
    progress_.PathDelimiter = directory.find('\\') != std::string::npos ? '\\' : '/';
  if (!directory.empty() && directory.back() != progress_.PathDelimiter) directory += progress_.PathDelimiter;
  return directory;
}

bool TDrelm::ReadListing(TListingParser& parser) {
  parser.Begin(report_.DirList);
  // The data connection carries nothing but the listing, so it is read in
  // large blocks rather than a line at a time.
  transport::TBufferedLineReader reader(*dataSocket_);
  std::string line;
  std::int64_t textBytes = 0;
  for (;;) {
    try {
      line = reader.ReadLn();
    } catch (const std::exception&) {
      // A broken data connection is closed by now; report the line in hand.
      report_.LastResponse = ListErrorText(line);
      Notify(ncResponse);
      break;
    }
    if (line.empty() && reader.AtEnd()) break;
    progress_.BytesReceived += static_cast<std::int64_t>(line.size());
    // A server may send lines for ever: the listing stops at its bounds.
    textBytes += static_cast<std::int64_t>(line.size()) + 1;
    if (textBytes > settings_.MostListingBytes || report_.DirList.size() >= settings_.MostListingEntries)
      return false;
    if (parser.ParseLine(line, report_.DirList) == TLineResult::Error) {
      report_.LastResponse = ListErrorText(line);
      Notify(ncResponse);
    }
  }
  return true;
}

void TDrelm::FetchListing(const std::vector<std::string>& leads, std::vector<std::string>* leadReplies) {
  int reply = 0;
  if (PassiveMode() && settings_.SendAhead) {
    reply = PassiveTransfer(settings_.ListCommand, 'A', leads, leadReplies);
  } else {
    SendLeadsOneByOne(leads, leadReplies);
    PrepareData();
    SelectTransferType('A');
    SendCommand(settings_.ListCommand);
    if (PassiveMode()) OpenData();
    reply = ReadReply();
  }
  if (reply > 3) throw EDrelmException(fsNoDirList);
  FinishDataConnection();
  TListingParser parser;
  if (!ReadListing(parser)) {
    ReadReplyOfBrokenTransfer();
    std::vector<TDirListEntry>().swap(report_.DirList);  // gives the memory back
    throw EDrelmException(ListingTooLongText(settings_.MostListingEntries, settings_.MostListingBytes));
  }
  dataSocket_->Close();
  // A walk that lists its folders as it enters them asks for the next
  // folder's data connection before this listing's final reply is read.
  const bool askEarly = walking_ && walkListsAsItEnters_ && AskEarlyPassive();
  // The final reply is read before an unknown format fails the listing, so
  // that it is not taken for the reply to the next command.
  if ((askEarly ? ReadFinalReplyAndEarlyPassive() : ReadReply()) > 2) throw EDrelmException(fsNoDirList);
  if (parser.FormatUnknown()) throw EDrelmException(fsUnknownDirListing);
}

bool TDrelm::ListDir() {
  bool listed = false;
  listFailureTransient_ = false;
  progress_.BytesReceived = 0;
  try {
    FetchListing();
    Notify(ncDirListed, nullptr, true);
    listed = true;
  } catch (const std::exception& error) {
    // A walk tries a transient failure again on a new connection; the worker
    // stays for that.
    listFailureTransient_ = walking_ && MayRetry(error, 0);
    HandleError(error, !listFailureTransient_);
    Notify(ncDirListFailed, nullptr, true);
  }
  dataSocket_->Close();
  progress_.BytesReceived = 0;
  return listed;
}

}  // namespace drelm::engine
