// The dab: every brush type's dabs end here. stamp_dab jitters the position,
// randomises the size, rotates the tip, updates the running colour and blits
// the tip's coverage into the work surface row by row through the brush's
// kernels; dabs taller than the type's inline_rows share their rows out on the pool.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <numbers>

#include "base/math/color.h"
#include "base/task_mgr.h"
#include "brush/record/brush.h"
#include "brush/types/brush_data.h"
#include "brush/ports/brush_env.h"
#include "brush/types/brush_host.h"
#include "brush/kernels/brush_kernels.h"
#include "brush/tips/brush_tip.h"
#include "brush/tips/brush_tip_factory.h"
#include "brush/types/brush_type.h"
#include "brush/ports/color_mgr.h"
#include "brush/kernels/kernel_row.h"
#include "brush/types/stroke_math.h"
#include "brush/kernels/stroke_stamps.h"
#include "picture/cpicture.h"
#include "picture/layer.h"
#include "picture/ports/view_values.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "raster/bitmap/bitmap.h"
#include "raster/op_kind.h"
#include "raster/surface/paper.h"

namespace paint {

namespace {

using std::numbers::pi;

// The rows of one dab shared out on the pool: a few kept tasks, about one per
// thread, claim runs of rows from one counter until none are left, so a dab
// costs a handful of task hand-overs whatever its height. A task asks for the
// pixels of its next run before it blends the current one (the rows are
// mostly out of the cache). Every row runs even when one throws; the task
// rethrows the first failure once its rows are done.
struct dab_row_claims {
  std::atomic<int> next{0};  // the first row not yet claimed
  int end = 0;               // one past the last row
  int run = 1;               // rows per claim
  void (*prefetch_rows)(void* context, int y0, int y1) = nullptr;
  // Rows [y0, y1), each of them even when one throws; rethrows the first failure.
  void (*blit_rows)(void* context, int y0, int y1) = nullptr;
  void* context = nullptr;

  // Claims the next run [y0, y1) and asks for its pixels; false when none is left.
  bool claim(int& y0, int& y1) {
    y0 = next.fetch_add(run, std::memory_order_relaxed);
    if (y0 >= end) return false;
    y1 = std::min(y0 + run, end);
    prefetch_rows(context, y0, y1);
    return true;
  }
};

class c_draw_bitmap2 : public c_task {
public:
  dab_row_claims* claims = nullptr;

  c_draw_bitmap2() { keep = 1; }

  void run() override {
    if (done || destroyed == destroyed_stamp) throw_error("error");
    dab_row_claims& c = *claims;
    std::exception_ptr error;
    int y0, y1;
    for (bool more = c.claim(y0, y1); more;) {
      int n0 = 0, n1 = 0;
      const bool next = c.claim(n0, n1);
      try {
        c.blit_rows(c.context, y0, y1);
      } catch (...) {
        if (!error) error = std::current_exception();
      }
      more = next, y0 = n0, y1 = n1;
    }
    if (error) std::rethrow_exception(error);
  }
};

// At most this many row tasks per dab: more threads than this find no rows
// left in the dabs a brush draws.
constexpr int max_row_tasks = 32;
// A task is worth handing over for about this many rows of the dab.
constexpr int rows_per_task = 12;
// Rows per claim: enough pixels that the shared counter is not the bottleneck
// and a run ahead keeps the memory busy; at most max_claim_rows, so that the
// threads still share out the rows of a small dab.
constexpr int claim_pixels = 256;
constexpr int max_claim_rows = 4;

// How far ahead of the blended row the blit asks for rows, and how many of a
// dab's first rows stamp_dab asks for before it makes the tip.
constexpr int prefetch_rows = 8;
constexpr int early_rows = 16;

// Hints one cache line for use; changes nothing. On x86 an asm statement:
// the compiler may delete a loop of nothing but __builtin_prefetch as a loop
// without effect, and does so where the loop is not inlined into real work.
inline void prefetch_line(const char* b) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*b));
#else
  __builtin_prefetch(b, 1);
#endif
}

