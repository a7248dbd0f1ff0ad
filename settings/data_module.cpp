/*
 * Builds one registry variable for each settings table row under RegSource1, binds the options
 * dialog's check boxes and edits to their variables, and attaches handlers that carry values
 * between the store, the main window, the options dialog and the engine controller. The
 * constructor must run Build before Bind and Handle, because both find variables by key through
 * byKey_, which only Build fills. Create then calls RegSource1.ReadAll, reads the usage statistics
 * and may start the update check. Several settings are packed: the window size into bit fields,
 * and colours, column widths, splitters and the proxy server into separated lists, each read and
 * written in the same order.
 */
#include "settings/data_module.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "language/language_file.h"
#include "platform/text_format.h"
#include "settings/int_text.h"
#include "settings/options_form_names.h"
#include "settings/settings_table.h"

namespace drelm::settings {

namespace {

using language::ValueField;

// A usage count plus what this run adds: never below 0, and at the largest
// 32-bit value it stays there instead of wrapping round.
std::int32_t SaturatingCount(std::int32_t count, std::int64_t added) {
  // The addend is clamped before the 64-bit sum, so the sum cannot overflow. A negative addend
  // adds nothing. For example, count INT32_MAX-1 plus 5 gives INT32_MAX, and count -3 plus 1 gives
  // -2, which is raised to 0.
  const std::int64_t sum = static_cast<std::int64_t>(count) + std::clamp<std::int64_t>(added, 0, INT32_MAX);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, INT32_MAX));
}

// "URLLocalDir": a stored non-empty folder always ends in the separator.
class TFolderVariable : public TRegStrVariable {
 public:
  using TRegStrVariable::TRegStrVariable;
  void WriteValue(platform::TRegKey& key) override {
    // A folder such as "C:/dl" is stored as "C:/dl/". An empty value stays empty, and a value that
    // already ends in '/' is left alone.
    if (!Value().empty() && Value().back() != '/') SetValue(Value() + "/");
    TRegStrVariable::WriteValue(key);
  }
};

// The bound controls of the options dialog, by setting.
struct TBinding {
  const char* Key;
  const char* Element;
};
// Each row pairs a setting key with a check box of the options dialog; Bind makes one bound
// control per row. Every key must be a Bool row of the settings table, or Bool throws
// std::logic_error while the module is constructed.
constexpr TBinding kCheckBindings[] = {
    {"AddToRecent", options_names::kAddToRecentCheckBox},
    {"UseRecycleBin", options_names::kRecycleBinCheckBox},
    {"LogCommands", options_names::kLogCommandsCheckBox},
    {"LogDownloads", options_names::kLogDownloadsCheckBox},
    {"LogUploads", options_names::kLogUploadsCheckBox},
    {"RemoveFailedJobs", options_names::kRemoveFailedJobsCheckBox},
    {"wavConnect", options_names::kConnectSoundCheckBox},
    {"wavDownload", options_names::kDownloadSoundCheckBox},
    {"wavUpload", options_names::kUploadSoundCheckBox},
    {"wavFailure", options_names::kFailureSoundCheckBox},
    {"wavURLSnatch", options_names::kSnatchSoundCheckBox},
    {"AutoUpdateCheck", options_names::kUpdateCheckBox},
};
// Like kCheckBindings, but for edits; every key must be a Str row of the settings table.
constexpr TBinding kEditBindings[] = {
    {"URLLocalDir", options_names::kUrlFolderEdit},
    {"LISTCmd", options_names::kListCommandEdit},
    {"wavConnectFilename", options_names::kConnectSoundEdit},
    {"wavDownloadFilename", options_names::kDownloadSoundEdit},
    {"wavUploadFilename", options_names::kUploadSoundEdit},
    {"wavFailureFilename", options_names::kFailureSoundEdit},
    {"wavURLSnatchFilename", options_names::kSnatchSoundEdit},
    {"ProxyServerHTTP", options_names::kHttpProxyEdit},
    {"ClipboardIgnore", options_names::kSnatchIgnoreEdit},
    {"ASCIIFiles", options_names::kAsciiTypesEdit},
};

