// The view's blits filling a 1920 × 1080 render buffer from a seeded painted
// 4000 × 4000 picture, one 64 × 64 window tile per call as the redraw makes
// them, on one thread: nearest and bilinear on the level the fast pass picks
// for the zoom, the 4 × 4 supersampled pass on the 1/4 level with the full
// image, the 2 × 2 one the fast pass takes with HQ A on (the 1/2 level's walk
// over the full image), and the copy the view takes at 1.0 and 0°. Beside them
// pixman composites the same level's pixels (as x8r8g8b8) through the same
// affine transform in one call, nearest and bilinear; and, for the copy, the
// same rows (as r8g8b8, our byte order) untransformed, which pixman copies.
//
// Zooms: 0.33 at 30° (the 1/2 level) and 2.5 at 30° (the full image) for the
// resampling blits; 1.0 at 0° for the copy, the only blit the view takes
// there (in the fast pass and the antialiased one alike), so the resampling
// blits are not timed at it. Counter: Mpix/s of window pixels. pixman_* run
// pixman and our blit in interleaved rounds and give the ratio (x_pixman).
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "base/dib/dib.h"
#include "view/blit_kernels.h"
#include "support/interleaved_rounds.h"
#include "view/pic_view.h"

namespace {

using namespace paint;

constexpr int side = 4000, win_w = 1920, win_h = 1080;
constexpr double pi = 3.141592653589793;

// A level of a side-pixel canvas with its frame: canvas pixel (x, y) at (x + 1, y + 1).
std::unique_ptr<c_dib24> make_level(int canvas_side) {
  auto d = std::make_unique<c_dib24>();
  d->create(canvas_side + 3, canvas_side + 3);
  return d;
}

struct picture {
  std::unique_ptr<c_dib24> full, half, quarter;

  picture() {
    full = make_level(side);
    for (int y = 0; y < full->height; ++y) {
      uint8_t* p = full->get_ptr(0, y);
      for (int x = 0; x < full->width; ++x, p += 3) p[0] = p[1] = p[2] = 255;
    }
    // Seeded strokes: soft discs of random colours along random walks.
    std::mt19937 rng(30);
    for (int s = 0; s < 400; ++s) {
      double x = rng() % side, y = rng() % side;
      const uint8_t c[3] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
      const int r = 4 + rng() % 40;
      for (int k = 0; k < 60; ++k) {
        x += int(rng() % 41) - 20, y += int(rng() % 41) - 20;
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            const int px = int(x) + dx, py = int(y) + dy;
            const int d2 = dx * dx + dy * dy;
            if (px < 0 || py < 0 || px >= side || py >= side || d2 > r * r) continue;
            const int a = 255 - 255 * d2 / (r * r + 1);
            uint8_t* p = full->get_ptr(px + 1, py + 1);
            for (int ch = 0; ch < 3; ++ch) p[ch] = uint8_t((p[ch] * (255 - a) + c[ch] * a) / 255);
          }
      }
    }
    half = reduce(*full, side / 2);
    quarter = reduce(*half, side / 4);
  }

  static std::unique_ptr<c_dib24> reduce(const c_dib24& from, int canvas_side) {
    auto to = make_level(canvas_side);
    for (int y = 0; y < canvas_side; ++y)
      for (int x = 0; x < canvas_side; ++x) {
        const uint8_t* a = from.get_ptr(2 * x + 1, 2 * y + 1);
        const uint8_t* b = from.get_ptr(2 * x + 1, 2 * y + 2);
        uint8_t* o = to->get_ptr(x + 1, y + 1);
        for (int c = 0; c < 3; ++c) o[c] = uint8_t((a[c] + a[c + 3] + b[c] + b[c + 3]) >> 2);
      }
    return to;
  }
};

picture& the_picture() {
  static picture p;
  return p;
}

struct zoom {
  double scale, degrees;
};
const zoom zooms[] = {{0.33, 30}, {1.0, 0}, {2.5, 30}};
constexpr int zoom_copy = 1;  // the one the view copies at

