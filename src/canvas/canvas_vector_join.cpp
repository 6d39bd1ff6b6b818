// Stroke continuation: whether a new stroke on a vector layer continues the
// target stroke, and the join of the two into one new stroke.
#include <cmath>
#include <string>
#include <numbers>

#include "base/ids/cmd_ids.h"
#include "brush/engine/brush_engine.h"
#include "picture/layer.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/edits/pic_set_cmd.h"
#include "platform/core/debug.h"
#include "tools/vec/vec_join_points.h"
#include "tools/vec/vec_stroke.h"
#include "canvas/canvas_vector.h"
#include "canvas/canvas_view.h"

namespace paint {

namespace {

// Decides whether the newest stroke on a layer carries on an earlier one, and replaces such a pair
// with a single stroke. Both entry points get their pair from strokes_to_join, so the test and the
// join agree as long as the layer and the target do not change between them. The test compares end
// distances in window pixels and directions in degrees. The join repaints the merged points
// through the brush engine and deletes the pieces only once the new stroke is on the layer.
constexpr int join_command = cmd::tool_shape_line;
using std::numbers::pi;

// The newest stroke of the current layer and the one it may continue: the
// continuation target, or the stroke before the newest.
struct join_pair {
  Layer* layer = nullptr;
  c_pen_points* older = nullptr;
  c_pen_points* newer = nullptr;
};

// Returns an empty pair when there is nothing to join, so callers need test only the layer; when
// it is set, both strokes are set and differ.
join_pair strokes_to_join(CanvasView* view) {
  join_pair j;
  j.layer = view && view->pic ? view->pic->get_current_layer() : nullptr;
  if (!j.layer || j.layer->pen_strokes.size() < 2) return {};
  const int n = j.layer->pen_strokes.size();
  j.newer = j.layer->pen_strokes[n - 1];
  // A target that is no longer on the layer is passed over in favour of the stroke before the
  // newest.
  j.older = view->continued_stroke && layer_has_pen_points(j.layer, view->continued_stroke) ? view->continued_stroke
                                                                                           : j.layer->pen_strokes[n - 2];
  // The target may itself be the newest stroke, which cannot be joined to itself.
  if (j.older == j.newer) return {};
  return j;
}

double direction_degrees(const c_pen_point& from, const c_pen_point& to) {
  return std::atan2(to.y - from.y, to.x - from.x) * 180 / pi;
}

double distance(const c_pen_point& a, const c_pen_point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Returns false so that a rule can log and refuse in one return expression.
bool refuse(int rule) {
  OutputDebugString(std::string("@").append(std::to_string(rule)));
  return false;
}

}  // namespace

bool should_join_strokes(CanvasView* view) {
  const join_pair j = strokes_to_join(view);
  if (!j.layer) return false;
  const c_pen_points& o = *j.older;
  const c_pen_points& nw = *j.newer;
  const int n = nw.points.size(), m = o.points.size();
  if (n < 2 || m < 2) return false;
  const double scale = view->scale;
  // The new stroke's first direction, and the target's direction where it
  // comes nearest to the new stroke's start.
  const c_pen_point& a = *nw.points[std::min(2, n - 1)];
  // The first two points are skipped to keep the start of the stroke out of the direction. With
  // 100 points it is measured from point 2 to point 14, with 5 from 2 to 4. With 3 or fewer both
  // indexes meet, and the stroke is refused below.
  const c_pen_point& b = *nw.points[std::min(n - 1, std::max(8, n / 7))];
  int k = 0;
  for (int i = 1; i < m; ++i)
    if (distance(*o.points[i], a) < distance(*o.points[k], a)) k = i;
  // The target's direction spans three points either side of the nearest one, cut at the ends: for
  // 20 points with k = 19 it runs from 16 to 19.
  const c_pen_point& c = *o.points[std::max(0, k - 3)];
  const c_pen_point& d = *o.points[std::min(m - 1, k + 3)];
  if (c.x == d.x || c.y == d.y || a.x == b.x || a.y == b.y) return false;
  const double turn = std::fabs(direction_degrees(c, d) - direction_degrees(a, b));
  const double d1 = distance(*nw.points[0], *o.points[0]) * scale;
  const double dj = distance(*nw.points[0], *o.points[m - 1]) * scale;
  const double d2 = distance(*nw.points[n - 1], *o.points[m - 1]) * scale;
  // A new stroke that begins nearest to the target's last point is accepted before any numbered
  // rule applies.
  if (k == m - 1) return true;
  if (d1 >= 16 || d2 >= 16) {
    if (dj > 70) {
      if (turn > 16) return refuse(2);
      return min_distance_to_stroke(j.older, j.newer) * scale <= 6 || refuse(3);
    }
    // A turn of 60 degrees passes with a gap of 30 pixels, where 90 is allowed, but fails with a
    // gap of 55, where the limit is 50.
    if (turn <= (dj > 40 ? 50 : 90)) return true;
    return refuse(dj > 40 ? 4 : 5);
  }
  return refuse(1);
}

void join_vec_strokes(CanvasView* view) {
  const join_pair j = strokes_to_join(view);
  BrushEngine* engine = get_brush_engine();
  if (!j.layer || !engine) return;
  Pic* p = static_cast<Pic*>(view->pic);
  bool made = false;
  {
    // Scoped to this block, so the deletions further down run after it has been destroyed.
    c_pic_set_cmd command(p, join_command);
    c_points list;
    // The older stroke goes in first. Its end and the newer one's start are the sides flagged for
    // flattening, since they meet at the seam.
    copy_pen_points_flattening_ramps(list, j.older, false, true, view->scale);
    copy_pen_points_flattening_ramps(list, j.newer, true, false, view->scale);
    list.smooth();
    const int n = list.points.size();
    // Leaving here is possible because painting has not begun; past begin_paint, end_paint must
    // follow. Two points are also what the loop needs for a separate begin and end.
    if (n < 2) return;
    engine->begin_paint(p, view, 2);
    // The address is taken while the engine holds the record. After end_paint it is followed only
    // if the layer lists that stroke.
    c_pen_points* joined = engine->vector_record.get();
    for (int i = 0; i < n; ++i) {
      const c_points::c_point& q = *list.points[i];
      if (i == 0)
        engine->stroke_begin(q.x, q.y, q.pressure, q.value);
      else if (i == n - 1)
        engine->stroke_end(q.x, q.y, q.pressure, q.value);
      else
        engine->stroke_move(q.x, q.y, q.pressure, q.value);
    }
    engine->end_paint();
    made = joined && layer_has_pen_points(j.layer, joined);
    if (made) {
      joined->path = vec::make_vec_stroke_path(joined, view->scale);
      // The rendering made while painting is replaced by one replayed from the fitted path.
      drop_stroke_object(j.layer, joined);
      joined->object = engine->replay_vec_stroke2(p, view, joined);
    }
  }
  // Without the new stroke the pieces stay: nothing is lost.
  if (!made) return;
  // The pieces leave the selection before they are deleted. The continuation target is not updated
  // here; pen_release sets it after the join.
  std::erase(view->selected_strokes, j.older);
  std::erase(view->selected_strokes, j.newer);
  p->redo_vec_brush(j.layer, j.older);
  p->redo_vec_brush(j.layer, j.newer);
}

}  // namespace paint
