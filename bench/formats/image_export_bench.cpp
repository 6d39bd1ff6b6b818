// Exporting an 8000 × 6000 painted picture's flattened image as JPEG
// (quality 90, 4:2:0, accurate DCT) and PNG (zlib level 6, adaptive filters),
// against the peers doing the same work on one thread in the same run, the
// sides in interleaved rounds after a warm-up round (support/interleaved_rounds.h):
//   encode  our encoder from the flattened rows into memory (a stream over a
//           buffer sized up front), no file;
//   tj      (JPEG) libturbojpeg compressing the same rows where they lie into
//           a buffer sized up front (tjBufSize, no reallocation), as tjbench
//           calls it; the same encoder settings, so the same entropy-coded
//           bytes;
//   write   the encoded bytes written to a new file, not synced; the sync of
//           that file right after is timed apart (sync_ms, its min and max);
//   file    our encoder straight into a new file through a stdio buffer as
//           large as the export's, not synced: the export's path without
//           the sync;
//   vips    libvips saving the same pixels with the same settings into a new
//           file, not synced (on threads of its own, so in wall time only);
//   export  the program's export as it stands: encode, write, sync, rename.
//           Its phases are timed apart through the file-step test hook,
//           which it asks before the sync and before the rename (the hook
//           only looks, nothing fails): export_written from the start to
//           the sync (the encode and the writes), export_synced the sync
//           and the close, export_renamed the rename.
// Counters: each side's median wall and thread-CPU milliseconds; x_tj = tj's
// time over ours (encode), x_tj_export = tj's over the export's up to the
// sync, x_vips = vips' over file's, each as the median of the rounds' ratios
// with quartiles, in wall and CPU time (> 1: ours is faster). The benchmark's
// own time is the export's. Each peer is timed only when its development
// package was found at configure time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/dib/dib.h"
#include "base/services.h"
#include "codec/codecs.h"
#include "formats/image_export.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/compose/pic_compose.h"
#include "platform/core/test_hooks.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"
#include "support/interleaved_rounds.h"

#ifdef KV_HAVE_VIPS
#include <vips/vips.h>
#endif
#ifdef KV_HAVE_TURBOJPEG
#include <turbojpeg.h>
#endif

using namespace paint;
using bench::c_interleaved_rounds;
using bench::c_took;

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
    pic->compose_unwritten();
    folder = (std::filesystem::temp_directory_path() / "kv_image_export_bench").string();
    std::filesystem::create_directories(folder);
  }
  ~fixture() { std::filesystem::remove_all(folder); }

  // The flattened image's rows inside its frame, as the export encodes them.
  c_bgr_rows rows() const {
    const c_dib24& flat = *pic->flat_image;
    const uint8_t* top = flat.get_ptr(1, 1);
    return {kWidth, kHeight, top, flat.get_ptr(1, 2) - top};
  }
};

fixture& shared() {
  static fixture f;
  return f;
}

bool encode(std::FILE* f, bool jpeg) {
  const c_bgr_rows rows = shared().rows();
  return jpeg ? encode_jpeg_rows(f, rows, 90) : encode_png_rows(f, rows);
}

// Our encoder into a buffer sized up front (the same bound for both formats:
// more than the raw pixels), through a stream over it; the encoded size, 0
// on failure.
class c_memory_encode {
public:
  c_memory_encode() : buffer_(size_t(kWidth) * kHeight * 3 + (size_t(16) << 20)) {}
  size_t operator()(bool jpeg) {
    std::FILE* f = fmemopen(buffer_.data(), buffer_.size(), "wb");
    if (!f) return 0;
    const bool ok = encode(f, jpeg) && std::fflush(f) == 0;
    const long size = std::ftell(f);
    std::fclose(f);
    return ok && size > 0 ? size_t(size) : 0;
  }
  const uint8_t* data() const { return buffer_.data(); }

private:
  std::vector<uint8_t> buffer_;
};

// Bytes written to a new file and flushed to the system; the time of that
// (returned), then of the file's sync (added to syncs).
c_took write_then_sync(const std::string& file, const uint8_t* bytes, size_t size, std::vector<c_took>& syncs) {
  std::remove(file.c_str());
  std::FILE* f = nullptr;
  const c_took write = bench::time_call([&] {
    f = std::fopen(file.c_str(), "wb");
    if (f) std::fwrite(bytes, 1, size, f), std::fflush(f);
  });
  if (!f) return write;
  syncs.push_back(bench::time_call([&] { fsync(fileno(f)); }));
  std::fclose(f);
  return write;
}

