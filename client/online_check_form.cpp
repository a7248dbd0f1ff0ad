/*
 * Runs one version check behind the window. The constructor builds the elements, shows a
 * connecting status and starts a TNewVerCheck whose callbacks go to Version, Failure and the
 * host's ReportSent. Version either fills and enables the read-only fields, or arms a one-shot
 * timer that calls FormClose. FormClose runs once, stops the timer and the check, and tells the
 * owner through OnClosed. The destructor cancels any pending timer and drops the check before
 * letting go of the views.
 */
#include "client/online_check_form.h"

#include "language/message_table.h"

namespace drelm::client {

using forms::TElementKind;
namespace names = online_check_names;

TOnlineCheckForm::TOnlineCheckForm(platform::TEventLoop& loop, TOnlineCheckHost host,
                                   online::TVersionCheckConfig config, bool autoMode,
                                   std::int64_t closeDelayMs)
    : forms::TForm(names::kForm, "Check for new version"),
      loop_(loop),
      host_(std::move(host)),
      autoMode_(autoMode),
      closeDelayMs_(closeDelayMs) {
  // Build must run before the first SetItem, since the status bar it writes has to exist already.
  Build();
  SetItem(names::kStatusBar, 0, MessageText(language::TMessageId::UpdateConnecting));
  check_ = std::make_unique<online::TNewVerCheck>(loop_, std::move(config));
  check_->OnVersion = [this](const online::TVersionInfo& info) { Version(info); };
  check_->OnFailure = [this](const std::string& message) { Failure(message); };
  check_->OnReportSent = [this] {
    if (host_.ReportSent) host_.ReportSent();
  };
  check_->Start();
}

TOnlineCheckForm::~TOnlineCheckForm() {
  // The timer's callback captures this, so a pending one is cancelled before the form goes away.
  if (closeTimer_) loop_.CancelTimer(closeTimer_);
  check_.reset();
  view_ = nullptr;
  AttachView(nullptr);
  OwnedView.reset();
}

void TOnlineCheckForm::Build() {
  const auto add = [this](const char* name, TElementKind kind, const char* caption = "") {
    return &Add(name, kind, names::kForm, caption);
  };
  add(names::kVersionLabel, TElementKind::Label, "Version:");
  add(names::kVersionEdit, TElementKind::Edit);
  add(names::kCategoryLabel, TElementKind::Label, "Category:");
  add(names::kCategoryEdit, TElementKind::Edit);
  add(names::kNotesLabel, TElementKind::Label, "Description");
  add(names::kNotesMemo, TElementKind::Other);
  // The fields start read-only and disabled; Version enables them only when a newer release
  // arrives.
  for (const char* field : {names::kVersionEdit, names::kCategoryEdit, names::kNotesMemo}) {
    Mutable(field).ReadOnly = true;
    Mutable(field).Enabled = false;
  }
  // The single empty item gives StatusText's Items.at(0) a slot from the start.
  add(names::kStatusBar, TElementKind::StatusBar)->Items = {""};
}

void TOnlineCheckForm::AttachCheckView(TOnlineCheckView* view) {
  view_ = view;
  AttachView(view);
}

std::string TOnlineCheckForm::MessageText(language::TMessageId id) const {
  return host_.Message ? host_.Message(id)
                       : std::string(language::DefaultMessages()[language::MessageIndex(id)]);
}

void TOnlineCheckForm::Tell(language::TMessageId id, language::TMessageKind kind) {
  if (host_.ShowMessage) host_.ShowMessage(MessageText(id), kind);
}

const std::string& TOnlineCheckForm::StatusText() const { return Element(names::kStatusBar).Items.at(0); }

void TOnlineCheckForm::Show() {
  shown_ = true;
  if (view_) view_->ShowCheckWindow();
}

void TOnlineCheckForm::Version(const online::TVersionInfo& info) {
  SetItem(names::kStatusBar, 0, MessageText(language::TMessageId::VersionInfoReceived));
  // Not newer: in auto mode the user never asked, so no message is shown; the window then closes
  // after closeDelayMs_, 1000 ms by default, unless it is already closed.
  if (!info.IsNewer()) {
    if (!autoMode_) Tell(language::TMessageId::LatestVersion, language::mkInformation);
    if (!closed_)
      closeTimer_ = loop_.StartTimer(closeDelayMs_, false, [this] {
        closeTimer_ = 0;
        FormClose();
      });
    return;
  }
  if (autoMode_) Show();
  Tell(language::TMessageId::NewReleaseAvailable, language::mkInformation);
  SetText(names::kVersionEdit, info.VersionText);
  const language::TMessageId categories[] = {language::TMessageId::MajorRelease,
                                             language::TMessageId::MinorRelease,
                                             language::TMessageId::BugfixRelease};
  // ReleaseKind 0, 1 and 2 map to major, minor and bugfix, so 1 gives the MinorRelease text; any
  // other value, such as 3 or -1, gives the UnknownSize text.
  SetText(names::kCategoryEdit, info.ReleaseKind >= 0 && info.ReleaseKind <= 2
                                    ? MessageText(categories[info.ReleaseKind])
                                    : MessageText(language::TMessageId::UnknownSize));
  // The notes are appended to the lines the memo already holds.
  std::vector<std::string> notes = Element(names::kNotesMemo).Items;
  notes.insert(notes.end(), info.ReleaseNotes.begin(), info.ReleaseNotes.end());
  SetItems(names::kNotesMemo, std::move(notes));
  for (const char* field : {names::kVersionEdit, names::kCategoryEdit, names::kNotesMemo})
    SetEnabled(field, true);
}

void TOnlineCheckForm::Failure(const std::string& message) {
  if (host_.ShowMessage)
    host_.ShowMessage(MessageText(language::TMessageId::UpdateConnectError) + message, language::mkError);
  SetItem(names::kStatusBar, 0, MessageText(language::TMessageId::ErrorCaption));
}

void TOnlineCheckForm::FormClose() {
  // closed_ makes a second call, such as the user closing after the timer fired, do nothing.
  if (closed_) return;
  closed_ = true;
  if (closeTimer_) {
    loop_.CancelTimer(closeTimer_);
    closeTimer_ = 0;
  }
  if (check_) check_->Stop();
  // Only a window that Show made visible is asked to close.
  if (view_ && shown_) view_->CloseCheckWindow();
  // OnClosed comes last because the owner may release the form from it.
  if (OnClosed) OnClosed(*this);
}

}  // namespace drelm::client
