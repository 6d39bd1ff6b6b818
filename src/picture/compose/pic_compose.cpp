#include "picture/compose/pic_compose.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/debug_log.h"
#include "base/dib/dib.h"
#include "base/task_mgr.h"
#include "picture/anime_logger.h"
#include "picture/image_object.h"
#include "picture/ports/command_watcher.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_mask.h"
#include "picture/layer_node.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "picture/compose/stroke_opacity.h"
#include "picture/undo/undo_paint_data.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "raster/bitmap/bgr_rows.h"
#include "raster/blend/blend_layer_run.h"
#include "picture/dib_cache.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

constexpr int bpp = pixel_bytes, alpha = pixel_format::alpha;

// The background's colour bytes for a colour; a grey background takes the
// colour's luminance, (77 R + 150 G + 29 B) >> 8.
void put_background(uint8_t* px, Rgb color) {
  if constexpr (pixel_format::colours == 1)
    px[0] = uint8_t((77 * color.r + 150 * color.g + 29 * color.b) >> 8);
  else
    pixel_format::put_colour(px, color.r, color.g, color.b);
}

// Composes tile (col, row) into scratch, which holds a block.
void compose_tile(Pic* picture, const c_compose_env& env, t_tile<64, pixel_bytes>* scratch, int col,
                  int row) {
  if (picture->show_current_only) {
    copy_tile(scratch, &picture->background);
    compose_current_only(picture, scratch, col, row, env.mgr);
    return;
  }
  picture->root->composite_tile(picture, scratch, col, row, env, &picture->background);
}

void write_tile(Pic* picture, const t_tile<64, pixel_bytes>* tile, int col, int row) {
  t_tile_r<64, pixel_bytes> view(t_tile<64, pixel_bytes>::has_data(tile) ? tile : &picture->background);
  const int x = 64 * col + picture->flat_offset_x;
  for (int i = 0; i < 64; i++)
    write_tile_row(picture->flat_image, x, 64 * row + picture->flat_offset_y + i, picture->width,
                   picture->height, view.data + i * 64 * pixel_bytes);
}

// Asks for the cache lines of image pixels x … x + w − 1 of rows y … y + h − 1
// (clipped to the image) ahead of writing them. The flattened image and its
// reduced copies are far larger than the caches and a tile's rows lie a
// stride apart, so each row's first store would wait on memory; asked for
// before the tile is composed, the lines arrive while it is.
void prefetch_rows(const c_dib_view& image, int x, int y, int w, int h) {
  const int x0 = std::max(x, 0), x1 = std::min(x + w, image.width);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, image.height);
  if (!image.bits || x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; row++) {
    const unsigned char* p = image.get_ptr(x0, row);
    const unsigned char* last = image.get_ptr(x1, row) - 1;
    for (; p < last; p += 64) __builtin_prefetch(p, 1);
    __builtin_prefetch(last, 1);
  }
}

// The rows of the images that finish_tile writes for the tile.
void prefetch_tile_images(Pic* picture, int col, int row) {
  prefetch_rows(*picture->flat_image, 64 * col + picture->flat_offset_x + 1, 64 * row + picture->flat_offset_y + 1,
                64, 64);
  for (c_dib_cache* reduced : {picture->reduced_2, picture->reduced_4, picture->reduced_8}) {
    if (!reduced || !reduced->image) continue;
    const int span = 64 / reduced->factor;
    prefetch_rows(*reduced->image, span * col + 1, span * row + 1, span, span);
  }
}

// The per-tile records a tile's composition and finish read and write.
void prefetch_records(Pic* picture, int col, int row) {
  if (picture->show_current_only) return;
  picture->root->prefetch_records(col, row);
  __builtin_prefetch(&picture->tiles_info->at(col, row), 1);
}

// Touches the tile's own records and image pixels only (the reduced copies
// read nothing outside the tile), so tasks may finish different tiles at once.
void finish_tile(Pic* picture, int col, int row) {
  c_pic_tile_info& info = picture->tiles_info->at(col, row);
  info.dirty = 0;
  info.composite_counter++;
  if (!info.written) {
    info.written = 1;
    picture->unwritten_tiles.fetch_sub(1, std::memory_order_release);
  }
  // The reduced copies refresh the tile from the next larger image, so the
  // half first: the quarter is made from it, the eighth from the quarter.
  for (c_dib_cache* reduced : {picture->reduced_2, picture->reduced_4, picture->reduced_8})
    if (reduced) reduced->update_tile(col, row);
}

