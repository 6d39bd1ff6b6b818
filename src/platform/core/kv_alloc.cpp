#include "platform/core/kv_alloc.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/core/errors.h"
#include "platform/core/test_hooks.h"

namespace paint {

namespace {

// The address checker guards blocks of the heap only: under it a batch is
// taken from the heap a block at a time, so that every block keeps its guards.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool heap_checked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool heap_checked = true;
#else
constexpr bool heap_checked = false;
#endif
#else
constexpr bool heap_checked = false;
#endif

struct batch_region;

// Each block carries a 16-byte header: its size, so the live count can be
// kept without a table, and the batch it was carved from (null for a block
// of the heap).
struct block_header {
  std::size_t n;
  batch_region* region;
};
constexpr std::size_t kHeader = 16;
static_assert(sizeof(block_header) <= kHeader);
#ifdef __linux__
// The system's number for gathering a range into large pages at once (Linux
// 6.1 on; the C library's headers may not name it yet). Older kernels refuse
// it, which changes nothing.
constexpr int advice_collapse = 25;
#endif
std::atomic<std::size_t> g_live{0};

// The mapping of one kv_alloc_batch: blocks at a fixed stride from its start.
// Freed blocks are not reused. Their pages go back to the system once as
// many have been freed since the last time as are still held (and at least
// return_batch): a call per run of neighbouring freed blocks, and only a few
// calls while a whole batch is freed, because each call breaks up the large
// pages it meets, and on a virtual machine every later first touch of what
// is left of them costs about what a fault does. So the memory of freed
// blocks still mapped never exceeds that of the held ones (or return_batch
// blocks).
struct batch_region {
  std::mutex lock;
  unsigned char* base = nullptr;
  std::size_t bytes = 0, stride = 0, count = 0;
  std::size_t live = 0;        // blocks not freed yet
  std::size_t unreturned = 0;  // freed blocks whose pages are still mapped
  std::vector<bool> freed;     // per block
  std::vector<bool> pending;   // freed since the pages last went back
};
constexpr std::size_t return_batch = 64;

// Counts n bytes against the test cap, or throws kv_bad_alloc.
void count_live(std::size_t n) {
  std::size_t cap = test_hooks().alloc_cap;
  std::size_t before = g_live.fetch_add(n, std::memory_order_relaxed);
  if (cap != 0 && (before + n > cap || before + n < before)) {
    g_live.fetch_sub(n, std::memory_order_relaxed);
    throw kv_bad_alloc();
  }
}

// Counts n bytes, then takes the block with room for the header: from
// calloc when zeroed, which knows fresh pages are zero.
void* counted_alloc(std::size_t n, bool zeroed) {
  if (n > SIZE_MAX - kHeader) throw kv_bad_alloc();
  count_live(n);
  void* block = zeroed ? std::calloc(1, kHeader + n) : std::malloc(kHeader + n);
  if (!block) {
    g_live.fetch_sub(n, std::memory_order_relaxed);
    throw kv_bad_alloc();
  }
  *static_cast<block_header*>(block) = {n, nullptr};
  return static_cast<char*>(block) + kHeader;
}

// Gives the system back the whole pages of every run of freed blocks that
// holds a block freed since the last time. The caller holds the lock.
void return_freed_pages(batch_region& r) noexcept {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t base = reinterpret_cast<uintptr_t>(r.base);
  for (std::size_t i = 0; i < r.count;) {
    if (!r.freed[i]) {
      i++;
      continue;
    }
    std::size_t j = i;
    bool fresh = false;
    for (; j < r.count && r.freed[j]; j++) {
      fresh |= r.pending[j];
      r.pending[j] = false;
    }
    // The run's bytes belong to its blocks alone, up to the mapping's end
    // after the last block.
    const uintptr_t a = (base + i * r.stride + page - 1) & ~(page - 1);
    const uintptr_t e = (j == r.count ? base + r.bytes : base + j * r.stride) & ~(page - 1);
    if (fresh && e > a) madvise(reinterpret_cast<void*>(a), e - a, MADV_DONTNEED);
    i = j;
  }
  r.unreturned = 0;
}

void free_batch_block(batch_region* r, block_header* header) noexcept {
  std::unique_lock<std::mutex> hold(r->lock);
  const std::size_t i = std::size_t(reinterpret_cast<unsigned char*>(header) - r->base) / r->stride;
  r->freed[i] = r->pending[i] = true;
  if (--r->live == 0) {
    hold.unlock();
    munmap(r->base, r->bytes);
    delete r;
    return;
  }
  if (++r->unreturned >= std::max(return_batch, r->live)) return_freed_pages(*r);
}

}  // namespace

void* kv_alloc(std::size_t n) { return counted_alloc(n, false); }

void* kv_alloc_zeroed(std::size_t n) { return counted_alloc(n, true); }

void kv_alloc_batch(std::size_t n, std::size_t count, void** blocks) {
  if (count == 0) return;
  if (n > SIZE_MAX / 2) throw kv_bad_alloc();
  const std::size_t stride = (kHeader + n + 15) & ~std::size_t(15);
  if (count > SIZE_MAX / 2 / stride) throw kv_bad_alloc();
  if constexpr (heap_checked) {
    std::size_t i = 0;
    try {
      for (; i < count; i++) blocks[i] = kv_alloc(n);
    } catch (...) {
      while (i > 0) kv_free(blocks[--i]);
      throw;
    }
    return;
  }
  const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  const std::size_t bytes = (stride * count + page - 1) & ~(page - 1);
  count_live(n * count);
  // Started on a large-page boundary, so that every whole large page of the
  // blocks can be one.
  constexpr std::size_t large = std::size_t(2) << 20;
  void* mapped = mmap(nullptr, bytes + large, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  auto* region = mapped == MAP_FAILED ? nullptr : new (std::nothrow) batch_region;
  if (region) {
    try {
      region->freed.assign(count, false);
      region->pending.assign(count, false);
    } catch (...) {
      delete region;
      region = nullptr;
    }
  }
  if (!region) {
    if (mapped != MAP_FAILED) munmap(mapped, bytes + large);
    g_live.fetch_sub(n * count, std::memory_order_relaxed);
    throw kv_bad_alloc();
  }
  auto* start = static_cast<unsigned char*>(mapped);
  auto* base = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(start) + large - 1) & ~(large - 1));
  if (base > start) munmap(start, std::size_t(base - start));
  munmap(base + bytes, std::size_t(start + large - base));
  region->base = base;
  region->bytes = bytes;
  region->stride = stride;
  region->count = region->live = count;
  kv_populate(base, bytes);
#ifdef MADV_NOHUGEPAGE
  // The large pages stay; the system is only kept from gathering pages into
  // new ones later, which would fill the holes freed blocks leave.
  madvise(base, bytes, MADV_NOHUGEPAGE);
#endif
  for (std::size_t i = 0; i < count; i++) {
    auto* header = reinterpret_cast<block_header*>(base + i * stride);
    *header = {n, region};
    blocks[i] = reinterpret_cast<unsigned char*>(header) + kHeader;
  }
}

void kv_free(void* p) noexcept {
  if (!p) return;
  auto* header = reinterpret_cast<block_header*>(static_cast<char*>(p) - kHeader);
  g_live.fetch_sub(header->n, std::memory_order_relaxed);
  if (header->region)
    free_batch_block(header->region, header);
  else
    std::free(header);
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

void kv_trim_heap() noexcept {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

std::size_t kv_alloc_live_bytes() noexcept { return g_live.load(std::memory_order_relaxed); }

}  // namespace paint
