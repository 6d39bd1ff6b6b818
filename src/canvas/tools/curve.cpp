// The curve tool and the curve ruler: a smooth curve through clicked anchors
// whose handles follow from the neighbouring anchors. Anchors can be inserted
// (Shift; Ctrl on the ruler) and moved (Alt); the last segment bends toward
// the pointer until the next click. The shape stays the picture's work sub
// path under the curve command until it is committed.
#include <memory>

#include "base/math/geometry.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "brush/types/stroke_math.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "tools/key_state.h"
#include "canvas/canvas_view.h"

namespace paint {

using namespace ctool_terms;

namespace {

// Presses, drags and hovers edit the picture's work sub path, and the free helpers turn each
// anchor change into new handles. An edit of segments already reported goes in a fixed order:
// report them with change -2, alter the items, then report them again with 2. Both reports get the
// live sub path, so the first must run before any handle or index moves. The index picked at a
// press links it to the drags after it, and the shape stays editable until the curve command
// commits.
c_dpoint anchor_of(const SubPath* s, int i) { return c_dpoint(s->items[i]->anchor.x, s->items[i]->anchor.y); }

// An anchor at p with both handles on it.
c_path_item* append_smooth_anchor(SubPath* s, c_dpoint p) {
  c_path_item* item = s->add_item(at(p), at(p), at(p), clicked_weight(), 2.0);
  item->smooth = true;
  return item;
}

// Collapses both handles onto the new position, so callers smooth the neighbouring segments
// afterwards. At an end of the path, the handle with no segment beside it stays on the anchor.
void move_anchor(c_path_item* item, c_dpoint p) {
  item->anchor = item->in_handle = item->out_handle = at(p);
  item->smooth = true;
}

// The shared step of the exact and the quiet smoothing: a3 stands in for a
// missing anchor i + 2.
bool smooth_handles_of(SubPath* s, int i, c_dpoint a3) {
  const int n = s ? s->items.size() : 0;
  if (i < 0 || i + 1 >= n || !s->items[i + 1]->smooth) return false;
  const c_dpoint a1 = anchor_of(s, i), a2 = anchor_of(s, i + 1);
  // The caller's a3 survives only when segment i is the last one. With 3 items, i = 1 uses it,
  // while i = 0 takes item 2.
  if (i + 2 < n) a3 = anchor_of(s, i + 2);
  c_dpoint a0;
  if (i > 0) {
    a0 = anchor_of(s, i - 1);
  } else {
    // The first segment has no anchor before it, so one is made by symmetry: for a1 (0, 0), a2
    // (10, 0) and a3 (13, 4) the bisector is x = 5 and a0 becomes (-3, 4).
    const c_point2 m = mirror_point_across_bisector(a1.x, a1.y, a2.x, a2.y, a3.x, a3.y);
    a0 = c_dpoint(m.x, m.y);
  }
  c_dpoint h1, h2;
  smooth_handles(a0, a1, a2, a3, h1, h2);
  // Only the two handles inside segment i are written; the outer handles of both anchors belong to
  // the adjacent segments.
  s->items[i]->out_handle = at(h1);
  s->items[i + 1]->in_handle = at(h2);
  return true;
}

// Bends the last segment toward p; false when it has no smooth end.
bool bend_last_segment(Pic* picture, SubPath* s, c_dpoint p, bool report_first) {
  const int n = s ? s->items.size() : 0;
  if (n < 2 || !s->items[n - 1]->smooth) return false;
  const c_dpoint a1 = anchor_of(s, n - 2), a2 = anchor_of(s, n - 1);
  c_dpoint a0;
  if (n == 2) {
    const c_point2 m = mirror_point_across_bisector(a1.x, a1.y, a2.x, a2.y, p.x, p.y);
    a0 = c_dpoint(m.x, m.y);
  } else {
    a0 = anchor_of(s, n - 3);
  }
  // Callers pass false for a segment that was never reported, such as one just made by a click.
  if (report_first) report_segment(picture, s, n - 2, -2, 0);
  c_dpoint h1, h2;
  smooth_handles(a0, a1, a2, p, h1, h2);
  s->items[n - 2]->out_handle = at(h1);
  s->items[n - 1]->in_handle = at(h2);
  report_segment(picture, s, n - 2, 2, 1);
  return true;
}

// Covers segment i and its two neighbours. At i = 0 the loop starts at -1, so report_segment also
// receives indices that name no segment.
void report_around(Pic* picture, SubPath* s, int i, int change) {
  for (int k = i - 1; k <= i + 1; ++k) report_segment(picture, s, k, change, 0);
}

}  // namespace

void smooth_segment_quiet(SubPath* sub_path, int i, c_dpoint extra) { smooth_handles_of(sub_path, i, extra); }

void c_ctools::smooth_segment(SubPath* s, int i, int x, int y, bool report_first) {
  const int n = s ? s->items.size() : 0;
  // Repeats the test in smooth_handles_of because the removal report below must not go out for a
  // segment that will then stay unsmoothed.
  if (i < 0 || i + 1 >= n || !s->items[i + 1]->smooth) return;
  Pic* p = as_pic(picture);
  if (report_first) report_segment(p, s, i, -2, 0);
  smooth_handles_of(s, i, view->view_to_canvas(x, y));
  report_segment(p, s, i, 2, 1);
}

void c_ctools::smooth_curve_end(SubPath* s, int x, int y, bool report_first) {
  const int n = s ? s->items.size() : 0;
  if (n < 2 || !s->items[n - 1]->smooth) return;
  view->clear_overlay_path();
  bend_last_segment(as_pic(picture), s, view->view_to_canvas(x, y), report_first);
  // The overlay gets a clone, so later edits of the work sub path do not change what is shown
  // until the next call.
  view->add_overlay_sub_path(s->clone());
  view->present_all();
}

void c_ctools::preview_curve_end(SubPath* s, int x, int y, bool report_first) {
  view->clear_tool_path();
  if (!s) return;
  bend_last_segment(as_pic(picture), s, view->view_to_canvas(x, y), report_first);
  view->add_tool_sub_path(s->clone());
  view->present_all();
}

void c_ctools::draw_curve_preview(int x, int y) {
  if (picture->work_sub_path) preview_curve_end(picture->work_sub_path, x, y, true);
}

void c_ctools::notify_last_segment(SubPath* s, int change, bool final) {
  const int n = s ? s->items.size() : 0;
  if (n >= 2) report_segment(as_pic(picture), s, n - 2, change, final ? 1 : 0);
}

void c_ctools::set_work_sub_path(SubPath* sub_path) { as_pic(picture)->set_sub_path_b(sub_path); }

void c_ctools::show_work_sub_path() {
  view->clear_overlay_path();
  if (picture->work_sub_path) view->add_overlay_sub_path(picture->work_sub_path->clone());
  view->present_all();
}

// --- the curve tool -----------------------------------------------------------

void c_ctools::curve_press(int x, int y, int) {
  Pic* p = as_pic(picture);
  if (!p) return;
  // Forgets the previous pick first, so after a click that only appends, curve_drag finds -1 and
  // does nothing.
  picked_anchor = -1;
  const c_dpoint at_p = view->view_to_canvas(x, y);
  if (key_state.ctrl && !key_state.shift) {
    curve_command.commit();
    return;
  }
  p->set_command(cmd::tool_shape_curve, &curve_command);
  if (!p->work_sub_path) p->new_sub_path_b();
  SubPath* s = p->work_sub_path;
  const int n = s->items.size();
  if (key_state.ctrl) {
    // Ctrl+Shift: follow the vector stroke nearest to the pointer.
    c_pen_points* stroke = p->nearest_vec_point(at_p.x, at_p.y);
    const int m = stroke ? stroke->points.size() : 0;
    if (m == 0) return;
    const c_pen_point* first = stroke->points[0];
    const c_pen_point* last = stroke->points[m - 1];
    auto dist2 = [](const c_pen_point* q, c_dpoint r) { return (q->x - r.x) * (q->x - r.x) + (q->y - r.y) * (q->y - r.y); };
    c_dpoint ref;
    // With fewer than two anchors the stroke is entered at the end nearer the pointer; otherwise
    // at the end nearer the path's last anchor, so that the two join up.
    if (n < 2)
      ref = dist2(first, at_p) < dist2(last, at_p) ? c_dpoint(first->x, first->y) : c_dpoint(last->x, last->y);
    else
      ref = anchor_of(s, n - 1);
    // Ties run backwards. With ends (0, 0) and (10, 0) and ref (9, 0), 81 >= 1 holds, so k = 0
    // reads point m - 1.
    const bool from_last = dist2(first, ref) >= dist2(last, ref);
    for (int k = 0; k < m; ++k) {
      const c_pen_point* q = stroke->points[from_last ? m - 1 - k : k];
      const c_path_point pt{q->x, q->y};
      s->add_item(pt, pt, pt, q->pressure, 2.0);
      // Reports nothing while the path holds a single item, so a stroke of m points added to an
      // empty path reports m - 1 segments.
      notify_last_segment(s, 2, true);
    }
    return;
  }
  if (n >= 2 && key_state.shift) {
    const int l = SubPath::nearest_segment(s, at_p.x, at_p.y);
    if (l < 0) return;
    // Must precede the insertion, which shifts later indices. For l = 2, segments 1, 2 and 3 are
    // removed here.
    report_around(p, s, l, -2);
    s->insert_item(l + 1, at(at_p), at(at_p), at(at_p), clicked_weight())->smooth = true;
    picked_anchor = l + 1;
    // A segment's handles depend on the anchors from k - 1 to k + 2, so exactly these four can see
    // the new anchor l + 1. For l = 2 they are 1 to 4, segment 2 having become 2 and 3.
    for (int k = l - 1; k <= l + 2; ++k) smooth_segment(s, k, x, y, false);
  } else if (n >= 2 && key_state.alt) {
    const int l = SubPath::nearest_anchor(s, at_p.x, at_p.y);
    if (l < 0) return;
    picked_anchor = l;
    report_around(p, s, l, -2);
    move_anchor(s->items[l], at_p);
    for (int k = l - 1; k <= l + 1; ++k) smooth_segment(s, k, x, y, false);
  } else {
    append_smooth_anchor(s, at_p);
    // The segment ending at the new anchor is new, so there is no removal to report. The one
    // before it keeps the handles it got from the last hover.
    smooth_curve_end(s, x, y, false);
  }
}

void c_ctools::curve_drag(int x, int y, int) {
  SubPath* s = picture->work_sub_path;
  if (!s || picked_anchor < 0 || picked_anchor >= s->items.size()) return;
  const int c = picked_anchor;
  report_around(as_pic(picture), s, c, -2);
  move_anchor(s->items[c], view->view_to_canvas(x, y));
  for (int k = c - 1; k <= c + 1; ++k) smooth_segment(s, k, x, y, false);
}

void c_ctools::curve_release(int, int, int) { picked_anchor = -1; }

void c_ctools::curve_hover(int x, int y, int) {
  // The last segment has already been reported, so each hover withdraws its old shape before
  // bending it again.
  if (picture->work_sub_path) smooth_curve_end(picture->work_sub_path, x, y, true);
}

void c_ctools::curve_key(int key) {
  if (key == 13) curve_command.commit();
}

// --- the curve ruler ----------------------------------------------------------

void c_ctools::curve_point_press(int x, int y, int) {
  Pic* p = as_pic(picture);
  if (!p) return;
  picked_anchor = -1;
  curve_ruler_editing = true;
  p->set_command(cmd::tool_shape_curve, &curve_command);
  curve_command.as_path = true;
  if (!p->work_sub_path) p->new_sub_path_b();
  SubPath* s = p->work_sub_path;
  const int n = s->items.size();
  const c_dpoint at_p = view->view_to_canvas(x, y);
  // Adds without clearing, so each branch clears the tool path before its edit. They do so only
  // once a segment or anchor is found; a miss leaves the shown path alone.
  auto show = [&] {
    view->add_tool_sub_path(s->clone());
    view->present_all();
  };
  // Ctrl inserts here because Shift is already held for the whole ruler gesture.
  if (n >= 2 && key_state.ctrl) {
    const int l = SubPath::nearest_segment(s, at_p.x, at_p.y);
    if (l < 0) return;
    view->clear_tool_path();
    report_around(p, s, l, -2);
    s->insert_item(l + 1, at(at_p), at(at_p), at(at_p), clicked_weight())->smooth = true;
    picked_anchor = l + 1;
    for (int k = l - 1; k <= l + 2; ++k) smooth_segment(s, k, x, y, false);
    show();
  } else if (n >= 2 && key_state.alt) {
    const int l = SubPath::nearest_anchor(s, at_p.x, at_p.y);
    if (l < 0) return;
    view->clear_tool_path();
    picked_anchor = l;
    report_around(p, s, l, -2);
    move_anchor(s->items[l], at_p);
    for (int k = l - 1; k <= l + 1; ++k) smooth_segment(s, k, x, y, false);
    show();
  } else {
    append_smooth_anchor(s, at_p);
    smooth_curve_end(s, x, y, false);
  }
}

void c_ctools::curve_point_drag(int x, int y, int extra) {
  view->clear_tool_path();
  curve_drag(x, y, extra);
  // Runs even when curve_drag returned early for lack of a picked anchor, since the tool path was
  // cleared above and would otherwise vanish.
  if (picture->work_sub_path) view->add_tool_sub_path(picture->work_sub_path->clone());
  view->present_all();
}

void c_ctools::curve_point_release(int, int, int) { picked_anchor = -1; }

void c_ctools::curve_shift_up() {
  curve_ruler_editing = false;
  curve_command.commit();
}

}  // namespace paint
