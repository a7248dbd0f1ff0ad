// The text viewer's logic: lines, the two character sets on real bytes,
// streaming with its closing rule, the memory bound, and "Save As ...".
#include "client/text_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_folder.h"

using namespace drelm::client;

namespace {

// A test double for the viewer's view. It registers itself with the viewer when constructed and
// detaches when destroyed, so the viewer never keeps a pointer to a destroyed view. Each callback
// only records what it was told, for the tests to compare.
class TRecordingViewerView : public TTextViewerView {
 public:
  explicit TRecordingViewerView(TTextViewer& viewer) : viewer_(viewer) { viewer_.AttachViewerView(this); }
  ~TRecordingViewerView() override { viewer_.AttachViewerView(nullptr); }
  // Each LinesAdded call as a (first index, count) pair, in call order.
  std::vector<std::pair<std::size_t, std::size_t>> Added;
  int Resets = 0;
  std::vector<TViewerCharset> Charsets;
  std::vector<bool> Wraps;
  int Shown = 0;
  int CloseRequests = 0;
  std::vector<std::string> Proposed;
  // What ChooseSaveFile answers. Left empty, it stands for a cancelled dialog.
  std::optional<std::string> SaveAnswer;

  void ElementChanged(const drelm::forms::TElement&, drelm::forms::TElementProperty) override {}
  void RunModal() override {}
  void EndModal() override {}
  void SetFocus(const std::string&) override {}
  void LinesAdded(std::size_t first, std::size_t count) override { Added.emplace_back(first, count); }
  void LinesReset() override { ++Resets; }
  void CharsetChanged(TViewerCharset charset) override { Charsets.push_back(charset); }
  void WordWrapChanged(bool wrap) override { Wraps.push_back(wrap); }
  void ShowViewer() override { ++Shown; }
  void CloseViewer() override { ++CloseRequests; }
  // The proposal is recorded before answering, so a test can check it even when the answer is a
  // cancel.
  std::optional<std::string> ChooseSaveFile(const std::string& proposed) override {
    Proposed.push_back(proposed);
    return SaveAnswer;
  }

 private:
  // Kept so that the destructor can detach the view from the same viewer.
  TTextViewer& viewer_;
};

// The top of an .NFO file drawn with code page 437's box characters.
const std::string kNfoBytes = "\xC9\xCD\xCD\xBB\r\n\xBA\xB0\xB1\xDB\xBA\r\n\xC8\xCD\xCD\xBC";

TEST(TextViewer, LoadsLinesWithoutTheirLineEnds) {
  TTextViewer viewer;
  // Both CRLF and LF end a line. The empty text between the two LFs stays an empty line, and the
  // text after the last line end becomes the fourth line.
  viewer.Load("first\r\nsecond\n\nlast");
  ASSERT_EQ(viewer.LineCount(), 4u);
  EXPECT_EQ(viewer.DisplayLine(0), "first");
  EXPECT_EQ(viewer.DisplayLine(1), "second");
  EXPECT_EQ(viewer.DisplayLine(2), "");
  EXPECT_EQ(viewer.DisplayLine(3), "last");
  EXPECT_EQ(viewer.DisplayLine(4), "");  // beyond the end
}

TEST(TextViewer, TheDosCharsetDrawsBoxesAndTheWindowsCharsetLatinLetters) {
  TTextViewer viewer;
  TRecordingViewerView view(viewer);
  viewer.Load(kNfoBytes);
  // Windows is the starting set, before any click.
  EXPECT_EQ(viewer.Charset(), TViewerCharset::Windows);
  EXPECT_TRUE(viewer.Checked(viewer_names::kWindowsItem));
  EXPECT_EQ(viewer.DisplayLine(0), "\xC3\x89\xC3\x8D\xC3\x8D\xC2\xBB");  // ÉÍÍ»
  viewer.UserClick(viewer_names::kDosItem);
  EXPECT_EQ(viewer.Charset(), TViewerCharset::Dos);
  EXPECT_TRUE(viewer.Checked(viewer_names::kDosItem));
  EXPECT_FALSE(viewer.Checked(viewer_names::kWindowsItem));
  EXPECT_EQ(viewer.DisplayLine(0), "╔══╗");
  EXPECT_EQ(viewer.DisplayLine(1), "║░▒█║");
  EXPECT_EQ(viewer.DisplayLine(2), "╚══╝");
  // Only the click that changed the set reached the view.
  EXPECT_EQ(view.Charsets, std::vector<TViewerCharset>{TViewerCharset::Dos});
  // The same set again changes nothing.
  viewer.UserClick(viewer_names::kDosItem);
  EXPECT_EQ(view.Charsets.size(), 1u);
  viewer.UserClick(viewer_names::kWindowsItem);
  EXPECT_EQ(viewer.DisplayLine(0), "\xC3\x89\xC3\x8D\xC3\x8D\xC2\xBB");
  // Windows-1252's own letters above 0x7F: the euro sign, the curly quotes.
  viewer.Load("\x80 \x93q\x94");
  EXPECT_EQ(viewer.DisplayLine(0), "€ “q”");
}

TEST(TextViewer, ControlCharactersShowAsBlanksAndTabsReachTheNextStop) {
  TTextViewer viewer;
  // The NUL is appended separately because a string literal would end at it.
  viewer.AddLine(std::string("a\tb\x01", 4) + std::string(1, '\0') + "c");
  // The tab moves from column 1 to the stop at column 8, giving seven blanks after "a". Then
  // "\x01" and NUL each show as one blank, which gives two blanks between "b" and "c".
  EXPECT_EQ(viewer.DisplayLine(0), "a       b  c");
}

TEST(TextViewer, AStreamedFileCannotCloseUntilItEnds) {
  TTextViewer viewer;
  TRecordingViewerView view(viewer);
  // Closing is switched off before the first streamed line arrives, so the window stays open until
  // the stream has ended.
  viewer.SetCanClose(false);
  viewer.AddLine("one");
  viewer.AddLine("two");
  viewer.AddLine("");  // the end after the last line feed
  EXPECT_FALSE(viewer.CanClose());
  // Each AddLine reports itself as one new line at its own index.
  EXPECT_EQ(view.Added, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 1}, {2, 1}}));
  viewer.EndOfLines();
  viewer.SetCanClose(true);
  EXPECT_TRUE(viewer.CanClose());
  // Three lines were added but two remain: once the stream has ended, the empty line after the
  // last line feed is no longer counted.
  EXPECT_EQ(viewer.LineCount(), 2u);
}

