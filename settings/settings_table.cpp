/*
 * Holds the fixed list of every setting as key, type and default, and hands it out as a read-only
 * span. Its order is the order in which settings are registered and visited.
 */
#include "settings/settings_table.h"

namespace drelm::settings {

namespace {

// Short aliases that keep each table row on one line.
constexpr TSettingType I = TSettingType::Int;
constexpr TSettingType B = TSettingType::Bool;
constexpr TSettingType S = TSettingType::Str;

// Int rows use only IntDefault and Str rows use only StrDefault. Bool rows use IntDefault as 0 or
// 1, so 1 starts the setting switched on. Adding or moving a row changes the order of the load and
// store passes.
constexpr TSettingEntry kTable[] = {
    {"ConTimeout", I, 120, ""},
    {"ShowHints", B, 1, ""},
    {"NumThreads", I, 5, ""},
    {"AddToRecent", B, 1, ""},
    {"ShowArchives", B, 1, ""},
    {"URLLocalDir", S, 0, ""},
    {"ConRetries", I, 50, ""},
    {"UseRecycleBin", B, 0, ""},
    {"LogCommands", B, 0, ""},
    {"AutoSizeForm", B, 1, ""},
    {"LogDownloads", B, 0, ""},
    {"LogUploads", B, 0, ""},
    {"LocalSort", I, 0, ""},
    {"RemoteSort", I, 0, ""},
    {"WindowSize", I, 0, ""},
    {"BookmarkShowDetails", B, 0, ""},
    {"MainFormFont", S, 0, ""},
    {"Gradient", S, 0, ""},
    {"ListColumns", S, 0, ""},
    {"RemoveFailedJobs", B, 0, ""},
    {"wavConnect", B, 0, ""},
    {"wavDownload", B, 0, ""},
    {"wavUpload", B, 0, ""},
    {"wavFailure", B, 0, ""},
    {"wavConnectFilename", S, 0, ""},
    {"wavDownloadFilename", S, 0, ""},
    {"wavUploadFilename", S, 0, ""},
    {"wavFailureFilename", S, 0, ""},
    {"wavURLSnatch", B, 0, ""},
    {"wavURLSnatchFilename", S, 0, ""},
    {"LocalDir", S, 0, "."},
    {"URLSnatcher", B, 0, ""},
    {"RetryDelay", I, 5, ""},
    {"LISTCmd", S, 0, "LIST"},
    {"IdleTimeout", I, 30, ""},
    {"ProxyMode", I, 0, ""},
    {"ProxyServer", S, 0, ""},
    {"ProxyServerHTTP", S, 0, ""},
    {"ClipboardIgnore", S, 0, ".HTML.HTM"},
    {"RemDirFirst", B, 1, ""},
    {"LocDirFirst", B, 1, ""},
    {"AutoUpdateCheck", B, 1, ""},
    {"LastUpdateCheck", S, 0, ""},
    {"Splitters", S, 0, ""},
    {"MaxAttempts", I, 3, ""},
    {"ASCIIFiles", S, 0, ".txt.htm.html.nfo.diz"},
    {"BytesDrelmed", I, 0, ""},
    {"AppDir", S, 0, ""},
    {"Statistics", S, 0, "0,0,0"},
    {"FTPSearchServer", S, 0, ""},  // empty: no search service chosen
    {"UpdateServer", S, 0, ""},     // empty: no update service chosen
    {"UpdatePath", S, 0, "/~drelm"},
};

}  // namespace

// The array has static storage, so the returned span stays valid for the whole program; its size
// is deduced from the array.
std::span<const TSettingEntry> SettingsTable() { return kTable; }

}  // namespace drelm::settings
