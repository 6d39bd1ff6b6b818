// Saving the reader benchmark's picture, to memory and to a file (plainly and
// through the document commit with its backup); then opening and saving a realistic
// layered picture as PSD and .kvi: 2480 × 3508
// (A4 at 300 dpi) with a paper layer painted all over, a line-art layer of
// strokes over most of the page, a one-bit tone layer, two smaller colour
// layers (one with a mask) and a folder. Counters: the file size in bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>
#include <string>

#include "base/services.h"
#include "base/files/stream.h"
#include "base/files/write_stream_temp.h"
#include "formats/kvi.h"
#include "formats/psd_loader.h"
#include "formats/psd_saver.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/layer_mask.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/streams.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

using namespace paint;

namespace {

constexpr int kWidth = 2480, kHeight = 3508;

template <class F>
void paint_layer(Layer* layer, F f) {
  Pic* pic = layer->picture;
  alignas(16) static uint8_t px[64 * 64 * 4];
  for (int row = 0; row < pic->tile_rows; row++)
    for (int col = 0; col < pic->tile_cols; col++) {
      bool any = false;
      for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
          uint8_t* p = px + (y * 64 + x) * 4;
          int cx = col * 64 + x, cy = row * 64 + y;
          std::memset(p, 0, 4);
          if (pic->contains_point(cx, cy)) f(cx, cy, p);
          any |= p[3] != 0;
        }
      if (!any) continue;
      t_tile<64, 4>* tile = layer->get_tile(col, row);
      get_tile_mgr()->alloc_tile(tile);
      t_tile_w<64, 4> view(tile);
      std::memcpy(view.data, px, sizeof px);
    }
}

std::unique_ptr<Pic> make_picture() {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), kWidth, kHeight);
  for (int i = 0; i < 6; i++) pic->layers->new_layer(i);
  std::mt19937 rng(7);
  // Paper: a soft gradient with a little grain.
  paint_layer(pic->get_layer(0), [&](int x, int y, uint8_t* p) {
    int grain = int(rng() % 5);
    p[0] = uint8_t(230 + (y * 20 / kHeight) + grain);
    p[1] = uint8_t(236 + grain);
    p[2] = uint8_t(240 - (x * 10 / kWidth));
    p[3] = 255;
  });
  // Line art: antialiased strokes, sine curves across the page.
  paint_layer(pic->get_layer(1), [&](int x, int y, uint8_t* p) {
    double d = 1e9;
    for (int k = 0; k < 40; k++) {
      double cy = 80 + k * 85 + 30 * std::sin(x * 0.01 + k);
      d = std::min(d, std::fabs(y - cy));
    }
    if (d < 3) {
      p[0] = p[1] = p[2] = 20;
      p[3] = uint8_t(255 - d * 80);
    }
  });
  // Tone: a one-bit dot screen over the lower half.
  Layer* tone = pic->get_layer(2);
  tone->pixel_kind = pixel_kind_1bit;
  tone->image->tiles->set_constant_color(1 | 80 << 8 | 80 << 16 | 80 << 24);
  paint_layer(tone, [&](int x, int y, uint8_t* p) {
    if (y > kHeight / 2 && (x % 6) < 2 && (y % 6) < 2) p[3] = 255;
  });
  // Colour: two regions of flat colour with soft edges, one masked.
  for (int i : {3, 4}) {
    int cx = 800 + (i - 3) * 900, cy = 1200 + (i - 3) * 800, r = 500;
    paint_layer(pic->get_layer(i), [&](int x, int y, uint8_t* p) {
      double d = std::hypot(x - cx, y - cy);
      if (d < r) {
        p[0] = uint8_t(40 * i);
        p[1] = uint8_t(200 - 30 * i);
        p[2] = uint8_t(90 + 20 * i);
        p[3] = uint8_t(d > r - 8 ? (r - d) * 30 : 255);
      }
    });
  }
  Layer* masked = pic->get_layer(4);
  masked->mask = new LayerMask(masked);
  for (int row = 20; row < 30; row++)
    for (int col = 15; col < 30; col++) {
      t_tile<64, 1>* t = masked->mask->tiles->tile_at(col, row);
      masked->mask->tiles->mgr->alloc_tile(t);
      for (int j = 0; j < 4096; j++) t->data[j] = uint8_t(j % 64 * 4);
    }
  pic->get_layer(5)->kind = layer_kind_open_folder;
  pic->current_layer = pic->get_layer(1);
  return pic;
}