// Hints the cache lines of n pixels from p for writing; changes nothing.
void prefetch_pixels(const be_pixel* p, int n) {
  const char* b = reinterpret_cast<const char*>(p);
  const char* e = reinterpret_cast<const char*>(p + n);
  for (; b < e; b += 64) prefetch_line(b);
  prefetch_line(e - 1);
}

// Hints the first rows rows of the size × size box at (left, top), clipped.
void prefetch_box(const be_bitmap* b, int left, int top, int size, int rows) {
  const int x0 = std::max(0, left), x1 = std::min(left + size, b->width);
  const int y0 = std::max(0, top), y1 = std::min({top + size, b->height, y0 + rows});
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) prefetch_pixels(b->row(y) + x0, x1 - x0);
}

bool inside(const be_bitmap* b, int x, int y) { return x >= 0 && y >= 0 && x < b->width && y < b->height; }

}  // namespace

uint32_t c_brush_type::random31() {
  // A 31-bit linear congruential generator; uniform is all the dab asks.
  random_state = random_state * 1103515245u + 12345u;
  return (random_state >> 1) & 0x7FFFFFFF;
}

void c_brush_type::stamp_dab(c_paper* paper, double x, double y, double r, const c_rgb& color, brush_kernel routine) {
  if (!paper || !paper->paper || !brush) return;
  be_bitmap* bmp = paper->paper;
  c_brush_data* data = engine->brush_data();
  if (!data) return;
  const c_brush_param* P = brush->params;

  // 1. The running average of the alpha mixing.
  if (c_alpha_mix* mix = engine->alpha_mix(); mix && mix->count > 0) {
    const int64_t average = mix->sum / mix->count;
    mix->target = int32_t((int64_t(mix->target) * 26 + average * 5 + int64_t(mix->a) * mix->strength) / 32);
    mix->sum = mix->count = 0;
  }

  // 2. Line-erase probe: the first stamp under or around the dab centre.
  if (stroke_stamps.target == -1) {
    // One window pixel around the centre, at least one canvas pixel.
    const double d = brush_view() ? std::max(1.0, view_scale()) : 1.0;
    double pts[21][2] = {{x, y},         {x - d, y},     {x + d, y},     {x, y - d},     {x, y + d},
                         {x - d, y - d}, {x - d, y + d}, {x + d, y - d}, {x + d, y + d}};
    for (int i = 0; i < 12; ++i) pts[9 + i][0] = x + std::cos(i * pi / 6), pts[9 + i][1] = y + std::sin(i * pi / 6);
    for (auto& p : pts) {
      int px = int(p[0]), py = int(p[1]);
      if (inside(bmp, px, py) && bmp->at(px, py).a != 0) {
        stroke_stamps.target = bmp->at(px, py).aux;
        break;
      }
    }
  }

  // 3. – 5. Radius, position jitter, random size.
  if (r == 0) r = 1;
  double J = P[bp::jitter].value_f64;
  if (P[bp::prs_jitter].value_i32) J = J * dab_pressure / 4096;
  if (P[bp::layer_alpha_jitter].value_i32) {
    const int h = int(r * 0.5), tx = int(x), ty = int(y);
    const int px[5] = {tx, int(x - h), int(x + h), tx, tx}, py[5] = {ty, ty, ty, int(y - h), int(y + h)};
    int sum = 0, count = 0;
    for (int i = 0; i < 5; ++i)
      if (inside(bmp, px[i], py[i])) sum += bmp->at(px[i], py[i]).a, ++count;
    if (count > 0) J = J * (sum / count) / 65536;
  }
  double X = x, Y = y;
  if (J != 0) {
    double jx = 0, jy = 0;
    for (int i = 0; i <= 10; ++i) {
      jx = 2 * r * J * (32768 - int(random31() % 65536)) / 65536;
      jy = 2 * r * J * (32768 - int(random31() % 65536)) / 65536;
      if (jx * jx + jy * jy <= (r * J) * (r * J)) break;
    }
    X += jx, Y += jy;
  }
  if (P[bp::rand_min_size].value_f64 != 100) {
    const double m = r * P[bp::rand_min_size].value_f64 / 100, v = (random31() % 65536) / 65536.0;
    r = std::max(0.5, (1 - v) * m + v * r);
  }

  // 6. The dab box and its sub-pixel offset.
  int left = int(std::floor(X - r)), top = int(std::floor(Y - r));
  const double fx = X - r - left, fy = Y - r - top;
  // The dab's pixels are mostly out of the cache: its first rows arrive while
  // the tip is made (the box is the tip's size give or take a pixel).
  prefetch_box(bmp, left, top, int(2 * r) + 2, early_rows);

  // 7. Rotation.
  const int mode = P[bp::rot_mode].value_i32;
  double theta = 0;
  if (mode == 4) {
    theta = -engine->pen_azimuth() * 2 * pi / 3600 + P[bp::rot].value_f64 * pi / 180;
    if (view_mirror()) theta = 2 * pi - theta;
  } else {
    if (mode != 0) {
      theta = P[bp::rot].value_f64 * pi / 180;
      if (mode == 1) theta += travel_angle;
      if (mode == 2) theta -= travel_angle;
    }
    // The swings add nothing at zero amplitude; their phases still advance.
    if (P[bp::rot_sin_amp].value_f64 != 0)
      theta += (std::sin(rot_sin_phase) - std::sin(rot_sin_phase - P[bp::rot_sin].value_f64)) *
               P[bp::rot_sin_amp].value_f64 * pi;
    if (P[bp::rot_cos_amp].value_f64 != 0)
      theta += (std::cos(rot_cos_phase) - std::cos(rot_cos_phase - P[bp::rot_cos].value_f64)) *
               P[bp::rot_cos_amp].value_f64 * pi;
    rot_sin_phase += P[bp::rot_sin].value_f64;
    rot_cos_phase += P[bp::rot_cos].value_f64;
    if (P[bp::rot_point].value_f64 != rot_p_degrees) rot_accum = 0, rot_p_degrees = P[bp::rot_point].value_f64;
    theta += rot_accum;
    rot_accum += P[bp::rot_point].value_f64 * pi / 180;
    if (mode != 0 && P[bp::rot_random].value_f64 != 0)
      theta += (0.5 - (random31() % 65536) / 65536.0) * P[bp::rot_random].value_f64 * 2 * pi / 360;
  }
  theta -= view_angle();

  // 8. The tip.
  BrushBitmap_factory* first = engine->next_tip_factory();
  if (!first) return;
  BrushBitmap* tip = nullptr;
  // The factory taken next turns the tip into the work tip of the one taken
  // first; a turned tip too large for it comes as a new one, which is the
  // dab's (the engine holds one factory, whose work tip grows to hold it).
  std::unique_ptr<BrushBitmap> own_tip;
  auto smooth_tip = [&] {
    if (r <= 0.001) return;
    if (mode != 0) {
      BrushBitmap_factory* next = engine->next_tip_factory();
      int m = 0;
      tip = next->rotated(2 * r, fx, fy, theta, first->work_tip(), &m);
      if (tip && tip != first->work_tip()) own_tip.reset(tip);
      left -= m, top -= m;
    } else {
      tip = first->scaled(2 * r, fx, fy);
    }
  };
  if (brush->antialias || r > 0.5) {
    smooth_tip();
  } else if (brush->pressure_mode & pressure_size) {
    tip = first->scaled(1, fx, fy);
  } else {
    tip = first->scaled(1, 0, 0);
    left = int(X - 0.5 + fx), top = int(Y - 0.5 + fy);
  }
  if (!tip) return;
  const int s = tip->size;

  // 9. – 11. Area, colour, coverage.
  if (left < area_left || top < area_top || left + s > area_right || top + s > area_bottom)
    prepare_area(left, top, s, s);
  pick_up_color(paper, int(X), int(Y), color);
  CPicture* pic = engine->picture();
  const bool selection_op = pic && is_selection_op(pic->operation_id);
  const bool use_selection = pic && pic->has_selection && pic->operation_id != 5 && pic->operation_id != 6;
  if (c_brush_color_data* cd = engine->color_data()) cd->set_window(s);
  if (!pic) return;
  data->render_dab(tip, pic, left, top, uint32_t(dab_opacity * opacity_factor), brush, use_selection);

  // 12. Blit, then the blur.
  blit_dab(paper, left, top, color, routine, s, early_rows);
  if (!selection_op) blur_dab(paper, left, top);
  if (own_tip && data->tip == own_tip.get()) data->tip = nullptr;
}