// A view without a window on the picture's centre at the zoom.
std::unique_ptr<PicView> make_view(const zoom& z) {
  auto v = std::make_unique<PicView>(nullptr, nullptr, nullptr);
  v->set_client_size(win_w, win_h);
  v->set_view(side / 2 + 0.37, side / 2 + 0.21, z.scale, z.degrees * pi / 180);
  return v;
}

// The fast pass's level for a zoom: the 1/2 level from 0.28 to 0.6, else the
// full image (the zooms here).
double level_factor(double scale) { return scale < 0.6 ? 2 : 1; }

enum kind { copy, nearest, bilinear, supersampled, supersampled_2 };

// The kernels called as PicView::blit_picture sets them up, one window tile a
// call (the copy only where the view would copy: a level pixel per window
// pixel, no rotation), over the whole window.
class c_our_blit {
public:
  c_our_blit(const zoom& z, kind k) : k_(k), v_(make_view(z)) {
    picture& pic = the_picture();
    // Supersampling: the 1/4 level stepping the full image 4 × 4 a pixel.
    f_ = k == supersampled ? 4 : k == supersampled_2 ? 2 : level_factor(z.scale);
    level_ = k == supersampled ? pic.quarter.get() : f_ == 2 ? pic.half.get() : pic.full.get();
    step_ = 1 / v_->scale / f_;
  }
  bool copies() const { return step_ == 1.0 && v_->angle == 0; }
  void operator()() const {
    const picture& pic = the_picture();
    const blit_tint no_tint;
    for (int ty = 0; ty < win_h; ty += 64)
      for (int tx = 0; tx < win_w; tx += 64) {
        const c_dpoint o = v_->view_to_canvas(tx, ty);
        const double ox = o.x / f_, oy = o.y / f_;
        const blit_target out{v_->render_buffer.get(), tx, ty, 64, 64};
        blit_walk w = blit_steps(v_->angle, step_, 1.0, false, false);
        switch (k_) {
          case copy:
            blt_copy_1to1(out, *level_, int(std::floor(ox) + 1), int(std::floor(oy) + 1), 1, 1, no_tint);
            break;
          case nearest:
            w.sx = int32_t((ox + 1.0) * 65536), w.sy = int32_t((oy + 1.0) * 65536);
            blt_rot_nearest(out, *level_, w, no_tint);
            break;
          case bilinear:
            w.sx = int32_t((ox + 0.5 * step_) * 65536), w.sy = int32_t((oy + 0.5 * step_) * 65536);
            blt_rot_bilinear(out, *level_, w, v_->magnify_table, no_tint);
            break;
          case supersampled:
          case supersampled_2: {
            // The full image n × n a pixel, the walk in 1/n-level units (the
            // fast pass with HQ A takes n = 2).
            const int n = k_ == supersampled ? 4 : 2;
            const double sx = int32_t((ox + 0.5 / n) * 65536 * n), sy = int32_t((oy + 0.5 / n) * 65536 * n);
            w.sx = int32_t(sx - (n - 1) / 2.0 * (double(w.dxx) + w.dyx));
            w.sy = int32_t(sy - (n - 1) / 2.0 * (double(w.dxy) + w.dyy));
            blt_rot_supersampled(out, *pic.full, w, n, v_->magnify_table, no_tint);
            break;
          }
        }
      }
    benchmark::DoNotOptimize(v_->render_buffer->bits);
  }

private:
  kind k_;
  std::unique_ptr<PicView> v_;
  double f_, step_;
  const c_dib24* level_;
};

