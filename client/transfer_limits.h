#pragma once
// The limits of the queue's two spinners, and the values they start at:
// workers at once and tries of each transfer.
namespace drelm::client {

inline constexpr int kMinThreads = 1;
inline constexpr int kMaxThreads = 16;
inline constexpr int kDefaultThreads = 5;
inline constexpr int kMinAttempts = 1;
inline constexpr int kMaxAttempts = 50;
inline constexpr int kDefaultAttempts = 3;

}  // namespace drelm::client
