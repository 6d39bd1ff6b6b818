// Opening files whose headers claim far more than they hold, and real large
// files, through the readers' entries (load_image_as_pic, load_psd_picture):
//   jpeg_bomb   an 18 KB baseline JPEG (a 320 × 320 picture's scan) whose
//               frame says 30000 × 30000;
//   png_bomb    a PNG header of 30000 × 30000 and the first rows of its data;
//   psd_bomb    a 20 KB PSD whose one layer record covers 30000 × 30000, its
//               channel data cut short;
//   psd_flat_bomb  a flat 30000 × 30000 PSD with its whole row-count table
//               (180 KB), every row said to take two bytes;
//   psd_small_layers_bomb  a 40 KB PSD of 30000 × 30000 with two layers of
//               70 × 50 and a merged image of 10.5 KB (its first row counts;
//               with layers the merged image is not read);
//   new_canvas  no file: a 30000 × 30000 picture with two empty layers,
//               made ready to paint, as File > New and a new layer make it
//               (what the claim of a canvas costs at the least);
//   jpeg_ends_at_once  a JPEG frame of 30000 × 30000 whose scan meets the
//               end-of-image marker at once, padded past the floor of bytes
//               a block (5.3 MB);
//   jpeg_arithmetic  an arithmetic-coded grey JPEG of 30000 × 30000 in 96
//               bytes, its scan empty;
//   png_interlaced  a 1-bit interlaced PNG of 30000 × 30000, every pixel
//               black (109 KB);
//   png_interlaced_16, png_interlaced_rgba8  a 16-bit RGBA interlaced PNG of
//               30000 × 30000, every sample 0 (7 MB, 11 KB gzipped), and its
//               8-bit twin (3.5 MB);
//   jpeg_padded_after_end  jpeg_bomb's file with 5.3 MB of padding after its
//               end marker (past the floor of bytes a block, which padding
//               does not pay);
//   jpeg_paid_claim  large_jpeg's frame made to claim 30000 × 30000: its
//               15 MB of scan data pay the floor, and end where the first
//               eighth of the picture does;
//   psd_small_layers  a 30000 × 30000 canvas with two layers of 70 × 50 and
//               a merged image of white rows (42 MB), composed as an open
//               composes it;
//   psd_filled_layer  a 30000 × 30000 canvas whose one layer has no
//               channels (filled opaque), composed;
//   large_jpeg, large_png, large_psd  a real 10000 × 10000 picture of each
//               kind (a smooth pattern with noise; the PSD has one layer,
//               composed);
//   large_psd_missing_last_byte, large_psd_ends_after_layers  that PSD
//               without the last byte of its merged image, and ending where
//               its layer section ends (with a layer the merged image is not
//               read);
//   large_jpeg_progressive  the same picture as a progressive JPEG;
//   jpeg_cut_60, jpeg_cut_99, jpeg_no_end  large_jpeg cut at 60 % and 99 %
//               of its bytes, and without its end marker;
//   jpeg_progressive_changed  large_jpeg_progressive with a byte changed in
//               each of its second, fourth and last scans;
//   jpeg_arithmetic_comment_first  jpeg_arithmetic's 96 bytes with a 64 KB
//               comment before its frame (padding, which pays for no blocks);
//   jpeg_progressive_comments_between  a progressive grey JPEG of
//               22000 × 22000 whose first scan, an AC scan before any DC
//               scan, walks every block in 520 bytes, then 1 MB of comments
//               (past the floor of 945 KB) and a DC scan that ends at once;
//   jpeg_chroma_scan_comments, jpeg_progressive_chroma_scan_comments  a
//               YCbCr frame of 21000 × 21000 (luma sampled 4 × 4) whose
//               only scan is one chroma component's, every block in the
//               fewest bits (108 KB sequential, 54 KB progressive), then
//               1.9 MB and 950 KB of comments: past the floor of bytes a
//               block (1.94 MB, 969 KB), which comments do not pay (2 MB and
//               1 MB, about 2 KB gzipped).
// Each open runs in a child process of its own, so that its wall time and
// peak resident size are its own; the child's address space is capped at
// 24 GiB (KV_OPEN_BENCH_CAP_GIB sets another, 0 none; an empty 30000 × 30000
// picture reserves some 15 GB, of which a few hundred MB are resident) and
// it is stopped after 300 s, so that an open that runs away stays within
// bounds on a shared machine. A PSD is opened as the program opens
// it: read, first composed and made ready to paint, in a progress window
// that notes how long the open went without asking it (Cancel answers no
// later than that). Counters: peak_MiB, the child's peak resident size (the
// parent's few MiB included), opened (1 a picture, 0 refused, -1 hit the cap
// or the time limit) and, for a PSD, ask_gap_ms, the longest time between two
// asks (the first from the open's start, the last to its end).
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/files/stream.h"
#include "base/services.h"
#include "brush/engine/paint_readiness.h"
#include "codec/cx_image.h"
#include "formats/image_import.h"
#include "formats/psd_form.h"
#include "formats/psd_loader.h"
#include "formats/psd_saver.h"
#include "picture/compose/pic_compose.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/compose/pic_compose.h"
#include "picture/pic.h"
#include "platform/core/streams.h"
#include "psd_emitter.h"
#include "../codec/codec_fixtures.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

