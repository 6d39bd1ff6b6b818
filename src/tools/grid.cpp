#include "tools/grid.h"

#include <algorithm>
#include <cmath>

#include "base/math/geometry.h"
#include "base/settings/param_registry.h"
#include "base/text/text_helpers.h"
#include "picture/ports/cbrush_engine.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "tools/ports/canvas_ui.h"

namespace paint {

std::string division_pattern_1 = "2 3 2";
std::string division_pattern_2 = "4 4 4 4";
bool use_division_patterns = false;

namespace {

// Stops the bisection once the quadrilateral's near edge is this close to t.
constexpr double division_tolerance = 0.00001;
// Every t in (0, 1) reaches the tolerance within 17 halvings; the cap keeps a
// wrong t from looping.
constexpr int max_division_depth = 60;
// The registered range of the division counts; a settings file may hold more.
constexpr int max_division_count = 100;

c_line_equation line_of(c_path_point a, c_path_point b) { return line_from_points(a.x, a.y, b.x, b.y); }

// The crossing of the line through a1 and a2 with the line through b1 and b2.
// Taken from the points rather than from slope and intercept: a line a hair
// off vertical has a slope near 1e16, and the crossing's y computed from it
// loses every digit (a symmetric one-point perspective does exactly that).
// Parallel or degenerate pairs give the line equations' fallback point.
c_path_point cross(c_path_point a1, c_path_point a2, c_path_point b1, c_path_point b2) {
  const double ax = a2.x - a1.x, ay = a2.y - a1.y, bx = b2.x - b1.x, by = b2.y - b1.y;
  const double det = ax * by - ay * bx;
  if (det == 0) {
    const c_dpoint p = line_intersection(line_of(a1, a2), line_of(b1, b2));
    return {p.x, p.y};
  }
  const double s = ((b1.x - a1.x) * by - (b1.y - a1.y) * bx) / det;
  return {a1.x + s * ax, a1.y + s * ay};
}

// The three ways a division's dividers run: A through vanishing2 and B
// through vanishing1, each towards its vanishing point; C parallel to the
// near edge P0–P1.
enum class divider { through_v2, through_v1, parallel };

// Adds the line at t (0 < t < 1) by perspective bisection of the corners: the
// diagonals cross at the quadrilateral's perspective centre, and the divider
// through it halves the quadrilateral in perspective.
void add_division_line(Grid& grid, divider kind, double t) {
  if (!(t > 0 && t < 1)) return;
  double t0 = 0, t1 = 1;
  c_path_point p0 = grid.corners[0], p1 = grid.corners[1], p2 = grid.corners[2], p3 = grid.corners[3];
  for (int depth = 0; depth <= max_division_depth; depth++) {
    if (std::fabs(t - t0) < division_tolerance) break;
    const c_path_point x = cross(p0, p2, p1, p3);
    // The divider as two of its points.
    c_path_point d0 = x, d1 = x;
    if (kind == divider::through_v2)
      d0 = grid.vanishing2;
    else if (kind == divider::through_v1)
      d0 = grid.vanishing1;
    else
      d1 = {x.x + (p1.x - p0.x), x.y + (p1.y - p0.y)};
    const double mid = (t0 + t1) / 2;
    const bool upper = std::fabs(t1 - t) <= std::fabs(t0 - t);
    if (kind == divider::through_v1) {
      const c_path_point q = cross(d0, d1, p0, p1), r = cross(d0, d1, p2, p3);
      if (upper) {
        t0 = mid;
        p0 = q;
        p3 = r;
      } else {
        t1 = mid;
        p1 = q;
        p2 = r;
      }
    } else {
      const c_path_point q = cross(d0, d1, p1, p2), r = cross(d0, d1, p0, p3);
      if (upper) {
        t0 = mid;
        p0 = r;
        p1 = q;
      } else {
        t1 = mid;
        p2 = q;
        p3 = r;
      }
    }
  }
  if (kind == divider::through_v1)
    grid.add_grid_line(0, p0, p3);
  else
    grid.add_grid_line(1, p0, p1);
}

// The positions of a division's lines: i / n for a count of n cells, or the
// partial sums of a pattern's tokens over their total. A token that is no
// number throws the conversion error; a non-finite token or total adds nothing.
std::vector<double> division_positions(const std::string& pattern, int count) {
  std::vector<double> ts;
  if (!use_division_patterns) {
    count = std::min(count, max_division_count);
    for (int i = 1; i < count; i++) ts.push_back(double(i) / count);
    return ts;
  }
  // A token runs to the next space; spaces and tabs after it are skipped, so
  // a leading space makes an empty first token.
  std::vector<double> sizes;
  size_t pos = 0;
  while (pos < pattern.size()) {
    size_t end = pattern.find(' ', pos);
    if (end == std::string::npos) end = pattern.size();
    sizes.push_back(text_to_double(std::string_view(pattern).substr(pos, end - pos)));
    pos = end;
    while (pos < pattern.size() && (pattern[pos] == ' ' || pattern[pos] == '\t')) pos++;
  }
  double total = 0;
  for (double s : sizes) {
    if (!std::isfinite(s)) return ts;
    total += s;
  }
  if (!(total > 0) || !std::isfinite(total)) return ts;
  double sum = 0;
  for (size_t i = 0; i + 1 < sizes.size(); i++) {
    sum += sizes[i];
    ts.push_back(sum / total);
  }
  return ts;
}

// The patterns are checked before any line is added: a bad token leaves no
// half-divided grid to hand on.
void divide(Grid& grid, divider second, divider first) {
  const std::vector<double> t2 = division_positions(division_pattern_2, get_param_int(grid_division_2_param));
  const std::vector<double> t1 = division_positions(division_pattern_1, get_param_int(grid_division_1_param));
  for (double t : t2) add_division_line(grid, second, t);
  for (double t : t1) add_division_line(grid, first, t);
}

}  // namespace

// --- lines ---------------------------------------------------------------------

double c_grid_sline::distance(double x, double y) const {
  // The distance to the foot of the perpendicular, from the cross product
  // (exact for steep lines too); two equal points stand for the vertical line
  // through them.
  const double dx = p1.x - p0.x, dy = p1.y - p0.y, len = std::hypot(dx, dy);
  if (len == 0) return std::fabs(x - p0.x);
  return std::fabs(dx * (y - p0.y) - dy * (x - p0.x)) / len;
}

void c_grid_sline::select(Pic* picture, CBrushEngine* engine, CCanvasUI* ui) const {
  if (engine) {
    engine->ruler_mode = 1;
    engine->ruler_x1 = p0.x;
    engine->ruler_y1 = p0.y;
    engine->ruler_x2 = p1.x;
    engine->ruler_y2 = p1.y;
  }
  if (picture) {
    if (picture->input_sub_path) {
      picture->sub_path_changed(picture->input_sub_path, -2, 0);
      picture->drop_sub_path_a();
    }
    std::unique_ptr<SubPath> segment(new_segment_sub_path(p0, p1, 3.0));
    picture->add_sub_path_copy_a(segment.get());
    picture->sub_path_changed(picture->input_sub_path, 2, 1);
  }
  if (ui) {
    ui->clear_overlay_path();
    ui->add_overlay_sub_path(new_segment_sub_path(p0, p1, 3.0));
    ui->present_all();
  }
}

// --- the grid ------------------------------------------------------------------

Grid::Grid() : path(new_path()) {}

Grid::~Grid() { delete_path(path); }

void Grid::add_grid_line(int set, c_path_point p0, c_path_point p1) {
  if (set < 0) return;
  if (size_t(set) >= line_sets.size()) line_sets.resize(size_t(set) + 1);
  line_sets[size_t(set)].push_back(std::make_unique<c_grid_sline>(p0, p1));
  path->add_sub_path(new_segment_sub_path(p0, p1, 10.0));
}

std::unique_ptr<Grid> new_grid_from_three_points(c_path_point a, c_path_point b, c_path_point c, c_path_point d) {
  auto grid = std::make_unique<Grid>();
  // The far edge: the line through d parallel to the near edge B–C.
  const c_path_point d2{d.x + (c.x - b.x), d.y + (c.y - b.y)};
  const c_path_point r = cross(d, d2, a, c), s = cross(d, d2, a, b);
  grid->vanishing1 = a;
  grid->corners[0] = b;
  grid->corners[1] = c;
  grid->corners[2] = r;
  grid->corners[3] = s;
  grid->line_sets.resize(2);
  grid->add_grid_line(0, b, s);
  grid->add_grid_line(0, c, r);
  grid->add_grid_line(1, b, c);
  grid->add_grid_line(1, s, r);
  divide(*grid, divider::parallel, divider::through_v1);
  return grid;
}

std::unique_ptr<Grid> new_grid_from_quad(c_path_point a, c_path_point b, c_path_point c, c_path_point d) {
  auto grid = std::make_unique<Grid>();
  grid->vanishing1 = cross(a, d, b, c);
  grid->vanishing2 = cross(a, b, c, d);
  grid->corners[0] = a;
  grid->corners[1] = b;
  grid->corners[2] = c;
  grid->corners[3] = d;
  grid->line_sets.resize(2);
  grid->add_grid_line(0, a, d);
  grid->add_grid_line(0, b, c);
  grid->add_grid_line(1, a, b);
  grid->add_grid_line(1, d, c);
  divide(*grid, divider::through_v2, divider::through_v1);
  return grid;
}

void nearest_grid_in_current_set(const Grid* grid, Pic* picture, CCanvasUI* ui, CBrushEngine* engine, double x,
                                 double y) {
  if (!grid || grid->current_set < 0 || size_t(grid->current_set) >= grid->line_sets.size()) return;
  const c_grid_line* best = nullptr;
  double best_distance = 0;
  for (const auto& line : grid->line_sets[size_t(grid->current_set)]) {
    const double dist = line->distance(x, y);
    if (!best || dist < best_distance) {
      best = line.get();
      best_distance = dist;
    }
  }
  if (best) best->select(picture, engine, ui);
}

void delete_grid(Grid* grid) { delete grid; }

void set_picture_grid(Pic* picture, std::unique_ptr<Grid> grid) {
  if (picture) picture->set_grid(grid.release(), delete_grid);
}

}  // namespace paint
