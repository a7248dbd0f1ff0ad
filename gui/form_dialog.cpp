/*
 * Builds a modal dialog from a form's element tree. The constructor adds a caption bar when the
 * form has one. The recursive Fill lays out the body, and Make creates each leaf widget under its
 * element's name. A bottom row holds the top-level buttons, and one of them is made the default.
 * Only then does the binder tie every named widget to the logic, and the dialog attaches itself as
 * the form's view, so the logic's first calls find the widgets already in place. ElementChanged
 * feeds the caption bar and then the binder.
 */
#include "gui/form_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/gradient_caption.h"
#include "gui/qt_colors.h"

namespace drelm::gui {

using forms::TElement;
using forms::TElementKind;

namespace {

// A Panel counts as a field, so a label followed by a colour sample shares its row like a label
// and its edit box.
bool IsField(TElementKind kind) {
  return kind == TElementKind::Edit || kind == TElementKind::NumEdit || kind == TElementKind::Panel;
}

}  // namespace

TFormDialog::TFormDialog(forms::TForm& form, QWidget* parent) : QDialog(parent), form_(form), binder_(form) {
  setObjectName(ToQString(form.Name()));
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  if (form.Has(settings::kCaptionBarElement)) {
    captionBar_ = new TGradientCaption(this);
    // The caption bar shows the Caption of the element named like the form itself. ElementChanged
    // updates it later.
    captionBar_->SetCaption(ToQString(form.Element(form.Name()).Caption));
    outer->addWidget(captionBar_);
  }
  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(body);
  Fill(body, grid, form.Name());

  // The form's own buttons, right-aligned at the bottom.
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  for (const TElement* element : form.Children(form.Name())) {
    if (element->Kind != TElementKind::Button) continue;
    auto* button = new QPushButton(ToQString(element->Caption), this);
    button->setObjectName(ToQString(element->Name));
    // Auto-default is turned off so that focusing a button does not make it the Return key's
    // target. Only the default chosen below responds to Return.
    button->setAutoDefault(false);
    row->addWidget(button);
  }
  outer->addLayout(row);
  QPushButton* chosen = nullptr;
  // When several buttons are marked Default, the last one wins, because the loop keeps
  // overwriting. When none is marked, any QPushButton child is taken.
  for (const TElement* element : form.Children(form.Name()))
    if (element->Kind == TElementKind::Button && element->Default)
      chosen = findChild<QPushButton*>(ToQString(element->Name));
  if (!chosen) chosen = findChild<QPushButton*>();
  if (chosen) chosen->setDefault(true);

  // Binding the dialog itself ties it to the form's own element, so the binder sets the form's
  // caption as the window title.
  binder_.Bind(this);
  binder_.BindChildren(this);
  // Attached last, after every widget has been bound, so nothing the logic shows through this view
  // is lost.
  form_.AttachView(this);
}

// Detaches only while still the form's view, so a view attached later is not cut off.
TFormDialog::~TFormDialog() {
  if (form_.View() == this) form_.AttachView(nullptr);
}

// Returns null for kinds that have no leaf widget, such as buttons, page controls and group boxes;
// callers skip these. Captions are not set here, because binding shows them. Word wrap starts
// above 40 bytes of caption.
QWidget* TFormDialog::Make(const TElement& element, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (element.Kind) {
    case TElementKind::Label: {
      auto* label = new QLabel(parent);
      label->setWordWrap(element.Caption.size() > 40);
      widget = label;
      break;
    }
    case TElementKind::CheckBox:
      widget = new QCheckBox(parent);
      break;
    case TElementKind::RadioButton:
      widget = new QRadioButton(parent);
      break;
    case TElementKind::Edit: {
      auto* edit = new QLineEdit(parent);
      if (element.Password) edit->setEchoMode(QLineEdit::Password);
      edit->setReadOnly(element.ReadOnly);
      edit->setMinimumWidth(220);
      widget = edit;
      break;
    }
    case TElementKind::NumEdit: {
      auto* spin = new QSpinBox(parent);
      spin->setRange(0, 999999);
      spin->setMinimumWidth(90);
      widget = spin;
      break;
    }
    case TElementKind::SpeedButton:
      widget = new QToolButton(parent);
      break;
    case TElementKind::Panel: {
      auto* frame = new QFrame(parent);
      frame->setFrameShape(QFrame::Box);
      // The colour sample has a fixed 64 by 20 size. Its applier receives every property of the
      // element but acts only on Value, which it paints as the frame's background colour.
      frame->setFixedSize(64, 20);
      frame->setAutoFillBackground(true);
      widget = frame;
      // SetApplier draws at once when the element exists, so the sample shows the current colour
      // before the dialog appears.
      binder_.SetApplier(element.Name, [frame](const TElement& panel, forms::TElementProperty property) {
        if (property != forms::TElementProperty::Value) return;
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, ToQColor(static_cast<settings::TColor>(panel.Value)));
        frame->setPalette(palette);
      });
      break;
    }
    default:
      return nullptr;
  }
  widget->setObjectName(ToQString(element.Name));
  return widget;
}