// The firewall radio buttons in mode order 0 to 3.
constexpr const char* kProxyRadios[4] = {options_names::kNoProxyRadio, options_names::kPassiveModeRadio,
                                         options_names::kUserAtHostRadio,
                                         options_names::kUserAtHostLoginRadio};

std::string HexColor(TColor color) {
  char text[16];
  // The result is "$" and eight upper-case hex digits, zero-padded: 0xFF gives "$000000FF".
  // ReadGradient reads the three fields back in the order written.
  std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(color));
  return text;
}

bool IsDateSeparator(char c) { return c == '/' || c == '.' || c == '-'; }

// An older "LastUpdateCheck" written in a short date format: day.month.year
// (also with "-"), or month/day/year. Two-digit years are taken as 20yy.
bool ParseShortDate(const std::string& text, TLocalDateTime& date) {
  // The text is split into three parts at separators. All separators must be the same character,
  // and there must be exactly two. With '/' the first part is the month; with '.' or '-' it is the
  // day. A year part of 7 becomes 2007.
  std::string parts[3];
  int part = 0;
  char separator = 0;
  for (char c : text) {
    if (IsDateSeparator(c)) {
      // Mixed separators, as in "1.2/3", are rejected.
      if (separator && c != separator) return false;
      separator = c;
      // A third separator would mean a fourth part; the date is rejected before parts[3] is
      // written.
      if (++part > 2) return false;
    } else {
      parts[part] += c;
    }
  }
  // Fewer than two separators means fewer than three parts.
  if (part != 2) return false;
  std::optional<std::int32_t> first = TryStrToInt(parts[0]);
  std::optional<std::int32_t> second = TryStrToInt(parts[1]);
  std::optional<std::int32_t> year = TryStrToInt(parts[2]);
  if (!first || !second || !year) return false;
  date.Year = *year < 100 ? 2000 + *year : *year;
  date.Month = separator == '/' ? *first : *second;
  date.Day = separator == '/' ? *second : *first;
  std::int64_t days;
  // Only DaysOfDate's success decides the result; the day number it returns is discarded.
  return DaysOfDate(date.Year, date.Month, date.Day, days);
}

}  // namespace

TDataModule1::TDataModule1(TSettingsWindow& window, TOptionsForm& options, engine::TDrelmControl& control,
                           TSettingsClock clock)
    : window_(window), options_(options), control_(control), clock_(std::move(clock)) {
  // The store is the kSettingsKeyPath key under the current user.
  RegSource1.Path = kSettingsKeyPath;
  RegSource1.RootKey = rkCURRENT_USER;
  Build();
  Bind();
  Handle();
}

TDataModule1::~TDataModule1() {
  // Controls first: they unbind from the variables.
  controls_.clear();
}

// Each table row gets one variable, which starts at its default. The variable is owned by
// variables_ and reached by key through byKey_. A key that appears twice keeps both variables in
// variables_, but byKey_ then points only at the later one.
void TDataModule1::Build() {
  for (const TSettingEntry& entry : SettingsTable()) {
    std::unique_ptr<TCustomRegVariable> variable;
    switch (entry.Type) {
      // Each variable starts at its default.
      case TSettingType::Int:
        variable = std::make_unique<TRegIntVariable>(entry.Key, entry.IntDefault);
        break;
      case TSettingType::Bool:
        variable = std::make_unique<TRegBoolVariable>(entry.Key, entry.IntDefault != 0);
        break;
      case TSettingType::Str:
        // Only "URLLocalDir" gets the folder variable that appends the trailing '/'.
        if (std::string(entry.Key) == "URLLocalDir")
          variable = std::make_unique<TFolderVariable>(entry.Key, entry.StrDefault);
        else
          variable = std::make_unique<TRegStrVariable>(entry.Key, entry.StrDefault);
        break;
    }
    variable->RegKey = entry.Key;
    variable->SetRegSource(&RegSource1);
    byKey_[entry.Key] = variable.get();
    variables_.push_back(std::move(variable));
  }
}