using namespace paint;

namespace {

constexpr int bomb_side = 30000;
constexpr int large_side = 10000;

std::string bench_path(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("kv_open_bench_" + name)).string();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path + ".part", std::ios::binary) << bytes;
  std::filesystem::rename(path + ".part", path);
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A smooth pattern with a little noise: photographs compress about so.
void fill_pattern(cx_image& image) {
  std::mt19937 rng(5);
  for (int y = 0; y < image.height; y++) {
    unsigned char* p = image.pixel(0, y);
    for (int x = 0; x < image.width; x++, p += 3) {
      const int n = int(rng() % 9) - 4;
      p[0] = uint8_t(std::clamp((x * 255 / image.width) + n, 0, 255));
      p[1] = uint8_t(std::clamp((y * 255 / image.height) + n, 0, 255));
      p[2] = uint8_t(std::clamp(((x + y) % 512 < 256 ? (x + y) % 256 : 255 - (x + y) % 256) + n, 0, 255));
    }
  }
}

void be16_at(std::string& s, size_t at, int v) {
  s[at] = char(v >> 8);
  s[at + 1] = char(v);
}

// The frame of a baseline JPEG made to claim side × side.
std::string claim_jpeg_size(std::string jpeg, int side) {
  for (size_t i = 2; i + 9 < jpeg.size();) {
    const int marker = uint8_t(jpeg[i + 1]);
    const int length = uint8_t(jpeg[i + 2]) << 8 | uint8_t(jpeg[i + 3]);
    if (marker == 0xC0) {
      be16_at(jpeg, i + 5, side);
      be16_at(jpeg, i + 7, side);
      break;
    }
    i += 2 + size_t(length);
  }
  return jpeg;
}

// The JPEG with a byte changed (xor 0x5A) in the middle of the coded data of
// each scan listed (counted from 0; −1 the last), where neither it nor its
// neighbours is 0xFF, so that no marker is made or unmade.
std::string change_scan_bytes(std::string jpeg, const std::vector<int>& which) {
  std::vector<std::pair<size_t, size_t>> scans;  // coded data: first byte, end
  for (size_t i = 2; i + 4 <= jpeg.size();) {
    const int marker = uint8_t(jpeg[i + 1]);
    const size_t length = size_t(uint8_t(jpeg[i + 2]) << 8 | uint8_t(jpeg[i + 3]));
    if (marker == 0xD9) break;
    i += 2 + length;
    if (marker != 0xDA) continue;
    size_t end = i;
    while (end + 1 < jpeg.size() && !(uint8_t(jpeg[end]) == 0xFF && uint8_t(jpeg[end + 1]) != 0 &&
                                      (uint8_t(jpeg[end + 1]) < 0xD0 || uint8_t(jpeg[end + 1]) > 0xD7)))
      end++;
    scans.push_back({i, end});
    i = end;
  }
  for (int n : which) {
    if (scans.empty()) break;
    const auto [first, end] = scans[n < 0 ? scans.size() - 1 : std::min(size_t(n), scans.size() - 1)];
    for (size_t at = first + (end - first) / 2; at + 1 < end; at++) {
      const uint8_t changed = uint8_t(jpeg[at]) ^ 0x5A;
      if (uint8_t(jpeg[at - 1]) == 0xFF || uint8_t(jpeg[at]) == 0xFF || uint8_t(jpeg[at + 1]) == 0xFF || changed == 0xFF)
        continue;
      jpeg[at] = char(changed);
      break;
    }
  }
  return jpeg;
}

