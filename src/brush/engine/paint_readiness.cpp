#include "brush/engine/paint_readiness.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "base/dib/dib.h"
#include "base/task_mgr.h"
#include "brush/engine/brush_engine.h"
#include "picture/pic.h"
#include "platform/core/kv_alloc.h"
#include "raster/surface/be_bitmap.h"
#include "picture/dib_cache.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_mgr.h"

namespace paint {

namespace {

// Backing memory already written page by page gathers it into large pages,
// a copy: some milliseconds a megabyte on a loaded virtual machine. Asked
// between slices of this many bytes (a large page), a Cancel waits some tens
// of milliseconds.
constexpr std::uintptr_t back_slice = std::uintptr_t(2) << 20;

// Backs [p, p + n) with memory when it fits in the budget, which then shrinks
// by n; with `between`, by slices that start and end at multiples of
// back_slice in the address space, `between` called before each. A plane
// backed whole before (`backed`) keeps its share of the budget and is not
// gone over again: that walks every page of it, tens of milliseconds for a
// large one where the system gives no large pages, and an opened picture's
// activation comes right after its open's readiness, asked by no Cancel.
std::size_t back_plane(void* p, std::size_t n, bool& backed, std::size_t& budget,
                       const std::function<void()>& between) {
  if (!p || n == 0 || n > budget) return 0;
  budget -= n;
  if (backed) return 0;
  std::size_t done = 0;
  if (!between) {
    done = kv_populate(p, n);
  } else {
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + n;
    for (std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p); a < end;) {
      between();
      const std::uintptr_t b = std::min(end, (a + back_slice) & ~(back_slice - 1));
      done += kv_populate(reinterpret_cast<void*>(a), b - a);
      a = b;
    }
  }
  backed = true;
  return done;
}

std::size_t back_image(c_dib24* image, std::size_t& budget, const std::function<void()>& between) {
  if (!image || !image->bits || image->height <= 0) return 0;
  return back_plane(image->bits, std::size_t(image->stride) * std::size_t(image->height), image->backed, budget,
                    between);
}

// Tops up the manager's free list of colour blocks to the blocks a picture of
// this many tiles could take, at most ready_tile_blocks, each backed with
// memory: a stroke's merge then takes blocks that cost it no page fault.
std::size_t stock_tile_blocks(TileMgr* mgr, int tiles, std::size_t& budget, const std::function<void()>& between) {
  if (!mgr) return 0;
  using mgr_type = t_tile_mgr<64, pixel_bytes>;
  const std::size_t block = mgr_type::raw_alloc;
  const int wanted = std::min({tiles, ready_tile_blocks, int(std::min<std::size_t>(budget / block, ready_tile_blocks))});
  std::size_t added = 0;
  // Short of memory, the stock stays as far as it got: readiness is ahead of
  // need, and the stroke that needs the blocks reports the shortage itself.
  // Each block is backed alone: the heap between blocks belongs to others
  // (other threads' blocks, the allocator's own records), and backing writes
  // a byte of every page it backs.
  const int had = mgr->free_raw.size();
  try {
    for (int i = had; i < wanted; ++i) {
      std::unique_ptr<unsigned char, void (*)(void*)> b(static_cast<unsigned char*>(kv_alloc(block)), kv_free);
      mgr->free_raw.push_back(b.get());
      b.release();
      added += block;
    }
  } catch (const std::bad_alloc&) {
  }
  if (added == 0) return 0;
  for (int i = had; i < mgr->free_raw.size(); ++i) {
    if (between && (i - had) % 256 == 0) between();
    kv_populate(mgr->free_raw.at(i), block);
  }
  budget -= std::min(budget, added);
  return added;
}

// A batch of tasks that do nothing: it starts every worker the pool has not
// started yet, which the first stroke's first batch would otherwise wait for.
void start_pool_workers() {
  c_task_mgr* pool = get_task_mgr("blend");
  if (!pool || pool->running.load()) return;
  struct idle_task : c_task {
    idle_task() { keep = 1; }
  };
  std::vector<idle_task> tasks(std::size_t(pool->worker_count) + 1);
  for (idle_task& t : tasks) pool->add_task(&t);
  pool->run();
}

}  // namespace

std::size_t make_ready_to_paint(Pic* picture, std::size_t budget, const std::function<void()>& between) {
  if (!picture || !picture->paper) return 0;
  start_pool_workers();
  if (BrushEngine* engine = get_brush_engine()) engine->make_ready();
  std::size_t backed = 0;
  c_paper* paper = picture->paper;
  paper->ensure_bitmap();
  be_bitmap* plane = paper->paper;
  backed += back_plane(plane->pixels,
                       sizeof(be_pixel) * std::size_t(plane->row_length) * std::size_t(plane->row_count),
                       plane->backed, budget, between);
  backed += back_image(picture->flat_image, budget, between);
  for (c_dib_cache* reduced : {picture->reduced_2, picture->reduced_4, picture->reduced_8})
    if (reduced) backed += back_image(reduced->image.get(), budget, between);
  backed += stock_tile_blocks(picture->tile_mgr, picture->tile_cols * picture->tile_rows, budget, between);
  return backed;
}

}  // namespace paint
