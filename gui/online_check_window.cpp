/*
 * Builds the online-check dialog in code and keeps it in step with its logic form. The constructor
 * lays out labelled read-only fields, the notes memo and a status line, binds the named children,
 * attaches itself as the form's check view and draws every element once. ElementChanged then
 * routes each change: the status bar, the form's caption and the notes are drawn here, and
 * everything else goes to the binder. Closing by the user reports FormClose to the form.
 */
#include "gui/online_check_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

namespace drelm::gui {

namespace names = client::online_check_names;

TOnlineCheckWindow::TOnlineCheckWindow(client::TOnlineCheckForm& form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      form_(form),
      binder_(form),
      notes_(new QPlainTextEdit(this)),
      status_(new QLabel(this)) {
  setObjectName(names::kForm);
  setWindowTitle(ToQString(form.Element(names::kForm).Caption));
  setModal(false);
  resize(420, 300);
  auto* grid = new QGridLayout;
  const auto label = [this, &form](const char* name) {
    auto* made = new QLabel(ToQString(form.Element(name).Caption), this);
    made->setObjectName(name);
    return made;
  };
  const auto field = [this](const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
  };
  grid->addWidget(label(names::kVersionLabel), 0, 0);
  grid->addWidget(field(names::kVersionEdit), 0, 1);
  grid->addWidget(label(names::kCategoryLabel), 1, 0);
  grid->addWidget(field(names::kCategoryEdit), 1, 1);
  grid->addWidget(label(names::kNotesLabel), 2, 0, 1, 2);
  notes_->setReadOnly(true);
  grid->addWidget(notes_, 3, 0, 1, 2);
  grid->setRowStretch(3, 1);
  auto* statusBar = new QStatusBar(this);
  statusBar->setSizeGripEnabled(false);
  statusBar->addWidget(status_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addWidget(statusBar);
  binder_.BindChildren(this);
  // The notes are drawn here, not by the binder.
  notes_->setObjectName(names::kNotesMemo);
  form.AttachCheckView(this);
  // Each element is drawn once through the binder; the three fields then get their enabled state
  // and base colour, which only ShowFieldState sets.
  for (const forms::TElement* element : form.Elements()) binder_.ShowAll(*element);
  for (const char* name : {names::kVersionEdit, names::kCategoryEdit, names::kNotesMemo})
    ShowFieldState(form.Element(name));
  ShowNotes();
  status_->setText(ToQString(form.StatusText()));
}

TOnlineCheckWindow::~TOnlineCheckWindow() {
  // Detaches only while the form still points at this window, so a view attached after this one
  // keeps its place.
  if (form_.View() == this) form_.AttachCheckView(nullptr);
}

void TOnlineCheckWindow::ShowNotes() {
  QString text;
  for (const std::string& line : form_.Element(names::kNotesMemo).Items) {
    // The newline goes between lines only: items {"a", "b"} give "a\nb", and an empty Items list
    // leaves the memo empty.
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += ToQString(line);
  }
  notes_->setPlainText(text);
}

void TOnlineCheckWindow::ShowFieldState(const forms::TElement& element) {
  // The memo is reached through notes_; any other element is looked up by name in the binder, and
  // one not found or not a widget is skipped.
  QWidget* widget =
      element.Name == names::kNotesMemo ? notes_ : qobject_cast<QWidget*>(binder_.Find(element.Name));
  if (!widget) return;
  widget->setEnabled(element.Enabled);
  // Until a release is shown the fields wear the dialog's face colour.
  QPalette palette = widget->palette();
  // QWidget::palette() here reads the dialog's palette, not the field's: enabled fields take the
  // window colour as base, disabled ones the button colour.
  palette.setColor(QPalette::Base, element.Enabled ? QWidget::palette().color(QPalette::Window)
                                                   : QWidget::palette().color(QPalette::Button));
  widget->setPalette(palette);
}

void TOnlineCheckWindow::ElementChanged(const forms::TElement& element, forms::TElementProperty property) {
  // Any property change of the status bar just reloads StatusText.
  if (element.Name == names::kStatusBar) {
    status_->setText(ToQString(form_.StatusText()));
    return;
  }
  if (element.Name == names::kForm && property == forms::TElementProperty::Caption) {
    setWindowTitle(ToQString(element.Caption));
    return;
  }
  // Only Items and Enabled changes of the memo are drawn; any other property of it is dropped.
  if (element.Name == names::kNotesMemo) {
    if (property == forms::TElementProperty::Items) ShowNotes();
    if (property == forms::TElementProperty::Enabled) ShowFieldState(element);
    return;
  }
  binder_.Show(element, property);
  // The binder shows the change first, so the colour set by ShowFieldState is applied on top of
  // it.
  if (property == forms::TElementProperty::Enabled) ShowFieldState(element);
}

void TOnlineCheckWindow::ShowCheckWindow() {
  show();
  raise();
  activateWindow();
}

// Hiding sends no close event, so unlike a user's close the form gets no FormClose.
void TOnlineCheckWindow::CloseCheckWindow() { hide(); }

void TOnlineCheckWindow::closeEvent(QCloseEvent* event) {
  // The close is always accepted; the form learns of it through FormClose.
  event->accept();
  form_.FormClose();
}

void TOnlineCheckWindow::reject() {
  // Escape closes the window like its close button.
  close();
}

}  // namespace drelm::gui
