// Exporting an 8000 × 6000 painted picture's flattened image as JPEG
// (quality 90, 4:2:0) and PNG, against libvips saving the same pixels with
// the same settings on one thread, in the same run. The ratio of each pair
// is the counter "vs_vips" of our benchmark (1.0 = as fast).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/dib.h"
#include "base/services.h"
#include "formats/image_export.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "picture/pic_compose.h"
#include "raster/services.h"
#include "raster/tile_view.h"

#ifdef KV_HAVE_VIPS
#include <vips/vips.h>
#endif

using namespace paint;

namespace {

constexpr int kWidth = 8000, kHeight = 6000;

struct fixture {
  c_services services;
  std::unique_ptr<Pic> pic;
  std::string folder;

  fixture() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    pic = std::make_unique<Pic>(get_tile_mgr(), kWidth, kHeight);
    Layer* layer = pic->layers->new_layer(0);
    // A painted page: smooth gradients with strokes of noise-free texture.
    for (int row = 0; row < pic->tile_rows; row++)
      for (int col = 0; col < pic->tile_cols; col++) {
        t_tile<64, 4>* tile = layer->get_tile(col, row);
        get_tile_mgr()->alloc_tile(tile);
        t_tile_w<64, 4> view(tile);
        for (int y = 0; y < 64; y++)
          for (int x = 0; x < 64; x++) {
            int cx = col * 64 + x, cy = row * 64 + y;
            uint8_t* p = view.data + (y * 64 + x) * 4;
            p[0] = uint8_t(cx / 32 + ((cx * cy) >> 12));
            p[1] = uint8_t(cy / 24);
            p[2] = uint8_t(200 - ((cx + cy) & 63));
            p[3] = uint8_t((cx / 97 + cy / 89) % 5 ? 255 : 160);
          }
      }
    pic->current_layer = layer;
    pic->rebuild_layer_tree();
    pic->mark_all_tiles();
    recompose_all(pic.get(), 3);
    folder = (std::filesystem::temp_directory_path() / "kv_image_export_bench").string();
    std::filesystem::create_directories(folder);
  }
  ~fixture() { std::filesystem::remove_all(folder); }
};

fixture& shared() {
  static fixture f;
  return f;
}

#ifdef KV_HAVE_VIPS
// vips saving the flattened pixels (R, G, B from our B, G, R) on one thread.
double vips_seconds(const std::string& file, bool jpeg) {
  fixture& f = shared();
  static std::vector<uint8_t> rgb;
  if (rgb.empty()) {
    rgb.resize(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; y++) {
      const uint8_t* in = f.pic->flat_image->get_ptr(1, y + 1);
      uint8_t* out = rgb.data() + size_t(y) * kWidth * 3;
      for (int x = 0; x < kWidth; x++) out[x * 3] = in[x * 3 + 2], out[x * 3 + 1] = in[x * 3 + 1], out[x * 3 + 2] = in[x * 3];
    }
  }
  auto start = std::chrono::steady_clock::now();
  VipsImage* image = vips_image_new_from_memory(rgb.data(), rgb.size(), kWidth, kHeight, 3, VIPS_FORMAT_UCHAR);
  int r = jpeg ? vips_jpegsave(image, file.c_str(), "Q", 90, "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON, nullptr)
               : vips_pngsave(image, file.c_str(), "compression", 6, "filter", VIPS_FOREIGN_PNG_FILTER_ALL, nullptr);
  g_object_unref(image);
  if (r != 0) return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
#endif

void run(benchmark::State& state, const char* ext) {
  fixture& f = shared();
  const std::string file = f.folder + "/out" + ext;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!save_picture_image_full(file, f.pic.get(), 90)) state.SkipWithError("save failed");
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
#ifdef KV_HAVE_VIPS
    state.PauseTiming();
    theirs += vips_seconds(f.folder + "/vips" + ext, std::strcmp(ext, ".jpg") == 0);
    state.ResumeTiming();
#endif
  }
  state.counters["bytes"] = double(std::filesystem::file_size(file));
  if (theirs > 0) state.counters["vs_vips"] = ours / theirs;
}

void BM_export_jpeg(benchmark::State& state) { run(state, ".jpg"); }
void BM_export_png(benchmark::State& state) { run(state, ".png"); }

}  // namespace

BENCHMARK(BM_export_jpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_export_png)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
#ifdef KV_HAVE_VIPS
  setenv("VIPS_CONCURRENCY", "1", 1);
  if (VIPS_INIT(argv[0])) return 1;
  vips_concurrency_set(1);
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
