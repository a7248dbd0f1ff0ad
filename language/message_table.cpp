/*
 * Holds the built-in message texts in one constant vector, built on first call and shared by
 * reference for the rest of the run. Callers address texts only by position, so the order of the
 * initialiser is the interface: inserting or removing an entry shifts every later index and
 * changes which text each caller gets. A loaded table of another length does not break this, since
 * TResLoader::Message falls back to these texts for any index past the end of the loaded table,
 * and gives an empty string past the end of both.
 */
#include "language/message_table.h"

namespace drelm::language {

// As a function-local static, the vector is initialised once on the first call, with the language
// making that initialisation safe when several threads call at once. After that every caller
// shares the same strings, and the shown code never writes to them.
const std::vector<std::string>& DefaultMessages() {
  // The trailing comments give each entry's index and must stay in step with its position. Some
  // texts recur at several indices: 35 and 41, 54 and 56, 55 and 57, 92 and 95, 113 and 116, and
  // "unknown" at 32, 65 and 67. Each copy is its own entry, so a replacement table must give both.
  // Entries 71, 93 and 126 are single texts split over two adjacent literals, which the compiler
  // joins. Entry 106 is joined at run time from kFTPSearchHostName, the only entry not fixed at
  // compile time.
  static const std::vector<std::string> messages = {
      "%d Items queued.",                                       // 0
      "~ Login completed.",                                     // 1
      "~ Using cached directory listing for %s",                // 2
      "~ Thread could not change to directory on %s (%s) ",     // 3
      "~ Disconnected",                                         // 4
      "not connected",                                          // 5
      "DrelmFTP [not connected]",                               // 6
      "! All login attempts failed.",                           // 7
      "Create New Directory",                                   // 8
      "Could not create directory !",                           // 9
      "! An operation was aborted or timed out.",               // 10
      "! No DNS entry for %s",                                  // 11
      "! Connection was terminated by the remote host",         // 12
      "~ Connected to proxy server, waiting for response...",   // 13
      "~ Connected to %s, waiting for response...",             // 14
      "~ Connecting...",                                        // 15
      "! An unrecoverable error occured on %s",                 // 16
      "~ Could not connect to %s on port %d",                   // 17
      "~ Could not retrieve directory listing for \"%s\"",      // 18
      "Resumed ",                                               // 19
      "~ %sDownload complete on %s (%s).",                      // 20
      "! Archive %s from %s is corrupted.",                     // 21
      " [Invalid Archive!]",                                    // 22
      "This is not a valid URL !",                              // 23
      "Quick Connect",                                          // 24
      "Can't use HTTP URLs here !",                             // 25
      "Retrieving dir list: %.0n bytes %s",                     // 26
      "!  Invalid username or password for %s",                 // 27
      "%d Threads running, total transfer speed is %.2n kb/s",  // 28
      "DrelmFTP %d Files queued, %d Threads at %.2n kb/s",      // 29
      "! Download canceled, no more space on ",                 // 30
      "! WARNING ! Free space running low in ",                 // 31
      "unknown",                                                // 32
      "Queue processing is disabled.",                          // 33
      "Queue processing is enabled.",                           // 34
      "~ Queue timer disabled.",                                // 35
      "~ Upload complete on %s (%s).",                          // 36
      "refresh needed!",                                        // 37
      "!  Abort signaled for thread on %s",                     // 38
      "Timer Enabled",                                          // 39
      "~ Setting queue timer to ",                              // 40
      "~ Queue timer disabled.",                                // 41
      "~ Timer: Starting queue processing",                     // 42
      "Thread on %s failed to explore %s ",                     // 43
      "Rename",                                                 // 44
      "Download File",                                          // 45
      "This does not look like a URL!",                         // 46
      "Are you sure you want to delete the selected files ?",   // 47
      "Local Directory Info",                                   // 48
      "Remote Directory Info",                                  // 49
      "Create Directory",                                       // 50
      "Rename file or directory",                               // 51
      "~ No permission to create directory %s%s on %s",         // 52
      "Custom Command",                                         // 53
      "Thread Speed Limit",                                     // 54
      "This is not a valid integer value !",                    // 55
      "Thread Speed Limit",                                     // 56
      "This is not a valid integer value !",                    // 57
      "Could not rename %s to %s",                              // 58
      "Enter Password",                                         // 59
      "Program is locked",                                      // 60
      "Invalid Password!",                                      // 61
      "! All login attempts failed for thread on %s",           // 62
      "! Removing all jobs related to %s",                      // 63
      "! Download failed on %s (%s). (%s)",                     // 64
      "unknown",                                                // 65
      "! Upload failed on %s (%s). (%s)",                       // 66
      "unknown",                                                // 67
      "~ Snatched URL from Clipboard (%s)",                     // 68
      "New Bookmark",                                           // 69
      "Default Folder",                                         // 70
      "You are still connected to a server. Keep the connection for transfers (\"Yes\") or just "
      "disconnect (\"No\") ?",                                     // 71
      "You are still connected to a server. Disconnect ?",         // 72
      "Login",                                                     // 73
      "Password for ",                                             // 74
      "! Resuming aborted: Files differ (%s)",                     // 75
      "[%.0n MB free]",                                            // 76
      "~ Download skipped for %s%s on %s (identical file size)",   // 77
      "~ URL Snatcher activated",                                  // 78
      "~ URL Snatcher disabled",                                   // 79
      "No file attributes present",                                // 80
      "This is a queue file from a newer version of DrelmFTP !",   // 81
      "This is not a valid queue file !",                          // 82
      "! Socket Error: %s ",                                       // 83
      "~ Finished exploring %s on %s. Total Size: %s",             // 84
      "~ Local directory %s prepared for upload. Total Size: %s",  // 85
      "~ Could not login to %s",                                   // 86
      "~ Successfully deleted %s on %s",                           // 87
      "! Could not recursive delete %s on %s (%s)",                // 88
      "Hostname or URL: ",                                         // 89
      "Enter old password",                                        // 90
      "Enter new password",                                        // 91
      "Secured bookmark, enter password",                          // 92
      "Deleting this folder will remove all included bookmarks and all subfolders. Do you want to "
      "continue ?",                                                        // 93
      "Delete selected bookmarks ?",                                       // 94
      "Secured bookmark, enter password",                                  // 95
      "This service might not work if you are behind a firewall !",        // 96
      "Connecting...",                                                     // 97
      "Received version information",                                      // 98
      "A new release is available !",                                      // 99
      "Major release",                                                     // 100
      "Minor release",                                                     // 101
      "Bugfix",                                                            // 102
      "You already have the latest version !",                             // 103
      "An error occurred while connecting to the server. Error Message:",  // 104
      "Error",                                                             // 105
      std::string("Connecting to ") + kFTPSearchHostName + " ...",         // 106
      "Receiving search results ...",                                      // 107
      "Filename must not be empty",                                        // 108
      "Search failure:",                                                   // 109
      "Search complete",                                                   // 110
      "%d files found",                                                    // 111
      "Passwords do not match!",                                           // 112
      "Directory Name:",                                                   // 113
      "New name:",                                                         // 114
      "URL of file to download:",                                          // 115
      "Directory Name:",                                                   // 116
      "Rename %s to",                                                      // 117
      "Send this ftp command:",                                            // 118
      "Please enter the max number of bytes per second to transfer:",      // 119
      "Enter a description for the new bookmark:",                         // 120
      "Username needed:",                                                  // 121
      "Language: %s",                                                      // 122
      "Checking for program update...",                                    // 123
      "Yes",                                                               // 124
      "No",                                                                // 125
      "Low disk space warning for %s ! Press \"OK\" to continue the transfer after creating some free "
      "space or press \"Cancel\" to abort the transfer.",  // 126
      "Timer disabled",                                    // 127
  };
  // The reference stays valid for the whole run, since the static outlives every caller.
  return messages;
}

}  // namespace drelm::language