struct c_brush_type::dab_rows {
  kernel_row proto;  // the colour fields and the brush, from prepare_dab_context
  c_brush_data* data = nullptr;
  c_brush_color_data* cd = nullptr;
  int mix = 0, effect = 0;
  // The kernel dispatch.
  CPicture* pic = nullptr;
  int op = 0;
  bool transparent = false;
  brush_kernel routine = nullptr;
  int erase = 0;  // the pressure eraser's strength at this dab's pressure
  c_alpha_mix* alpha = nullptr;
  // Every row runs the normal kernel with one colour and at most stamp
  // marking: the rows go to kernel_normal_rows in blocks.
  bool normal_block = false;
  bool stamp = false;
  uint8_t stamp_value = 0;
};

void c_brush_type::plan_rows(dab_rows& plan, const c_rgb& color, brush_kernel routine) {
  plan.data = engine->brush_data();
  plan.cd = engine->color_data();
  prepare_dab_context(plan.proto, color);
  plan.proto.brush = brush;
  plan.mix = brush ? brush->mix_mode : 0;
  plan.effect = brush ? brush->params[bp::texture_effect].value_i32 : 0;
  plan_paint(plan, routine);
  // What paint_row and blit_row would do on each row, decided once.
  const bool buffer_colours = (plan.mix == 2 || plan.mix == 5) && plan.cd;
  plan.normal_block = brush && plan.op != 5 && plan.op != 6 && !plan.routine && plan.erase == 0 &&
                      pixel_routine == kernel_normal && !(plan.alpha && plan.alpha->strength > 0) &&
                      !buffer_colours && !(plan.data && plan.data->floor_mode == 1) &&
                      plan.proto.color_stride == 0 && plan.proto.color_source;
  plan.stamp = stroke_stamps.marking;
  plan.stamp_value = static_cast<uint8_t>(stroke_stamps.counter);
}

