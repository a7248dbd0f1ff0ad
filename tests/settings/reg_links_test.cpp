// Variables, their key component and their controls refer to one another
// without owning; each end detaches itself when destroyed.
#include <gtest/gtest.h>

#include "tests/settings/settings_fixture.h"

using namespace drelm::settings;
using namespace drelm::settings::test;

// Assignment order decides list order: b leaves one's list and is appended after a in two's list,
// and assigning nullptr takes it off every list without adding it to another.
TEST(RegLinks, AssigningASourceMovesTheVariableToTheEndOfTheNewList) {
  TStoreFolder folder;
  auto one = MakeSource(folder.File());
  auto two = MakeSource(folder.File());
  TRegIntVariable a("A"), b("B"), c("C");
  a.SetRegSource(two.get());
  b.SetRegSource(one.get());
  c.SetRegSource(one.get());
  b.SetRegSource(two.get());
  EXPECT_EQ(one->Variables(), std::vector<TCustomRegVariable*>{&c});
  EXPECT_EQ(two->Variables(), (std::vector<TCustomRegVariable*>{&a, &b}));
  b.SetRegSource(nullptr);
  EXPECT_EQ(two->Variables(), std::vector<TCustomRegVariable*>{&a});
}

// The inner variable takes itself off the source's list when its scope ends, and resetting the
// source clears kept's RegSource, so each end drops its link to the other on destruction.
TEST(RegLinks, DestroyingEitherSideDetachesIt) {
  TStoreFolder folder;
  auto source = MakeSource(folder.File());
  TRegIntVariable kept("Kept");
  kept.SetRegSource(source.get());
  {
    TRegIntVariable gone("Gone");
    gone.SetRegSource(source.get());
    EXPECT_EQ(source->Variables().size(), 2u);
  }
  EXPECT_EQ(source->Variables(), std::vector<TCustomRegVariable*>{&kept});
  source.reset();
  EXPECT_EQ(kept.RegSource(), nullptr);
}

// Once gone is destroyed, SetValue reaches only stays and logs one SetText; once text is
// destroyed, stays holds no variable, so ShowValue and TakeValue must log nothing at all.
TEST(RegLinks, DestroyingAControlUnbindsItAndDestroyingTheVariableClearsTheControl) {
  TEventLog log;
  TRecordingEdit stays("stays", &log);
  {
    TRegStrVariable text("Text");
    stays.SetRegVariable(&text);
    {
      TRecordingEdit gone("gone", &log);
      gone.SetRegVariable(&text);
      EXPECT_EQ(text.Controls().size(), 2u);
    }
    EXPECT_EQ(text.Controls().size(), 1u);
    text.SetValue("x");
    EXPECT_EQ(log, TEventLog{"stays.SetText(x)"});
  }
  EXPECT_EQ(stays.RegVariable(), nullptr);
  log.clear();
  stays.ShowValue();  // nothing bound: nothing happens
  stays.TakeValue();
  EXPECT_TRUE(log.empty());
}

// Binding box to second must take it out of first's Controls, so setting first logs nothing while
// setting second shows the value and runs the click.
TEST(RegLinks, RebindingAControlLeavesTheOldVariable) {
  TEventLog log;
  TRegBoolVariable first("First"), second("Second");
  TRecordingCheckbox box("box", &log);
  box.SetRegVariable(&first);
  box.SetRegVariable(&second);
  EXPECT_TRUE(first.Controls().empty());
  EXPECT_EQ(second.Controls().size(), 1u);
  first.SetValue(true);
  EXPECT_TRUE(log.empty());
  second.SetValue(true);
  EXPECT_EQ(log, (TEventLog{"box.SetChecked(true)", "box.OnClick"}));
}

// SetChecked and OnClick follow only a change of state: false on an unchecked box and the second
// true both log nothing, giving exactly four entries for three changes of the value.
TEST(RegLinks, CheckboxRunsItsClickOnlyWhenShowValueChangesTheState) {
  TEventLog log;
  TRegBoolVariable flag("Flag", false);
  TRecordingCheckbox box("box", &log);
  box.SetRegVariable(&flag);
  flag.SetValue(false);  // already unchecked
  EXPECT_TRUE(log.empty());
  flag.SetValue(true);
  flag.SetValue(true);
  flag.SetValue(false);
  EXPECT_EQ(log, (TEventLog{"box.SetChecked(true)", "box.OnClick", "box.SetChecked(false)", "box.OnClick"}));
  // TakeValue hands the checked state to the variable.
  box.State = true;
  box.TakeValue();
  EXPECT_TRUE(flag.Value());
}

// AssignDefault brings back the constructor's 5 without OnChange, OnRead or OnWrite, unlike
// SetValue.
TEST(RegLinks, AssignDefaultIsAPlainAssignment) {
  TEventLog log;
  TRegIntVariable number("Number", 5);
  RecordEvents(number, log);
  number.SetValue(9);
  log.clear();
  number.AssignDefault();
  EXPECT_EQ(number.Value(), 5);
  EXPECT_TRUE(log.empty());
}