// Runs f in a child process with services; the result is the child's exit code.
template <class F>
int with_services(F f) {
  c_services services;
  add_raster_services(services);
  services.add(std::make_unique<c_mode_flags>());
  return f();
}

template <class F>
void in_child_made(F make) {
  pid_t pid = fork();
  if (pid == 0) _exit(with_services(make));
  int status = 0;
  waitpid(pid, &status, 0);
}

// The JPEGs padded with comments: a few hundred bytes of frame and scans
// each, made here whatever else is made.
void make_padded_jpegs() {
  if (!std::filesystem::exists(bench_path("arithmetic_comment_first.jpg"))) {
    std::string arithmetic = kvtest::empty_arithmetic_jpeg(bomb_side);
    arithmetic.insert(2, kvtest::jpeg_segments(0xFE, 65537));
    write_bytes(bench_path("arithmetic_comment_first.jpg"), arithmetic);
  }
  if (!std::filesystem::exists(bench_path("progressive_comments_between.jpg")))
    write_bytes(bench_path("progressive_comments_between.jpg"),
                kvtest::progressive_jpeg(22000, 1, kvtest::first_scan::ac_before_dc, kvtest::jpeg_segments(0xFE, 1 << 20)));
  if (!std::filesystem::exists(bench_path("chroma_scan_comments.jpg")))
    write_bytes(bench_path("chroma_scan_comments.jpg"),
                kvtest::component_scans_jpeg(21000, false, {2}, kvtest::jpeg_segments(0xFE, 1900000)));
  if (!std::filesystem::exists(bench_path("progressive_chroma_scan_comments.jpg")))
    write_bytes(bench_path("progressive_chroma_scan_comments.jpg"),
                kvtest::component_scans_jpeg(21000, true, {2}, kvtest::jpeg_segments(0xFE, 950000)));
}