// Work the calling thread does before tiles are composed elsewhere: the
// render caches are current.
void prepare_node(Pic* picture, LayerNode* node, const std::vector<int>& tiles) {
  if (Layer* layer = node->layer) {
    if (layer->image->cache->columns > 0)
      for (int index : tiles)
        layer->get_render_tile(index % picture->tile_cols, index / picture->tile_cols);
  }
  for (int i = 0; i < node->level.size(); i++) prepare_node(picture, node->level[i], tiles);
  for (int i = 0; i < node->clipped.size(); i++) prepare_node(picture, node->clipped[i], tiles);
}

// Hands out a pass's tiles to its threads. Tiles side by side in a row share
// cache lines: the image rows and reduced-copy cells at their common edge, and
// their records in every layer's, the picture's and the reduced copies'
// per-tile tables. Dealt one by one, neighbours went to different threads at
// the same moment and those lines moved between cores for every tile: on two
// threads, writing the image and the reduced copies took twice its one-thread
// time. So each share owns a range of neighbouring tiles and takes them one at
// a time from its front; a share whose range is done takes the back half of
// the largest range left, which its owner, still working from the front,
// never reaches. A thread that loses its processor for a while (another
// process on a machine whose every core the pass uses) so holds up the pass by
// the one tile it was composing: the rest of its range goes to the others.
class c_tile_shares {
public:
  c_tile_shares(int count, int shares) : shares(std::max(shares, 1)), ranges(new range[size_t(this->shares)]) {
    for (int i = 0; i < this->shares; i++)
      ranges[i].span.store(pack(uint32_t(int64_t(count) * i / this->shares),
                                uint32_t(int64_t(count) * (i + 1) / this->shares)),
                           std::memory_order_relaxed);
  }

  // The next tile for share me; false once every tile is taken. next is the
  // tile its range would give after this one, or −1.
  bool take(int me, int& tile, int& next) {
    for (;;) {
      uint64_t span = ranges[me].span.load(std::memory_order_acquire);
      while (front(span) < back(span)) {
        if (ranges[me].span.compare_exchange_weak(span, pack(front(span) + 1, back(span)),
                                                  std::memory_order_acq_rel)) {
          tile = int(front(span));
          next = front(span) + 1 < back(span) ? tile + 1 : -1;
          return true;
        }
      }
      if (!steal(me)) return false;
    }
  }

private:
  // One share's range [front, back) in a word, front in the low half.
  struct alignas(64) range {
    std::atomic<uint64_t> span{0};
  };
  static uint64_t pack(uint32_t front, uint32_t back) { return uint64_t(back) << 32 | front; }
  static uint32_t front(uint64_t span) { return uint32_t(span); }
  static uint32_t back(uint64_t span) { return uint32_t(span >> 32); }

  // Moves the back half of the largest other range (all of a range of one
  // tile) into share me's, which is empty; false when every range is.
  bool steal(int me) {
    for (;;) {
      int victim = -1;
      uint32_t most = 0;
      uint64_t seen = 0;
      for (int k = 1; k < shares; k++) {
        const int i = (me + k) % shares;
        const uint64_t span = ranges[i].span.load(std::memory_order_acquire);
        if (front(span) < back(span) && back(span) - front(span) > most)
          victim = i, most = back(span) - front(span), seen = span;
      }
      if (victim < 0) return false;
      const uint32_t mid = front(seen) + most / 2;
      if (ranges[victim].span.compare_exchange_strong(seen, pack(front(seen), mid), std::memory_order_acq_rel)) {
        ranges[me].span.store(pack(mid, back(seen)), std::memory_order_release);
        return true;
      }
    }
  }

  const int shares;
  std::unique_ptr<range[]> ranges;
};

// One thread's share of a pass: takes runs of tiles until none is left. Its
// tile manager is its own; the pass hands the free blocks to the picture's
// manager afterwards. Each share on cache lines of its own: the manager's
// free lists change with every clip group, and the shares are made one after
// another on the heap.
class alignas(64) c_compose_tiles : public c_task {
public:
  c_compose_tiles(Pic* picture, const std::vector<int>* tiles, c_tile_shares* shares, int share, bool write)
      : picture(picture), tiles(tiles), shares(shares), share(share), write(write) {
    keep = 1;
  }