TEST(TextViewer, MemoryStaysBoundedAndTheLastLineSaysSo) {
  TTextViewer viewer;
  // With a 100-byte limit, 1000 lines of 10 bytes would be 10,000 bytes. Only 10 lines remain, and
  // the last of them is a notice containing "not shown".
  viewer.MaxBytes = 100;
  for (int i = 0; i < 1000; ++i) viewer.AddLine("0123456789");
  viewer.EndOfLines();
  EXPECT_TRUE(viewer.Truncated());
  EXPECT_LE(viewer.Bytes().size(), 200u);
  EXPECT_EQ(viewer.LineCount(), 10u);
  EXPECT_NE(viewer.DisplayLine(9).find("not shown"), std::string::npos);
}

TEST(TextViewer, WordWrapToggles) {
  TTextViewer viewer;
  TRecordingViewerView view(viewer);
  // The first click turns wrapping on and the second turns it off. Each change is reported to the
  // view.
  viewer.UserClick(viewer_names::kWordWrapItem);
  viewer.UserClick(viewer_names::kWordWrapItem);
  EXPECT_EQ(view.Wraps, (std::vector<bool>{true, false}));
  EXPECT_FALSE(viewer.Checked(viewer_names::kWordWrapItem));
}

TEST(TextViewer, SaveAsProposesTheCaptionAndWritesTheOriginalBytes) {
  drelm::testing::TTempFolder folder{"drelm-viewer"};
  TTextViewer viewer;
  TRecordingViewerView view(viewer);
  // The caption is what "Save As" later proposes as the file name.
  viewer.SetCaption(viewer.Name(), "readme.nfo");
  viewer.Load(kNfoBytes);
  // The DOS set changes only how the bytes are shown. The saved file must still hold the loaded
  // bytes unchanged.
  viewer.UserClick(viewer_names::kDosItem);
  const std::string target = (folder.Path() / "saved.nfo").string();
  // An existing, longer file checks that the save replaces it whole and leaves no old tail behind.
  std::ofstream(target) << "old content that is longer than the new one";
  view.SaveAnswer = target;
  EXPECT_TRUE(viewer.SaveAs1Click());
  EXPECT_EQ(view.Proposed, std::vector<std::string>{"readme.nfo"});
  std::stringstream saved;
  saved << std::ifstream(target, std::ios::binary).rdbuf();
  EXPECT_EQ(saved.str(), kNfoBytes);
  // Only the saved file is left: no temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
  view.SaveAnswer.reset();
  // A cancelled dialog writes nothing and gives false.
  EXPECT_FALSE(viewer.SaveAs1Click());
  // A folder that does not exist: nothing written, false.
  view.SaveAnswer = (folder.Path() / "missing" / "x").string();
  EXPECT_FALSE(viewer.SaveAs1Click());
}

TEST(TextViewer, ReadFileTextReadsAFileAndRefusesFoldersAndMissingFiles) {
  drelm::testing::TTempFolder folder{"drelm-viewer"};
  std::ofstream(folder.Path() / "a.txt", std::ios::binary) << kNfoBytes;
  const auto text = ReadFileText((folder.Path() / "a.txt").string());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Bytes, kNfoBytes);
  EXPECT_FALSE(text->Truncated);
  // A folder and a missing path both give no result.
  EXPECT_FALSE(ReadFileText(folder.Path().string()));
  EXPECT_FALSE(ReadFileText((folder.Path() / "none").string()));
}

TEST(TextViewer, ExitAsksTheWindowToClose) {
  TTextViewer viewer;
  TRecordingViewerView view(viewer);
  // Exit does not close the viewer itself. It asks the view to close, exactly once.
  viewer.UserClick(viewer_names::kExitItem);
  EXPECT_EQ(view.CloseRequests, 1);
}

}  // namespace
