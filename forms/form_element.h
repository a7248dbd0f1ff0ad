#pragma once
// One named element of a window as the window logic sees it: its kind, its
// owner, and the states a view shows (caption, text, check mark, enabled ...).
// The names are the component names of the window; the language file and
// EnableByTag find elements by them. Plain data; main thread only.
#include <string>
#include <vector>

namespace drelm::forms {

enum class TElementKind {
  Form,  // the window itself; its caption is the window title
  Label,
  Button,
  ToolBar,
  ToolButton,   // a button of a tool bar; may be a check button (Down)
  SpeedButton,  // a small flat button; keeps its text under translation
  MainMenu,     // the root of a menu bar
  PopupMenu,    // the root of a popup menu
  MenuItem,     // an item at any depth; a separator has the caption "-"
  CheckBox,
  RadioButton,  // one of a group: the radio buttons that share an owner
  Edit,         // a single-line text field
  NumEdit,      // a number field (Value)
  Spinner,      // an up-down control with a range (Value, Min, Max)
  GroupBox,
  PageControl,  // tabs: Items are the tab titles, Value the active page
  TabSheet,
  ListView,  // Items are the column titles
  ComboBox,
  StatusBar,  // Items are the panel texts
  Panel,
  Other,
};

// The picture a button shows, by what it stands for; the view picks the
// toolkit's picture for it.
enum class TElementIcon {
  None,
  Connect,
  QuickConnect,
  Bookmarks,
  Abort,
  Disconnect,
  DownloadUrl,
  ViewFile,
  Download,
  Upload,
  TarDirectory,
  Resume,
  BinaryType,
  AsciiType,
  AutoType,
  Refresh,
  ChangeDirectory,
  Compare,
  DirectoryInfo,
  ServerInfo,
  Timer,
  Quit,
  PauseQueue,
  SaveQueue,
  LoadQueue,
  LocalUpdates,
};

// What changed, for a view that redraws only that.
enum class TElementProperty { Caption, Text, Items, Enabled, Visible, Checked, Down, Value, Hint };

struct TElement {
  std::string Name;
  TElementKind Kind = TElementKind::Other;
  std::string Owner;  // the owning element; empty for the form itself
  std::string Caption;
  std::string Text;
  std::vector<std::string> Items;
  std::string Hint;
  std::string ShortCut;  // menu items, e.g. "Ctrl+F"
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  bool Down = false;
  bool Password = false;   // an edit that shows "*" for each character
  bool LowerCase = false;  // an edit that shows and takes its text in lower case
  bool ReadOnly = false;
  int Tag = 0;
  int Value = 0;
  int Min = 0;
  int Max = 0;
  // How the view shows it; set where the window declares its elements.
  bool Toggle = false;          // a button or menu item that stays down (checked) while on
  bool SeparatorAfter = false;  // a tool button followed by a separator on its bar
  bool MultiSelect = false;     // a list whose user may select several rows at once
  bool Default = false;         // the form's button that Enter presses; else its first button
  TElementIcon Icon = TElementIcon::None;
};

}  // namespace drelm::forms