template <class TVariable>
TVariable& TDataModule1::Variable(const std::string& key, const char* what) const {
  // An unknown key makes byKey_.at throw std::out_of_range. A known key of another type makes
  // dynamic_cast give null, and the code then throws std::logic_error.
  auto* v = dynamic_cast<TVariable*>(byKey_.at(key));
  if (!v) throw std::logic_error(key + " is not " + what + " setting");
  return *v;
}

TRegIntVariable& TDataModule1::Int(const std::string& key) {
  return Variable<TRegIntVariable>(key, "an integer");
}
TRegBoolVariable& TDataModule1::Bool(const std::string& key) {
  return Variable<TRegBoolVariable>(key, "a boolean");
}
TRegStrVariable& TDataModule1::Str(const std::string& key) {
  return Variable<TRegStrVariable>(key, "a string");
}

void TDataModule1::Bind() {
  for (const TBinding& binding : kCheckBindings) {
    // The bound controls are owned by controls_, which the destructor clears before the variables
    // go.
    auto control = std::make_unique<TFormRegCheckbox>(options_, binding.Element);
    control->SetRegVariable(&Bool(binding.Key));
    controls_.push_back(std::move(control));
  }
  for (const TBinding& binding : kEditBindings) {
    auto control = std::make_unique<TFormRegEdit>(options_, binding.Element);
    control->SetRegVariable(&Str(binding.Key));
    controls_.push_back(std::move(control));
  }
}

