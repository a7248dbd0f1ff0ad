// The connect and options dialogs carry a gradient caption bar that takes
// the main window's colours each time they are shown.
#include <gtest/gtest.h>

#include <vector>

#include "settings/connect_form.h"
#include "settings/options_form.h"
#include "tests/support/scripted_form_view.h"

using namespace drelm::settings;

namespace {

// Acts as both the scripted view of a form and its caption bar view, recording each colour set
// that reaches it.
class TCaptionBarRecorder : public drelm::testing::TScriptedFormView, public TCaptionBarView {
 public:
  using TScriptedFormView::TScriptedFormView;
  std::vector<TCaptionColors> Shown;
  void SetCaptionColors(const TCaptionColors& colors) override { Shown.push_back(colors); }
};

// MainCaptionColors is asked again at each Execute, so the second showing must carry the colours
// changed between showings.
TEST(DialogCaptionBars, ConnectAndOptionsTakeTheMainColoursAtEveryShowing) {
  TCaptionColors main{0x00112233, 0x00445566, 0x00FFFFFF};
  TConnectForm connect;
  TOptionsForm options;
  TCaptionBarRecorder connectView(connect);
  TCaptionBarRecorder optionsView(options);
  connect.MainCaptionColors = [&main] { return main; };
  options.MainCaptionColors = [&main] { return main; };

  connect.Execute();
  options.Execute();
  // The change comes after the first showings, so only the second recordings may see these values.
  main = {0x000000FF, 0x0000FF00, 0x00000000};
  connect.Execute();
  options.Execute();
  for (const TCaptionBarRecorder* view : {&connectView, &optionsView}) {
    ASSERT_EQ(view->Shown.size(), 2u);
    EXPECT_EQ(view->Shown[0].First, 0x00112233u);
    EXPECT_EQ(view->Shown[0].Second, 0x00445566u);
    EXPECT_EQ(view->Shown[0].Text, 0x00FFFFFFu);
    EXPECT_EQ(view->Shown[1].First, 0x000000FFu) << "colours changed since are taken at the next showing";
    EXPECT_EQ(view->Showings, 2);
  }
}

TEST(DialogCaptionBars, OnlyFormsWithACaptionBarAreGivenColours) {
  TCaptionColors main{1, 2, 3};
  // Both dialogs hold the caption bar element, which is what lets them receive colours.
  EXPECT_TRUE(TConnectForm().Has(kCaptionBarElement));
  EXPECT_TRUE(TOptionsForm().Has(kCaptionBarElement));
  drelm::forms::TForm plain("PasswordForm", "Lock Program");
  TCaptionBarRecorder view(plain);
  // This form has no caption bar element, so ShowCaptionColors must pass nothing to its view.
  ShowCaptionColors(plain, main);
  EXPECT_TRUE(view.Shown.empty());
}

}  // namespace
