/*
 * A search window and a table model over the logic form's result rows. The model copies no rows.
 * It keeps only a count and reads form_.Rows() on demand, and the form's RowsAdded and RowsCleared
 * calls grow or reset that count with the matching model notifications. The window lays out a
 * search page and an advanced page, the result list, a popup menu and a status bar. The binder
 * handles the named widgets; the sort combo box and the result list are wired here by hand. The
 * constructor binds, then attaches the window as the form's search view, then shows every
 * element's state.
 */
#include "gui/ftp_search_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "gui/menu_items.h"

namespace drelm::gui {

namespace names = client::search_names;

// The count starts at the form's present row count, so rows that exist before the model is made
// are shown.
TSearchRowModel::TSearchRowModel(client::TFTPSearchForm& form, QObject* parent)
    : QAbstractTableModel(parent), form_(form), rows_(static_cast<int>(form.Rows().size())) {}

// A flat table: no item has children.
int TSearchRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TSearchRowModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant TSearchRowModel::data(const QModelIndex& index, int role) const {
  // Rows beyond the announced count are not served, even when the form already holds them.
  if (!index.isValid() || index.row() >= rows_) return {};
  const client::TSearchRow& row = form_.Rows()[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case 0:
        return ToQString(row.Host);
      case 1:
        return ToQString(row.Path);
      case 2:
        return ToQString(row.Date);
      default:
        // Column 3 is the size, right-aligned below.
        return ToQString(row.Size);
    }
  }
  if (role == Qt::DecorationRole && index.column() == 0) {
    return QApplication::style()->standardIcon(row.IsDirectory ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
  }
  if (role == Qt::TextAlignmentRole && index.column() == 3)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  // Every column shows the row's URL as its tooltip.
  if (role == Qt::ToolTipRole) return ToQString(row.URL);
  return {};
}

// Column titles come from the Items of the result list element. Sections beyond that list have no
// header data.
QVariant TSearchRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const std::vector<std::string>& titles = form_.Element(names::kResultList).Items;
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(titles.size())) return {};
  if (role == Qt::DisplayRole) return ToQString(titles[static_cast<std::size_t>(section)]);
  if (role == Qt::TextAlignmentRole && section == 3) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

// Only an append that starts exactly at the current end is inserted. For example, with 10 rows,
// first 10 and count 5 insert rows 10 to 14 and set the count to 15. An empty append or a gap
// falls back to a full reset from the form's size.
void TSearchRowModel::Append(std::size_t first, std::size_t count) {
  if (count == 0 || static_cast<int>(first) != rows_) {
    Reset();
    return;
  }
  beginInsertRows(QModelIndex(), rows_, rows_ + static_cast<int>(count) - 1);
  rows_ += static_cast<int>(count);
  endInsertRows();
}

void TSearchRowModel::Reset() {
  beginResetModel();
  rows_ = static_cast<int>(form_.Rows().size());
  endResetModel();
}

