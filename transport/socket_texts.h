#pragma once
// The messages of the socket layer.
//
// Nine texts can be replaced at start-up from the language file's "Sockets"
// section, line by line in this order. The first seven are the failure kinds
// 1 to 7; failure kind 0 has an empty message. The fixed texts further down are
// not replaceable.
//
// The list is replaced at start-up, like the engine's lists, through
// SocketTexts(); every function here may be called from any thread at any
// time (the list is guarded by a mutex).
#include <cstddef>
#include <string>
#include <vector>

#include "platform/replaceable_texts.h"

namespace drelm::transport {

enum class TSocketFailure : int {
  None = 0,
  ConnectionReset = 1,    // a receive or send returns the error result
  NoConnection = 2,       // connecting fails
  NoDnsEntry = 3,         // the host name cannot be resolved
  NoMoreSockets = 4,      // a socket handle cannot be created
  TimedOutOrAborted = 5,  // a wait for readiness ends without the socket being ready
  NotListening = 6,       // binding or listening fails
  AcceptFailed = 7,       // accepting fails
};

inline constexpr std::size_t kSocketTextCount = 9;
// Indexes of the two replaceable texts that are not failure kinds.
inline constexpr std::size_t kAlreadyConnectedTextIndex = 7;  // Open on a connected socket
inline constexpr std::size_t kHostOrPortEmptyTextIndex = 8;   // Open without host or port

// Fixed texts.
inline constexpr const char* kSocketAlreadyListeningText = "socket already listening";
inline constexpr const char* kSocketNotListeningText = "socket not listening";  // Accept while idle
inline constexpr const char* kLineTooLongText = "line too long";                // ReadLn beyond its cap

// The built-in English texts.
std::vector<std::string> DefaultSocketTexts();
// The process's list, replaced at start-up by the language loader: entry i of
// a replacement replaces text i, missing entries keep their current text and
// entries beyond the ninth are ignored.
platform::TReplaceableTexts& SocketTexts();
// Text number `index` (0 to 8); empty for an index out of range.
std::string SocketText(std::size_t index);
// The message of a failure kind: text kind-1, empty for kind 0.
std::string SocketFailureText(TSocketFailure kind);

}  // namespace drelm::transport
