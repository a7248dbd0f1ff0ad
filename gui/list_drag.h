#pragma once
// What a drag between the report lists carries, and what a drop on a list
// hands over: the selected rows of a list of this program (the list's name,
// in a type of our own with the process that made it), or local files from
// the desktop's file manager (a text/uri-list of file URLs). GUI thread only.
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace drelm::gui {

inline constexpr const char* kListRowsMimeType = "application/x-drelmftp-list-rows";
inline constexpr const char* kUriListMimeType = "text/uri-list";

// The drag data of the selected rows of `list`.
QMimeData* MakeListRowsData(const std::string& list);
// The list whose rows a drag of this process carries; none for anything else.
std::optional<std::string> ListRowsSource(const QMimeData& data);
// The local paths of dropped files (file URLs of this machine only).
std::vector<std::string> DroppedLocalPaths(const QMimeData& data);

}  // namespace drelm::gui