void view_blit(benchmark::State& state, kind k) {
  const c_our_blit ours(zooms[state.range(0)], k);
  if (k == copy && !ours.copies()) {
    state.SkipWithError("the view does not copy at this zoom");
    return;
  }
  for (auto _ : state) ours();
  state.counters["Mpix/s"] =
      benchmark::Counter(double(win_w) * win_h * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// pixman: the same level as x8r8g8b8, destination pixel centres mapped through
// the view's inverse transform into level pixels (with the frame offset), in
// one call over the whole window.
class c_pixman_blit {
public:
  c_pixman_blit(const zoom& z, pixman_filter_t filter) : dst_(size_t(win_w) * win_h) {
    picture& pic = the_picture();
    auto v = make_view(z);
    const double f = level_factor(z.scale);
    const c_dib24& level = f == 2 ? *pic.half : *pic.full;
    src_.resize(size_t(level.width) * level.height);
    for (int y = 0; y < level.height; ++y)
      for (int x = 0; x < level.width; ++x) {
        const uint8_t* p = level.get_ptr(x, y);
        src_[size_t(y) * level.width + x] = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
      }
    s_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, level.width, level.height, src_.data(), level.width * 4);
    d_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, win_w, win_h, dst_.data(), win_w * 4);
    // Level position of window point (x, y): origin + x·(c, s)·step + y·(−s, c)·step.
    const double step = 1 / v->scale / f, c = std::cos(v->angle) * step, sn = std::sin(v->angle) * step;
    const c_dpoint o = v->view_to_canvas(0, 0);
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(c);
    t.matrix[0][1] = pixman_double_to_fixed(-sn);
    t.matrix[0][2] = pixman_double_to_fixed(o.x / f + 1);
    t.matrix[1][0] = pixman_double_to_fixed(sn);
    t.matrix[1][1] = pixman_double_to_fixed(c);
    t.matrix[1][2] = pixman_double_to_fixed(o.y / f + 1);
    pixman_image_set_transform(s_, &t);
    pixman_image_set_filter(s_, filter, nullptr, 0);
  }
  ~c_pixman_blit() {
    pixman_image_unref(s_);
    pixman_image_unref(d_);
  }
  c_pixman_blit(const c_pixman_blit&) = delete;
  c_pixman_blit& operator=(const c_pixman_blit&) = delete;
  void operator()() {
    pixman_image_composite32(PIXMAN_OP_SRC, s_, nullptr, d_, 0, 0, 0, 0, 0, 0, win_w, win_h);
    benchmark::DoNotOptimize(dst_.data());
  }

private:
  std::vector<uint32_t> src_, dst_;
  pixman_image_t *s_, *d_;
};

// pixman and our blit of the same filter in interleaved rounds
// (support/interleaved_rounds.h) after a warm-up: the benchmark's own time is
// pixman's, x_pixman pixman's time over ours (the median of the rounds'
// ratios, with quartiles; > 1: ours is faster).
void pixman_blit(benchmark::State& state, pixman_filter_t filter, kind k) {
  const zoom& z = zooms[state.range(0)];
  c_pixman_blit theirs(z, filter);
  const c_our_blit ours(z, k);
  bench::c_interleaved_rounds rounds({"pixman", "ours"});
  rounds.warm_up(2, theirs, ours);
  for (auto _ : state) {
    rounds.round(theirs, ours);
    state.SetIterationTime(rounds.last(0).wall_ms / 1e3);
  }
  rounds.report_times(state);
  rounds.report_ratio(state, "x_pixman", 0, 1);
  state.counters["Mpix/s"] = double(win_w) * win_h / 1e3 / rounds.wall(0).median;
}

