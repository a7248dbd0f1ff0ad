/*
 * Builds and walks the folder tree. Each folder owns its subfolders through unique_ptr and points
 * back up through Parent, which AddChild sets and Level and Contains walk. TBookmarkTree keeps a
 * hidden root whose children are the top level. PreOrder flattens everything below that root with
 * an explicit stack, not recursion.
 */
#include "bookmarks/bookmark_data.h"

#include <utility>

namespace drelm::bookmarks {

TBookmarkFolder::~TBookmarkFolder() {
  // Move every descendant into one flat list first; each then dies with no
  // children of its own.
  std::vector<std::unique_ptr<TBookmarkFolder>> pending = std::move(Children);
  while (!pending.empty()) {
    std::unique_ptr<TBookmarkFolder> folder = std::move(pending.back());
    pending.pop_back();
    // Ownership of the grandchildren passes to the list before `folder` goes out of scope at the
    // end of the iteration, so its own destructor finds Children empty and never recurses.
    for (auto& child : folder->Children) pending.push_back(std::move(child));
    folder->Children.clear();
  }
}

TBookmarkFolder& TBookmarkFolder::AddChild(std::string name) {
  auto child = std::make_unique<TBookmarkFolder>(std::move(name));
  child->Parent = this;
  Children.push_back(std::move(child));
  return *Children.back();
}

int TBookmarkFolder::Level() const {
  int level = -1;  // the invisible root has no level; its children are level 0
  // A top-level folder's only ancestor is the root, so the loop runs once and yields 0; the root
  // itself yields -1.
  for (const TBookmarkFolder* up = Parent; up != nullptr; up = up->Parent) ++level;
  return level;
}

bool TBookmarkFolder::Contains(const TBookmarkFolder* folder) const {
  for (; folder != nullptr; folder = folder->Parent)
    if (folder == this) return true;
  return false;
}

TBookmarkTree::TBookmarkTree() : root_(std::make_unique<TBookmarkFolder>()) {}
TBookmarkTree::~TBookmarkTree() = default;

// The old root and its whole subtree are freed here, so pointers held into the old tree no longer
// refer to live folders.
void TBookmarkTree::Clear() { root_ = std::make_unique<TBookmarkFolder>(); }

namespace {

template <typename Folder, typename Out>
void CollectPreOrder(Folder& root, Out& out) {
  std::vector<Folder*> stack;
  // Children are pushed last-first so the first child is popped first; the root itself is never
  // output.
  for (auto it = root.Children.rbegin(); it != root.Children.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    Folder* folder = stack.back();
    stack.pop_back();
    out.push_back(folder);
    for (auto it = folder->Children.rbegin(); it != folder->Children.rend(); ++it) stack.push_back(it->get());
  }
}

}  // namespace

std::vector<TBookmarkFolder*> TBookmarkTree::PreOrder() {
  std::vector<TBookmarkFolder*> out;
  CollectPreOrder(*root_, out);
  return out;
}

std::vector<const TBookmarkFolder*> TBookmarkTree::PreOrder() const {
  std::vector<const TBookmarkFolder*> out;
  CollectPreOrder(static_cast<const TBookmarkFolder&>(*root_), out);
  return out;
}

int TBookmarkTree::BookmarkCount() const {
  int count = 0;
  for (const TBookmarkFolder* folder : PreOrder()) count += static_cast<int>(folder->Bookmarks.size());
  return count;
}

}  // namespace drelm::bookmarks