// The files, made once (in a child, so that the measured children do not
// inherit their memory).
void make_files() {
  make_padded_jpegs();
  if (std::filesystem::exists(bench_path("filled.psd")) && std::filesystem::exists(bench_path("small_layers_bomb.psd")) &&
      std::filesystem::exists(bench_path("large_ends_after_layers.psd")) &&
      std::filesystem::exists(bench_path("progressive_changed.jpg")))
    return;
  in_child_made([] {
    cx_image small(320, 320, 24);
    fill_pattern(small);
    small.save(bench_path("small.jpg"), 90);
    write_bytes(bench_path("bomb.jpg"), claim_jpeg_size(read_bytes(bench_path("small.jpg")), bomb_side));

    // PNG: the header of a 30000 × 64 strip made to say 30000 rows (its
    // check sum made again), its 64 rows of data, and no end.
    {
      cx_image strip(bomb_side, 64, 24);
      strip.save(bench_path("strip.png"), 90);
      std::string png = read_bytes(bench_path("strip.png"));
      const size_t ihdr = png.find("IHDR");
      std::string height;
      psdtest::be32(height, bomb_side);
      png.replace(ihdr + 8, 4, height);
      const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + ihdr), 17));
      std::string sum;
      psdtest::be32(sum, crc);
      png.replace(ihdr + 17, 4, sum);
      write_bytes(bench_path("bomb.png"), png.substr(0, png.rfind("IEND") - 4));
    }

    psdtest::document d;
    d.width = d.height = bomb_side;
    psdtest::layer l;
    l.bottom = l.right = bomb_side;
    l.name = "bomb";
    for (int id : {-1, 0, 1, 2}) {
      psdtest::channel c;
      c.id = id;
      c.use_override = true;
      if (id == -1) {
        // The compression and the first 10000 of 30000 row counts.
        psdtest::be16(c.raw_override, 1);
        for (int i = 0; i < 10000; i++) psdtest::be16(c.raw_override, 2);
      }
      l.channels.push_back(c);
    }
    d.layers = {l};
    d.blank_merged = false;  // the file ends where its layer data is cut
    write_bytes(bench_path("bomb.psd"), psdtest::emit(d));

    psdtest::document flat;
    flat.width = flat.height = bomb_side;
    std::string merged;
    psdtest::be16(merged, 1);
    for (int i = 0; i < 3 * bomb_side; i++) psdtest::be16(merged, 2);
    merged += std::string(2000, '\x81');
    flat.merged_compression = 1;
    std::string flat_bytes = psdtest::emit(flat);
    flat_bytes.resize(flat_bytes.size() - 2);  // the emitter's own compression field
    write_bytes(bench_path("flat_bomb.psd"), flat_bytes + merged);

    psdtest::document small_layers;
    small_layers.width = small_layers.height = bomb_side;
    for (int n = 0; n < 2; n++) {
      psdtest::layer s;
      s.right = 70;
      s.bottom = 50;
      s.name = "small";
      for (int id : {-1, 0, 1, 2})
        s.channels.push_back(psdtest::make_channel(id, 70, 50, [n](int x, int y) { return (x * 3 + y + n) & 255; }));
      small_layers.layers.push_back(s);
    }
    small_layers.blank_merged = false;
    std::string small_bytes = psdtest::emit(small_layers);
    for (int i = 0; i < 5250; i++) psdtest::be16(small_bytes, 2);  // 10.5 KB of the merged image
    write_bytes(bench_path("small_layers_bomb.psd"), small_bytes);

    cx_image large(large_side, large_side, 24);
    fill_pattern(large);
    large.save(bench_path("large.jpg"), 90);
    large.save(bench_path("large.png"), 90);
    Pic pic(get_tile_mgr(), large_side, large_side);
    Layer* layer = pic.layers->new_layer(0);
    for (int row = 0; row < pic.tile_rows; row++)
      for (int col = 0; col < pic.tile_cols; col++) {
        t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
        get_tile_mgr()->alloc_tile(tile);
        t_tile_w<64, pixel_bytes> view(tile);
        for (int y = 0; y < 64; y++)
          for (int x = 0; x < 64; x++) {
            uint8_t* p = view.data + (y * 64 + x) * pixel_bytes;
            const int gx = std::min(col * 64 + x, large_side - 1), gy = std::min(row * 64 + y, large_side - 1);
            std::memcpy(p, large.pixel(gx, gy), 3);
            p[3] = 255;
          }
      }
    pic.current_layer = layer;
    pic.rebuild_layer_tree();
    pic.mark_all_tiles();
    c_write_stream out(new TFileStream(bench_path("large.psd.part"), fmCreate));
    save_psd(&pic, &out);
    out.flush();
    std::filesystem::rename(bench_path("large.psd.part"), bench_path("large.psd"));
    {
      const std::string whole = read_bytes(bench_path("large.psd"));
      write_bytes(bench_path("large_missing_last_byte.psd"), whole.substr(0, whole.size() - 1));
      // The layer section ends after the header and three blocks, each its
      // length field and that many bytes.
      size_t end = 26;
      for (int block = 0; block < 3; block++) {
        const auto b = [&](size_t i) { return size_t(uint8_t(whole[end + i])); };
        end += 4 + (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
      }
      write_bytes(bench_path("large_ends_after_layers.psd"), whole.substr(0, end));
    }

    {
      // The floor for 30000 × 30000 (four luma blocks to each chroma block):
      // 21.1 million blocks at two bits.
      std::string tail("\xFF\xD9", 2);
      tail.resize(5300000, '\x55');
      write_bytes(bench_path("ends_at_once.jpg"),
                  kvtest::empty_first_scan(read_bytes(bench_path("bomb.jpg")), tail));
    }
    write_bytes(bench_path("arithmetic.jpg"), kvtest::empty_arithmetic_jpeg(bomb_side));
    write_bytes(bench_path("interlaced.png"), kvtest::blank_interlaced_png(bomb_side));
    write_bytes(bench_path("interlaced_16.png"), kvtest::blank_interlaced_png(bomb_side, 16, PNG_COLOR_TYPE_RGB_ALPHA));
    write_bytes(bench_path("interlaced_rgba8.png"), kvtest::blank_interlaced_png(bomb_side, 8, PNG_COLOR_TYPE_RGB_ALPHA));
    {
      std::string padded = read_bytes(bench_path("bomb.jpg"));
      padded.resize(padded.size() + 5300000, '\x55');
      write_bytes(bench_path("padded_after_end.jpg"), padded);
    }
    const std::string whole = read_bytes(bench_path("large.jpg"));
    write_bytes(bench_path("cut_60.jpg"), whole.substr(0, whole.size() * 6 / 10));
    write_bytes(bench_path("cut_99.jpg"), whole.substr(0, whole.size() * 99 / 100));
    write_bytes(bench_path("no_end.jpg"), whole.substr(0, whole.size() - 2));
    write_bytes(bench_path("paid_claim.jpg"), claim_jpeg_size(whole, bomb_side));
    kvtest::jpeg_spec progressive;
    progressive.width = progressive.height = large_side;
    progressive.progressive = true;
    progressive.pixel = [&large](int x, int y, uint8_t* p) { std::memcpy(p, large.pixel(x, y), 3); };
    const std::string scans = kvtest::encode_jpeg(progressive);
    write_bytes(bench_path("large_progressive.jpg"), scans);
    write_bytes(bench_path("progressive_changed.jpg"), change_scan_bytes(scans, {1, 3, -1}));
    psdtest::document canvas;
    canvas.width = canvas.height = bomb_side;
    for (int n = 0; n < 2; n++) {
      psdtest::layer s;
      s.top = 1000 + 20000 * n, s.left = 3000 + 15000 * n;
      s.bottom = s.top + 50, s.right = s.left + 70;
      for (int id : {-1, 0, 1, 2})
        s.channels.push_back(psdtest::make_channel(id, 70, 50, [](int x, int y) { return x ^ y; }));
      canvas.layers.push_back(s);
    }
    write_bytes(bench_path("small_layers.psd"), psdtest::emit_with_white_merged_image(canvas));
    psdtest::document filled;
    filled.width = filled.height = bomb_side;
    psdtest::layer f;
    f.right = f.bottom = bomb_side;
    filled.layers.push_back(f);
    write_bytes(bench_path("filled.psd"), psdtest::emit_with_white_merged_image(filled));
    return 0;
  });
}