struct fixture {
  fixture() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    pic = make_picture();
  }
  c_services services;
  std::unique_ptr<Pic> pic;
};

fixture& shared() {
  static fixture f;
  return f;
}

template <class Save>
std::string save_to_memory(Pic* pic, Save save) {
  auto* m = new TMemoryStream;
  c_write_stream s(m);
  save(pic, &s);
  s.flush();
  return std::string(static_cast<const char*>(m->Memory()), size_t(m->Size()));
}

void BM_save_psd(benchmark::State& state) {
  fixture& f = shared();
  size_t size = 0;
  for (auto _ : state) size = save_to_memory(f.pic.get(), save_psd).size();
  state.counters["bytes"] = double(size);
}

void BM_save_kvi(benchmark::State& state) {
  fixture& f = shared();
  size_t size = 0;
  for (auto _ : state) size = save_to_memory(f.pic.get(), save_kvi_picture).size();
  state.counters["bytes"] = double(size);
}

void BM_open_psd(benchmark::State& state) {
  fixture& f = shared();
  std::string bytes = save_to_memory(f.pic.get(), save_psd);
  for (auto _ : state) {
    auto* m = new TMemoryStream;
    m->Write(bytes.data(), int(bytes.size()));
    m->Seek(0, soFromBeginning);
    c_read_stream s(m);
    std::unique_ptr<Pic> p(load_psd_picture(get_tile_mgr(), &s));
    benchmark::DoNotOptimize(p.get());
  }
  state.counters["bytes"] = double(bytes.size());
}

std::string reader_picture_path() {
  return (std::filesystem::temp_directory_path() / "kv_psd_load_bench.psd").string();
}

// The reader benchmark's picture (psd_load_bench writes it on its first run),
// or null after telling the state to skip.
std::unique_ptr<Pic> reader_picture(benchmark::State& state) {
  shared();
  const std::string path = reader_picture_path();
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("run psd_load_bench first: it writes the picture");
    return nullptr;
  }
  c_read_stream in(new TFileStream(path, fmOpenRead));
  return std::unique_ptr<Pic>(load_psd_picture(get_tile_mgr(), &in));
}

// That picture opened once, then saved. Counters: the size of the file read
// and of ours.
void BM_save_reader_picture(benchmark::State& state) {
  std::unique_ptr<Pic> pic = reader_picture(state);
  if (!pic) return;
  size_t size = 0;
  for (auto _ : state) size = save_to_memory(pic.get(), save_psd).size();
  state.counters["read_bytes"] = double(std::filesystem::file_size(reader_picture_path()));
  state.counters["bytes"] = double(size);
}

// A file of this run in the temporary folder.
std::string bench_file(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + name)).string();
}

// The same picture saved to a file: plainly through a file stream, and as the
// application saves a document over an earlier one (the temporary file synced
// to the disk, the earlier file kept as the backup, the rename). Target: the
// committed save at most 1.2 × the plain one.

void BM_save_reader_picture_file_plain(benchmark::State& state) {
  std::unique_ptr<Pic> pic = reader_picture(state);
  if (!pic) return;
  const std::string path = bench_file("_plain.psd");
  for (auto _ : state) {
    c_write_stream s(new TFileStream(path, fmCreate));
    save_psd(pic.get(), &s);
    s.flush();
  }
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

void BM_save_reader_picture_file_committed(benchmark::State& state) {
  std::unique_ptr<Pic> pic = reader_picture(state);
  if (!pic) return;
  const std::string path = bench_file("_committed.psd");
  {
    c_write_stream_temp first(path, true, "");
    save_psd(pic.get(), first.stream());
    first.commit();
  }
  for (auto _ : state) {
    c_write_stream_temp file(path, true, "");
    save_psd(pic.get(), file.stream());
    if (!file.commit()) state.SkipWithError("commit failed");
  }
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  std::filesystem::remove(path);
  std::filesystem::remove(path + ".bak");
}

BENCHMARK(BM_save_reader_picture)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_save_reader_picture_file_plain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_save_reader_picture_file_committed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_save_psd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_save_kvi)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_open_psd)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