// Each assignment here replaces any earlier handler for that event of that variable. Several
// variables that Bind ties to the dialog also get an OnChange that passes the value on to the
// window or the controller.
void TDataModule1::Handle() {
  // A number field of the options dialog that follows an integer setting.
  auto numberField = [this](const char* key, const char* field,
                            const std::function<void(std::int32_t)>& toControl) {
    TRegIntVariable& v = Int(key);
    // A change goes to the engine controller and to the options field. Storing (OnWrite) instead
    // takes the number the dialog field holds, so an edit made in the dialog is what gets saved.
    // The captured reference stays valid because variables_ owns the variable for the module's
    // lifetime.
    v.OnChange = [this, &v, field, toControl](TCustomRegVariable&) {
      toControl(v.Value());
      options_.SetValue(field, v.Value());
    };
    v.OnWrite = [this, &v, field](TCustomRegVariable&) { v.SetValue(options_.Value(field)); };
  };
  numberField("ConTimeout", options_names::kTimeoutEdit, [this](std::int32_t s) { control_.Timeout = s; });
  numberField("ConRetries", options_names::kLoginAttemptsEdit,
              [this](std::int32_t n) { control_.ConRetries = static_cast<std::uint16_t>(n & 0xFFFF); });
  numberField("RetryDelay", options_names::kRetryDelayEdit,
              [this](std::int32_t s) { control_.RetryDelay = s; });
  numberField("IdleTimeout", options_names::kIdleTimeoutEdit,
              [this](std::int32_t s) { control_.Idletimeout = s; });

  // A boolean the main window shows and gives back.
  auto windowFlag = [](TRegBoolVariable& v, const std::function<void(bool)>& apply,
                       const std::function<bool()>& current) {
    // Loading applies the stored flag to the window. Storing first copies the window's current
    // state into the variable, so the saved value is what the user left on screen.
    v.OnRead = [&v, apply](TCustomRegVariable&) { apply(v.Value()); };
    v.OnWrite = [&v, current](TCustomRegVariable&) { v.SetValue(current()); };
  };
  windowFlag(
      Bool("ShowHints"), [this](bool on) { window_.SetShowHints(on); },
      [this] { return window_.ShowHints(); });
  windowFlag(
      Bool("ShowArchives"), [this](bool on) { window_.SetArchiveDetailsVisible(on); },
      [this] { return window_.ArchiveDetailsVisible(); });
  windowFlag(
      Bool("BookmarkShowDetails"), [this](bool on) { window_.SetBookmarkShowDetails(on); },
      [this] { return window_.BookmarkShowDetails(); });
  windowFlag(
      Bool("URLSnatcher"), [this](bool on) { window_.SetURLSnatcher(on); },
      [this] { return window_.URLSnatcherOn(); });
  windowFlag(
      Bool("RemDirFirst"), [this](bool on) { window_.SetDirectoriesFirst(TPane::Remote, on); },
      [this] { return window_.DirectoriesFirst(TPane::Remote); });
  windowFlag(
      Bool("LocDirFirst"), [this](bool on) { window_.SetDirectoriesFirst(TPane::Local, on); },
      [this] { return window_.DirectoriesFirst(TPane::Local); });

  // An integer the main window shows and gives back.
  auto windowNumber = [](TRegIntVariable& v, const std::function<void(int)>& apply,
                         const std::function<int()>& current) {
    v.OnRead = [&v, apply](TCustomRegVariable&) { apply(v.Value()); };
    v.OnWrite = [&v, current](TCustomRegVariable&) { v.SetValue(current()); };
  };
  windowNumber(
      Int("NumThreads"), [this](int n) { window_.SetThreadSpinner(n); },
      [this] { return window_.ThreadSpinner(); });
  windowNumber(
      Int("MaxAttempts"), [this](int n) { window_.SetAttemptsSpinner(n); },
      [this] { return window_.AttemptsSpinner(); });
  windowNumber(
      Int("LocalSort"), [this](int k) { window_.SetSortKey(TPane::Local, k); },
      [this] { return window_.SortKey(TPane::Local); });
  windowNumber(
      Int("RemoteSort"), [this](int k) { window_.SetSortKey(TPane::Remote, k); },
      [this] { return window_.SortKey(TPane::Remote); });

  Bool("RemoveFailedJobs").OnChange = [this](TCustomRegVariable& v) {
    window_.SetRemoveFailedJobs(static_cast<TRegBoolVariable&>(v).Value());
  };
  Str("ASCIIFiles").OnChange = [this](TCustomRegVariable& v) {
    window_.SetASCIIFiles(static_cast<TRegStrVariable&>(v).Value());
  };
  Bool("UseRecycleBin").OnChange = [this](TCustomRegVariable& v) {
    window_.SetRecycleBin(static_cast<TRegBoolVariable&>(v).Value());
  };
  Bool("LogCommands").OnChange = [this](TCustomRegVariable& v) {
    window_.SetLogActive(TLogKind::Commands, static_cast<TRegBoolVariable&>(v).Value());
  };
  Bool("LogDownloads").OnChange = [this](TCustomRegVariable& v) {
    window_.SetLogActive(TLogKind::Downloads, static_cast<TRegBoolVariable&>(v).Value());
  };
  Bool("LogUploads").OnChange = [this](TCustomRegVariable& v) {
    window_.SetLogActive(TLogKind::Uploads, static_cast<TRegBoolVariable&>(v).Value());
  };
  Bool("AutoSizeForm").OnChange = [this](TCustomRegVariable& v) {
    window_.SetAutoSizeChecked(static_cast<TRegBoolVariable&>(v).Value());
  };

  // Layout: bit 31 set means maximized, bits 16 to 30 hold the width, and bits 0 to 15 the height.
  // A window of 800 by 600 that is not maximized is stored as (800<<16)|600 = 52429400.
  Int("WindowSize").OnRead = [this](TCustomRegVariable&) { ReadWindowSize(); };
  Int("WindowSize").OnWrite = [this](TCustomRegVariable&) {
    const TWindowSize size = window_.WindowSize();
    // The width is masked to 15 bits, so only the maximized flag can set the sign bit.
    std::uint32_t high = static_cast<std::uint32_t>(size.Width) & 0x7FFF;
    if (size.Maximized) high |= 0x8000;
    Int("WindowSize")
        .SetValue(
            static_cast<std::int32_t>((high << 16) | (static_cast<std::uint32_t>(size.Height) & 0xFFFF)));
  };

  Str("MainFormFont").OnRead = [this](TCustomRegVariable&) { ReadMainFormFont(); };
  Str("MainFormFont").OnWrite = [this](TCustomRegVariable&) { WriteMainFormFont(); };

  Str("Gradient").OnRead = [this](TCustomRegVariable&) { ReadGradient(); };
  Str("Gradient").OnWrite = [this](TCustomRegVariable&) {
    const TCaptionColors colors = window_.CaptionColors();
    Str("Gradient")
        .SetValue(HexColor(colors.First) + "," + HexColor(colors.Second) + "," + HexColor(colors.Text));
  };

  Str("ListColumns").OnRead = [this](TCustomRegVariable&) { ReadListColumns(); };
  // Six widths are stored, local columns 0 to 2 and then remote columns 0 to 2, each followed by a
  // comma: "100,80,60,100,80,60,". ReadListColumns reads fields 1 to 3 for the local pane and 4 to
  // 6 for the remote pane.
  Str("ListColumns").OnWrite = [this](TCustomRegVariable&) {
    std::string value;
    for (TPane pane : {TPane::Local, TPane::Remote}) {
      for (int column = 0; column < 3; ++column)
        value += std::to_string(window_.ColumnWidth(pane, column)) + ",";
    }
    Str("ListColumns").SetValue(value);
  };

  Str("LocalDir").OnRead = [this](TCustomRegVariable&) { window_.ChangeLocalDir(Str("LocalDir").Value()); };
  Str("LocalDir").OnWrite = [this](TCustomRegVariable&) { Str("LocalDir").SetValue(window_.LocalDir()); };

  // An empty command is replaced by "LIST" before the controller gets it.
  Str("LISTCmd").OnChange = [this](TCustomRegVariable&) {
    TRegStrVariable& v = Str("LISTCmd");
    if (v.Value().empty()) v.SetValue("LIST");
    control_.LISTcmd = v.Value();
  };

  Int("ProxyMode").OnRead = [this](TCustomRegVariable&) { ReadProxyMode(); };
  // The mode saved comes from the radio buttons, not from the loaded value, and the controller is
  // updated at the same time.
  Int("ProxyMode").OnWrite = [this](TCustomRegVariable&) {
    Int("ProxyMode").SetValue(ProxyModeFromButtons());
    control_.Mode = static_cast<engine::TProxyMode>(Int("ProxyMode").Value() & 0xFF);
  };
  Str("ProxyServer").OnRead = [this](TCustomRegVariable&) { ReadProxyServer(); };
  // The composed value also goes to the controller, so the engine uses what was just saved.
  Str("ProxyServer").OnWrite = [this](TCustomRegVariable&) {
    Str("ProxyServer").SetValue(ComposeProxyServer());
    control_.ProxyServer = Str("ProxyServer").Value();
  };
  Str("ProxyServerHTTP").OnChange = [this](TCustomRegVariable&) {
    control_.HTTPProxyServer = Str("ProxyServerHTTP").Value();
  };

  Str("LastUpdateCheck").OnRead = [this](TCustomRegVariable&) { ReadLastUpdateCheck(); };
  Str("Splitters").OnRead = [this](TCustomRegVariable&) { ReadSplitters(); };
  Str("Splitters").OnWrite = [this](TCustomRegVariable&) {
    Str("Splitters")
        .SetValue(platform::FormatText("%d,%d,%d,%d", {window_.Splitter(0), window_.Splitter(1),
                                                       window_.Splitter(2), window_.Splitter(3)}));
  };
  // AppDir is only written, from the running program's folder; nothing here applies it on load.
  Str("AppDir").OnWrite = [this](TCustomRegVariable&) { Str("AppDir").SetValue(window_.ProgramDir()); };
}