void c_brush_type::blit_block(const dab_rows& plan, c_paper* paper, int y0, int y1, int x0, int x1, int left,
                              int top, int prefetch, int asked) {
  if (!plan.normal_block) {
    std::exception_ptr error;
    for (int y = y0; y < y1; ++y) {
      try {
        blit_row(plan, paper, y, x0, x1, left, top);
      } catch (...) {
        if (!error) error = std::current_exception();
      }
    }
    if (error) std::rethrow_exception(error);
    return;
  }
  const BrushBitmap* coverage = plan.data->coverage.get();
  const be_bitmap* b = paper->paper;
  kernel_block block;
  block.coverage = coverage->row(y0 - top) + (x0 - left);
  block.coverage_stride = coverage->stride;
  block.pixels = b->row(y0) + x0;
  block.pixel_stride = b->row_length;
  block.count = x1 - x0;
  block.rows = y1 - y0;
  block.color_source = plan.proto.color_source;
  block.stamp = plan.stamp;
  block.stamp_value = plan.stamp_value;
  block.prefetch_rows = prefetch;
  block.prefetched_rows = asked;
  kernel_normal_rows(block);
}

void c_brush_type::plan_paint(dab_rows& plan, brush_kernel routine) {
  plan.pic = engine->picture();
  plan.op = plan.pic ? plan.pic->operation_id : 0;
  plan.transparent = plan.op == 5 && is_transparent_color();
  plan.routine = routine;
  if (brush && !routine && plan.op != 5 && plan.op != 6)
    plan.erase = engine->pressure_table(4)[pressure_index(dab_pressure)];
  plan.alpha = engine->alpha_mix();
}

