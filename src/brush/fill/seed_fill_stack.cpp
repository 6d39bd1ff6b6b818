/*
 * Allocates the span stack's block and doubles it with realloc, which may move the entries because
 * they are plain integers.
 */
#include "brush/fill/seed_fill_stack.h"

#include <cstdlib>

#include "platform/core/debug.h"
#include "platform/core/errors.h"

namespace paint {

seed_fill_stack::seed_fill_stack() {
  block = static_cast<entry*>(std::malloc(sizeof(entry) * initial_capacity));
  capacity = block ? initial_capacity : 0;
}

seed_fill_stack::~seed_fill_stack() { std::free(block); }

void seed_fill_stack::grow() {
  // Doubling in 64 bits cannot overflow; a count above INT32_MAX leaves p null and ends in the
  // throw.
  int64_t wanted = capacity ? int64_t(capacity) * 2 : initial_capacity;
  void* p = nullptr;
  if (wanted <= INT32_MAX) p = std::realloc(block, sizeof(entry) * size_t(wanted));
  if (!p) {
    dputs("memory alloc error");
    throw kv_bad_alloc();
  }
  block = static_cast<entry*>(p);
  capacity = int32_t(wanted);
}

}  // namespace paint
