// The memory of writing a picture whose selection floats, as the auto-save
// writes it: a 10000 × 10000 picture with one layer painted all over, an
// 8000 × 8000 selection of it lifted and moved by (300, 200) (or, for
// comparison, no selection floating), written as PSD to a file. Each row runs
// in a child process of its own, so that its figures are its own.
//
// Counters, in MiB of the child's resident memory: picture_MiB, what it
// holds once the picture is made, lifted, moved and composed (the start of
// the write); floating_MiB, the floating selection's tiles; write_peak_MiB,
// the peak while writing above picture_MiB; after_MiB, what is resident
// after the write above picture_MiB; and listed_after, the blocks the tile
// manager lists as free after the write beyond those it listed before.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/files/stream.h"
#include "base/services.h"
#include "formats/psd_saver.h"
#include "picture/image_object.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/streams.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

using namespace paint;

namespace {

constexpr int side = 10000, selected = 8000;

// A /proc/self/status field in MiB.
double status_mib(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return double(std::stoll(line.substr(std::strlen(field)))) / 1024;
  return 0;
}

// The peak resident size starts again from the resident size.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Raw tiles all over the layer: a colour by tile and row, opaque, so that the
// rows pack well and the file stays small.
void paint_all_over(Pic* pic, Layer* layer) {
  for (int row = 0; row < pic->tile_rows; row++)
    for (int col = 0; col < pic->tile_cols; col++) {
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      get_tile_mgr()->alloc_tile(tile);
      t_tile_w<64, pixel_bytes> view(tile);
      for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
          uint8_t* p = view.data + (y * 64 + x) * pixel_bytes;
          std::memset(p, (col * 7 + row * 3 + y) & 0xFF, pixel_bytes);
          p[pixel_bytes - 1] = 255;
        }
    }
}

struct figures {
  double picture = 0, floating = 0, peak = 0, after = 0, listed = 0;
};

// In the child: the picture, the write, the figures.
figures measure(bool floating, const std::string& path) {
  figures f;
  auto pic = std::make_unique<Pic>(get_tile_mgr(), side, side);
  Layer* layer = pic->layers->new_layer(0);
  pic->rebuild_layer_tree();
  pic->current_layer = layer;
  paint_all_over(pic.get(), layer);
  if (floating) {
    c_bitmap_shift<unsigned char>* mask = pic->get_selection_mask();
    const int from = (side - selected) / 2;
    for (int y = from; y < from + selected; y++) std::memset(mask->row(y) + from, 255, selected);
    pic->paper->mask_changed(from, from, selected, selected);
    pic->has_selection = 1;
    pic->commit_layer_op();
    pic->set_object_bounds(300, 200);
    int tiles = 0;
    for (int i = 0; i < pic->floating->tiles->columns * pic->floating->tiles->rows; i++)
      tiles += pic->floating->tiles->tiles[i].data ? 1 : 0;
    f.floating = double(tiles) * TileMgr::raw_alloc / (1 << 20);
  }
  pic->compose_unwritten();
  TileMgr* mgr = get_tile_mgr();
  const TileMgr::free_counts listed = mgr->listed();
  f.picture = status_mib("VmRSS:");
  reset_peak();
  {
    c_write_stream s(new TFileStream(path, fmCreate));
    save_psd(pic.get(), &s);
    s.flush();
  }
  f.peak = status_mib("VmHWM:") - f.picture;
  f.after = status_mib("VmRSS:") - f.picture;
  f.listed = double(mgr->free_raw.size() - listed.raw + mgr->free_bits.size() - listed.bits +
                    mgr->free_alpha.size() - listed.alpha);
  return f;
}

void BM_floating_save_memory(benchmark::State& state) {
  const bool floating = state.range(0) != 0;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("kv_floating_save_" + std::to_string(getpid()) + ".psd")).string();
  auto* shared = static_cast<figures*>(
      mmap(nullptr, sizeof(figures), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (shared == MAP_FAILED) {
    state.SkipWithError("no shared page");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      c_services services;
      add_raster_services(services);
      services.add(std::make_unique<c_mode_flags>());
      *shared = measure(floating, path);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the child failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["picture_MiB"] = shared->picture;
  state.counters["floating_MiB"] = shared->floating;
  state.counters["write_peak_MiB"] = shared->peak;
  state.counters["after_MiB"] = shared->after;
  state.counters["listed_after"] = shared->listed;
  munmap(shared, sizeof(figures));
  std::filesystem::remove(path);
}

BENCHMARK(BM_floating_save_memory)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