void c_brush_type::blit_dab(c_paper* paper, int left, int top, const c_rgb& color, brush_kernel routine, int size,
                            int asked) {
  c_brush_data* data = engine->brush_data();
  if (!paper || !paper->paper || !data) return;
  const int cap = data->coverage->size;
  if (size < 0 || size > cap) size = cap;
  const int W = paper->paper->width, H = paper->paper->height;
  const int x0 = std::max(0, left), x1 = std::min(left + size, W);
  const int y0 = std::max(0, top), y1 = std::min(top + size, H);
  if (x0 >= x1 || y0 >= y1) return;
  dab_rows plan;
  plan_rows(plan, color, routine);
  // The selection pens write the mask under the dab's rows.
  if (plan.op == 5 || plan.op == 6) paper->mask_changed(x0, y0, x1 - x0, y1 - y0);
  c_task_mgr* pool = size > inline_rows ? get_task_mgr("drawbitmap2") : nullptr;
  if (pool) {
    const int rows = y1 - y0, width = x1 - x0;
    const int tasks = std::clamp((rows + rows_per_task - 1) / rows_per_task, 1,
                                 std::min(pool->worker_count + 1, max_row_tasks));
    struct row_context {
      c_brush_type* type;
      const dab_rows* plan;
      c_paper* paper;
      int x0, x1, left, top;
    } context{this, &plan, paper, x0, x1, left, top};
    dab_row_claims claims;
    claims.next.store(y0, std::memory_order_relaxed);
    claims.end = y1;
    claims.run = std::clamp(claim_pixels / width, 1, max_claim_rows);
    claims.context = &context;
    claims.prefetch_rows = [](void* p, int a, int b) {
      const row_context& c = *static_cast<const row_context*>(p);
      for (int y = a; y < b; ++y) prefetch_pixels(c.paper->paper->row(y) + c.x0, c.x1 - c.x0);
    };
    claims.blit_rows = [](void* p, int a, int b) {
      const row_context& c = *static_cast<const row_context*>(p);
      c.type->blit_block(*c.plan, c.paper, a, b, c.x0, c.x1, c.left, c.top, 0, 0);
    };
    c_draw_bitmap2 task[max_row_tasks];
    for (int i = 0; i < tasks; ++i) {
      task[i].claims = &claims;
      pool->add_task(&task[i]);
    }
    pool->run();
    if (!pool->task_list.empty()) {
      dputs(std::to_string(tasks));
      throw_error("error");
    }
    return;
  }
  // A dab mostly lands on pixels out of the cache: asking for the next rows
  // while this one is blended keeps the memory busy instead of stalling on
  // each row's first pixels.
  // Rows from the box's top up to y_asked the caller asked for already.
  const int y_asked = std::max(y0, top + asked);
  if (plan.normal_block) {
    blit_block(plan, paper, y0, y1, x0, x1, left, top, prefetch_rows, y_asked - y0);
    return;
  }
  for (int y = y_asked; y < std::min(y0 + prefetch_rows, y1); ++y)
    prefetch_pixels(paper->paper->row(y) + x0, x1 - x0);
  for (int y = y0; y < y1; ++y) {
    if (y + prefetch_rows < y1 && y + prefetch_rows >= y_asked)
      prefetch_pixels(paper->paper->row(y + prefetch_rows) + x0, x1 - x0);
    blit_row(plan, paper, y, x0, x1, left, top);
  }
}

void c_brush_type::blit_row(const dab_rows& plan, c_paper* paper, int y, int x0, int x1, int left,
                                    int top) {
  c_brush_data* data = plan.data;
  c_brush_color_data* cd = plan.cd;
  kernel_row row = plan.proto;
  row.coverage = data->coverage->row(y - top) + (x0 - left);
  row.pixels = paper->paper->row(y) + x0;
  row.plane = paper->mask ? paper->mask->row(y) + x0 : nullptr;
  row.count = x1 - x0;
  row.x = x0;
  row.y = y;
  const int mix = plan.mix, effect = plan.effect;
  if ((mix == 2 || mix == 5) && cd) {
    row.color_stride = 4;
    row.color_source = cd->element(x0 - left, y - top);
    row.color_source2 = cd->second_element(x0 - left, y - top);
    if (mix == 2) cd->mix_row(row, brush);
  }
  if (mix == 2 && effect == 2 && cd) cd->supply_row(row, brush);
  paint_row(row, plan);
  if (data->floor_mode == 1) {
    row.floor = data->floor->row(y - top) + (x0 - left);
    apply_alpha_floor(row);
  }
  if (mix == 2 && effect != 2 && cd) cd->supply_row(row, brush);
}

