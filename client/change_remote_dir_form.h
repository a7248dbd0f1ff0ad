#pragma once
// TChangeRemoteDirForm: the logic of the dialog "Change Remote Directory":
// a path field with a history of the last 24 directories (newest first, no
// two that differ only in letter case), and a tree of the remote
// directories seen in this session. Selecting a node fills the path field
// with the node's path; "Change To Root" takes "/". Leaving the path field
// decodes its percent escapes. The tree is the dialog's own; its view is
// told when it changes. Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/change_remote_dir_names.h"
#include "forms/form.h"
#include "forms/form_view.h"

namespace drelm::client {

inline constexpr std::size_t kRemoteDirHistory = 24;

struct TRemoteDirNode {
  std::string Text;
  int Icon = 2;  // the file images' directory (2) or link (1)
  TRemoteDirNode* Parent = nullptr;
  std::vector<std::unique_ptr<TRemoteDirNode>> Children;
};

// What the tree's view needs beyond a form's view.
class TChangeRemoteDirView : public forms::TFormView {
 public:
  // The tree changed below `node` (nullptr: the whole tree); redraw it.
  virtual void TreeChanged(const TRemoteDirNode* node) = 0;
  // Make the node visible and show it selected.
  virtual void ShowSelectedNode(const TRemoteDirNode* node) = 0;
};

class TChangeRemoteDirForm : public forms::TForm {
 public:
  TChangeRemoteDirForm();

  // The server's path delimiter ("/" without a main connection).
  std::function<char()> PathDelimiter;

  void AttachTreeView(TChangeRemoteDirView* view);

  // The path field.
  const std::string& Path() const { return Text(change_remote_dir_names::kPathCombo); }
  void SetPath(const std::string& path) { SetText(change_remote_dir_names::kPathCombo, path); }
  const std::vector<std::string>& History() const {
    return Element(change_remote_dir_names::kPathCombo).Items;
  }
  void AddToHistory(const std::string& path);

  // The root level's nodes live under this invisible node.
  const TRemoteDirNode& Root() const { return root_; }
  // The node of a path, made with its parents when missing; nullptr for ""
  // and "/". "\" counts as "/".
  TRemoteDirNode* EnsureNode(const std::string& path);
  // The same walk without adding; nullptr as soon as a part is missing.
  TRemoteDirNode* FindNode(const std::string& path);
  // The children of the path's node become exactly these names (letter case
  // ignored when matching), links marked by `true`.
  void UpdateTree(const std::string& path, const std::vector<std::pair<std::string, bool>>& names);
  void ClearTree();

  // A node selected (by the user or the logic) fills the path field.
  void SelectNode(const TRemoteDirNode* node);
  const TRemoteDirNode* SelectedNode() const { return selected_; }
  // A double click on a node presses "Change Directory".
  void NodeDoubleClick(const TRemoteDirNode* node);
  // The path of a node: its names from the root, each followed by the
  // delimiter, with a leading "/" when the delimiter is "/".
  std::string NodePath(const TRemoteDirNode* node) const;

  // Shows the dialog modally; mrOK when "Change Directory" was pressed.
  int Execute();

 private:
  void Build();
  void Wire();
  TRemoteDirNode* Walk(const std::string& path, bool add);

  TRemoteDirNode root_;
  const TRemoteDirNode* selected_ = nullptr;
  TChangeRemoteDirView* treeView_ = nullptr;
};

}  // namespace drelm::client