// The children's address-space cap: 24 GiB, or KV_OPEN_BENCH_CAP_GIB.
size_t cap_bytes() {
  const char* gib = std::getenv("KV_OPEN_BENCH_CAP_GIB");
  return size_t(gib ? std::atoi(gib) : 24) << 30;
}

// The progress window of a PSD open: answers no Cancel, notes the longest
// time it went unasked.
class gap_view : public c_progress_view {
public:
  explicit gap_view(double* longest) : longest_(longest), last_(std::chrono::steady_clock::now()) {}
  ~gap_view() override { note(); }
  void set_caption(const std::string&) override {}
  void set_label(const std::string&) override {}
  void set_range(int, int) override {}
  void set_position(int) override {}
  void repaint(int) override {}
  bool cancel_requested() override {
    note();
    return false;
  }

private:
  void note() {
    const auto now = std::chrono::steady_clock::now();
    *longest_ = std::max(*longest_, std::chrono::duration<double, std::milli>(now - last_).count());
    last_ = now;
  }
  double* longest_;
  std::chrono::steady_clock::time_point last_;
};

class gap_ui : public c_progress_ui {
public:
  explicit gap_ui(double* longest) : longest_(longest) {}
  std::unique_ptr<c_progress_view> create_progress_view(bool reading) override {
    return reading ? std::make_unique<gap_view>(longest_) : nullptr;
  }
  void message_box(const std::string&, const std::string&) override {}

private:
  double* longest_;
};

