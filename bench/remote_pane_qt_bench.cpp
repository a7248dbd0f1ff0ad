// The real main window (offscreen) connected to an FTP server whose folder
// holds many entries: the time from the end of the listing (the controller's
// OnDirList reaching the window) to the pane's model holding every row and
// the first picture of the remote list; a sort by each column clicked on the
// list's header, to the next picture; paging down through the list; a visit
// of a subfolder and the way back, which comes from the cache (the server's
// LIST commands are counted); the peak resident set size. Times are medians
// over the rounds. The server is started by bench/remote_pane_qt_bench.sh.
//   remote_pane_qt_bench URL ENTRIES SUBFOLDER [ROUNDS] [--server-log FILE]
// URL names the big folder (ftp://user:password@127.0.0.1:port/folder/), which
// holds ENTRIES entries, one of them the folder SUBFOLDER. With --server-log
// (pyftpdlib's log with -D) the LIST commands the server saw are counted.
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/qt_bench_support.h"
#include "client/main_form.h"
#include "client/main_form_names.h"
#include "engine/drelm_control.h"
#include "gui/desktop_client.h"
#include "gui/main_window.h"

using namespace drelm;
namespace fs = std::filesystem;
namespace main_names = client::main_names;

namespace {

constexpr std::int64_t kWaitMs = 60000;
// The key of the last click of a sort round, back on the first column.
constexpr int kBackToName = 1000;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

// A line "VmHWM:  1234 kB" of /proc/self/status, in KiB (0 when missing).
long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

// The LIST, NLST and MLSD commands in pyftpdlib's debug log ("<- LIST").
int ListCommands(const std::string& log) {
  if (log.empty()) return -1;
  std::ifstream file(log);
  std::string line;
  int count = 0;
  while (std::getline(file, line))
    for (const char* command : {"<- LIST", "<- NLST", "<- MLSD"})
      if (line.find(command) != std::string::npos) ++count;
  return count;
}

class TBench {
 public:
  TBench(std::string url, int entries, std::string subfolder, std::string serverLog)
      : url_(std::move(url)),
        entries_(entries),
        subfolder_(std::move(subfolder)),
        serverLog_(std::move(serverLog)) {}

  ~TBench() {
    client_.reset();
    std::error_code ignored;
    if (!data_.empty()) fs::remove_all(data_, ignored);
  }
  TBench(const TBench&) = delete;
  TBench& operator=(const TBench&) = delete;

  // The figures of `rounds` rounds; false with the reason on standard error
  // when the window did not get there.
  bool Run(int rounds);

 private:
  bool Start();
  // Processes events until `done` holds; false on the time-out, when a
  // message box (an error) showed up or when the log-on failed.
  bool Wait(const std::function<bool()>& done) {
    const auto failed = [this] {
      const std::vector<std::string>& lines = form_->LogLines();
      return !boxes_.empty() || (!lines.empty() && lines.back().rfind("~ Could not login", 0) == 0);
    };
    return client_->Loop().RunUntil([&] { return failed() || done(); }, kWaitMs) && !failed();
  }
  bool Fail(const std::string& what);
  int Rows() const { return view_->model()->rowCount(); }
  bool ShowsAll() const { return Rows() >= entries_; }
  // The next listing of the big folder, from `start` (a key or a log-on).
  bool Listing(const std::function<void()>& start);
  void SortRound();
  void ScrollPages();
  bool SubfolderAndBack(int round);
  double Grab() {
    bench::TStopwatch watch;
    const QPixmap picture = view_->grab();
    picturesOk_ = picturesOk_ && !picture.isNull();
    return watch.Ms();
  }
  int RowOf(const std::string& name) const;
  void Report(int rounds) const;

  std::string url_;
  int entries_;
  std::string subfolder_;
  std::string serverLog_;
  fs::path data_;
  std::unique_ptr<gui::TDesktopClient> client_;
  client::TMainForm* form_ = nullptr;
  QTreeView* view_ = nullptr;
  QTimer boxWatch_;
  std::vector<std::string> boxes_;
  bool picturesOk_ = true;