  void run() override {
    c_compose_env env;
    env.mgr = &mgr;
    env.rendered = true;
    t_tile<64, pixel_bytes> scratch;
    mgr.alloc_tile(&scratch);
    try {
      bool prefetched = false;  // the tile's records were asked for with the last tile
      for (int i, next; shares->take(share, i, next);) {
        const int col = (*tiles)[i] % picture->tile_cols, row = (*tiles)[i] / picture->tile_cols;
        if (!prefetched) prefetch_records(picture, col, row);
        if (write) prefetch_tile_images(picture, col, row);
        compose_tile(picture, env, &scratch, col, row);
        // The next tile's records arrive while this one is written out.
        prefetched = next >= 0;
        if (prefetched)
          prefetch_records(picture, (*tiles)[next] % picture->tile_cols, (*tiles)[next] / picture->tile_cols);
        if (!write) continue;
        // The tile's records and its share of the reduced copies belong to
        // this tile alone, so they are brought up to date here while the
        // composed rows are still in the cache, not by the caller afterwards.
        write_tile(picture, &scratch, col, row);
        finish_tile(picture, col, row);
      }
    } catch (...) {
      mgr.release_tile(&scratch);
      throw;
    }
    mgr.release_tile(&scratch);
  }

  // Raw blocks for the scratch tiles of a tile's composition, taken from the
  // picture's free list before the batch (on the calling thread), so that
  // workers do not go to the heap once the picture has composed before.
  void stock_from(TileMgr* from) {
    for (int k = 0; k < scratch_stock && !from->free_raw.empty(); k++) {
      mgr.free_raw.push_back(from->free_raw.back());
      from->free_raw.pop_back();
    }
  }

  // The free blocks move to the picture's manager.
  void hand_back(TileMgr* to) {
    for (auto* list : {&mgr.free_raw, &mgr.free_bits, &mgr.free_alpha}) {
      ptrvector<unsigned char>& into = list == &mgr.free_raw    ? to->free_raw
                                       : list == &mgr.free_bits ? to->free_bits
                                                                : to->free_alpha;
      for (int k = 0; k < list->size(); k++) into.push_back((*list)[k]);
      list->resize(0);
    }
  }

  // The composite, a clip group, a layer's floating and masked views, and one
  // more level.
  static constexpr int scratch_stock = 5;
  TileMgr mgr;
  Pic* picture;
  const std::vector<int>* tiles;
  c_tile_shares* shares;
  int share;
  bool write;
};

// Whether some layer holds pixels at the tile (a raster tile with a block, or
// a vector object over it). Where none does the composite is the background.
bool tile_has_pixels(Pic* picture, int col, int row) {
  for (int i = 0; i < picture->get_layer_count(); i++)
    if (LayerImage* image = picture->get_layer(i)->image; image && image->tile_has_content(col, row)) return true;
  return false;
}

// Fills the tile's pixels in a reduced copy with the background: what
// c_dib_cache::update_tile would reduce a composite that is all background to,
// the mean of equal pixels being the pixel. For a tile inside the canvas: one
// on its last column or row also reduces frame pixels.
void fill_reduced_tile(Pic* picture, c_dib_cache* reduced, int col, int row) {
  const int span = 64 / reduced->factor, x0 = span * col, y0 = span * row;
  if (!reduced->image || !reduced->image->bits || x0 + span + 1 > reduced->image->width ||
      y0 + span + 1 > reduced->image->height)
    throw_error("error");
  uint8_t bgra[4];
  pixel_format::to_bgra(bgra, t_tile_r<64, pixel_bytes>(&picture->background).data);
  for (int y = y0; y < y0 + span; y++) {
    unsigned char* out = reduced->image->get_ptr(x0 + 1, y + 1);
    for (int x = 0; x < span; x++, out += 3) out[0] = bgra[0], out[1] = bgra[1], out[2] = bgra[2];
  }
}

// The layers that hold pixels at the tile: what composing it costs, in
// tiles of one layer.
int layers_at_tile(Pic* picture, int col, int row) {
  int layers = 0;
  for (int i = 0; i < picture->get_layer_count(); i++)
    if (LayerImage* image = picture->get_layer(i)->image; image && image->tile_has_content(col, row)) layers++;
  return layers;
}

