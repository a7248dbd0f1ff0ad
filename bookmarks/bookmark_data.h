#pragma once
// One bookmark and the folder tree that holds bookmarks. Plain data: the
// manager and the bookmark file work on it; it knows no window.
//
// Used on the main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace drelm::bookmarks {

// A bookmark's FTP over TLS choice, numbered as the engine numbers its modes
// (engine::TTlsMode).
enum TBookmarkTls : std::uint8_t {
  btPlain = 0,
  btExplicitIfOffered = 1,
  btExplicitRequired = 2,
  btImplicit = 3,
};

struct TBookmarkData {
  std::string Hostname;
  std::string Username;
  std::string Password;
  std::string Description;
  std::string LocalDir;
  std::string RemoteDir;
  std::uint16_t Port = 0;
  std::uint16_t ConRetries = 0;
  std::uint16_t RetryDelay = 0;
  std::uint16_t Timeout = 0;
  std::uint16_t Idletimeout = 0;
  std::uint16_t MaxLogin = 0;
  // Guards the bookmark; empty: not secured.
  std::string UsagePassword;
  bool UseProxy = false;
  TBookmarkTls Tls = btPlain;

  bool Secured() const { return !UsagePassword.empty(); }
  bool operator==(const TBookmarkData&) const = default;
};

// A folder of the tree: a name, its bookmarks in order, and its subfolders.
struct TBookmarkFolder {
  std::string Name;
  std::vector<TBookmarkData> Bookmarks;
  std::vector<std::unique_ptr<TBookmarkFolder>> Children;
  TBookmarkFolder* Parent = nullptr;

  TBookmarkFolder() = default;
  explicit TBookmarkFolder(std::string name) : Name(std::move(name)) {}
  // Releases the subtree without recursion, so a deep tree cannot exhaust
  // the stack.
  ~TBookmarkFolder();
  TBookmarkFolder(const TBookmarkFolder&) = delete;
  TBookmarkFolder& operator=(const TBookmarkFolder&) = delete;

  // Appends a new subfolder and returns it.
  TBookmarkFolder& AddChild(std::string name);
  // The number of steps from the top level (0 for a top-level folder).
  int Level() const;
  // True when `folder` is this folder or lies below it.
  bool Contains(const TBookmarkFolder* folder) const;
};

// The ordered forest of top-level folders.
class TBookmarkTree {
 public:
  TBookmarkTree();
  ~TBookmarkTree();
  TBookmarkTree(const TBookmarkTree&) = delete;
  TBookmarkTree& operator=(const TBookmarkTree&) = delete;

  bool Empty() const { return root_->Children.empty(); }
  void Clear();
  // The invisible parent of the top-level folders: its children are the
  // top level. Its Parent is null and it is never shown.
  TBookmarkFolder& Root() { return *root_; }
  const TBookmarkFolder& Root() const { return *root_; }
  bool IsRoot(const TBookmarkFolder* folder) const { return folder == root_.get(); }
  TBookmarkFolder& AddTopLevel(std::string name) { return root_->AddChild(std::move(name)); }
  // Every folder in pre-order (a folder, then its subfolders).
  std::vector<TBookmarkFolder*> PreOrder();
  std::vector<const TBookmarkFolder*> PreOrder() const;
  int BookmarkCount() const;

 private:
  std::unique_ptr<TBookmarkFolder> root_;
};

}  // namespace drelm::bookmarks
