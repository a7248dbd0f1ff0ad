#pragma once
// Thread priorities: the interface thread comes before the transfer workers.
// It asks for a higher priority at start (granted only where the user may
// raise priorities), and each worker marks itself as bulk work, which keeps
// its share of the processor but never preempts a running thread when it
// wakes up: a burst of transfer events cannot hold up the window, nor a
// server or other program on the same machine.
namespace drelm::platform {

// Raises the calling thread's priority one step above where it started
// (later calls keep it there); false when not permitted, the thread then
// keeps its priority.
bool RaiseCurrentThreadPriority();

// Marks the calling thread as bulk work (SCHED_BATCH); false when the system
// refuses, the thread then stays as it was.
bool MarkCurrentThreadAsBulkWork();

}  // namespace drelm::platform
