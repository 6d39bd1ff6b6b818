// Clock, memory and processor queries, which process ids hold running kv7s,
// random numbers, raster allocation, the debug sink and the test hooks that
// replace them.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "../support/stand_in_process.h"
#include "../support/test_util.h"
#include "platform/core/clock.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "platform/core/random.h"
#include "platform/core/sse2_probe.h"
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
  EXPECT_TRUE(has_sse2());
#endif
}

// A process id is taken while any process holds it, whatever its program,
// until the process has ended and been waited for.
TEST(SysInfo, AProcessExistsUntilItHasEndedAndBeenWaitedFor) {
  using kvtest::stand_in_process;
  struct row {
    const char* what;
    stand_in_process::kind kind;
    bool exists;
  } const rows[] = {
      {"a process that runs", stand_in_process::running, true},
      {"a process that has ended, not yet waited for", stand_in_process::zombie, true},
      {"a process that has ended", stand_in_process::ended, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    stand_in_process p(r.kind);
    ASSERT_GT(p.pid(), 0);
    EXPECT_EQ(process_exists(std::uint32_t(p.pid())), r.exists);
  }
  EXPECT_TRUE(process_exists(GetCurrentProcessId()));
  EXPECT_FALSE(process_exists(0));
  EXPECT_FALSE(process_exists(0xFFFFFFFFu));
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

// How many pages of [p, p + n) are resident, by the system's count.
std::size_t resident_pages(const void* p, std::size_t n) {
  const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p) & ~(page - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + n + page - 1) & ~(page - 1);
  std::vector<unsigned char> in((end - begin) / page);
  if (mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0) return 0;
  std::size_t count = 0;
  for (unsigned char c : in) count += c & 1;
  return count;
}

TEST(KvAlloc, PopulateBacksFreshPagesAndKeepsEveryByte) {
  const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  // Fresh memory of the system is not resident until it is populated, then
  // all of it is, still zero. It is mapped here directly: a sanitiser's heap
  // may clear a large zeroed block itself and so make it resident first.
  const std::size_t big = std::size_t(8) << 20;
  void* mapped = mmap(nullptr, big, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* fresh = static_cast<unsigned char*>(mapped);
  const std::size_t pages = (big + page - 1) / page;
  EXPECT_LT(resident_pages(fresh, big), pages / 2);
  EXPECT_GE(kv_populate(fresh, big), big);
  EXPECT_GE(resident_pages(fresh, big), pages);
  EXPECT_TRUE(std::all_of(fresh, fresh + big, [](unsigned char b) { return b == 0; }));
  munmap(mapped, big);

  // A range in written memory that starts and ends inside pages it shares
  // with its neighbours: no byte changes, inside or around it, and the
  // result counts the pages it touches.
  std::vector<unsigned char> pattern(16 * page);
  std::uint32_t x = 12345;
  for (unsigned char& b : pattern) b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 24);
  auto* block = static_cast<unsigned char*>(kv_alloc(pattern.size()));
  std::copy(pattern.begin(), pattern.end(), block);
  unsigned char* first = block + 3 * page + 100;
  const std::size_t n = 5 * page + 50;
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(first);
  EXPECT_EQ(kv_populate(first, n), ((a + n + page - 1) / page - a / page) * page);
  EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), block));
  EXPECT_EQ(kv_populate(block, 0), 0u);
  EXPECT_EQ(kv_populate(nullptr, 100), 0u);
  kv_free(block);
}

// Blocks of one batch: each its own n bytes, backed from the start, freed
// one by one in any order without touching the blocks still held, the pages
// of runs of freed blocks given back on the way. A colour tile's block size.
TEST(KvAlloc, BatchBlocksAreBackedApartAndFreedOneByOne) {
  [[maybe_unused]] const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));  // unused under ASan
  const std::size_t n = 16388, count = 300;
  const std::size_t base = kv_alloc_live_bytes();
  std::vector<void*> blocks(count);
  kv_alloc_batch(n, count, blocks.data());
  EXPECT_EQ(kv_alloc_live_bytes(), base + n * count);
  std::vector<unsigned char*> sorted;
  for (void* b : blocks) sorted.push_back(static_cast<unsigned char*>(b));
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < count; i++) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sorted[i]) % 16, 0u);
    if (i > 0) {
      EXPECT_GE(sorted[i], sorted[i - 1] + n) << "blocks overlap";
    }
  }
  auto block = [&](std::size_t i) { return static_cast<unsigned char*>(blocks[i]); };
#ifndef __SANITIZE_ADDRESS__  // there the batch comes from the heap, a block at a time
  for (std::size_t i = 0; i < count; i++)
    EXPECT_EQ(resident_pages(block(i), n), (reinterpret_cast<std::uintptr_t>(block(i)) + n - 1) / page -
                                               reinterpret_cast<std::uintptr_t>(block(i)) / page + 1);
#endif
  // Every byte of every block written, from its first to its last.
  auto value = [](std::size_t i, std::size_t k) { return static_cast<unsigned char>((i * 131 + k * 7 + (k >> 9)) | 1); };
  for (std::size_t i = 0; i < count; i++)
    for (std::size_t k = 0; k < n; k++) block(i)[k] = value(i, k);
  std::vector<bool> freed(count, false);
  auto free_block = [&](std::size_t i) {
    kv_free(blocks[i]);
    freed[i] = true;
  };
  auto held_blocks_intact = [&] {
    for (std::size_t i = 0; i < count; i++)
      for (std::size_t k = 0; !freed[i] && k < n; k++)
        if (block(i)[k] != value(i, k)) return false;
    return true;
  };
  // Pairs between held blocks, then the held ones joining the runs up, but
  // for ten at the end.
  for (std::size_t i = 0; i < count; i++)
    if (i % 3 != 0) free_block(i);
  EXPECT_TRUE(held_blocks_intact());
  for (std::size_t i = 270; i-- > 0;)
    if (!freed[i]) free_block(i);
  EXPECT_TRUE(held_blocks_intact());
  EXPECT_EQ(kv_alloc_live_bytes(), base + n * 10);
#ifndef __SANITIZE_ADDRESS__
  // The pages of the first 270 blocks went back, but for some of the last freed.
  const std::size_t span = std::size_t(block(269) + n - block(0));
  EXPECT_LT(resident_pages(block(0), span), span / page / 4);
#endif
  for (std::size_t i = count; i-- > 270;)
    if (!freed[i]) free_block(i);
  EXPECT_EQ(kv_alloc_live_bytes(), base);

  // A batch over the test cap throws and leaves no trace; none is nothing.
  scoped_test_hooks hooks;
  test_hooks().alloc_cap = base + 10 * n;
  EXPECT_THROW(kv_alloc_batch(n, 11, blocks.data()), kv_bad_alloc);
  EXPECT_EQ(kv_alloc_live_bytes(), base);
  kv_alloc_batch(n, 10, blocks.data());
  for (std::size_t i = 0; i < 10; i++) kv_free(blocks[i]);
  kv_alloc_batch(n, 0, nullptr);
  test_hooks().alloc_cap = 0;
  EXPECT_THROW(kv_alloc_batch(SIZE_MAX / 4, 8, blocks.data()), kv_bad_alloc);
  EXPECT_EQ(kv_alloc_live_bytes(), base);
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
