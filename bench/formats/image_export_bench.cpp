// Exporting an 8000 × 6000 painted picture's flattened image as JPEG
// (quality 90, 4:2:0, accurate DCT) and PNG (zlib level 6, adaptive filters),
// against the peers doing the same work on one thread in the same run:
// libvips saving the same pixels with the same settings (counter "vs_vips"),
// and for JPEG also libturbojpeg compressing the flattened rows in place and
// writing the file (counter "vs_tj"; the same encoder settings as ours, so the
// same entropy-coded bytes). 1.0 = as fast; each peer is timed only when its
// development package was found at configure time.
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
#ifdef KV_HAVE_TURBOJPEG
#include <cstdio>
#include <turbojpeg.h>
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

#ifdef KV_HAVE_TURBOJPEG
// libturbojpeg compressing the flattened image's rows where they lie (bottom-up
// BGR with a one-pixel frame) and writing the file; 0 on failure.
double turbojpeg_seconds(const std::string& file) {
  fixture& f = shared();
  const c_dib_view& flat = *f.pic->flat_image;
  auto start = std::chrono::steady_clock::now();
  tjhandle tj = tjInitCompress();
  if (!tj) return 0;
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // The last picture row is the lowest in memory.
  const int r = tjCompress2(tj, flat.get_ptr(1, kHeight), kWidth, flat.stride, kHeight, TJPF_BGR, &jpeg, &size,
                            TJSAMP_420, 90, TJFLAG_BOTTOMUP | TJFLAG_ACCURATEDCT);
  bool ok = r == 0;
  if (ok) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ok = out && std::fwrite(jpeg, 1, size, out) == size;
    if (out) ok = std::fclose(out) == 0 && ok;
  }
  tjFree(jpeg);
  tjDestroy(tj);
  if (!ok) return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
#endif

void run(benchmark::State& state, const char* ext) {
  fixture& f = shared();
  const std::string file = f.folder + "/out" + ext;
  [[maybe_unused]] const bool jpeg = std::strcmp(ext, ".jpg") == 0;
  double ours = 0, vips = 0, tj = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!save_picture_image_full(file, f.pic.get(), 90)) state.SkipWithError("save failed");
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
#ifdef KV_HAVE_VIPS
    vips += vips_seconds(f.folder + "/vips" + ext, jpeg);
#endif
#ifdef KV_HAVE_TURBOJPEG
    if (jpeg) tj += turbojpeg_seconds(f.folder + "/tj.jpg");
#endif
    state.ResumeTiming();
  }
  state.counters["bytes"] = double(std::filesystem::file_size(file));
  if (vips > 0) state.counters["vs_vips"] = ours / vips;
  if (tj > 0) {
    state.counters["vs_tj"] = ours / tj;
    state.counters["tj_bytes"] = double(std::filesystem::file_size(f.folder + "/tj.jpg"));
  }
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