void TDataModule1::ReadWindowSize() {
  const auto value = static_cast<std::uint32_t>(Int("WindowSize").Value());
  // When the maximized bit is set the window is maximized, and the packed size is ignored.
  if (value & 0x80000000u) {
    window_.MaximizeWindow();
    return;
  }
  const int width = static_cast<int>(value >> 16);
  const int height = static_cast<int>(value & 0xFFFF);
  // A zero width or height, as in a value of 0, leaves the window at its current size. 52429400
  // gives width 800 and height 600.
  if (width != 0 && height != 0) window_.SetWindowSize(width, height);
}

void TDataModule1::ReadMainFormFont() {
  const std::string& value = Str("MainFormFont").Value();
  if (value.empty()) return;
  const std::size_t comma = value.find(',');
  // The font name is the text before the first comma. An empty value, a value with no comma, or a
  // size that does not parse changes nothing.
  if (comma == std::string::npos) return;
  TFontChoice font;
  font.Name = value.substr(0, comma);
  // At most two characters, two places after the comma: "Arial, 100" is 10 pt.
  const std::string sizeText = comma + 2 <= value.size() ? value.substr(comma + 2, 2) : std::string();
  const std::optional<std::int32_t> size = TryStrToInt(sizeText);
  if (!size) return;
  font.Size = *size;
  options_.SetSampleFont(font);
  window_.SetMainFont(font);
}

