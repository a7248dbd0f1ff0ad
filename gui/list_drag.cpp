#include "gui/list_drag.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QSysInfo>
#include <string_view>

#include "platform/file_uri.h"

namespace drelm::gui {

namespace {

// The drag names its list after the id of the process that started it, so
// that a drag from another instance of the program is not taken for ours.
std::string Owner() { return std::to_string(QCoreApplication::applicationPid()) + "\n"; }

// A list name is short; a longer one is no drag of ours.
constexpr qsizetype kMostListNameBytes = 64;

}  // namespace

QMimeData* MakeListRowsData(const std::string& list) {
  auto* data = new QMimeData();
  data->setData(kListRowsMimeType, QByteArray::fromStdString(Owner() + list));
  return data;
}

std::optional<std::string> ListRowsSource(const QMimeData& data) {
  if (!data.hasFormat(kListRowsMimeType)) return std::nullopt;
  const QByteArray bytes = data.data(kListRowsMimeType);
  const std::string owner = Owner();
  if (bytes.size() > static_cast<qsizetype>(owner.size()) + kMostListNameBytes) return std::nullopt;
  const std::string text = bytes.toStdString();
  if (!text.starts_with(owner) || text.size() == owner.size()) return std::nullopt;
  return text.substr(owner.size());
}

std::vector<std::string> DroppedLocalPaths(const QMimeData& data) {
  if (!data.hasFormat(kUriListMimeType)) return {};
  const QByteArray list = data.data(kUriListMimeType);
  const QByteArray host = QSysInfo::machineHostName().toUtf8();
  return platform::LocalPathsOfUriList(
      std::string_view(list.constData(), static_cast<std::size_t>(list.size())),
      std::string_view(host.constData(), static_cast<std::size_t>(host.size())));
}

}  // namespace drelm::gui