// The tiles where some layer holds pixels (index col + row × tile_cols), in
// slices of neighbouring tiles of at most about `slice_work` tiles of one
// layer's work each (a tile counts once for every layer with pixels there).
// `between`, when given, is called before each run of 4096 tiles looked over
// (a canvas of 30000 × 30000 has 220 000, each looked for in every layer).
std::vector<std::vector<int>> tile_slices(Pic* picture, int slice_work, const std::function<void()>& between) {
  const int count = picture->tile_cols * picture->tile_rows;
  std::vector<std::vector<int>> slices;
  int work = 0;
  for (int t = 0; t < count; t++) {
    if (between && t % 4096 == 0) between();
    const int layers = layers_at_tile(picture, t % picture->tile_cols, t / picture->tile_cols);
    if (layers == 0) continue;
    if (slices.empty() || work >= slice_work) {
      slices.emplace_back();
      work = 0;
    }
    slices.back().push_back(t);
    work += layers;
  }
  return slices;
}

}  // namespace

void write_tile_row(c_dib24* image, int x, int y, int width, int height, const uint8_t* row) {
  if (y < 0 || y >= height || x >= width || x + 64 < 0) return;
  const int from = std::max(x, 0), to = std::min(width, x + 64);
  if (from >= to) return;
  unsigned char* out = image->get_ptr(from + 1, y + 1);
  const uint8_t* in = row + (from - x) * pixel_bytes;
  if constexpr (pixel_bytes == 4) {
    pack_bgr_row(out, in, to - from);  // B, G, R, A pixels
  } else {
    for (int px = from; px < to; px++, in += pixel_bytes, out += 3) {
      uint8_t bgra[4];  // a grey pixel goes out as B = G = R
      pixel_format::to_bgra(bgra, in);
      out[0] = bgra[0];
      out[1] = bgra[1];
      out[2] = bgra[2];
    }
  }
}

void compose_current_only(Pic* picture, t_tile<64, pixel_bytes>* scratch, int col, int row, TileMgr* mgr) {
  Layer* layer = picture->current_layer;
  if (!layer) return;
  t_tile<64, pixel_bytes>* tile = rendered_tile(layer, col, row);
  if (!t_tile<64, pixel_bytes>::has_data(tile)) tile = layer->get_tile(col, row);
  // A floating selection over the layer shows with it, as in the whole
  // composite: its pixels are the layer's, lifted while they move.
  c_scratch_tile floated(mgr);
  tile = lay_floats_over(picture, layer, tile, col, row, mgr, &floated.tile);
  t_tile_r<64, pixel_bytes> in(tile);
  if (!in.data) return;
  t_tile_w<64, pixel_bytes> out(scratch);
  blend_normal(out.data, in.data, in.data + pixel_format::alpha, pixel_bytes, 64 * 64);
}

void compose_picture_tiles(Pic* picture, const std::vector<int>& tiles, c_task_mgr* pool,
                           bool write) {
  if (!picture->root) picture->rebuild_layer_tree();
  if (tiles.empty()) return;
  prepare_node(picture, picture->root, tiles);
  if (picture->show_current_only && picture->current_layer)
    for (int index : tiles)
      picture->current_layer->get_render_tile(index % picture->tile_cols,
                                              index / picture->tile_cols);

  // A shifted image would put a tile's rows under its neighbours' cells of
  // the reduced copies, which tasks finish at the same time.
  if (picture->flat_offset_x != 0 || picture->flat_offset_y != 0) pool = nullptr;
  const int count = pool ? std::max(1, std::min<int>(pool->worker_count + 1, int(tiles.size()))) : 1;
  c_tile_shares shares(int(tiles.size()), count);
  std::vector<std::unique_ptr<c_compose_tiles>> tasks;
  for (int i = 0; i < count; i++) {
    tasks.push_back(std::make_unique<c_compose_tiles>(picture, &tiles, &shares, i, write));
    tasks.back()->stock_from(picture->tile_mgr);
  }
  struct hand_back_guard {
    std::vector<std::unique_ptr<c_compose_tiles>>& tasks;
    TileMgr* to;
    ~hand_back_guard() {
      for (auto& task : tasks) task->hand_back(to);
    }
  } guard{tasks, picture->tile_mgr};
  if (pool) {
    for (auto& task : tasks) pool->add_task(task.get());
    pool->run();
  } else {
    tasks[0]->run();
  }
}

