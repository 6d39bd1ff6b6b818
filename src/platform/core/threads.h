// Threads and synchronisation in the shape of the Win32 kernel calls the program
// makes: threads, recursive critical sections, manual-reset events with PulseEvent,
// Sleep. Built on the C++ standard library, with Linux futexes under the events and
// the critical sections' sleeps.
//
// Handles are opaque; CloseHandle frees any of them. Only manual-reset events exist
// (the program creates no other kind). WaitForSingleObject works on threads (a join)
// and on events.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/core/win_types.h"

typedef DWORD (*LPTHREAD_START_ROUTINE)(void* parameter);

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Starts a thread at once at start(parameter) with the default stack; the stack
// size and flags are accepted and ignored. Writes the thread's id when thread_id is
// given. Returns null when the system cannot start a thread.
HANDLE CreateThread(void* security, size_t stack_size, LPTHREAD_START_ROUTINE start,
                    void* parameter, DWORD flags, DWORD* thread_id);

// Id of the calling thread (distinct per live thread, never 0).
DWORD GetCurrentThreadId();

// A manual-reset event; manual_reset FALSE is not supported and gives null.
// The name must be null (no named events).
HANDLE CreateEvent(void* security, BOOL manual_reset, BOOL initial_state, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases exactly the threads waiting on the event at this moment and leaves it
// unsignalled: a thread that starts waiting afterwards misses the pulse.
BOOL PulseEvent(HANDLE event);

// Waits for an event to be signalled (or pulsed) or for a thread to end (then
// joins it). Returns WAIT_OBJECT_0, WAIT_TIMEOUT after ms milliseconds (INFINITE
// waits for ever) or WAIT_FAILED for a null handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);

// Frees an event or a thread handle. Closing a thread that still runs lets it run
// on detached, as on Win32.
BOOL CloseHandle(HANDLE handle);

// Recursive lock: the owning thread may enter again and must leave as often.
// With a spin count, a thread that finds the lock taken retries that many
// times, pausing the processor, before it blocks: for locks held only briefly
// by threads on other processors, where blocking costs more than the wait.
struct CRITICAL_SECTION {
  void* impl = nullptr;
  DWORD spin_count = 0;
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* cs, DWORD spin_count);
void EnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);

void Sleep(DWORD ms);

// Byte-sized flag shared between threads without a lock ("done", "running").
using atomic_byte = std::atomic<uint8_t>;
static_assert(sizeof(atomic_byte) == 1 && atomic_byte::is_always_lock_free);
