// The load and store passes: order of events, bound controls, errors.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "settings/reg_errors.h"
#include "tests/settings/settings_fixture.h"

using namespace drelm::settings;
using namespace drelm::settings::test;
using drelm::platform::DwordValue;
using drelm::platform::StringValue;

namespace {

// Each test gets its own store folder and a source on its file; members are built in declaration
// order, so folder exists before source calls File().
class RegPasses : public ::testing::Test {
 protected:
  TStoreFolder folder;
  std::unique_ptr<TRegSource> source = MakeSource(folder.File());
  TEventLog log;
};

// Runs a pass and returns the what() text of any std::exception it throws, or "(no error)" when it
// returns normally, so tests compare exact error texts.
std::string MessageOf(const std::function<void()>& pass) {
  try {
    pass();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(no error)";
}

}  // namespace

// With no store file, ReadAll visits variables in the order they were attached, firing OnChange
// then OnRead for each, and leaves the key created but holding no values.
TEST_F(RegPasses, FirstStartCreatesTheEmptyKeyAndEveryVariableTakesItsDefaultOnce) {
  TRegIntVariable timeout("ConTimeoutVar", 120);
  TRegBoolVariable hints("ShowHintsVar", true);
  TRegStrVariable list("LISTCmdVar", "LIST");
  timeout.RegKey = "ConTimeout";
  hints.RegKey = "ShowHints";
  list.RegKey = "LISTCmd";
  // Attaching and hooking in one loop fixes the order of events expected below.
  for (TCustomRegVariable* v : std::initializer_list<TCustomRegVariable*>{&timeout, &hints, &list}) {
    v->SetRegSource(source.get());
    RecordEvents(*v, log);
  }
  source->ReadAll();
  EXPECT_EQ(log, (TEventLog{"ConTimeoutVar.OnChange", "ConTimeoutVar.OnRead", "ShowHintsVar.OnChange",
                            "ShowHintsVar.OnRead", "LISTCmdVar.OnChange", "LISTCmdVar.OnRead"}));
  EXPECT_EQ(timeout.Value(), 120);
  EXPECT_TRUE(hints.Value());
  EXPECT_EQ(list.Value(), "LIST");
  // Loads the file apart from the source to see what the load pass left on disk.
  drelm::platform::TRegistryStore onDisk;
  ASSERT_TRUE(drelm::platform::LoadStoreFile(folder.File(), onDisk));
  EXPECT_TRUE(onDisk.HasKey(kKeyPath));
  EXPECT_TRUE(onDisk.ValueNames(kKeyPath).empty()) << "no value is written by a load pass";
}

// Each SetValue shows the value in every bound edit in binding order, then fires OnChange; an
// equal second value repeats all three events.
TEST_F(RegPasses, SettingAValueRefreshesControlsInBindingOrderThenFiresOnChangeEvenWhenUnchanged) {
  TRegStrVariable dir("URLLocalDirVar");
  RecordEvents(dir, log);
  TRecordingEdit first("first", &log);
  TRecordingEdit second("second", &log);
  first.SetRegVariable(&dir);
  second.SetRegVariable(&dir);
  dir.SetValue("/tmp/");
  dir.SetValue("/tmp/");
  const TEventLog once = {"first.SetText(/tmp/)", "second.SetText(/tmp/)", "URLLocalDirVar.OnChange"};
  TEventLog twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(log, twice);
}

// WriteAll runs OnWrite, then reads the edit's text into the variable, which shows it back and
// fires OnChange, and only then stores; so text typed into the control replaces "/old/".
TEST_F(RegPasses, StorePassFiresOnWriteThenCollectsControlsSoTheControlsWin) {
  TRegStrVariable dir("URLLocalDirVar", "/old/");
  dir.RegKey = "URLLocalDir";
  dir.SetRegSource(source.get());
  TRecordingEdit edit("edit", &log);
  edit.SetRegVariable(&dir);
  edit.Content = "/typed/by/the/user/";
  // Hooked after binding and setting Content, so the log holds only the store pass's events.
  RecordEvents(dir, log);
  source->WriteAll();
  EXPECT_EQ(dir.Value(), "/typed/by/the/user/");
  EXPECT_EQ(StoredRaw(folder.File(), "URLLocalDir"), StringValue("/typed/by/the/user/"));
  EXPECT_EQ(log, (TEventLog{"URLLocalDirVar.OnWrite", "edit.Text", "edit.SetText(/typed/by/the/user/)",
                            "URLLocalDirVar.OnChange"}));

  // A value the OnWrite handler sets is shown in the control first, so the
  // control hands the handler's value back and that is stored.
  log.clear();
  // The handler's SetValue is shown in the edit before the pass reads the edit, so the edit hands
  // the handler's value back and that is what gets stored.
  dir.OnWrite = [this](TCustomRegVariable& v) {
    log.push_back("OnWrite");
    static_cast<TRegStrVariable&>(v).SetValue("/from/the/handler/");
  };
  source->WriteAll();
  EXPECT_EQ(StoredRaw(folder.File(), "URLLocalDir"), StringValue("/from/the/handler/"));
  EXPECT_EQ(log, (TEventLog{"OnWrite", "edit.SetText(/from/the/handler/)", "URLLocalDirVar.OnChange",
                            "edit.Text", "edit.SetText(/from/the/handler/)", "URLLocalDirVar.OnChange"}));
}

// Values in the file replace the defaults 5 and "."; after changing only threads, WriteAll stores
// both, dir with the text it read.
TEST_F(RegPasses, LoadThenStoreRoundTripsThroughTheFile) {
  StoreRaw(folder.File(), "NumThreads", DwordValue(9));
  StoreRaw(folder.File(), "LocalDir", StringValue("/srv/ftp"));
  TRegIntVariable threads("NumThreadsVar", 5);
  TRegStrVariable dir("LocalDirVar", ".");
  threads.RegKey = "NumThreads";
  dir.RegKey = "LocalDir";
  threads.SetRegSource(source.get());
  dir.SetRegSource(source.get());
  source->ReadAll();
  EXPECT_EQ(threads.Value(), 9);
  EXPECT_EQ(dir.Value(), "/srv/ftp");
  threads.SetValue(16);
  source->WriteAll();
  EXPECT_EQ(StoredRaw(folder.File(), "NumThreads"), DwordValue(16));
  EXPECT_EQ(StoredRaw(folder.File(), "LocalDir"), StringValue("/srv/ftp"));
}

// b has no RegKey: a is read as 1 before the error, b keeps 20, and c keeps 30 although C=3 is in
// the file.
TEST_F(RegPasses, EmptyRegKeyEndsTheLoadPassAfterTheVariablesBeforeIt) {
  StoreRaw(folder.File(), "A", DwordValue(1));
  StoreRaw(folder.File(), "C", DwordValue(3));
  TRegIntVariable a("AVar", 10), b("BrokenVar", 20), c("CVar", 30);
  a.RegKey = "A";
  c.RegKey = "C";
  for (TRegIntVariable* v : {&a, &b, &c}) v->SetRegSource(source.get());
  EXPECT_EQ(MessageOf([&] { source->ReadAll(); }), "BrokenVar: RegKey must not be empty");
  EXPECT_EQ(a.Value(), 1);
  EXPECT_EQ(b.Value(), 20);
  EXPECT_EQ(c.Value(), 30) << "not visited: keeps its default";
}

// b's OnWrite throws after a was stored, so A holds 1 while B and C are absent; with the handler
// gone, the empty RegKey stops the pass with the named text.
TEST_F(RegPasses, ErrorInAStorePassKeepsWhatWasStoredBeforeAndStoresNothingAfter) {
  TRegIntVariable a("AVar", 1), b("BVar", 2), c("CVar", 3);
  a.RegKey = "A";
  b.RegKey = "B";
  c.RegKey = "C";
  for (TRegIntVariable* v : {&a, &b, &c}) v->SetRegSource(source.get());
  b.OnWrite = [](TCustomRegVariable&) { throw std::runtime_error("handler failed"); };
  EXPECT_EQ(MessageOf([&] { source->WriteAll(); }), "handler failed");
  EXPECT_EQ(StoredRaw(folder.File(), "A"), DwordValue(1));
  EXPECT_FALSE(StoredRaw(folder.File(), "B"));
  EXPECT_FALSE(StoredRaw(folder.File(), "C"));
  b.OnWrite = nullptr;
  b.RegKey.clear();
  EXPECT_EQ(MessageOf([&] { source->WriteAll(); }), "BVar: RegKey must not be empty");
}

// a's OnRead throws, so b, attached after it, gets no events.
TEST_F(RegPasses, HandlerErrorInALoadPassEndsIt) {
  TRegBoolVariable a("AVar", false), b("BVar", false);
  a.RegKey = "A";
  b.RegKey = "B";
  a.SetRegSource(source.get());
  b.SetRegSource(source.get());
  a.OnRead = [](TCustomRegVariable&) { throw std::runtime_error("'x' is not a valid integer value"); };
  RecordEvents(b, log);
  EXPECT_EQ(MessageOf([&] { source->ReadAll(); }), "'x' is not a valid integer value");
  EXPECT_TRUE(log.empty()) << "the variable after the failing one is not visited";
}

// A regular file where the store's folder should be keeps the key from being created, and both
// passes report the same access error.
TEST_F(RegPasses, StoreThatCannotBeReachedOrWrittenGivesTheRegistryErrors) {
  TRegIntVariable a("AVar", 1);
  a.RegKey = "A";
  a.SetRegSource(source.get());
  // A plain file where the folder should be: the key cannot be created.
  const auto blocked = folder.Path() / "blocked";
  { std::ofstream(blocked) << "x"; }
  source->Registry.SetRootFile(drelm::platform::TRegRoot::CurrentUser, blocked / "settings.store");
  EXPECT_EQ(MessageOf([&] { source->ReadAll(); }), "Error accessing the registry!");
  EXPECT_EQ(MessageOf([&] { source->WriteAll(); }), "Error accessing the registry!");
  // Another root with no store at all.
  source->Registry.SetRootFile(drelm::platform::TRegRoot::CurrentUser, folder.File());
  // Only the CurrentUser root was given a file, so switching RootKey to rkLOCAL_MACHINE also gives
  // the access error.
  source->RootKey = rkLOCAL_MACHINE;
  EXPECT_EQ(MessageOf([&] { source->ReadAll(); }), "Error accessing the registry!");
}

// A settings file above the reader's limit: both passes fail with the text
// that says why, and the store pass leaves the file exactly as it was
// instead of writing back the part that was read.
TEST_F(RegPasses, ASettingsFileAboveTheSizeLimitIsRefusedByBothPassesAndNeverWritten) {
  // Padding length is the limit plus one minus the head and tail lengths, so the file is exactly
  // one byte over kMaxStoreFileBytes while its head and tail are well formed.
  const std::string head = std::string("[") + kKeyPath + "]\nA=dword:00000005\nPad=sz:";
  const std::string tail = "\nB=dword:00000009\n";
  const std::string text =
      head + std::string(drelm::platform::kMaxStoreFileBytes + 1 - head.size() - tail.size(), 'x') + tail;
  { std::ofstream(folder.File(), std::ios::binary) << text; }
  TRegIntVariable a("AVar", 1), b("BVar", 2);
  a.RegKey = "A";
  b.RegKey = "B";
  a.SetRegSource(source.get());
  b.SetRegSource(source.get());
  // The refusal must name the 16 MiB limit, and a keeping 1 shows the readable A=5 at the head was
  // not taken.
  const std::string refusal = MessageOf([&] { source->ReadAll(); });
  EXPECT_NE(refusal.find("is larger than 16 MiB"), std::string::npos) << refusal;
  EXPECT_EQ(a.Value(), 1) << "nothing was read";
  a.SetValue(99);
  // WriteAll must fail with the same text, and the bytes read back below must equal the original
  // text.
  EXPECT_EQ(MessageOf([&] { source->WriteAll(); }), refusal);
  std::ifstream in(folder.File(), std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(after == text) << "the file was written over (" << after.size() << " bytes)";
}

TEST_F(RegPasses, ValuesThatCannotBeWrittenGiveTheWriteErrorAndLeaveTheFileAsItWas) {
  StoreRaw(folder.File(), "A", DwordValue(1));  // the key exists: opening it writes nothing
  const auto before = StoredRaw(folder.File(), "A");
  TRegIntVariable a("AVar", 1);
  a.RegKey = "A";
  a.SetRegSource(source.get());
  a.SetValue(99);
  // Once the key is open, files may not grow beyond a few bytes (binds root too).
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The limit drops to 8 bytes inside OnWrite, after the key is open, so only writing the values
  // fails; the saved limit is put back straight after the pass.
  a.OnWrite = [&saved](TCustomRegVariable&) {
    rlimit small = saved;
    small.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &small);
  };
  const std::string message = MessageOf([&] { source->WriteAll(); });
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(message, "Error writing to values to registry!");
  // The file still holds the A=1 stored before the pass.
  EXPECT_EQ(StoredRaw(folder.File(), "A"), before);
}

// The two message builders put the component name first, then a fixed text.
TEST_F(RegPasses, MissingRegSourceTextNamesTheComponent) {
  EXPECT_EQ(MissingRegSourceText("LocalSortVar"), "LocalSortVar: RegSource must not be NIL");
  EXPECT_EQ(EmptyRegKeyText("LocalSortVar"), "LocalSortVar: RegKey must not be empty");
}
