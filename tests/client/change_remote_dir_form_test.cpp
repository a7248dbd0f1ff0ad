// The remote change-directory dialog: its history, its tree of the
// directories seen, and the path a node stands for.
#include "client/change_remote_dir_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace drelm::client;
namespace names = drelm::client::change_remote_dir_names;

namespace {

// Records the tree's redraws and answers the modal showing with an action.
class TRecordingTreeView : public TChangeRemoteDirView {
 public:
  explicit TRecordingTreeView(TChangeRemoteDirForm& form) : form_(form) {}
  std::function<void(TChangeRemoteDirForm&)> OnShow;
  int TreeRedraws = 0;
  std::vector<const TRemoteDirNode*> Shown;
  void ElementChanged(const drelm::forms::TElement&, drelm::forms::TElementProperty) override {}
  void RunModal() override {
    if (OnShow) OnShow(form_);
  }
  void EndModal() override {}
  void SetFocus(const std::string&) override {}
  void TreeChanged(const TRemoteDirNode*) override { ++TreeRedraws; }
  void ShowSelectedNode(const TRemoteDirNode* node) override { Shown.push_back(node); }

 private:
  TChangeRemoteDirForm& form_;
};

std::vector<std::string> ChildTexts(const TRemoteDirNode& node) {
  std::vector<std::string> texts;
  for (const auto& child : node.Children) texts.push_back(child->Text + ":" + std::to_string(child->Icon));
  return texts;
}

class RemoteDirDialog : public ::testing::Test {
 protected:
  TChangeRemoteDirForm form;
  TRecordingTreeView view{form};
  void SetUp() override { form.AttachTreeView(&view); }
};

}  // namespace

TEST_F(RemoteDirDialog, HistoryKeepsTwentyFourNewestFirstWithoutCaseDuplicates) {
  for (int i = 1; i <= 30; ++i) form.AddToHistory("/dir" + std::to_string(i));
  ASSERT_EQ(form.History().size(), kRemoteDirHistory);
  EXPECT_EQ(form.History().front(), "/dir30");
  EXPECT_EQ(form.History().back(), "/dir7");
  form.AddToHistory("/DIR20");
  EXPECT_EQ(form.History().size(), kRemoteDirHistory);
  EXPECT_EQ(form.History().front(), "/dir30") << "a path known in another case is not added again";
}

TEST_F(RemoteDirDialog, TreeGrowsFromPathsAndFollowsEachListing) {
  EXPECT_EQ(form.EnsureNode(""), nullptr);
  EXPECT_EQ(form.EnsureNode("/"), nullptr);
  TRemoteDirNode* deep = form.EnsureNode("/pub/linux");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(form.FindNode("\\pub\\linux"), deep) << "backslashes count as slashes";
  EXPECT_EQ(form.FindNode("/pub/LINUX"), nullptr) << "the walk matches names exactly";
  EXPECT_EQ(form.FindNode("/pub/linux/missing"), nullptr);

  form.UpdateTree("/pub", {{"LINUX", false}, {"latest", true}, {"incoming", false}});
  const TRemoteDirNode* pub = form.FindNode("/pub");
  ASSERT_NE(pub, nullptr);
  EXPECT_EQ(ChildTexts(*pub), (std::vector<std::string>{"linux:2", "latest:1", "incoming:2"}))
      << "a child matching without regard to case stays; the others are added with their icons";
  form.UpdateTree("/pub", {{"latest", false}});
  EXPECT_EQ(ChildTexts(*pub), (std::vector<std::string>{"latest:2"})) << "children no longer listed go";
  form.UpdateTree("/", {{"pub", false}, {"etc", false}});
  EXPECT_EQ(ChildTexts(form.Root()), (std::vector<std::string>{"pub:2", "etc:2"}));
  EXPECT_GT(view.TreeRedraws, 0);
  form.ClearTree();
  EXPECT_TRUE(form.Root().Children.empty());
}

TEST_F(RemoteDirDialog, ASelectedNodeFillsThePathWithTheServersDelimiter) {
  const TRemoteDirNode* deep = form.EnsureNode("/pub/linux");
  form.SelectNode(deep);
  EXPECT_EQ(form.Path(), "/pub/linux/");
  EXPECT_EQ(view.Shown.back(), deep);
  form.PathDelimiter = [] { return '\\'; };
  EXPECT_EQ(form.NodePath(deep), "pub\\linux\\");
}

TEST_F(RemoteDirDialog, ButtonsEndTheDialogAndLeavingThePathDecodesEscapes) {
  view.OnShow = [](TChangeRemoteDirForm& f) { f.UserClick(names::kRootButton); };
  EXPECT_EQ(form.Execute(), drelm::forms::mrOK);
  EXPECT_EQ(form.Path(), "/");

  view.OnShow = [](TChangeRemoteDirForm& f) { f.UserClick(names::kCancelButton); };
  EXPECT_EQ(form.Execute(), drelm::forms::mrCancel);

  const TRemoteDirNode* node = form.EnsureNode("/pub/a b");
  view.OnShow = [node](TChangeRemoteDirForm& f) { f.NodeDoubleClick(node); };
  EXPECT_EQ(form.Execute(), drelm::forms::mrOK);
  EXPECT_EQ(form.Path(), "/pub/a b/");

  form.UserSetText(names::kPathCombo, "/pub/a%20b/%41");
  form.UserExit(names::kPathCombo);
  EXPECT_EQ(form.Path(), "/pub/a b/A");
  form.UserSetText(names::kPathCombo, "/100%");
  form.UserExit(names::kPathCombo);
  EXPECT_EQ(form.Path(), "/100%") << "a bad escape leaves the text alone";
}