// Lays out the children of `owner` in order on a three-column grid: column 0 for the lead (a label
// or box), column 1 for the field, column 2 for a "..." button. Lookahead at the next one or two
// children decides how much goes on one row, and `i` skips whatever was consumed. Buttons are left
// out here.
void TFormDialog::Fill(QWidget* container, QGridLayout* grid, const std::string& owner) {
  const std::vector<const TElement*> children = form_.Children(owner);
  int row = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const TElement& element = *children[i];
    if (element.Kind == TElementKind::Button) continue;
    if (element.Kind == TElementKind::PageControl) {
      auto* tabs = new QTabWidget(container);
      tabs->setObjectName(ToQString(element.Name));
      for (const TElement* page : form_.Children(element.Name)) {
        auto* sheet = new QWidget(tabs);
        sheet->setObjectName(ToQString(page->Name));
        auto* sheetGrid = new QGridLayout(sheet);
        Fill(sheet, sheetGrid, page->Name);
        // An empty stretching row under the last one keeps a page's rows packed at the top.
        sheetGrid->setRowStretch(sheetGrid->rowCount(), 1);
        tabs->addTab(sheet, ToQString(page->Caption));
      }
      grid->addWidget(tabs, row++, 0, 1, 3);
      continue;
    }
    if (element.Kind == TElementKind::GroupBox) {
      auto* group = new QGroupBox(container);
      group->setObjectName(ToQString(element.Name));
      auto* groupGrid = new QGridLayout(group);
      Fill(group, groupGrid, element.Name);
      grid->addWidget(group, row++, 0, 1, 3);
      continue;
    }
    QWidget* first = Make(element, container);
    if (!first) continue;
    // What follows on the same row: a field, then a "..." button.
    const TElement* next = i + 1 < children.size() ? children[i + 1] : nullptr;
    const bool leads = element.Kind == TElementKind::Label || element.Kind == TElementKind::CheckBox ||
                       element.Kind == TElementKind::RadioButton;
    // For example, Label, Edit, SpeedButton puts the label in column 0, the edit in column 1 and
    // the button in column 2, advancing `i` by two. Label, Edit alone lets the edit span columns 1
    // and 2.
    if (leads && next && IsField(next->Kind)) {
      QWidget* field = Make(*next, container);
      // Only a label gets the field as buddy, so its "&" shortcut moves focus to the field. The
      // binder keeps the "&" only for labels that have a buddy.
      if (auto* label = qobject_cast<QLabel*>(first)) label->setBuddy(field);
      ++i;
      grid->addWidget(first, row, 0);
      const TElement* after = i + 1 < children.size() ? children[i + 1] : nullptr;
      if (after && after->Kind == TElementKind::SpeedButton) {
        grid->addWidget(field, row, 1);
        grid->addWidget(Make(*after, container), row, 2);
        ++i;
      } else {
        grid->addWidget(field, row, 1, 1, 2);
      }
      ++row;
      continue;
    }
    // Here the colour sample goes in column 1 and the button in column 2. Without a Panel after
    // the button, column 1 stays empty.
    if (leads && next && next->Kind == TElementKind::SpeedButton) {
      // A label with a button and a colour sample after it.
      grid->addWidget(first, row, 0);
      QWidget* button = Make(*next, container);
      ++i;
      const TElement* sample = i + 1 < children.size() ? children[i + 1] : nullptr;
      if (sample && sample->Kind == TElementKind::Panel) {
        grid->addWidget(Make(*sample, container), row, 1);
        ++i;
      }
      grid->addWidget(button, row, 2);
      ++row;
      continue;
    }
    // A field followed by a "..." button with no lead spans columns 0 and 1.
    if (IsField(element.Kind) && next && next->Kind == TElementKind::SpeedButton) {
      grid->addWidget(first, row, 0, 1, 2);
      grid->addWidget(Make(*next, container), row, 2);
      ++i;
      ++row;
      continue;
    }
    grid->addWidget(first, row++, 0, 1, 3);
  }
  // Column 1 (the fields) takes all extra width.
  grid->setColumnStretch(1, 1);
}

// The binder also gets the form caption, which it shows as the window title, so the bar and the
// title stay the same.
void TFormDialog::ElementChanged(const TElement& element, forms::TElementProperty property) {
  if (captionBar_ && element.Kind == TElementKind::Form && property == forms::TElementProperty::Caption) {
    captionBar_->SetCaption(ToQString(element.Caption));
  }
  binder_.Show(element, property);
}

void TFormDialog::SetCaptionColors(const settings::TCaptionColors& colors) {
  if (captionBar_) captionBar_->SetColors(colors);
}

// exec blocks in a nested event loop until the dialog is accepted or rejected.
void TFormDialog::RunModal() { exec(); }

void TFormDialog::EndModal() { accept(); }

// A name that is unbound or not a widget is ignored.
void TFormDialog::SetFocus(const std::string& elementName) {
  if (auto* widget = qobject_cast<QWidget*>(binder_.Find(elementName))) widget->setFocus();
}

}  // namespace drelm::gui