// pixman's copy: the level's rows inside the window (the view's copy reads
// level pixel (floor(o) + 1 + x, …) for window pixel x) as r8g8b8, our three
// bytes a pixel in our order, top row first, composited with SRC and no
// transform in one call.
class c_pixman_copy {
public:
  c_pixman_copy() : dst_(size_t(win_w) * 3 * win_h) {
    picture& pic = the_picture();
    const c_dib24& level = *pic.full;
    stride_ = (level.width * 3 + 3) & ~3;
    src_.resize(size_t(stride_) * level.height);
    for (int y = 0; y < level.height; ++y)
      std::memcpy(&src_[size_t(y) * stride_], level.get_ptr(0, y), size_t(level.width) * 3);
    auto v = make_view(zooms[zoom_copy]);
    const c_dpoint o = v->view_to_canvas(0, 0);
    ix_ = int(std::floor(o.x) + 1), iy_ = int(std::floor(o.y) + 1);
    s_ = pixman_image_create_bits(PIXMAN_r8g8b8, level.width, level.height, reinterpret_cast<uint32_t*>(src_.data()),
                                  stride_);
    d_ = pixman_image_create_bits(PIXMAN_r8g8b8, win_w, win_h, reinterpret_cast<uint32_t*>(dst_.data()), win_w * 3);
  }
  ~c_pixman_copy() {
    pixman_image_unref(s_);
    pixman_image_unref(d_);
  }
  c_pixman_copy(const c_pixman_copy&) = delete;
  c_pixman_copy& operator=(const c_pixman_copy&) = delete;
  void operator()() {
    pixman_image_composite32(PIXMAN_OP_SRC, s_, nullptr, d_, ix_, iy_, 0, 0, 0, 0, win_w, win_h);
    benchmark::DoNotOptimize(dst_.data());
  }

private:
  std::vector<uint8_t> src_, dst_;  // new[]'s alignment suits pixman
  int stride_ = 0, ix_ = 0, iy_ = 0;
  pixman_image_t *s_ = nullptr, *d_ = nullptr;
};

void pixman_copy(benchmark::State& state) {
  c_pixman_copy theirs;
  const c_our_blit ours(zooms[zoom_copy], copy);
  bench::c_interleaved_rounds rounds({"pixman", "ours"});
  rounds.warm_up(2, theirs, ours);
  for (auto _ : state) {
    rounds.round(theirs, ours);
    state.SetIterationTime(rounds.last(0).wall_ms / 1e3);
  }
  rounds.report_times(state);
  rounds.report_ratio(state, "x_pixman", 0, 1);
  state.counters["Mpix/s"] = double(win_w) * win_h / 1e3 / rounds.wall(0).median;
}

// The zooms the resampling blits run at.
void zoom_args(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < 3; ++i)
    if (i != zoom_copy) b->Arg(i);
  b->ArgName("zoom")->Unit(benchmark::kMillisecond);
}

void blt_copy_1to1(benchmark::State& s) { view_blit(s, copy); }
void blt_rot_nearest(benchmark::State& s) { view_blit(s, nearest); }
void blt_rot_bilinear(benchmark::State& s) { view_blit(s, bilinear); }
void blt_rot_ss4(benchmark::State& s) { view_blit(s, supersampled); }
void blt_rot_ss2(benchmark::State& s) { view_blit(s, supersampled_2); }
void pixman_nearest(benchmark::State& s) { pixman_blit(s, PIXMAN_FILTER_NEAREST, nearest); }
void pixman_bilinear(benchmark::State& s) { pixman_blit(s, PIXMAN_FILTER_BILINEAR, bilinear); }

BENCHMARK(blt_copy_1to1)->Arg(zoom_copy)->ArgName("zoom")->Unit(benchmark::kMillisecond);
BENCHMARK(pixman_copy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);
BENCHMARK(blt_rot_nearest)->Apply(zoom_args);
BENCHMARK(pixman_nearest)->Apply(zoom_args)->UseManualTime()->Iterations(60);
BENCHMARK(blt_rot_bilinear)->Apply(zoom_args);
BENCHMARK(pixman_bilinear)->Apply(zoom_args)->UseManualTime()->Iterations(60);
BENCHMARK(blt_rot_ss4)->Apply(zoom_args);
// The view takes it so from 0.28 to 0.6: here at 0.33.
BENCHMARK(blt_rot_ss2)->Arg(0)->ArgName("zoom")->Unit(benchmark::kMillisecond);

}  // namespace