void Pic::recompose_tile(int col, int row, int mask) {
  std::lock_guard<std::mutex> hold(compose_lock);
  if (!root) rebuild_layer_tree();
  if (col < 0 || row < 0 || col >= tile_cols || row >= tile_rows) return;
  if (!(tiles_info->at(col, row).dirty & mask)) return;
  c_compose_env env;
  env.mgr = tile_mgr;
  // Inside a running batch (a c_pic_update task) the runs are painted inline.
  env.pool = get_task_mgr("blend");
  if (env.pool && env.pool->running) env.pool = nullptr;
  t_tile<64, pixel_bytes> scratch;
  tile_mgr->alloc_tile(&scratch);
  try {
    if (show_current_only && current_layer) current_layer->get_render_tile(col, row);
    compose_tile(this, env, &scratch, col, row);
    write_tile(this, &scratch, col, row);
  } catch (...) {
    tile_mgr->release_tile(&scratch);
    throw;
  }
  tile_mgr->release_tile(&scratch);
  finish_tile(this, col, row);
}

void Pic::compose_unwritten(int x0, int y0, int x1, int y1, int factor) {
  if (unwritten_tiles.load(std::memory_order_acquire) == 0) return;
  const int c0 = std::max(0, x0) / 64, r0 = std::max(0, y0) / 64;
  const int c1 = std::min(tile_cols, (std::min(x1, width) + 63) / 64);
  const int r1 = std::min(tile_rows, (std::min(y1, height) + 63) / 64);
  c_dib_cache* const reduced = factor == 2 ? reduced_2 : factor == 4 ? reduced_4 : factor == 8 ? reduced_8 : nullptr;
  std::lock_guard<std::mutex> hold(compose_lock);
  std::vector<int> tiles;
  for (int row = r0; row < r1; row++)
    for (int col = c0; col < c1; col++) {
      c_pic_tile_info& info = tiles_info->at(col, row);
      if (info.written) continue;
      // A dirty tile may have held pixels, or another background, when its
      // level was filled: it is composed.
      if (reduced && !info.dirty && col + 1 < tile_cols && row + 1 < tile_rows && !tile_has_pixels(this, col, row)) {
        if (!(info.filled_levels & factor)) fill_reduced_tile(this, reduced, col, row);
        info.filled_levels = uint8_t(info.filled_levels | factor);
        continue;
      }
      tiles.push_back(col + row * tile_cols);
    }
  if (tiles.empty()) return;
  c_task_mgr* pool = get_task_mgr("blend");
  if (pool && pool->running) pool = nullptr;
  compose_picture_tiles(this, tiles, pool);
}

void Pic::compose_up_to_date(int x0, int y0, int x1, int y1) {
  const int c0 = std::max(0, x0) / 64, r0 = std::max(0, y0) / 64;
  const int c1 = std::min(tile_cols, (std::min(x1, width) + 63) / 64);
  const int r1 = std::min(tile_rows, (std::min(y1, height) + 63) / 64);
  std::lock_guard<std::mutex> hold(compose_lock);
  std::vector<int> tiles;
  for (int row = r0; row < r1; row++)
    for (int col = c0; col < c1; col++) {
      const c_pic_tile_info& info = tiles_info->at(col, row);
      // A tile a stroke is being painted on has lent its layer tile to the
      // pending record: composed now it would show a hole. The stroke's end
      // marks it again.
      if (info.written && pending_paint && paper->tiles_info->at(col, row).state == 1) continue;
      if (info.dirty || !info.written) tiles.push_back(col + row * tile_cols);
    }
  if (tiles.empty()) return;
  c_task_mgr* pool = get_task_mgr("blend");
  if (pool && pool->running) pool = nullptr;
  compose_picture_tiles(this, tiles, pool);
}

void recompose_all(Pic* picture, int mask) {
  merge_paper_into_layer(picture);
  if (!picture->root) picture->rebuild_layer_tree();
  std::vector<int> tiles;
  for (int row = 0; row < picture->tile_rows; row++)
    for (int col = 0; col < picture->tile_cols; col++)
      if (picture->tiles_info->at(col, row).dirty & mask)
        tiles.push_back(col + row * picture->tile_cols);
  compose_picture_tiles(picture, tiles, get_task_mgr("blend"));
}

void Pic::invalidate_all() {
  recompose_all(this, 2);
  for_each_listener([](PicListener* l) { l->picture_invalidated(); });
}