namespace {

QLineEdit* NamedEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

// Range and value come from the element before binding, so setting them reaches no connected
// signal.
QSpinBox* NamedNumber(const forms::TElement& element, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(ToQString(element.Name));
  spin->setRange(element.Min, element.Max);
  spin->setValue(element.Value);
  return spin;
}

// The caption is read once here. Later caption changes arrive through the binder under the label's
// object name.
QLabel* NamedLabel(const forms::TForm& form, const char* name, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(ToQString(form.Element(name).Caption), parent);
  label->setObjectName(name);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

// Qt::Window makes the widget a top-level window even though it has a parent.
TFTPSearchWindow::TFTPSearchWindow(client::TFTPSearchForm& form, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      form_(form),
      binder_(form),
      model_(new TSearchRowModel(form, this)),
      results_(new QTreeView(this)),
      sort_(new QComboBox(this)),
      popup_(new QMenu(this)) {
  setObjectName(names::kForm);
  setWindowTitle(ToQString(form.Element(names::kForm).Caption));
  resize(560, 420);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(names::kPages);

  auto* searchPage = new QWidget(tabs);
  searchPage->setObjectName(names::kSearchPage);
  // The layout gets no widget at first. It is installed on the page when added to searchRow below.
  auto* searchGrid = new QFormLayout;
  QLineEdit* filename = NamedEdit(names::kFilenameEdit, searchPage);
  QLineEdit* domain = NamedEdit(names::kDomainEdit, searchPage);
  QSpinBox* maxHits = NamedNumber(form.Element(names::kMaxHitsEdit), searchPage);
  searchGrid->addRow(NamedLabel(form, names::kFilenameLabel, filename, searchPage), filename);
  searchGrid->addRow(NamedLabel(form, names::kDomainLabel, domain, searchPage), domain);
  searchGrid->addRow(NamedLabel(form, names::kMaxHitsLabel, maxHits, searchPage), maxHits);
  auto* searchButton = new QPushButton(ToQString(form.Element(names::kSearchButton).Caption), searchPage);
  searchButton->setObjectName(names::kSearchButton);
  searchButton->setDefault(true);
  searchButton->setAutoDefault(true);
  auto* stopButton = new QPushButton(ToQString(form.Element(names::kStopButton).Caption), searchPage);
  stopButton->setObjectName(names::kStopButton);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(searchButton);
  buttons->addWidget(stopButton);
  buttons->addStretch();
  auto* searchRow = new QHBoxLayout(searchPage);
  searchRow->addLayout(searchGrid, 1);
  searchRow->addLayout(buttons);
  tabs->addTab(searchPage, ToQString(form.Element(names::kSearchPage).Caption));

  auto* advancedPage = new QWidget(tabs);
  advancedPage->setObjectName(names::kAdvancedPage);
  auto* advancedGrid = new QFormLayout(advancedPage);
  QSpinBox* minSize = NamedNumber(form.Element(names::kMinSizeEdit), advancedPage);
  QSpinBox* maxSize = NamedNumber(form.Element(names::kMaxSizeEdit), advancedPage);
  // The combo box is created as a child of the window and reparented onto the advanced page here.
  sort_->setParent(advancedPage);
  sort_->setObjectName(names::kSortCombo);
  // Items and the current index are set before the connection below, so filling the box is not
  // reported as a user choice.
  for (const std::string& item : form.Element(names::kSortCombo).Items) sort_->addItem(ToQString(item));
  sort_->setCurrentIndex(form.Value(names::kSortCombo));
  advancedGrid->addRow(NamedLabel(form, names::kMinSizeLabel, minSize, advancedPage), minSize);
  advancedGrid->addRow(NamedLabel(form, names::kMaxSizeLabel, maxSize, advancedPage), maxSize);
  advancedGrid->addRow(NamedLabel(form, names::kSortLabel, sort_, advancedPage), sort_);
  tabs->addTab(advancedPage, ToQString(form.Element(names::kAdvancedPage).Caption));
  // The combo box is wired by hand because the binder forwards no QComboBox. Its Value changes are
  // handled in ElementChanged for the same reason.
  QObject::connect(sort_, &QComboBox::currentIndexChanged, this,
                   [this](int index) { form_.UserSetValue(names::kSortCombo, index); });

  results_->setModel(model_);
  results_->setRootIsDecorated(false);
  results_->setUniformRowHeights(true);
  results_->setSelectionMode(QAbstractItemView::SingleSelection);
  results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  results_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The path takes what the other columns leave.
  QHeaderView* header = results_->header();
  header->setStretchLastSection(false);
  header->resizeSection(0, 140);
  header->resizeSection(2, 100);
  header->resizeSection(3, 80);
  header->setSectionResizeMode(1, QHeaderView::Stretch);
  // The current row goes to the logic as its selected row, or -1 when there is no current row.
  QObject::connect(
      results_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
      [this](const QModelIndex& current) { form_.SelectRow(current.isValid() ? current.row() : -1); });
  // The double-clicked row is selected first, so the logic acts on the row that was clicked.
  QObject::connect(results_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    form_.SelectRow(index.row());
    form_.UserDoubleClick(names::kResultList);
  });
  QObject::connect(results_, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { ShowPopup(at); });
  popup_->setObjectName(names::kPopup);
  AddMenuItems(form, popup_, names::kPopup);

  auto* statusBar = new QStatusBar(this);
  statusBar->setObjectName(names::kStatusBar);
  statusBar->setSizeGripEnabled(false);
  for (QLabel*& label : status_) {
    label = new QLabel(statusBar);
    statusBar->addWidget(label, 1);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(results_, 1);
  layout->addWidget(statusBar);

  // The popup menu is named by now, so its opening is forwarded as a click. The result list is
  // not.
  binder_.BindChildren(this);
  // Named after the binding: the list's input goes through the signals above.
  results_->setObjectName(names::kResultList);
  // After attaching, every element's state is shown once, so the window starts out matching the
  // logic.
  form.AttachSearchView(this);
  for (const forms::TElement* element : form.Elements()) binder_.ShowAll(*element);
  ShowStatus();
}

TFTPSearchWindow::~TFTPSearchWindow() {
  if (form_.View() == this) form_.AttachSearchView(nullptr);
}

// Both status panels are refreshed from the form's two status texts.
void TFTPSearchWindow::ShowStatus() {
  for (int i = 0; i < 2; ++i) status_[i]->setText(ToQString(form_.StatusText(i)));
}

void TFTPSearchWindow::ElementChanged(const forms::TElement& element, forms::TElementProperty property) {
  // Any change to the status bar element redraws both panels.
  if (element.Name == names::kStatusBar) {
    ShowStatus();
    return;
  }
  if (element.Name == names::kForm && property == forms::TElementProperty::Caption) {
    setWindowTitle(ToQString(element.Caption));
    return;
  }
  if (element.Name == names::kSortCombo) {
    // The index is set only when it differs from the box's present one.
    if (property == forms::TElementProperty::Value && sort_->currentIndex() != element.Value)
      sort_->setCurrentIndex(element.Value);
    return;
  }
  if (element.Name == names::kResultList && property == forms::TElementProperty::Items) {
    // Tells the view that titles 0 to 3 changed. The view then reads them again through headerData
    // from the element's new Items.
    model_->headerDataChanged(Qt::Horizontal, 0, 3);
    return;
  }
  binder_.Show(element, property);
}

void TFTPSearchWindow::SetFocus(const std::string& elementName) {
  if (auto* widget = qobject_cast<QWidget*>(binder_.Find(elementName))) widget->setFocus();
}

void TFTPSearchWindow::RowsAdded(std::size_t first, std::size_t count) { model_->Append(first, count); }

void TFTPSearchWindow::RowsCleared() { model_->Reset(); }

// show, raise and activateWindow together bring an already open window to the front and give it
// focus.
void TFTPSearchWindow::ShowSearchWindow() {
  show();
  raise();
  activateWindow();
}

// close() goes through closeEvent, so the logic is told of the close either way.
void TFTPSearchWindow::CloseSearchWindow() { close(); }

void TFTPSearchWindow::SetClipboardText(const std::string& text) {
  QApplication::clipboard()->setText(ToQString(text));
}

// A right click on a row selects that row in the logic, though the view's current row does not
// move. A click on empty space keeps the earlier selection.
void TFTPSearchWindow::ShowPopup(const QPoint& at) {
  const QModelIndex index = results_->indexAt(at);
  if (index.isValid()) form_.SelectRow(index.row());
  // The menu's opening enables its items (the binder forwards it).
  popup_->popup(results_->viewport()->mapToGlobal(at));
}

// The close is always accepted, and the logic is told afterwards.
void TFTPSearchWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  form_.FormClose();
}

}  // namespace drelm::gui