// Our encoder into a new file, closed, not synced; through a stdio buffer of
// the export's size (codec/cx_image.cpp).
bool encode_to_file(const std::string& file, bool jpeg) {
  static std::vector<char> buffer(size_t(1) << 20);
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  const bool ok = encode(f, jpeg);
  return std::fclose(f) == 0 && ok;
}

// The export with its phases: the time stamps of its start, of the sync and
// rename steps (from the file-step hook) and of its end.
class c_phased_export {
public:
  explicit c_phased_export(std::string file) : file_(std::move(file)) {}
  bool operator()() {
    test_hooks().fail_file_step = [this](file_step step, std::string_view) {
      if (step == file_step::sync) at_sync_ = now();
      if (step == file_step::rename) at_rename_ = now();
      return false;
    };
    at_sync_ = at_rename_ = {};
    const stamp start = now();
    const bool ok = save_picture_image_full(file_, shared().pic.get(), 90) == 1;
    const stamp end = now();
    test_hooks().fail_file_step = nullptr;
    written_ = between(start, at_sync_), synced_ = between(at_sync_, at_rename_), renamed_ = between(at_rename_, end);
    return ok && at_sync_.wall > 0 && at_rename_.wall > 0;
  }
  c_took written() const { return written_; }
  c_took synced() const { return synced_; }
  c_took renamed() const { return renamed_; }

private:
  struct stamp {
    double wall = 0, cpu = 0;
  };
  static stamp now() {
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(),
            bench::thread_cpu_ms()};
  }
  static c_took between(const stamp& a, const stamp& b) { return {b.wall - a.wall, b.cpu - a.cpu}; }

  std::string file_;
  c_took written_, synced_, renamed_;
  stamp at_sync_, at_rename_;
};

