// Raster memory: allocation that reports failure as kv_bad_alloc.
//
// Linux overcommits, so a real failure is rare; the test hooks' alloc_cap
// limits the bytes kept live through these calls so tests can reach the
// failure paths.
#pragma once

#include <cstddef>

namespace paint {

// n bytes aligned to 16, or throws kv_bad_alloc. kv_alloc(0) returns a valid
// pointer that kv_free accepts.
void* kv_alloc(std::size_t n);
// The same with every byte 0. Large blocks come as fresh pages of the system,
// which stay untouched (and cost no memory) until written.
void* kv_alloc_zeroed(std::size_t n);
// count blocks of n bytes each (aligned to 16) into blocks[0..count), carved
// from one fresh mapping that is backed with memory before they are handed
// out, in large pages where the system has them: for many blocks that are
// all about to be written (the tiles of a file's layers), whose first writes
// would otherwise fault page by page, at microseconds a page on a virtual
// machine (large pages also spare the system a table entry per small page).
// Each block is freed by kv_free on its own and in any order: the pages
// that only freed blocks use go back to the system once about as many
// blocks have been freed as are held, the mapping with its last block. Throws kv_bad_alloc as kv_alloc does (no
// block is then given); count 0 gives none.
void kv_alloc_batch(std::size_t n, std::size_t count, void** blocks);
// Frees a block of kv_alloc or kv_alloc_batch; null is allowed.
void kv_free(void* p) noexcept;
// Asks the system to back the whole pages of [p, p + n) with large pages where
// it can. For big planes touched at scattered places (the work surface under
// dabs): with small pages nearly every row a dab touches is a TLB miss.
// Changes no contents; does nothing where the system has no such pages.
void kv_advise_large_pages(void* p, std::size_t n) noexcept;
// Backs the pages of [p, p + n) with memory now instead of at their first
// write, in large pages where the system has them, keeping every byte (also
// those of neighbours sharing the end pages): for memory that would otherwise
// fault in page by page under the pen, at tens of microseconds a page on a
// loaded or virtual machine. Populates the pages where the system can, and
// writes a byte of the range in each page back to itself: the caller must be
// the range's only writer meanwhile. Returns the bytes of the pages.
std::size_t kv_populate(void* p, std::size_t n) noexcept;
// Gives the system back the whole free pages the heap keeps (between blocks
// still held, and at its end): freed blocks of kv_alloc's smaller sizes
// otherwise stay the program's for reuse.
void kv_trim_heap() noexcept;
// Bytes currently live through kv_alloc.
std::size_t kv_alloc_live_bytes() noexcept;

}  // namespace paint