void TDataModule1::WriteMainFormFont() {
  // The stored text is the caption of the font sample, so ReadMainFormFont parses the caption's
  // "name, size" form.
  Str("MainFormFont").SetValue(options_.Element(options_names::kFontSample).Caption);
  window_.SetMainFont(options_.SampleFont());
}

void TDataModule1::ReadGradient() {
  const std::string& value = Str("Gradient").Value();
  if (value.empty()) return;
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::int32_t> color = TryStrToInt(ValueField(value, ',', i + 1));
    // Parsing stops at the first field that is not a number. Colours already set stay set: a bad
    // second field leaves only the first colour applied.
    if (!color) return;
    window_.SetCaptionColor(i, static_cast<TColor>(*color));
  }
}

void TDataModule1::ReadListColumns() {
  const std::string value = Str("ListColumns").Value();
  if (value.empty()) return;
  for (int column = 0; column < 3; ++column) {
    window_.SetColumnWidth(TPane::Local, column, StrToInt(ValueField(value, ',', column + 1)));
    window_.SetColumnWidth(TPane::Remote, column, StrToInt(ValueField(value, ',', column + 4)));
  }
}

void TDataModule1::ReadProxyMode() {
  // Only the low byte counts, so 0x103 is mode 3. Modes 0 to 3 check their radio button. A higher
  // mode unchecks all four quietly, and the controller still gets that raw mode.
  const int mode = Int("ProxyMode").Value() & 0xFF;
  if (mode < 4) {
    options_.SetChecked(kProxyRadios[mode], true);
  } else {
    for (const char* radio : kProxyRadios) options_.SetCheckedQuietly(radio, false);
  }
  options_.UpdateProxyFields();
  control_.Mode = static_cast<engine::TProxyMode>(mode);
}

int TDataModule1::ProxyModeFromButtons() const {
  // The first checked button among modes 0 to 2 wins. Otherwise the result is 3, so a loaded mode
  // of 4 or more is saved back as 3.
  for (int mode = 0; mode < 3; ++mode) {
    if (options_.Checked(kProxyRadios[mode])) return mode;
  }
  return 3;
}

