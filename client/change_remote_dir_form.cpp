/*
 * Keeps the state of the remote folder dialog: the path history in the combo box and a tree of
 * nodes. The nodes are owned through unique_ptr children below an invisible root, and each points
 * back to its parent. Walk splits a path into its parts and descends the tree, adding nodes when
 * asked; EnsureNode, FindNode and UpdateTree all use it. After each change the attached view, if
 * any, is told to redraw. The selection is a raw pointer, so ClearTree and UpdateTree drop it when
 * its node is removed.
 */
#include "client/change_remote_dir_form.h"

#include <algorithm>

#include "engine/url_data.h"

namespace drelm::client {

namespace names = change_remote_dir_names;

namespace {

// Only a to z are folded, so bytes outside ASCII letters must match exactly; strings of different
// lengths never match.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
           return up(x) == up(y);
         });
}

}  // namespace

TChangeRemoteDirForm::TChangeRemoteDirForm() : TForm(names::kForm, "Change Remote Directory") {
  Build();
  Wire();
}

void TChangeRemoteDirForm::Build() {
  Add(names::kPathCombo, forms::TElementKind::ComboBox, "");
  Add(names::kTree, forms::TElementKind::Other, "");
  Add(names::kChangeButton, forms::TElementKind::Button, "", "Change Directory");
  Add(names::kRootButton, forms::TElementKind::Button, "", "Change To Root");
  Add(names::kCancelButton, forms::TElementKind::Button, "", "Cancel");
}

void TChangeRemoteDirForm::Wire() {
  OnClick(names::kChangeButton, [this] { CloseModal(forms::mrOK); });
  OnClick(names::kCancelButton, [this] { CloseModal(forms::mrCancel); });
  OnClick(names::kRootButton, [this] {
    // The root button fills in "/" and then presses "Change Directory", so the dialog closes with
    // mrOK.
    SetPath("/");
    Click(names::kChangeButton);
  });
  OnExit(names::kPathCombo, [this] {
    std::string path = Path();
    // A bad escape leaves the text as it was.
    if (engine::DecodeURL(path)) SetPath(path);
  });
}

void TChangeRemoteDirForm::AttachTreeView(TChangeRemoteDirView* view) {
  treeView_ = view;
  AttachView(view);
}

void TChangeRemoteDirForm::AddToHistory(const std::string& path) {
  std::vector<std::string> items = History();
  const bool known = std::any_of(items.begin(), items.end(),
                                 [&](const std::string& item) { return SameIgnoringCase(item, path); });
  // A path already present, even in another letter case, leaves the history as it was, without
  // moving it to the front.
  if (known) return;
  items.insert(items.begin(), path);
  // With 24 items, the insert makes 25 and the resize drops the oldest, which is the last one.
  if (items.size() > kRemoteDirHistory) items.resize(kRemoteDirHistory);
  SetItems(names::kPathCombo, std::move(items));
}

TRemoteDirNode* TChangeRemoteDirForm::Walk(const std::string& path, bool add) {
  // "" and "/" name the root itself, which has no node to return.
  if (path.empty() || path == "/") return nullptr;
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  TRemoteDirNode* node = &root_;
  std::size_t start = 0;
  // The last part ends at the string's size; start then becomes size + 1 and the loop ends.
  // "/pub//x/" yields the parts "", "pub", "", "x" and "". The empty ones are skipped, so it
  // reaches the same node as "/pub/x".
  while (start <= slashed.size()) {
    const std::size_t end = std::min(slashed.find('/', start), slashed.size());
    const std::string part = slashed.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    auto found = std::find_if(node->Children.begin(), node->Children.end(),
                              [&](const auto& child) { return child->Text == part; });
    if (found != node->Children.end()) {
      node = found->get();
    } else if (add) {
      auto child = std::make_unique<TRemoteDirNode>();
      child->Text = part;
      child->Parent = node;
      node = node->Children.emplace_back(std::move(child)).get();
    } else {
      return nullptr;
    }
  }
  // A path made only of slashes, such as "//", adds nothing and also gives nullptr.
  return node == &root_ ? nullptr : node;
}

TRemoteDirNode* TChangeRemoteDirForm::EnsureNode(const std::string& path) {
  TRemoteDirNode* node = Walk(path, true);
  // The view is told that the whole tree changed, because nodes may have been added at any depth.
  if (treeView_) treeView_->TreeChanged(nullptr);
  return node;
}

TRemoteDirNode* TChangeRemoteDirForm::FindNode(const std::string& path) { return Walk(path, false); }

void TChangeRemoteDirForm::UpdateTree(const std::string& path,
                                      const std::vector<std::pair<std::string, bool>>& names) {
  TRemoteDirNode* found = Walk(path, true);
  // For "" or "/", Walk gives nullptr and the root's own children are updated.
  TRemoteDirNode& node = found ? *found : root_;
  std::vector<std::pair<std::string, bool>> remaining = names;
  auto& children = node.Children;
  // A child that matches a name is kept with its own subtree, and its icon is refreshed. The
  // matched name leaves `remaining`, so a second child that differs from it only in case finds no
  // name and is erased.
  for (auto child = children.begin(); child != children.end();) {
    auto name = std::find_if(remaining.begin(), remaining.end(), [&](const auto& entry) {
      return SameIgnoringCase(entry.first, (*child)->Text);
    });
    if (name == remaining.end()) {
      if (selected_ && (selected_ == child->get())) selected_ = nullptr;
      child = children.erase(child);
      continue;
    }
    (*child)->Icon = name->second ? 1 : 2;
    remaining.erase(name);
    ++child;
  }
  // Names still left are new; they are appended after the kept children, in the order given.
  for (const auto& [text, link] : remaining) {
    auto child = std::make_unique<TRemoteDirNode>();
    child->Text = text;
    child->Icon = link ? 1 : 2;
    child->Parent = &node;
    children.push_back(std::move(child));
  }
  // A selection below a removed node would dangle: forget it.
  if (selected_) {
    const TRemoteDirNode* up = selected_;
    while (up && up != &root_) up = up->Parent;
    if (!up) selected_ = nullptr;
  }
  if (treeView_) treeView_->TreeChanged(found);
}

void TChangeRemoteDirForm::ClearTree() {
  root_.Children.clear();
  selected_ = nullptr;
  if (treeView_) treeView_->TreeChanged(nullptr);
}

std::string TChangeRemoteDirForm::NodePath(const TRemoteDirNode* node) const {
  // The delimiter comes from the callback when one is set, otherwise '/'.
  const char delimiter = PathDelimiter ? PathDelimiter() : '/';
  std::string path;
  for (const TRemoteDirNode* up = node; up && up != &root_; up = up->Parent)
    path = up->Text + delimiter + path;
  if (delimiter == '/') path = "/" + path;
  return path;
}

void TChangeRemoteDirForm::SelectNode(const TRemoteDirNode* node) {
  selected_ = node;
  // A null node clears the selection and leaves the path field as it was.
  if (!node) return;
  SetPath(NodePath(node));
  if (treeView_) treeView_->ShowSelectedNode(node);
}

void TChangeRemoteDirForm::NodeDoubleClick(const TRemoteDirNode* node) {
  SelectNode(node);
  // The node's path is already in the field when "Change Directory" closes the dialog with mrOK.
  Click(names::kChangeButton);
}

int TChangeRemoteDirForm::Execute() { return ShowModal(); }

}  // namespace drelm::client
