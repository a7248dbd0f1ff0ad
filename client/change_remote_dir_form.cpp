#include "client/change_remote_dir_form.h"

#include <algorithm>
#include <unordered_map>

#include "engine/url_data.h"

namespace drelm::client {

namespace names = change_remote_dir_names;

namespace {

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
           return up(x) == up(y);
         });
}

bool Contains(const TRemoteDirNode& node, const TRemoteDirNode* wanted) {
  if (&node == wanted) return true;
  for (const auto& child : node.Children)
    if (Contains(*child, wanted)) return true;
  return false;
}

std::size_t SubtreeSize(const TRemoteDirNode& node) {
  std::size_t size = 1;
  for (const auto& child : node.Children) size += SubtreeSize(*child);
  return size;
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
  if (known) return;
  items.insert(items.begin(), path);
  if (items.size() > kRemoteDirHistory) items.resize(kRemoteDirHistory);
  SetItems(names::kPathCombo, std::move(items));
}

TRemoteDirNode* TChangeRemoteDirForm::Walk(const std::string& path, bool add) {
  if (path.empty() || path == "/") return nullptr;
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  TRemoteDirNode* node = &root_;
  std::size_t start = 0;
  while (start <= slashed.size()) {
    const std::size_t end = std::min(slashed.find('/', start), slashed.size());
    const std::string part = slashed.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    auto found = std::find_if(node->Children.begin(), node->Children.end(),
                              [&](const auto& child) { return child->Text == part; });
    if (found != node->Children.end()) {
      node = found->get();
    } else if (TRemoteDirNode* added = add ? AddChild(*node, part, 2) : nullptr) {
      node = added;
    } else {
      return nullptr;
    }
  }
  return node == &root_ ? nullptr : node;
}

TRemoteDirNode* TChangeRemoteDirForm::AddChild(TRemoteDirNode& parent, const std::string& text, int icon) {
  if (nodeCount_ >= kMostRemoteDirNodes) return nullptr;
  auto child = std::make_unique<TRemoteDirNode>();
  child->Text = text;
  child->Icon = icon;
  child->Parent = &parent;
  ++nodeCount_;
  return parent.Children.emplace_back(std::move(child)).get();
}

TRemoteDirNode* TChangeRemoteDirForm::EnsureNode(const std::string& path) {
  TRemoteDirNode* node = Walk(path, true);
  if (treeView_) treeView_->TreeChanged(nullptr);
  return node;
}

TRemoteDirNode* TChangeRemoteDirForm::FindNode(const std::string& path) { return Walk(path, false); }

void TChangeRemoteDirForm::UpdateTree(const std::string& path,
                                      const std::vector<std::pair<std::string, bool>>& names) {
  TRemoteDirNode* found = Walk(path, true);
  // No node for a path below the root: the tree is full.
  if (!found && path.find_first_not_of("/\\") != std::string::npos) return;
  TRemoteDirNode& node = found ? *found : root_;
  // The names by their upper case, so that matching stays linear.
  std::unordered_map<std::string, std::vector<std::size_t>> byKey;
  for (std::size_t i = 0; i < names.size(); ++i) byKey[UpperCase(names[i].first)].push_back(i);
  std::vector<bool> taken(names.size(), false);
  std::vector<std::unique_ptr<TRemoteDirNode>> kept;
  for (auto& child : node.Children) {
    auto match = byKey.find(UpperCase(child->Text));
    if (match == byKey.end() || match->second.empty()) {
      nodeCount_ -= SubtreeSize(*child);
      continue;
    }
    const std::size_t index = match->second.front();
    match->second.erase(match->second.begin());
    taken[index] = true;
    child->Icon = names[index].second ? 1 : 2;
    kept.push_back(std::move(child));
  }
  node.Children = std::move(kept);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!taken[i] && !AddChild(node, names[i].first, names[i].second ? 1 : 2)) break;
  // A selection inside a removed branch would dangle: forget it.
  if (selected_ && !Contains(root_, selected_)) selected_ = nullptr;
  if (treeView_) treeView_->TreeChanged(found);
}

void TChangeRemoteDirForm::ClearTree() {
  root_.Children.clear();
  nodeCount_ = 0;
  selected_ = nullptr;
  if (treeView_) treeView_->TreeChanged(nullptr);
}

std::string TChangeRemoteDirForm::NodePath(const TRemoteDirNode* node) const {
  const char delimiter = PathDelimiter ? PathDelimiter() : '/';
  std::vector<const TRemoteDirNode*> chain;
  for (const TRemoteDirNode* up = node; up && up != &root_; up = up->Parent) chain.push_back(up);
  std::string path = delimiter == '/' ? "/" : "";
  for (auto part = chain.rbegin(); part != chain.rend(); ++part) {
    path += (*part)->Text;
    path += delimiter;
  }
  return path;
}

void TChangeRemoteDirForm::SelectNode(const TRemoteDirNode* node) {
  selected_ = node;
  if (!node) return;
  SetPath(NodePath(node));
  if (treeView_) treeView_->ShowSelectedNode(node);
}

void TChangeRemoteDirForm::NodeDoubleClick(const TRemoteDirNode* node) {
  SelectNode(node);
  Click(names::kChangeButton);
}

int TChangeRemoteDirForm::Execute() { return ShowModal(); }

}  // namespace drelm::client