  // Stamped by the wrapped handlers.
  int dirLists_ = 0;
  int changeDirs_ = 0;
  bench::TStopwatch sinceStart_;
  double dirListIn_ = 0;
  double dirListOut_ = 0;
  double changeDirIn_ = 0;
  double changeDirOut_ = 0;

  // Figures, by round.
  std::vector<double> network_, handler_, toPaint_, paint_;
  std::map<int, std::vector<double>> sorts_;
  std::vector<double> pages_, firstPages_, lastPages_;
  int deepestRow_ = 0;
  int pageCount_ = 0;
  std::vector<double> subfolderPaint_, backHandler_, backPaint_, backTotal_;
  std::vector<int> backLists_;
  int cachedLines_ = 0;
  long hwmAfterListing_ = 0;
  long rssAfterListing_ = 0;
};

bool TBench::Fail(const std::string& what) {
  std::fprintf(stderr, "remote_pane_qt_bench: %s\n", what.c_str());
  if (form_ != nullptr && !form_->LogLines().empty())
    std::fprintf(stderr, "  last log line: %s\n", form_->LogLines().back().c_str());
  for (const std::string& box : boxes_) std::fprintf(stderr, "  message box: %s\n", box.c_str());
  return false;
}

bool TBench::Start() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/drelm-remote-pane-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return Fail("no temporary folder");
  data_ = folder;
  bench::WriteDesktopSettings(data_);

  // A message box would wait for a click: record its text and close it.
  boxWatch_.setInterval(50);
  QObject::connect(&boxWatch_, &QTimer::timeout, [this] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      boxes_.push_back(box->text().toStdString());
      box->reject();
    }
  });
  boxWatch_.start();

  gui::TDesktopClientOptions options;
  options.ProgramDir = data_.string() + "/";
  options.HelpFile = (data_ / "help.html").string();
  options.SettingsFile = data_ / "settings.store";
  options.ShowSplash = false;
  client_ = std::make_unique<gui::TDesktopClient>(options);
  client_->Start({});
  gui::TMainWindow& window = client_->Window();
  window.resize(1500, 900);
  window.show();
  (void)QTest::qWaitForWindowExposed(&window, 5000);
  form_ = &client_->Program().MainForm();
  view_ = window.findChild<QTreeView*>(main_names::kRemoteList);
  if (view_ == nullptr) return Fail("no remote list in the window");

  // Stamps around the window's handlers of a listing and of a change of
  // folder (the latter shows a cached listing).
  engine::TDrelmControl& control = form_->DrelmControl1;
  control.OnDirList = [this, handler = control.OnDirList](engine::TDrelm& sender) {
    dirListIn_ = sinceStart_.Ms();
    handler(sender);
    dirListOut_ = sinceStart_.Ms();
    ++dirLists_;
  };
  control.OnChangeDir = [this, handler = control.OnChangeDir](engine::TDrelm& sender) {
    changeDirIn_ = sinceStart_.Ms();
    handler(sender);
    changeDirOut_ = sinceStart_.Ms();
    ++changeDirs_;
  };
  return true;
}

bool TBench::Listing(const std::function<void()>& start) {
  const int before = dirLists_;
  const double requested = sinceStart_.Ms();
  start();
  if (!Wait([&] { return dirLists_ > before && ShowsAll(); }))
    return Fail("the listing of " + std::to_string(entries_) + " entries did not arrive (rows " +
                std::to_string(Rows()) + ")");
  const double shown = sinceStart_.Ms();
  const double paint = Grab();
  network_.push_back(dirListIn_ - requested);
  handler_.push_back(dirListOut_ - dirListIn_);
  toPaint_.push_back(shown - dirListIn_ + paint);
  paint_.push_back(paint);
  return true;
}

int TBench::RowOf(const std::string& name) const {
  QAbstractItemModel* model = view_->model();
  for (int row = 0; row < model->rowCount(); ++row)
    if (model->index(row, 0).data().toString().toStdString() == name) return row;
  return -1;
}

