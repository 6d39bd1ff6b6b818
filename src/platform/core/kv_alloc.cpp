#include "platform/core/kv_alloc.h"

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

std::size_t kv_alloc_live_bytes() noexcept { return g_live.load(std::memory_order_relaxed); }

}  // namespace paint