void c_brush_type::paint_row(kernel_row& row, const dab_rows& plan) {
  if (!brush) return;
  if (plan.op == 5) {
    if (plan.transparent) {
      kernel_selection_subtract(row);
    } else {
      kernel_selection_add(row);
      plan.pic->has_selection = 1;
    }
    return;
  }
  if (plan.op == 6) {
    kernel_selection_subtract(row);
    return;
  }
  if (plan.routine) {
    plan.routine(row);
    return;
  }
  const int e = plan.erase;
  if (e < 2048 && pixel_routine) pixel_routine(row);
  if (e != 0) kernel_erase_pressure(row, e, brush->params[bp::erase].value_i32);
  if (stroke_stamps.marking) kernel_stamp_mark(row);
  if (c_alpha_mix* mix = plan.alpha; mix && mix->strength > 0) kernel_alpha_mix(row, *mix);
}

void c_brush_type::blur_dab(c_paper* paper, int left, int top) {
  const int a = brush ? brush->params[bp::blur].value_i32 : 0;
  c_brush_data* data = engine->brush_data();
  if (a == 0 || !paper || !paper->paper || !data) return;
  be_bitmap* b = paper->paper;
  const int s = data->coverage->size, W = b->width, H = b->height;
  for (int y = std::max(0, top); y < std::min(top + s, H); ++y)
    for (int x = std::max(0, left); x < std::min(left + s, W); ++x) {
      if (data->coverage->row(y - top)[x - left] == 0) continue;
      be_pixel& c = b->at(x, y);
      const be_pixel &u = b->at(x, y - 1), &l = b->at(x - 1, y), &rt = b->at(x + 1, y), &d = b->at(x, y + 1);
      const int64_t wu = int64_t(a) * u.a / 65536, wl = int64_t(a) * l.a / 65536, wc = c.a / 256,
                    wr = int64_t(a) * rt.a / 65536, wd = int64_t(a) * d.a / 65536;
      const int64_t C = wu + wl + wc + wr + wd;
      if (C == 0) continue;
      auto mixc = [&](uint16_t be_pixel::*m) {
        return uint16_t((wu * (u.*m) + wl * (l.*m) + wc * (c.*m) + wr * (rt.*m) + wd * (d.*m)) / C);
      };
      int64_t D = 1024, sum = 0;
      if (x != 0) D -= a, sum += int64_t(a) * l.a;
      if (x != W - 1) D -= a, sum += int64_t(a) * rt.a;
      if (y != 0) D -= a, sum += int64_t(a) * u.a;
      if (y != H - 1) D -= a, sum += int64_t(a) * d.a;
      const uint16_t nb = mixc(&be_pixel::b), ng = mixc(&be_pixel::g), nr = mixc(&be_pixel::r);
      c.b = nb, c.g = ng, c.r = nr;
      c.a = uint16_t(std::clamp<int64_t>((sum + D * c.a) / 1024, 0, 65535));
    }
}

