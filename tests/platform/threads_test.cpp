/*
 * Checks events, critical sections and threads through their Win32 calls. Thread procedures get a
 * pointer to data on the test's stack, or a handle, and leave their outcome in that data. The test
 * must therefore join the thread with an infinite wait before it reads the outcome or lets the
 * data go out of scope.
 */
#include "platform/core/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

struct event_waiter {
  HANDLE event;
  DWORD timeout;
  // 0xDEAD means the wait has not returned yet. It differs from WAIT_OBJECT_0, WAIT_TIMEOUT and
  // WAIT_FAILED, so a stored wait result can't be mistaken for it.
  std::atomic<DWORD> result{0xDEAD};
  std::atomic<int> entered{0};
};

DWORD wait_on_event(void* p) {
  auto* w = static_cast<event_waiter*>(p);
  w->entered = 1;
  w->result = WaitForSingleObject(w->event, w->timeout);
  return 0;
}

// Wakes the waiter by pulsing until it leaves: the waiter may not yet be inside the
// wait at the first pulse, and a pulse it misses must not release it.
void pulse_until_released(HANDLE event, event_waiter& w) {
  while (w.result == 0xDEAD) {
    PulseEvent(event);
    Sleep(1);
  }
}

}  // namespace

TEST(Events, WaiterThatArrivesAfterThePulseStaysBlocked) {
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  PulseEvent(event);
  // Same thread and another thread: both miss the earlier pulse.
  EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);
  // A finite timeout lets the thread end by itself. With INFINITE the join below would hang, since
  // nothing signals the event again.
  event_waiter late{event, 20};
  HANDLE t = CreateThread(nullptr, 0, wait_on_event, &late, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(late.result, WAIT_TIMEOUT);
  CloseHandle(t);
  CloseHandle(event);
}

TEST(Events, PulseReleasesWaitersAndLeavesTheEventUnsignalled) {
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // Sized once and never grown: the atomics can't be moved, and the threads hold pointers to the
  // elements.
  std::vector<event_waiter> waiters(4);
  std::vector<HANDLE> threads;
  for (auto& w : waiters) {
    // Both fields must be set before CreateThread, because the new thread reads them at once.
    w.event = event;
    w.timeout = INFINITE;
    threads.push_back(CreateThread(nullptr, 0, wait_on_event, &w, 0, nullptr));
  }
  // One pulse may free several waiters; the calls for those then return without pulsing.
  for (auto& w : waiters) pulse_until_released(event, w);
  for (HANDLE t : threads) {
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
  }
  for (auto& w : waiters) EXPECT_EQ(w.result, WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(Events, SetReleasesEveryWaiterUntilReset) {
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  event_waiter w{event, INFINITE};
  HANDLE t = CreateThread(nullptr, 0, wait_on_event, &w, 0, nullptr);
  // This may run before or after the thread starts waiting. Both orders pass, because the event
  // stays signalled until ResetEvent.
  SetEvent(event);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(w.result, WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // stays signalled
  ResetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(t);
  CloseHandle(event);
}

TEST(Events, OnlyManualResetUnnamedEventsExist) {
  EXPECT_EQ(CreateEvent(nullptr, FALSE, FALSE, nullptr), nullptr);
  EXPECT_EQ(CreateEvent(nullptr, TRUE, FALSE, "name"), nullptr);
  HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

namespace {

struct counter_job {
  CRITICAL_SECTION* cs;
  long* counter;
};

DWORD add_under_lock(void* p) {
  auto* job = static_cast<counter_job*>(p);
  for (int i = 0; i < 20000; ++i) {
    EnterCriticalSection(job->cs);
    EnterCriticalSection(job->cs);  // recursive entry by the owner
    // A plain increment, so only the lock keeps it whole. If two threads got in together, updates
    // would be lost and the total would fall short of 4 × 20000 = 80000.
    ++*job->counter;
    LeaveCriticalSection(job->cs);
    LeaveCriticalSection(job->cs);
  }
  return 0;
}

DWORD record_id(void* p) {
  *static_cast<DWORD*>(p) = GetCurrentThreadId();
  return 0;
}

DWORD wait_forever_on(void* p) {
  WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
  return 0;
}

}  // namespace

TEST(CriticalSection, RecursiveAndMutuallyExclusive) {
  // Blocking at once, and spinning first (a short spin that runs out, and a
  // long one).
  for (DWORD spins : {0u, 1u, 4000u}) {
    CRITICAL_SECTION cs;
    InitializeCriticalSectionAndSpinCount(&cs, spins);
    long counter = 0;
    counter_job job{&cs, &counter};
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i) threads.push_back(CreateThread(nullptr, 0, add_under_lock, &job, 0, nullptr));
    for (HANDLE t : threads) {
      WaitForSingleObject(t, INFINITE);
      CloseHandle(t);
    }
    EXPECT_EQ(counter, 80000) << spins;
    // Deleted only after the four threads have been joined, as they use it until they return.
    DeleteCriticalSection(&cs);
  }
}

TEST(Threads, IdJoinAndTimedWait) {
  DWORD seen = 0, id = 0;
  HANDLE t = CreateThread(nullptr, 0, record_id, &seen, 0, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(seen, id);  // the join makes the thread's write visible
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);  // waiting again is harmless
  CloseHandle(t);

  HANDLE gate = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE blocked = CreateThread(nullptr, 0, wait_forever_on, gate, 0, nullptr);
  // The thread can't end while the gate is unsignalled, so a timed join has to run out.
  EXPECT_EQ(WaitForSingleObject(blocked, 10), WAIT_TIMEOUT);
  SetEvent(gate);
  EXPECT_EQ(WaitForSingleObject(blocked, INFINITE), WAIT_OBJECT_0);
  CloseHandle(blocked);
  CloseHandle(gate);
}