#ifdef KV_HAVE_VIPS
// vips saving the flattened pixels (R, G, B from our B, G, R) on one thread
// into a new file.
class c_vips_save {
public:
  c_vips_save() : rgb_(size_t(kWidth) * kHeight * 3) {
    const c_dib24& flat = *shared().pic->flat_image;
    for (int y = 0; y < kHeight; y++) {
      const uint8_t* in = flat.get_ptr(1, y + 1);
      uint8_t* out = rgb_.data() + size_t(y) * kWidth * 3;
      for (int x = 0; x < kWidth; x++) out[x * 3] = in[x * 3 + 2], out[x * 3 + 1] = in[x * 3 + 1], out[x * 3 + 2] = in[x * 3];
    }
  }
  bool operator()(const std::string& file, bool jpeg) {
    VipsImage* image = vips_image_new_from_memory(rgb_.data(), rgb_.size(), kWidth, kHeight, 3, VIPS_FORMAT_UCHAR);
    const int r =
        jpeg ? vips_jpegsave(image, file.c_str(), "Q", 90, "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON, nullptr)
             : vips_pngsave(image, file.c_str(), "compression", 6, "filter", VIPS_FOREIGN_PNG_FILTER_ALL, nullptr);
    g_object_unref(image);
    return r == 0;
  }

private:
  std::vector<uint8_t> rgb_;
};
#endif

#ifdef KV_HAVE_TURBOJPEG
// libturbojpeg compressing the flattened image's rows where they lie
// (bottom-up BGR with a one-pixel frame) into a buffer of tjBufSize bytes that
// it must not reallocate: the call tjbench makes. The handle lives across runs.
class c_turbojpeg {
public:
  c_turbojpeg()
      : tj_(tjInitCompress()), capacity_(tjBufSize(kWidth, kHeight, TJSAMP_420)),
        buffer_(tjAlloc(int(capacity_))) {}
  ~c_turbojpeg() {
    tjFree(buffer_);
    if (tj_) tjDestroy(tj_);
  }
  c_turbojpeg(const c_turbojpeg&) = delete;
  c_turbojpeg& operator=(const c_turbojpeg&) = delete;
  // The compressed size, 0 on failure.
  size_t operator()() {
    if (!tj_ || !buffer_) return 0;
    const c_dib24& flat = *shared().pic->flat_image;
    unsigned long size = capacity_;
    // The last picture row is the lowest in memory.
    const int r = tjCompress2(tj_, flat.get_ptr(1, kHeight), kWidth, flat.stride, kHeight, TJPF_BGR, &buffer_, &size,
                              TJSAMP_420, 90, TJFLAG_BOTTOMUP | TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC);
    return r == 0 ? size_t(size) : 0;
  }

private:
  tjhandle tj_;
  unsigned long capacity_;
  unsigned char* buffer_;
};
#endif

void run(benchmark::State& state, const char* ext) {
  fixture& f = shared();
  const bool jpeg = std::strcmp(ext, ".jpg") == 0;
  const std::string exported = f.folder + "/export" + ext, written = f.folder + "/write" + ext,
                    direct = f.folder + "/file" + ext;
  c_memory_encode memory;
  size_t encoded = 0;
  std::vector<c_took> syncs;
  bool ok = true;
  auto encode_side = [&] { ok &= (encoded = memory(jpeg)) > 0; };
  auto write_side = [&] { return write_then_sync(written, memory.data(), encoded, syncs); };
  // Every file is new: the last round's is removed outside the timing.
  auto removing = [](const std::string& file) { return [&file] { std::remove(file.c_str()); }; };
  bench::prepared file_side{removing(direct), [&] { ok &= encode_to_file(direct, jpeg); }};
  c_phased_export phased(exported);
  bench::prepared export_side{removing(exported), [&] { ok &= phased(); }};
  // A side whose peer is missing (or that has no PNG form) runs nothing and
  // has no name, so it is not reported.
  std::string vips_name, tj_name;
#ifdef KV_HAVE_VIPS
  c_vips_save vips;
  const std::string vips_file = f.folder + "/vips" + ext;
  bench::prepared vips_side{removing(vips_file), [&] { ok &= vips(vips_file, jpeg); }};
  vips_name = "vips";
#else
  auto vips_side = [] {};
#endif
#ifdef KV_HAVE_TURBOJPEG
  c_turbojpeg tj;
  size_t tj_size = 0;
  auto tj_side = [&] {
    if (jpeg) ok &= (tj_size = tj()) > 0;
  };
  if (jpeg) tj_name = "tj";
#else
  auto tj_side = [] {};
#endif
  enum { encode_i, write_i, file_i, export_i, vips_i, tj_i };
  c_interleaved_rounds rounds({"encode", "write", "file", "export", vips_name, tj_name});
  rounds.cpu_elsewhere(vips_i);  // vips encodes and writes on threads of its own
  auto one_round = [&](bool timed) {
    if (timed)
      rounds.round(encode_side, write_side, file_side, export_side, vips_side, tj_side);
    else
      rounds.warm_up(1, encode_side, write_side, file_side, export_side, vips_side, tj_side);
  };
  // The export's phases beside tj's time of the same round.
  c_interleaved_rounds phases({"export_written", "export_synced", "export_renamed", ""});
  one_round(false);
  syncs.clear();
  for (auto _ : state) {
    one_round(true);
    phases.add_round({phased.written(), phased.synced(), phased.renamed(), rounds.last(tj_i)});
    state.SetIterationTime(rounds.last(export_i).wall_ms / 1e3);
  }
  if (!ok) {
    state.SkipWithError("an encoder or a save failed");
    return;
  }
  rounds.report_times(state);
  phases.report_times(state);
  std::vector<double> sync_ms;
  for (const c_took& t : syncs) sync_ms.push_back(t.wall_ms);
  if (!sync_ms.empty()) {
    state.counters["sync_ms"] = bench::spread_of(sync_ms).median;
    state.counters["sync_min_ms"] = *std::min_element(sync_ms.begin(), sync_ms.end());
    state.counters["sync_max_ms"] = *std::max_element(sync_ms.begin(), sync_ms.end());
  }
  state.counters["bytes"] = double(encoded);
#ifdef KV_HAVE_VIPS
  rounds.report_ratio(state, "x_vips", vips_i, file_i);
#endif
#ifdef KV_HAVE_TURBOJPEG
  if (jpeg) {
    rounds.report_ratio(state, "x_tj", tj_i, encode_i);
    phases.report_ratio(state, "x_tj_export", 3, 0);
    state.counters["tj_bytes"] = double(tj_size);
  }
#endif
}

void BM_export_jpeg(benchmark::State& state) { run(state, ".jpg"); }
void BM_export_png(benchmark::State& state) { run(state, ".png"); }

}  // namespace

BENCHMARK(BM_export_jpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_export_png)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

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
