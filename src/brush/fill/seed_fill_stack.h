// The span stack of the scanline flood fill: pending spans [left, right) of a
// row, taken last in, first out. It starts with room for 10000 spans and
// doubles on demand.
#pragma once

#include <cstdint>

namespace paint {

class seed_fill_stack {
public:
  struct entry {
    int32_t row, left, right;
  };

  entry* block = nullptr;
  int32_t capacity = 0;  // entries
  int32_t top = 0;       // entries in use

  // A failed allocation leaves capacity 0; the first push then tries again.
  seed_fill_stack();
  virtual ~seed_fill_stack();
  seed_fill_stack(const seed_fill_stack&) = delete;
  seed_fill_stack& operator=(const seed_fill_stack&) = delete;

  // When the stack cannot grow, "memory alloc error" goes to the debug output
  // and kv_bad_alloc is thrown: dropping the span would leave part of the region
  // unfilled while the fill reports success.
  void push(int left, int right, int row) {
    if (top >= capacity) grow();
    block[top++] = entry{row, left, right};
  }
  bool empty() const { return top == 0; }
  entry pop() { return block[--top]; }

  static constexpr int32_t initial_capacity = 10000;

private:
  void grow();
};

}  // namespace paint