int compose_loaded_picture(Pic* picture, const std::function<void()>& between) {
  if (!picture->root) picture->rebuild_layer_tree();
  // A tile where no layer has pixels stays unwritten, as in a new picture,
  // until a view shows it (compose_unwritten): a large canvas with small
  // layers costs what its layers cover, not its whole flattened image.
  // Without `between`, one slice of them all; with it, slices of 256 tiles
  // of one layer: some tens of milliseconds each for the pool where the
  // flattened image is first written, on a loaded virtual machine, however
  // many layers cover the canvas; the pool's start and end per slice cost
  // little beside them.
  const std::vector<std::vector<int>> slices =
      tile_slices(picture, between ? 256 : std::numeric_limits<int>::max(), between);
  c_task_mgr* pool = get_task_mgr("blend");
  auto pass = [&](bool write) {
    for (const std::vector<int>& slice : slices) {
      if (between) between();
      compose_picture_tiles(picture, slice, pool, write);
    }
  };
  const uint32_t start = timeGetTime();
  pass(false);
  const int elapsed = int(timeGetTime() - start);
  get_dprinter().puts("blend time:" + std::to_string(elapsed));
  pass(true);
  return elapsed;
}

void Pic::set_background_color(Rgb color) {
  {
    t_tile_w<64, pixel_bytes> view(&background);
    for (int i = 0; i < 64 * 64; i++) put_background(view.data + pixel_bytes * i, color);
  }
  mark_all_tiles();
  recompose_all(this, 2);
}

void Pic::end_stroke() { merge_paper_into_layer(this); }

void Pic::set_command(int id, c_command_watcher* object) {
  if (!object && recorder && is_recording_enabled(this)) recorder->set_command(id);
  if (id != 0) {
    if (command_object) {
      c_command_watcher* previous = command_object;
      command_object = nullptr;
      command_id = 0;
      previous->next_command(id, object);
    } else if (command_id != 0 && command_id != id) {
      command_id = 0;
    }
  }
  command_id = id;
  command_object = object;
}

namespace {

// One work-surface tile going into its layer tile: the pixel conversion, the
// part of a stroke's end that the pool shares out.
struct merge_job {
  t_tile<64, pixel_bytes>* tile;
  const t_tile<64, pixel_bytes>* before;  // the alpha to keep, when the layer preserves it
  int col, row;
};

// Tasks that take the jobs one by one from a shared index. Each job writes
// its own layer tile and reads its own tile of the work surface.
class c_merge_tiles : public c_task {
public:
  c_merge_tiles(c_paper* paper, const std::vector<merge_job>* jobs, std::atomic<size_t>* next, bool masked)
      : paper_(paper), jobs_(jobs), next_(next), masked_(masked) {
    keep = 1;
  }
  void run() override {
    for (size_t i; (i = next_->fetch_add(1, std::memory_order_relaxed)) < jobs_->size();) {
      const merge_job& job = (*jobs_)[i];
      if (masked_)
        paper_->store_tile_masked(job.tile, job.col * 64, job.row * 64, job.before);
      else
        paper_->store_tile(job.tile, job.col * 64, job.row * 64);
    }
  }

private:
  c_paper* paper_;
  const std::vector<merge_job>* jobs_;
  std::atomic<size_t>* next_;
  bool masked_;
};

// Below this many tiles a stroke's end converts them on the calling thread:
// handing them to the pool costs more than it saves.
constexpr size_t pool_merge_tiles = 4;

}  // namespace

