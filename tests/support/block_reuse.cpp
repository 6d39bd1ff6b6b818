/*
 * Replaces the global operator new and delete so that one chosen block can be held back when freed
 * and given to a later allocation. A reuse_block sets the address and size and arms its thread;
 * release() then parks the block in kept, and allocate() hands it out. There is one set of state
 * for the program, so only one reuse_block may live at a time.
 */
#include "block_reuse.h"

#include <cstdlib>
#include <new>

namespace {

// Only the arming thread reads or writes the rest: other threads allocate
// and free as they would without it.
thread_local bool arming_thread = false;
const void* wanted = nullptr;
std::size_t wanted_size = 0;
void* kept = nullptr;
bool handed = false;

void* allocate(std::size_t size) {
  if (arming_thread && kept && size == wanted_size) {
    void* block = kept;
    kept = nullptr;
    // Forgetting the address limits the reuse to once: the next delete of this block reaches
    // std::free.
    wanted = nullptr;
    handed = true;
    return block;
  }
  // malloc(0) may return null, which would look like a failure.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void release(void* p) noexcept {
  if (p && arming_thread && p == wanted && !kept) {
    kept = p;
    return;
  }
  std::free(p);
}

}  // namespace

namespace kvtest {

reuse_block::reuse_block(const void* address, std::size_t size) {
  wanted = address;
  wanted_size = size;
  kept = nullptr;
  handed = false;
  arming_thread = true;
}

reuse_block::~reuse_block() {
  arming_thread = false;
  std::free(kept);
  kept = nullptr;
  wanted = nullptr;
}

bool reuse_block::handed_out() const { return handed; }

}  // namespace kvtest

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