void TDataModule1::ReadProxyServer() {
  const std::string value = Str("ProxyServer").Value();
  // An empty value leaves the fields empty, so that storing them gives the
  // empty value back instead of a run of separators.
  if (value.empty()) {
    options_.SetText(options_names::kProxyHostEdit, "");
    options_.SetText(options_names::kProxyUserEdit, "");
    options_.SetText(options_names::kProxyPasswordEdit, "");
  } else {
    // The stored form is "host:port:user:password". The host edit takes the first two fields:
    // "proxy:8080:u:pw" shows "proxy:8080", then "u" and "pw".
    options_.SetText(options_names::kProxyHostEdit,
                     ValueField(value, ':', 1) + ":" + ValueField(value, ':', 2));
    options_.SetText(options_names::kProxyUserEdit, ValueField(value, ':', 3));
    options_.SetText(options_names::kProxyPasswordEdit, ValueField(value, ':', 4));
  }
  control_.ProxyServer = value;
}

std::string TDataModule1::ComposeProxyServer() const {
  const std::string& address = options_.Text(options_names::kProxyHostEdit);
  const std::string& user = options_.Text(options_names::kProxyUserEdit);
  const std::string& password = options_.Text(options_names::kProxyPasswordEdit);
  if (address.empty() && user.empty() && password.empty()) return {};
  // The host edit already holds "host:port", so this rebuilds the four fields that ReadProxyServer
  // splits.
  return address + ":" + user + ":" + password;
}

void TDataModule1::ReadSplitters() {
  const std::string value = Str("Splitters").Value();
  if (value.empty()) return;
  for (int i = 0; i < 4; ++i) {
    const std::optional<std::int32_t> field = TryStrToInt(ValueField(value, ',', i + 1));
    // Loading stops at the first field that does not parse or that ApplySplitter refuses.
    // Splitters already applied stay as they are.
    if (!field || !window_.ApplySplitter(i, *field)) return;
  }
}

void TDataModule1::ReadLastUpdateCheck() {
  TRegStrVariable& v = Str("LastUpdateCheck");
  const std::string value = v.Value();
  bool older = false;
  // Current values are eight digits with no separator. Any '/', '.' or '-' marks an older short
  // date, which is rewritten in eight-digit form.
  for (char c : value) older = older || IsDateSeparator(c);
  if (!older) return;
  TLocalDateTime date;
  // A short date that does not parse is replaced with today, so the weekly interval counts from
  // this run.
  v.SetValue(EightDigitDate(ParseShortDate(value, date) ? date : clock_.Now()));
}

// An error from ReadAll or ReadStatistics is reported through ShowError, when it is set, and skips
// the update check. Errors from CheckForUpdate are not caught here.
void TDataModule1::Create() {
  try {
    RegSource1.ReadAll();
    ReadStatistics();
  } catch (const std::exception& error) {
    if (ShowError) ShowError(error.what());
    return;
  }
  CheckForUpdate();
}

// "Statistics" holds "starts,uptime,since". While it is empty, counting stays off: starts_ is 0,
// startTick_ is not set, and CloseStatistics stores nothing.
void TDataModule1::ReadStatistics() {
  starts_ = 0;
  const std::string value = Str("Statistics").Value();
  if (value.empty()) return;
  startTick_ = clock_.TickCount();
  // Counts from the file may be any 32-bit number: a negative one counts as
  // none.
  starts_ = std::max(0, StrToInt(ValueField(value, ',', 1)));
  uptime_ = std::max(0, StrToInt(ValueField(value, ',', 2)));
  since_ = ValueField(value, ',', 3);
  // A start count of 0 from the file restarts the period at today. The count then includes this
  // run: "5,3600,x" gives 6 starts and 3600 seconds.
  if (starts_ == 0) since_ = EightDigitDate(clock_.Now());
  starts_ = SaturatingCount(starts_, 1);
}

