#include "platform/core/kv_alloc.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/core/errors.h"
#include "platform/core/test_hooks.h"

namespace paint {

namespace {

// Each block carries its size in a 16-byte header so the live count can be
// kept without a table.
constexpr std::size_t kHeader = 16;
#ifdef __linux__
// The system's number for gathering a range into large pages at once (Linux
// 6.1 on; the C library's headers may not name it yet). Older kernels refuse
// it, which changes nothing.
constexpr int advice_collapse = 25;
#endif
std::atomic<std::size_t> g_live{0};

// Counts n bytes against the test cap, then takes the block with room for
// the header: from calloc when zeroed, which knows fresh pages are zero.
void* counted_alloc(std::size_t n, bool zeroed) {
  if (n > SIZE_MAX - kHeader) throw kv_bad_alloc();
  std::size_t cap = test_hooks().alloc_cap;
  std::size_t before = g_live.fetch_add(n, std::memory_order_relaxed);
  if (cap != 0 && (before + n > cap || before + n < before)) {
    g_live.fetch_sub(n, std::memory_order_relaxed);
    throw kv_bad_alloc();
  }
  void* block = zeroed ? std::calloc(1, kHeader + n) : std::malloc(kHeader + n);
  if (!block) {
    g_live.fetch_sub(n, std::memory_order_relaxed);
    throw kv_bad_alloc();
  }
  *static_cast<std::size_t*>(block) = n;
  return static_cast<char*>(block) + kHeader;
}

}  // namespace

void* kv_alloc(std::size_t n) { return counted_alloc(n, false); }

void* kv_alloc_zeroed(std::size_t n) { return counted_alloc(n, true); }

void kv_free(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  g_live.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}

void kv_advise_large_pages(void* p, std::size_t n) noexcept {
#ifdef MADV_HUGEPAGE
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p, (void)n;
#endif
}

std::size_t kv_populate(void* p, std::size_t n) noexcept {
  if (!p || n == 0) return 0;
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(p), last = first + n;
  const uintptr_t begin = first & ~(page - 1), end = (last + page - 1) & ~(page - 1);
  // Large pages for the whole ones inside the range: pages the system fills
  // now come as large pages, and those already there are gathered into them
  // (contents kept). Neither call exists on older kernels, nor is needed.
  constexpr uintptr_t large = uintptr_t(2) << 20;
  const uintptr_t large_begin = (first + large - 1) & ~(large - 1), large_end = last & ~(large - 1);
#ifdef MADV_HUGEPAGE
  if (large_end > large_begin)
    madvise(reinterpret_cast<void*>(large_begin), large_end - large_begin, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  // Whole pages: a page the range shares with its neighbours is mapped all
  // the same, and populating it changes none of its bytes.
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
#ifdef __linux__
  if (large_end > large_begin)
    madvise(reinterpret_cast<void*>(large_begin), large_end - large_begin, advice_collapse);
#endif
  // A write to each page, also where the system populated it: under a
  // hypervisor that maps guest memory lazily, the first write still costs
  // tens of microseconds a page until it has been made once. Only bytes of
  // the range are written (read and written back through a volatile access,
  // so that the store stays): a neighbour's bytes may be another thread's.
  for (uintptr_t a = begin; a < end; a += page) {
    volatile unsigned char* b = reinterpret_cast<volatile unsigned char*>(std::max(a, first));
    *b = *b;
  }
  return end - begin;
}

std::size_t kv_alloc_live_bytes() noexcept { return g_live.load(std::memory_order_relaxed); }

}  // namespace paint
