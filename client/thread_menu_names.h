#pragma once
// The items of the thread panel's popup menu ("ThreadPopupMenu"), by the
// names a language file gives their captions.
namespace drelm::client::thread_menu_names {

inline constexpr const char* kCancelThread = "CancelThread1";
inline constexpr const char* kSpeedLimitMenu = "EnableSpeedLimit1";
inline constexpr const char* kCustomLimit = "Custom1";
inline constexpr const char* kDisableSpeedLimit = "DisableSpeedLimit1";
inline constexpr const char* kSpeedLimitAllMenu = "SpeedLimit1";
inline constexpr const char* kCustomLimitAll = "Custom2";
inline constexpr const char* kDisableSpeedLimitAll = "DisableSpeedLimitAll1";
inline constexpr const char* kDropMainThread = "Dropmainthread1";
inline constexpr const char* kReuseThread = "Reusethread1";
inline constexpr const char* kReuseWhenFinished = "Reusewhenfinished1";
inline constexpr const char* kDisableIdleTimeout = "DisableIdleTimeout1";
// The Threads tab's tool bar, and its button that lends the main connection to the queue.
inline constexpr const char* kThreadsToolBar = "ThreadsToolBar";
inline constexpr const char* kLendMainThreadButton = "ToolButton13";

}  // namespace drelm::client::thread_menu_names