void TDataModule1::CloseStatistics() {
  // Ticks are milliseconds: a difference of 90500 adds 90 seconds.
  uptime_ = SaturatingCount(uptime_, (clock_.TickCount() - startTick_) / 1000);
  TRegStrVariable& statistics = Str("Statistics");
  if (!statistics.Value().empty()) {
    statistics.SetValue(platform::FormatText("%d,%d,%s", {starts_, uptime_, since_}));
  }
}

void TDataModule1::CheckForUpdate() {
  // The check runs only when "AutoUpdateCheck" is on, and only when the setting is empty or at
  // least seven days have passed. Empty means no check has been recorded, so it runs at once.
  if (!Bool("AutoUpdateCheck").Value()) return;
  TRegStrVariable& last = Str("LastUpdateCheck");
  const TLocalDateTime now = clock_.Now();
  const std::string today = EightDigitDate(now);
  const std::string& value = last.Value();
  if (!value.empty()) {
    std::int64_t lastDays = 0;
    std::int64_t nowDays = 0;
    // The stored value must be exactly eight digits, read as year, month and day (yyyymmdd). Any
    // other value, or a date DaysOfDate refuses, is replaced by today without a check.
    const std::optional<std::int32_t> number = value.size() == 8 ? TryStrToInt(value) : std::nullopt;
    if (!number || *number < 0 ||
        !DaysOfDate(*number / 10000, *number / 100 % 100, *number % 100, lastDays) ||
        !DaysOfDate(now.Year, now.Month, now.Day, nowDays)) {
      last.SetValue(today);
      return;
    }
    const std::int64_t nowSeconds =
        nowDays * 86400 + std::int64_t{now.Hour} * 3600 + std::int64_t{now.Minute} * 60 + now.Second;
    // The limit is midnight starting the last check's day plus seven, so a check made on day D
    // allows the next one from one second after midnight of day D+7.
    if (nowSeconds <= (lastDays + 7) * 86400) return;
  }
  // Without a Message callback the English text is logged.
  window_.AddLogLine(Message ? Message(language::TMessageId::CheckingForUpdate)
                             : std::string("Checking for program update..."));
  // Only a check that really runs counts as this week's.
  if (window_.StartAutomaticUpdateCheck()) last.SetValue(today);
}

TUsageStatistics TDataModule1::UsageCounters() const {
  // The seconds of this run are added to the copy only; uptime_ itself is unchanged.
  return {starts_, SaturatingCount(uptime_, (clock_.TickCount() - startTick_) / 1000), since_};
}

void TDataModule1::UsageReportSent() {
  // The reset counts this run as the first start, with the seconds counted from now.
  starts_ = 1;
  uptime_ = 0;
  startTick_ = clock_.TickCount();
  since_ = EightDigitDate(clock_.Now());
}

void TDataModule1::AddBytesDrelmed(std::int64_t bytes) {
  // A size from a server may be any 64-bit number: a sum that leaves the 32
  // bits of the setting is not formed, and the count starts again at 0.
  const std::int64_t value = Int("BytesDrelmed").Value();
  // A size outside the 32-bit range gives -1, which the next line turns into 0.
  std::int64_t sum = bytes > INT32_MAX || bytes < INT32_MIN ? -1 : value + bytes;
  // A sum that passes INT32_MAX restarts at 0: 2000000000 plus 200000000 gives 2200000000, which
  // is stored as 0. A negative stored value plus a small size also gives 0.
  if (sum < 0 || sum > INT32_MAX) sum = 0;
  Int("BytesDrelmed").SetValue(static_cast<std::int32_t>(sum));
}

TConnectDefaults TDataModule1::ConnectDefaults() const {
  // This uses Variable directly because Int is not const. The fields come in this order: retries,
  // time-out, delay, idle time-out.
  const auto value = [this](const char* key) { return Variable<TRegIntVariable>(key, "an integer").Value(); };
  return {value("ConRetries"), value("ConTimeout"), value("RetryDelay"), value("IdleTimeout")};
}

}  // namespace drelm::settings