// 1 a picture, 0 refused (null or a reader's exception). ask_gap: where a
// PSD's open notes its longest time unasked.
int open_file(const std::string& path, double* ask_gap) {
  try {
    if (path == bench_path("new_canvas")) {
      auto pic = std::make_unique<Pic>(get_tile_mgr(), bomb_side, bomb_side);
      pic->layers->new_layer(0);
      pic->set_current_layer(pic->layers->new_layer(1));
      compose_loaded_picture(pic.get());
      make_ready_to_paint(pic.get());
      return 1;
    }
    if (path.ends_with(".psd")) {
      get_services()->add<c_progress_ui>(std::make_unique<gap_ui>(ask_gap));
      std::unique_ptr<Pic> pic;
      {
        PsdForm progress(PsdForm::reading);
        auto ask = [&progress] { progress.check_cancel(); };
        c_read_stream in(new TFileStream(path, fmOpenRead));
        pic.reset(load_psd_picture_with(get_tile_mgr(), &in, progress));
        compose_loaded_picture(pic.get(), ask);
        make_ready_to_paint(pic.get(), paint_ready_budget, ask);
      }
      return pic ? 1 : 0;
    }
    std::unique_ptr<Pic> pic(load_image_as_pic(path));
    return pic ? 1 : 0;
  } catch (const std::exception& e) {
    if (std::getenv("KV_OPEN_BENCH_WHY")) std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return 0;
  }
}

void open(benchmark::State& state, const char* name) {
  make_files();
  const std::string path = bench_path(name);
  double ms = 0, peak = 0;
  int opened = 0;
  // The child's longest time unasked, in a page it shares with the parent.
  auto* ask_gap = static_cast<double*>(
      mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (ask_gap == MAP_FAILED) {
    state.SkipWithError("no shared page");
    return;
  }
  *ask_gap = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      rlimit cap{cap_bytes(), cap_bytes()};
      if (cap.rlim_cur) setrlimit(RLIMIT_AS, &cap);
      alarm(300);
      _exit(with_services([&] { return open_file(path, ask_gap) == 1 ? 1 : 0; }));
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    peak = double(usage.ru_maxrss) / 1024;
    opened = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    state.SetIterationTime(ms / 1000);
  }
  state.counters["peak_MiB"] = peak;
  state.counters["opened"] = opened;
  state.counters["bytes"] = std::filesystem::exists(path) ? double(std::filesystem::file_size(path)) : 0;
  if (path.ends_with(".psd")) state.counters["ask_gap_ms"] = *ask_gap;
  munmap(ask_gap, sizeof(double));
}

}  // namespace

BENCHMARK_CAPTURE(open, jpeg_bomb, "bomb.jpg")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, png_bomb, "bomb.png")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, psd_bomb, "bomb.psd")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, psd_flat_bomb, "flat_bomb.psd")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, psd_small_layers_bomb, "small_layers_bomb.psd")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, new_canvas, "new_canvas")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, jpeg_ends_at_once, "ends_at_once.jpg")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, jpeg_arithmetic, "arithmetic.jpg")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, png_interlaced, "interlaced.png")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, png_interlaced_16, "interlaced_16.png")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, png_interlaced_rgba8, "interlaced_rgba8.png")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, jpeg_padded_after_end, "padded_after_end.jpg")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, psd_small_layers, "small_layers.psd")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, psd_filled_layer, "filled.psd")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, large_jpeg, "large.jpg")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, large_png, "large.png")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, large_psd, "large.psd")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, large_psd_missing_last_byte, "large_missing_last_byte.psd")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, large_psd_ends_after_layers, "large_ends_after_layers.psd")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, large_jpeg_progressive, "large_progressive.jpg")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, jpeg_cut_60, "cut_60.jpg")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, jpeg_cut_99, "cut_99.jpg")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, jpeg_no_end, "no_end.jpg")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, jpeg_paid_claim, "paid_claim.jpg")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, jpeg_progressive_changed, "progressive_changed.jpg")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, jpeg_arithmetic_comment_first, "arithmetic_comment_first.jpg")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, jpeg_progressive_comments_between, "progressive_comments_between.jpg")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, jpeg_chroma_scan_comments, "chroma_scan_comments.jpg")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open, jpeg_progressive_chroma_scan_comments, "progressive_chroma_scan_comments.jpg")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
