#include "brush/types/bt_sketch.h"

#include <cmath>

#include "brush/record/brush.h"
#include "brush/types/brush_host.h"
#include "raster/surface/paper.h"

namespace paint {

namespace {

// Whether a remembered point may be connected: on a painted pixel of the work
// surface, or off the surface altogether.
bool on_paint_or_outside(c_paper* paper, const STPoint& q) {
  const be_bitmap* b = paper ? paper->paper : nullptr;
  if (!b) return true;
  const double fx = std::trunc(q.x), fy = std::trunc(q.y);
  if (!(fx >= 0 && fy >= 0 && fx < b->width && fy < b->height)) return true;
  return b->at(int(fx), int(fy)).a >= c_bt_ST::painted_alpha;
}

// After the sample's own segment: remembers the sample and draws lines to the
// near points, each with probability min(1, D / c), c the near points before it.
void connect(c_brush_type& type, STLayerData& set, double x, double y, double p, bool painted_only) {
  if (!type.brush) return;
  const double R = type.brush->params[bp::bt1].value_f64;
  const double D = type.brush->params[bp::bt2].value_f64 * 0.1;
  int c = 0;
  for (const STPoint* q : set.points)
    if (std::hypot(q->x - x, q->y - y) < R) ++c;
  set.add(x, y, p);
  const double reach = p * R / 4096;
  c_paper* paper = type.engine->paper();
  for (int i = 0; i < set.points.size(); ++i) {
    const STPoint q = *set.points[i];
    const double chance = double(type.random15()) * c / 32767;
    if (!(std::hypot(q.x - x, q.y - y) < reach && chance < D)) continue;
    if (painted_only && !on_paint_or_outside(paper, q)) continue;
    // Time 0 keeps the timed walk of a spray brush out.
    type.draw_line_segment(x, y, p, q.x, q.y, q.pressure, 0, 0);
  }
}

}  // namespace

// ---- the point set ----------------------------------------------------------------

STLayerData::~STLayerData() { clear(); }

void STLayerData::add(double x, double y, double pressure) { points.push_back(new STPoint{x, y, pressure}); }

void STLayerData::clear() {
  for (STPoint* q : points) delete q;
  points.resize(0);
}

// ---- ST ----------------------------------------------------------------------------

c_bt_ST::c_bt_ST() : c_brush_type(300), points(std::make_unique<STLayerData>()) {}

void c_bt_ST::stroke_move(double x, double y, double p, double t) {
  c_brush_type::stroke_move(x, y, p, t);
  connect(*this, *points, x, y, p, true);
}

void c_bt_ST::layer_cleared(CLayer*) { points->clear(); }

// ---- ST Line --------------------------------------------------------------------------

void c_bt_ST_line::stroke_move(double x, double y, double p, double t) {
  c_brush_type::stroke_move(x, y, p, t);
  connect(*this, points, x, y, p, false);
}

void c_bt_ST_line::begin_paint() {
  points.clear();
  c_brush_type::begin_paint();
}

}  // namespace paint