// A click on each column's header, then one on the first again (the order
// by name), each timed to the next picture.
void TBench::SortRound() {
  QHeaderView* header = view_->header();
  std::vector<int> columns;
  for (int column = 0; column < header->count(); ++column)
    if (!header->isSectionHidden(column)) columns.push_back(column);
  if (!columns.empty()) columns.push_back(columns.front());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int column = columns[i];
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    bench::TStopwatch watch;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    (void)Grab();
    sorts_[i + 1 == columns.size() ? kBackToName : column].push_back(watch.Ms());
  }
}

// Page Down on the list, entries / 100 times, each to the next picture.
void TBench::ScrollPages() {
  view_->setFocus();
  view_->setCurrentIndex(view_->model()->index(0, 0));
  QApplication::processEvents();
  pageCount_ = std::max(1, entries_ / 100);
  std::vector<double> times;
  for (int page = 0; page < pageCount_; ++page) {
    bench::TStopwatch watch;
    QTest::keyClick(view_, Qt::Key_PageDown);
    (void)Grab();
    times.push_back(watch.Ms());
  }
  // A page deep in the list should cost what one at the top does.
  const auto tenth = static_cast<std::ptrdiff_t>(std::max<std::size_t>(1, times.size() / 10));
  pages_.push_back(Median(times));
  firstPages_.push_back(Median(std::vector<double>(times.begin(), times.begin() + tenth)));
  lastPages_.push_back(Median(std::vector<double>(times.end() - tenth, times.end())));
  deepestRow_ = view_->currentIndex().row();
}

// Into the subfolder with a double click on its row, and back with
// Backspace: the way back must show the cached listing.
bool TBench::SubfolderAndBack(int round) {
  const int row = RowOf(subfolder_);
  if (row < 0) return Fail("no row " + subfolder_ + " in the remote list");
  const QModelIndex index = view_->model()->index(row, 0);
  view_->scrollTo(index);
  const QPoint point = view_->visualRect(index).center();
  const int changes = changeDirs_;
  const int lists = dirLists_;
  bench::TStopwatch watch;
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  // Shown from a listing (the first visit) or from the cache (the others).
  if (!Wait([&] { return changeDirs_ > changes && (dirLists_ > lists || round > 0) && Rows() < entries_; }))
    return Fail("the subfolder " + subfolder_ + " did not open");
  subfolderPaint_.push_back(watch.Ms() + Grab());

  const int listsBefore = ListCommands(serverLog_);
  const int changesBack = changeDirs_;
  const int listingsBack = dirLists_;
  view_->setFocus();
  watch.Restart();
  QTest::keyClick(view_, Qt::Key_Backspace);
  if (!Wait([&] { return changeDirs_ > changesBack && ShowsAll(); }))
    return Fail("the way back to the big folder did not show it");
  backPaint_.push_back(Grab());
  backTotal_.push_back(watch.Ms());
  backHandler_.push_back(changeDirOut_ - changeDirIn_);
  // Anything the window would still ask the server for arrives now.
  bench::TStopwatch settle;
  (void)Wait([&] { return settle.Ms() > 300; });
  if (dirLists_ != listingsBack) return Fail("the way back listed the folder again");
  const int listsAfter = ListCommands(serverLog_);
  backLists_.push_back(listsBefore < 0 ? -1 : listsAfter - listsBefore);
  return true;
}

