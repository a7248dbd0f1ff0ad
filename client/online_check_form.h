#pragma once
// TOnlineCheckForm: the logic of the window "Check for new version"
// ("OnlineCheckForm"). Its creation starts one online::TNewVerCheck. A
// published release that is newer fills the version, category and notes
// fields (the window shows itself first when the check runs unseen at
// start-up); an older or equal one closes the window after a second, with
// a message only when the user asked. A failure is told in a message box.
// Closing stops the check at once. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "forms/form.h"
#include "forms/form_view.h"
#include "language/dialog_captions.h"
#include "language/message_ids.h"
#include "online/version_check.h"
#include "platform/event_loop.h"

namespace drelm::client {

namespace online_check_names {
inline constexpr const char* kForm = "OnlineCheckForm";
inline constexpr const char* kVersionLabel = "Label1";
inline constexpr const char* kVersionEdit = "VersionEdit";
inline constexpr const char* kCategoryLabel = "Label2";
inline constexpr const char* kCategoryEdit = "CategoryEdit";
inline constexpr const char* kNotesLabel = "Label3";
inline constexpr const char* kNotesMemo = "NotesMemo";  // Items: the note lines
inline constexpr const char* kStatusBar = "StatusBar1";
}  // namespace online_check_names

// What the check window does for the logic beyond a form's view.
class TOnlineCheckView : public forms::TFormView {
 public:
  virtual void ShowCheckWindow() = 0;
  virtual void CloseCheckWindow() = 0;
};

// What the check window asks of the main window and the settings.
struct TOnlineCheckHost {
  std::function<std::string(language::TMessageId)> Message;
  std::function<void(const std::string& text, language::TMessageKind kind)> ShowMessage;
  // The usage report went out: the counters start again.
  std::function<void()> ReportSent;
};

class TOnlineCheckForm : public forms::TForm {
 public:
  // Starts the check at once; `autoMode` for the unseen check at start-up.
  TOnlineCheckForm(platform::TEventLoop& loop, TOnlineCheckHost host, online::TVersionCheckConfig config,
                   bool autoMode, std::int64_t closeDelayMs = 1000);
  ~TOnlineCheckForm() override;

  std::unique_ptr<TOnlineCheckView> OwnedView;
  void AttachCheckView(TOnlineCheckView* view);

  bool AutoMode() const { return autoMode_; }
  bool Checking() const { return check_ && check_->Running(); }
  // Whether the window is (to be) seen.
  bool Shown() const { return shown_; }
  void Show();
  const std::string& StatusText() const;

  // The window closes (the user, or the timer after an old release): the
  // check stops; the owner lets go of the form.
  void FormClose();
  std::function<void(TOnlineCheckForm&)> OnClosed;

 private:
  void Build();
  void Version(const online::TVersionInfo& info);
  void Failure(const std::string& message);
  std::string MessageText(language::TMessageId id) const;
  void Tell(language::TMessageId id, language::TMessageKind kind);

  platform::TEventLoop& loop_;
  TOnlineCheckHost host_;
  bool autoMode_;
  std::int64_t closeDelayMs_;
  TOnlineCheckView* view_ = nullptr;
  std::unique_ptr<online::TNewVerCheck> check_;
  platform::TLoopId closeTimer_ = 0;
  bool shown_ = false;
  bool closed_ = false;
};

}  // namespace drelm::client
