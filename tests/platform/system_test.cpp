// Clock, memory and processor queries, random numbers, raster allocation, the
// debug sink and the test hooks that replace them.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "platform/core/random.h"
#include "platform/core/sysinfo.h"
#include "platform/core/test_hooks.h"

using namespace paint;

TEST(Clock, SteadyMillisecondsAndHook) {
  std::uint32_t a = timeGetTime();
  std::uint32_t b = timeGetTime();
  EXPECT_LT(b - a, 1000u);  // unsigned difference, as callers use it
  {
    scoped_test_hooks hooks;
    std::uint32_t now = 0xFFFFFFF0u;
    test_hooks().clock = [&] { return now; };
    std::uint32_t start = timeGetTime();
    now += 0x20;  // wraps
    EXPECT_EQ(timeGetTime() - start, 0x20u);
  }
  EXPECT_NE(timeGetTime(), 0xFFFFFFF0u + 0x20);
}

TEST(SysInfo, MemoryStatusFromMeminfo) {
  const char* text =
      "MemTotal:       16000000 kB\n"
      "MemFree:         1000000 kB\n"
      "MemAvailable:    4000000 kB\n"
      "SwapTotal:       2000000 kB\n"
      "SwapFree:        1500000 kB\n";
  MEMORYSTATUS st = detail::memory_status_from_meminfo(text);
  EXPECT_EQ(st.dwMemoryLoad, 75u);
  EXPECT_EQ(st.dwTotalPhys, 0xFFFFFFFFu);  // 16 GB saturates
  EXPECT_EQ(st.dwAvailPhys, 4096000000u);  // 4 000 000 kB still fits
  EXPECT_EQ(st.dwTotalVirtual, 0x80000000u);

  MEMORYSTATUS small = detail::memory_status_from_meminfo(
      "MemTotal: 1000 kB\nMemAvailable: 250 kB\nSwapTotal: 100 kB\nSwapFree: 50 kB\n");
  EXPECT_EQ(small.dwMemoryLoad, 75u);
  EXPECT_EQ(small.dwTotalPhys, 1024000u);
  EXPECT_EQ(small.dwAvailPhys, 256000u);
  EXPECT_EQ(small.dwTotalPageFile, 1126400u);
  EXPECT_EQ(small.dwAvailPageFile, 307200u);

  MEMORYSTATUS broken = detail::memory_status_from_meminfo("garbage");
  EXPECT_EQ(broken.dwMemoryLoad, 0u);
  EXPECT_EQ(broken.dwTotalPhys, 0u);

  MEMORYSTATUS real{};
  GlobalMemoryStatus(&real);
  EXPECT_LE(real.dwMemoryLoad, 100u);
  EXPECT_GT(real.dwTotalPhys, 0u);

  scoped_test_hooks hooks;
  test_hooks().memory_status = [] { MEMORYSTATUS s{}; s.dwMemoryLoad = 85; return s; };
  GlobalMemoryStatus(&real);
  EXPECT_EQ(real.dwMemoryLoad, 85u);
}

TEST(SysInfo, ProcessorCount) {
  EXPECT_GE(processor_count(), 1);
  scoped_test_hooks hooks;
  test_hooks().processor_count = 1;
  EXPECT_EQ(processor_count(), 1);
#if defined(__x86_64__)
  static_assert(has_sse2());
#endif
}

TEST(Random, FifteenBitRangeSeedsAndThreads) {
  paint::srand(1);
  std::vector<int> first;
  int lo = 32767, hi = 0;
  for (int i = 0; i < 300000; ++i) {
    int v = paint::rand();
    if (i < 8) first.push_back(v);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, kRandMax);
  paint::srand(1);
  for (int v : first) EXPECT_EQ(paint::rand(), v);

  // A new thread starts from the hook's seed, whatever this thread did.
  scoped_test_hooks hooks;
  test_hooks().rand_seed = 1;
  std::vector<int> other;
  std::thread t([&] { for (int i = 0; i < 8; ++i) other.push_back(paint::rand()); });
  t.join();
  EXPECT_EQ(other, first);
}

TEST(Random, ThirtyOneBitGenerator) {
  c_random31 a(7), b(7), c(8);
  std::set<std::uint32_t> seen;
  bool differs = false;
  std::uint32_t all_bits = 0;
  for (int i = 0; i < 1000; ++i) {
    std::uint32_t x = a.next();
    EXPECT_EQ(x, b.next());
    if (x != c.next()) differs = true;
    EXPECT_LT(x, 0x80000000u);
    all_bits |= x;
    seen.insert(x);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(all_bits, 0x7FFFFFFFu);
  EXPECT_GT(seen.size(), 990u);
  // Uniform enough: the low 16 bits (what the brushes take) fill 16 buckets evenly.
  int buckets[16] = {};
  c_random31 g(1);
  for (int i = 0; i < 16000; ++i) ++buckets[(g.next() % 65536) / 4096];
  for (int n : buckets) EXPECT_NEAR(n, 1000, 150);

  srand31(5);
  std::uint32_t x = rand31();
  srand31(5);
  EXPECT_EQ(rand31(), x);
}

TEST(KvAlloc, CapTurnsIntoKvBadAlloc) {
  scoped_test_hooks hooks;
  std::size_t base = kv_alloc_live_bytes();
  test_hooks().alloc_cap = base + 1000;
  void* a = kv_alloc(600);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
  EXPECT_THROW(kv_alloc(600), kv_bad_alloc);
  EXPECT_EQ(kv_alloc_live_bytes(), base + 600);  // the failed call left no trace
  kv_free(a);
  void* b = kv_alloc(600);  // room again after the free
  kv_free(b);
  kv_free(nullptr);
  EXPECT_EQ(kv_alloc_live_bytes(), base);
  test_hooks().alloc_cap = 0;
  EXPECT_THROW(kv_alloc(SIZE_MAX - 4), kv_bad_alloc);
}

TEST(Debug, SinkCapturesLinesFromEveryThread) {
  debug_capture log;
  dputs("proximity");
  std::thread t([] { dputs("saved"); });
  t.join();
  OutputDebugString("no newline");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"proximity", "saved", "no newline"}));
  EXPECT_TRUE(log.contains("save"));
  log.clear();
  EXPECT_TRUE(log.lines().empty());
  {
    debug_capture inner;  // nests: the inner one takes the lines while it lives
    dputs("inner");
    EXPECT_TRUE(inner.contains("inner"));
  }
  dputs("outer");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"outer"}));
}