bool TBench::Run(int rounds) {
  if (!Start()) return false;
  const int listsAtStart = ListCommands(serverLog_);
  // The first listing comes with the log-on.
  if (!Listing([&] { form_->ConnectToURL(url_); })) return false;
  hwmAfterListing_ = StatusKiB("VmHWM");
  rssAfterListing_ = StatusKiB("VmRSS");
  for (int round = 0; round < rounds; ++round) {
    if (round > 0 && !Listing([&] {
          view_->setFocus();
          QTest::keyClick(view_, Qt::Key_F5);
        }))
      return false;
    SortRound();
    ScrollPages();
    if (!SubfolderAndBack(round)) return false;
  }
  const int listsAtEnd = ListCommands(serverLog_);
  // The session log keeps its last lines only: plenty for a few rounds.
  for (const std::string& line : form_->LogLines())
    if (line.rfind("~ Using cached directory listing", 0) == 0) ++cachedLines_;
  Report(rounds);
  if (listsAtStart >= 0)
    std::printf(
        "LIST commands the server saw in the run: %d (%d listings of the big folder, 1 of the subfolder)\n",
        listsAtEnd - listsAtStart, rounds);
  for (const std::string& box : boxes_) std::printf("message box: %s\n", box.c_str());
  return picturesOk_ && boxes_.empty();
}

void TBench::Report(int rounds) const {
  std::printf(
      "remote_pane_qt_bench: %d entries, %d rounds, window 1500x900, list %dx%d, rows in the view %d\n",
      entries_, rounds, view_->width(), view_->height(), Rows());
  std::printf("request to OnDirList (network, server, parse)   %8.1f ms  (first: log-on included, %.1f ms)\n",
              Median(std::vector<double>(network_.begin() + (network_.size() > 1 ? 1 : 0), network_.end())),
              network_.front());
  std::printf("OnDirList handler (model holds the rows)        %8.1f ms\n", Median(handler_));
  std::printf("end of listing to first paint of the pane       %8.1f ms  (the paint itself %.1f ms)\n",
              Median(toPaint_), Median(paint_));
  QAbstractItemModel* model = view_->model();
  for (const auto& [column, times] : sorts_) {
    const int shown = column == kBackToName ? 0 : column;
    const std::string title = model->headerData(shown, Qt::Horizontal).toString().toStdString();
    std::printf("header click on column %d %-12s to next paint %7.1f ms%s\n", shown,
                ("(" + title + "),").c_str(), Median(times),
                column == kBackToName ? "  (back to the order by name)" : "");
  }
  std::printf(
      "Page Down and paint, %d pages                  %8.3f ms a page  (first tenth %.3f, last tenth %.3f; "
      "down to row %d)\n",
      pageCount_, Median(pages_), Median(firstPages_), Median(lastPages_), deepestRow_);
  std::printf("into the subfolder (double click) to paint      %8.1f ms  (first visit listed)\n",
              Median(subfolderPaint_));
  std::printf(
      "back (Backspace) to paint, from the cache       %8.1f ms  (OnChangeDir handler %.1f ms, paint %.1f "
      "ms)\n",
      Median(backTotal_), Median(backHandler_), Median(backPaint_));
  std::string lists;
  bool none = true;
  for (int count : backLists_) {
    lists += (lists.empty() ? "" : ",") + std::to_string(count);
    none = none && count == 0;
  }
  if (!backLists_.empty() && backLists_.front() >= 0)
    std::printf(
        "LIST commands on the ways back: %s -> %s\n", lists.c_str(),
        none ? "no network round trip, the listing came from the cache" : "THE SERVER WAS ASKED AGAIN");
  std::printf("\"~ Using cached directory listing\" lines in the session log: %d\n", cachedLines_);
  std::printf("after the first listing: VmHWM %ld KiB, VmRSS %ld KiB; at the end: VmHWM %ld KiB\n",
              hwmAfterListing_, rssAfterListing_, StatusKiB("VmHWM"));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string serverLog;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--server-log" && i + 1 < argc)
      serverLog = argv[++i];
    else
      args.emplace_back(argv[i]);
  }
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: remote_pane_qt_bench URL ENTRIES SUBFOLDER [ROUNDS] [--server-log FILE]\n");
    return 2;
  }
  const int entries = std::max(1, std::atoi(args[1].c_str()));
  const int rounds = args.size() > 3 ? std::max(1, std::atoi(args[3].c_str())) : 3;
  bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  TBench bench(args[0], entries, args[2], serverLog);
  return bench.Run(rounds) ? 0 : 1;
}