void c_brush_type::pick_up_color(c_paper* paper, int x, int y, const c_rgb& color_in) {
  uint16_t* E = engine_color();
  if (!brush || !E) return;
  const c_brush_param* P = brush->params;
  c_rgb color = color_in;

  // Texture colour: a step of the colour gradient chosen by the texture byte.
  if (P[bp::texture_effect].value_i32 == 2) {
    if (c_bitmap<unsigned char>* tex = brush->get_texture_bitmap(); tex && tex->width > 0 && tex->height > 0) {
      const int tx = x % tex->width, ty = y % tex->height;
      if (tx >= 0 && ty >= 0) {
        const int v = int(P[bp::texture].value_u32) * (255 - tex->at(tx, ty)) / 256;
        color = get_mix_table().entry[std::clamp(255 - v, 0, 255)];
      }
    }
  }

  // Layer mixing with the sub-current layer or the layer below.
  CPicture* pic = engine->picture();
  if (P[bp::mix_layer].value_u32 >= 1 && pic && pic->contains_point(x, y)) {
    Layer* src = pic->get_sub_current_layer();
    if (!src) {
      const int i = pic->index_of_layer(pic->get_current_layer());
      if (i >= 1) src = pic->get_layer(i - 1);
    }
    if (src) {
      unsigned char px[4] = {0, 0, 0, 0};  // r, g, b, a
      get_layer_pixel(px, src, x, y);
      const uint32_t w = (px[3] * P[bp::mix_layer].value_u32 * 257 + 255) >> 16;
      E[0] = uint16_t((w * 256 * px[2] + (255 - w) * E[0]) / 256);
      E[1] = uint16_t((w * 256 * px[1] + (255 - w) * E[1]) / 256);
      E[2] = uint16_t((w * 256 * px[0] + (255 - w) * E[2]) / 256);
    }
  }

  const int mix = brush->mix_mode;
  be_bitmap* b = paper ? paper->paper : nullptr;
  if ((mix == 1 || mix == 3 || mix == 4) && b && inside(b, x, y)) {
    const be_pixel& p = b->at(x, y);
    const uint32_t k = first_mix_dab ? P[bp::mix_s].value_u32 : P[bp::mix].value_u32;
    first_mix_dab = false;
    const uint32_t yw = uint32_t(p.a) * k / 65536;
    uint32_t g = P[bp::supplement].value_u32;
    if (P[bp::prs_supplement].value_i32) g = g * engine->pressure_table(2)[pressure_index(dab_pressure)] / 4096;
    if (mix == 1) {
      const uint16_t c[3] = {color.b, color.g, color.r};
      const uint16_t pc[3] = {p.b, p.g, p.r};
      for (int i = 0; i < 3; ++i) {
        uint32_t e = (g * c[i] + (256 - g) * E[i]) / 256;
        E[i] = uint16_t((yw * pc[i] + (256 - yw) * e) / 256);
      }
    } else {
      uint16_t(*S)[4] = mix_stages;
      const uint16_t c[4] = {color.b, color.g, color.r, 0x7F00};
      for (int j = 0; j < 4; ++j) S[7][j] = uint16_t((g * c[j] + (256 - g) * S[7][j]) / 256);
      for (int i = 6; i >= 0; --i)
        for (int j = 0; j < 4; ++j) S[i][j] = uint16_t((g * S[i + 1][j] + (256 - g) * S[i][j]) / 256);
      const uint16_t out[3] = {S[0][0], S[0][1], S[0][2]};
      const uint16_t pc[4] = {p.b, p.g, p.r, uint16_t(p.flag0 | (p.flag1 << 8))};
      for (int j = 0; j < 4; ++j) S[0][j] = uint16_t((yw * pc[j] + (256 - yw) * S[0][j]) / 256);
      for (int i = 1; i < 8; ++i)
        for (int j = 0; j < 4; ++j) S[i][j] = uint16_t((yw * S[i - 1][j] + (256 - yw) * S[i][j]) / 256);
      E[0] = out[0], E[1] = out[1], E[2] = out[2];
    }
  }

  // Colour jitter in HSV.
  const uint32_t jh = P[bp::jitter_h].value_u32, js = P[bp::jitter_s].value_u32, jv = P[bp::jitter_v].value_u32;
  if (jh >= 1 || js >= 1 || jv >= 1) {
    Hsv hsv = rgb_to_hsv(Rgb(uint8_t(E[2] >> 8), uint8_t(E[1] >> 8), uint8_t(E[0] >> 8)));
    int h = int(hsv.h + jh * (random15() / 32767.0 - 0.5));
    if (h < 0) h += 360;
    if (h >= 360) h -= 360;
    const int s = std::clamp(int(hsv.s + js * (random15() / 32767.0 - 0.5)), 0, 255);
    const int v = std::clamp(int(hsv.v + jv * (random15() / 32767.0 - 0.5)), 0, 255);
    const Rgb c = hsv_to_rgb_exact(Hsv(h, uint8_t(s), uint8_t(v)));
    E[0] = uint16_t(c.b << 8), E[1] = uint16_t(c.g << 8), E[2] = uint16_t(c.r << 8);
  }
}

}  // namespace paint
