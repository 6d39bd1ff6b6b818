// The view's overlay paths and the small plotters that draw them and other
// feedback into the composition buffer.
#include <algorithm>
#include <cmath>

#include "picture/vector/pic_path.h"
#include "view/pic_view.h"

namespace paint {

namespace {

// Adds a sub-path to a path made on demand; the path takes it over.
void add_to(std::unique_ptr<Path>& path, SubPath* sub_path) {
  // A null sub path creates no path, so an overlay that was absent stays absent.
  if (!sub_path) return;
  if (!path) path = std::make_unique<Path>();
  path->add_sub_path(sub_path);
}

// Does no bounds check, so callers must clip x and y first. The colour's high byte is written
// first: 0x00FF8000 stores FF, 80, 00, which is blue 255, green 128, red 0.
inline void set_pixel(c_dib24_base& buffer, int x, int y, uint32_t colour) {
  uint8_t* o = buffer.get_ptr(x, y);
  o[0] = uint8_t(colour >> 16), o[1] = uint8_t(colour >> 8), o[2] = uint8_t(colour);
}

// Deep enough for any curve that fits in 32-bit window coordinates: each level
// halves the distance between the end points.
constexpr int max_bezier_depth = 40;

// Halves the curve by repeated midpoints (de Casteljau) and recurses into both halves. A Bézier
// curve stays within the hull of its four points, so when all four lie beyond the same side
// nothing of it can be visible and the branch ends at once.
void bezier(c_dib24_base& b, c_dpoint p0, c_dpoint p1, c_dpoint p2, c_dpoint p3, uint32_t colour, int depth) {
  if (p0.x < 0 && p1.x < 0 && p2.x < 0 && p3.x < 0) return;
  if (p0.y < 0 && p1.y < 0 && p2.y < 0 && p3.y < 0) return;
  if (p0.x > b.width && p1.x > b.width && p2.x > b.width && p3.x > b.width) return;
  if (p0.y > b.height && p1.y > b.height && p2.y > b.height && p3.y > b.height) return;
  if ((std::fabs(p3.y - p0.y) < 1 && std::fabs(p3.x - p0.x) < 1) || depth >= max_bezier_depth) {
    // Only the start pixel is set, because the next piece begins where this one ends. The range is
    // tested on the doubles before the casts, since int(-0.5) would give 0 and pull an outside
    // point onto the edge.
    if (p0.x >= 0 && p0.x < b.width && p0.y >= 0 && p0.y < b.height) set_pixel(b, int(p0.x), int(p0.y), colour);
    return;
  }
  auto mid = [](c_dpoint a, c_dpoint c) { return c_dpoint((a.x + c.x) / 2, (a.y + c.y) / 2); };
  const c_dpoint q0 = mid(p0, p1), q1 = mid(p1, p2), q2 = mid(p2, p3);
  const c_dpoint r0 = mid(q0, q1), r1 = mid(q1, q2);
  // s lies on the curve at t = ½; it ends the first half and starts the second, so the two pieces
  // join without a gap.
  const c_dpoint s = mid(r0, r1);
  bezier(b, p0, q0, r0, s, colour, depth + 1);
  bezier(b, s, r1, q2, p3, colour, depth + 1);
}

bool finite(c_dpoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void PicView::clear_overlay_path() { overlay_path.reset(); }
void PicView::add_overlay_sub_path(SubPath* sub_path) { add_to(overlay_path, sub_path); }
void PicView::clear_guide_path() { guide_path.reset(); }
void PicView::add_guide_sub_path(SubPath* sub_path) { add_to(guide_path, sub_path); }
void PicView::clear_tool_path() { tool_path.reset(); }
void PicView::add_tool_sub_path(SubPath* sub_path) { add_to(tool_path, sub_path); }
void PicView::clear_edit_path() { edit_path.reset(); }
void PicView::add_edit_sub_path(SubPath* sub_path) { add_to(edit_path, sub_path); }

// The edit path is left as it is; the single present comes after the three clears so that it shows
// them together.
void PicView::message(std::string text) {
  if (text != "ruler_off") return;
  clear_guide_path();
  clear_tool_path();
  clear_overlay_path();
  present_all();
}

void draw_path(PicView* view, c_dib24_base& buffer, const Path* path, uint32_t colour) {
  if (!path) return;
  for (const SubPath* s : path->sub_paths) draw_sub_path(view, buffer, s, colour);
}

void draw_sub_path(PicView* view, c_dib24_base& buffer, const SubPath* sub_path, uint32_t colour) {
  if (!view || !sub_path || !buffer.bits) return;
  const auto& items = sub_path->items;
  // Joins each item to the next and never the last to the first, so the path is drawn open; fewer
  // than two items draw nothing.
  for (int i = 0; i + 1 < int(items.size()); ++i) {
    const c_path_item& a = *items[i];
    const c_path_item& b = *items[i + 1];
    // Mapping just the four control points is enough: the view transform is affine, and an affine
    // map of a Bézier's control points gives the mapped curve.
    plot_bezier(buffer, view->canvas_to_view(a.anchor.x, a.anchor.y),
                view->canvas_to_view(a.out_handle.x, a.out_handle.y),
                view->canvas_to_view(b.in_handle.x, b.in_handle.y), view->canvas_to_view(b.anchor.x, b.anchor.y),
                colour);
  }
}

void plot_bezier(c_dib24_base& buffer, c_dpoint p0, c_dpoint p1, c_dpoint p2, c_dpoint p3, uint32_t colour) {
  // Points from files and scripts may be anything: a non-finite one would
  // never bring the end points together.
  if (!buffer.bits || !finite(p0) || !finite(p1) || !finite(p2) || !finite(p3)) return;
  bezier(buffer, p0, p1, p2, p3, colour, 0);
}

void draw_dotted_line(c_dib24_base& buffer, double x0, double y0, double x1, double y1, uint32_t colour,
                      double step) {
  // Written as !(step > 0) so that NaN is refused along with zero and negative steps, which would
  // keep the loop from ending.
  if (!buffer.bits || !(step > 0) || !std::isfinite(step)) return;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  // Walk the longer axis as u, the other as v.
  const bool vertical = std::fabs(x1 - x0) <= std::fabs(y1 - y0);
  double u0 = vertical ? y0 : x0, v0 = vertical ? x0 : y0, u1 = vertical ? y1 : x1, v1 = vertical ? x1 : y1;
  // Both coordinates are swapped together, so the line stays the same while u now rises.
  if (u1 < u0) std::swap(u0, u1), std::swap(v0, v1);
  // u is the longer axis, so equal ends mean a single point; leaving here also avoids dividing by
  // zero below.
  if (u1 == u0) return;
  const double slope = (v1 - v0) / (u1 - u0);
  // Moves the start to the buffer's edge along the line: u0 = -10, v0 = 3 and slope 0.5 become u0
  // = 0, v0 = 8. The dots are then counted from the edge.
  if (u0 < 0) v0 += -u0 * slope, u0 = 0;
  const int u_extent = vertical ? buffer.height : buffer.width, v_extent = vertical ? buffer.width : buffer.height;
  // The end is exclusive: from u = 2.7 to 6.9 with step 2 the loop visits 2 and 4, and stops at 6.
  const double end = std::min(double(u_extent), std::trunc(u1));
  double v = v0;
  for (double u = std::trunc(u0); u < end; u += step, v += step * slope) {
    // Skips instead of stopping, because a line that starts outside the v range may still enter
    // the buffer further on.
    if (!(v >= 0 && v < v_extent)) continue;
    const int iu = int(u), iv = int(v);
    vertical ? set_pixel(buffer, iv, iu, colour) : set_pixel(buffer, iu, iv, colour);
  }
}

}  // namespace paint