void merge_paper_into_layer(Pic* picture) {
  if (picture->mask_mode) {
    merge_paper_into_mask(picture);
    return;
  }
  Layer* layer = picture->current_layer;
  if (!layer) return;
  c_paper* paper = picture->paper;
  const bool masked = !picture->merge_with_opacity && layer->preserve_transparency;
  // The tiles the stroke touched get their layer tiles here, in order; the
  // conversions, each of its own tile, may then run on the pool.
  std::vector<merge_job> jobs;
  for (int row = 0; row < picture->tile_rows; row++) {
    for (int col = 0; col < picture->tile_cols; col++) {
      if (paper->tiles_info->at(col, row).state != 1) continue;
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      if (!tile->data) {
        picture->tile_mgr->alloc_tile(tile);
        // A plain store writes every byte of a raw tile: clearing it first
        // would only be more memory traffic.
        if (masked || tile->kind != tile_kind_full) fill_tile(tile, 0, 0, 0, 0);
      }
      // Every pixel keeps the alpha it had before the stroke where the layer
      // preserves its transparency.
      const t_tile<64, pixel_bytes>* before =
          masked && picture->pending_paint ? picture->pending_paint->tiles->tile_at(col, row) : nullptr;
      jobs.push_back({tile, before, col, row});
    }
  }
  if (jobs.empty()) return;
  std::atomic<size_t> next{0};
  c_task_mgr* pool = jobs.size() >= pool_merge_tiles ? get_task_mgr("blend") : nullptr;
  if (pool && pool->running) pool = nullptr;
  const size_t count = pool ? std::min<size_t>(size_t(pool->worker_count) + 1, jobs.size()) : 1;
  std::vector<std::unique_ptr<c_merge_tiles>> tasks;
  for (size_t i = 0; i < count; i++) tasks.push_back(std::make_unique<c_merge_tiles>(paper, &jobs, &next, masked));
  if (pool) {
    for (auto& task : tasks) pool->add_task(task.get());
    pool->run();
  } else {
    tasks[0]->run();
  }
  for (const merge_job& job : jobs) {
    if (picture->merge_with_opacity) blend_stroke_opacity(picture, job.col, job.row);
    paper->tiles_info->at(job.col, job.row).state = 2;
    c_pic_tile_info& info = picture->tiles_info->at(job.col, job.row);
    info.content_counter++;
    info.dirty = 3;
    layer->mark_tile_changed(job.col, job.row, 1);
  }
}

void merge_paper_into_mask(Pic* picture) {
  Layer* layer = picture->current_layer;
  if (!layer) return;
  c_paper* paper = picture->paper;
  for (int row = 0; row < picture->tile_rows; row++) {
    for (int col = 0; col < picture->tile_cols; col++) {
      c_paper_tile_info& state = paper->tiles_info->at(col, row);
      if (state.state != 1) continue;
      if (!layer->mask) layer->mask = new LayerMask(layer);
      t_tile<64, 1>* tile = layer->mask->tiles->tile_at(col, row);
      if (!tile->data) {
        picture->mask_tile_mgr->alloc_tile(tile);
        fill_mask_tile(tile, 0);
      }
      paper->store_mask_tile(tile, col * 64, row * 64);
      state.state = 2;
      c_pic_tile_info& info = picture->tiles_info->at(col, row);
      info.content_counter++;
      info.dirty = 3;
      layer->mark_tile_changed(col, row, 1);
    }
  }
}

void blend_stroke_opacity(Pic* picture, int col, int row) {
  c_stroke_brush* brush = get_stroke_brush();
  if (brush) picture->merge_opacity = brush->ps_opacity();
  if (!picture->pending_paint || !picture->current_layer) return;
  Layer* layer = picture->current_layer;
  const int o = picture->merge_opacity;
  const int kernel = brush ? brush->kernel() : stroke_kernel_normal;
  t_tile<64, pixel_bytes>* now = layer->get_tile(col, row);
  const t_tile<64, pixel_bytes>* before = picture->pending_paint->tiles->tile_at(col, row);
  if (!t_tile<64, pixel_bytes>::has_data(now)) return;
  t_tile_w<64, pixel_bytes> n(now);
  const int count = 64 * 64;
  if (t_tile<64, pixel_bytes>::has_data(before)) {
    t_tile_r<64, pixel_bytes> s(before);
    if (kernel == stroke_kernel_multiply)
      stroke_opacity_multiply(n.data, s.data, count, o);
    else if (kernel == stroke_kernel_screen)
      stroke_opacity_screen(n.data, s.data, count, o);
    else
      stroke_opacity_normal(n.data, s.data, count, o);
    if (layer->preserve_transparency)
      for (int i = 0; i < count; i++) n.data[bpp * i + alpha] = s.data[bpp * i + alpha];
    return;
  }
  // The tile was empty before the stroke.
  if (layer->preserve_transparency) {
    for (int i = 0; i < count; i++) n.data[bpp * i + alpha] = 0;
  } else if (kernel == stroke_kernel_multiply) {
    stroke_opacity_multiply(n.data, nullptr, count, o);
  } else if (kernel == stroke_kernel_screen) {
    stroke_opacity_screen(n.data, nullptr, count, o);
  } else {
    for (int i = 0; i < count; i++) n.data[bpp * i + alpha] = uint8_t((n.data[bpp * i + alpha] * o) >> 8);
  }
}

}  // namespace paint
