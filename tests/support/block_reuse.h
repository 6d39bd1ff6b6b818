// Address reuse on demand, for tests of records that keep a pointer to an
// object after the object was freed: such a pointer does harm once another
// object lives at its address, which the allocator may or may not arrange.
// While a reuse_block lives, the block at its address is kept back when it is
// freed on the thread that made the reuse_block, and the next allocation of
// the same size on that thread gets it.
//
// Only a test binary that links block_reuse.cpp has this: the file replaces
// the global operator new and delete (malloc and free otherwise).
#pragma once

#include <cstddef>

namespace kvtest {

class reuse_block {
public:
  reuse_block(const void* address, std::size_t size);
  // A block kept back and never handed out is freed.
  ~reuse_block();
  reuse_block(const reuse_block&) = delete;
  reuse_block& operator=(const reuse_block&) = delete;

  // Whether a new object was given the block.
  bool handed_out() const;
};

}  // namespace kvtest
