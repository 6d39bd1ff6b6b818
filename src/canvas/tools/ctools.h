// The tool set of one canvas view: everything the canvas tools keep between
// the events of one gesture, the routines of every tool, and the ten tool
// objects that forward a gesture's events to those routines.
//
// The view routes a press by the effective tool and its mode either straight
// to a routine here or through one of the tool objects, which it then makes
// current (see CanvasView::tool_press). Routines of tools that are not built
// yet are members that do nothing. GUI thread only; the airbrush timer ticks
// on the GUI thread between pointer events.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/math/point.h"
#include "canvas/tools/command.h"
#include "canvas/tools/ctool.h"

class TCanvas;

namespace paint {

class CanvasView;
class CPicture;
class c_airbrush_timer;
class c_conv_vec;
class c_koma_guide_data;
class c_path_item;
class c_pen_point;
class c_pen_points;
class SubPath;

// A point of the click-built tools, in canvas pixels.
struct Pos2d {
  double x = 0, y = 0;
};

class c_ctools {
public:
  // Where stroke tracing stands: the stroke being followed and the point
  // reached on it, the stroke and index range of the last stretch appended,
  // and the last press point (canvas). A history entry also keeps a copy of
  // the outline as it was.
  class vec_trace_data {
  public:
    vec_trace_data();
    virtual ~vec_trace_data();
    vec_trace_data(const vec_trace_data&) = delete;
    vec_trace_data& operator=(const vec_trace_data&) = delete;
    // The five stroke values and the press point of other (not the outline).
    void copy_state(const vec_trace_data& other);

    c_pen_points* stroke = nullptr;      // not owned
    c_pen_point* point = nullptr;        // not owned
    c_pen_points* last_stroke = nullptr;  // not owned
    int32_t first_index = 0, last_index = 0;
    c_dpoint last_press;
    std::unique_ptr<SubPath> saved;  // owned
  };

  // Takes the picture, the window's canvas and the view; makes the ten tool
  // objects, the tracer and the guide data.
  explicit c_ctools(CanvasView* view);
  virtual ~c_ctools();
  c_ctools(const c_ctools&) = delete;
  c_ctools& operator=(const c_ctools&) = delete;

  // Makes tool current, bound to this set, its view and canvas (null: none).
  void set_current_tool(c_ctool* tool);

  // --- freehand brush ---
  // Opens a stroke on the brush engine (or, with Shift and the line eraser
  // off, draws one straight line from the end of the previous stroke).
  void brush_press(int x, int y, int extra);
  // Queues the pointer (mouse) and draws the tablet's packets.
  void brush_drag(int x, int y, int extra);
  // Draws what is left and closes the stroke; value is the final pressure.
  void brush_release(int x, int y, int value);
  void vec_freehand_press(int x, int y);
  void vec_freehand_drag(int x, int y);
  void vec_freehand_release(int x, int y);
  void vec_freehand_collect();

  // --- shapes, curves and paths ---
  // Lines, rectangles and ellipses: the press snaps to the guides, marks the
  // view busy and sets the gesture's command; drags constrain (Shift), snap
  // and show the rubber band; the release erases it, draws the shape when it
  // has extent and always clears busy and the command. A rectangle or ellipse
  // click (never more than 5 pixels from the press) with the shape tool's
  // selection mode deselects instead.
  void line_press(int x, int y, int extra);
  void line_drag(int x, int y, int extra);
  void line_release(int x, int y, int extra);
  void polyline_press(int x, int y, int extra);
  void polyline_drag(int x, int y, int extra);
  void polyline_release(int x, int y, int extra);
  void polyline_hover(int x, int y, int extra);
  void polyline_key(int key);
  void shape_mode7_press(int x, int y, int extra);
  void shape_mode7_drag(int x, int y, int extra);
  void shape_mode7_release(int x, int y, int extra);
  void shape_mode7_key(int key);
  void shape_mode8_press(int x, int y, int extra);
  void shape_mode8_drag(int x, int y, int extra);
  void shape_mode8_key(int key);
  void shape_mode9_key(int key);
  void rect_press(int x, int y, int extra);
  void rect_drag(int x, int y, int extra);
  void rect_release(int x, int y, int extra);
  void ellipse_press(int x, int y, int extra);
  void ellipse_drag(int x, int y, int extra);
  void ellipse_release(int x, int y, int extra);
  void quad_press(int x, int y, int extra);
  void quad_hover(int x, int y, int extra);
  void poly_press(int x, int y, int extra);
  void poly_drag(int x, int y, int extra);
  void poly_release(int x, int y, int extra);
  void curve_press(int x, int y, int extra);
  void curve_drag(int x, int y, int extra);
  void curve_release(int x, int y, int extra);
  void curve_hover(int x, int y, int extra);
  void curve_key(int key);
  void curve_shift_up();
  void vec_curve_press(int x, int y, int extra);
  void trace_press(int x, int y, int extra);
  void trace_drag(int x, int y, int extra);
  void vec_move_press(int x, int y, int extra);
  void vec_move_drag(int x, int y, int extra);
  void vec_move_release(int x, int y, int extra);
  // Shift (16) released while the stroke move is current: the next press
  // picks a stroke afresh.
  void shift_key_up(int key);
  void vector_object_press(int x, int y, int extra);
  void stroke_delete_press(int x, int y, int extra);
  void path_press(int x, int y, int extra);
  void path_drag(int x, int y, int extra);
  void path_release(int x, int y, int extra);
  void path_key(int key);

  // --- the curve command's helpers and the curve ruler (curve.cpp) ---
  // The curve ruler: Shift clicks of the view's ruler mode build a curve that
  // the Shift release stores in the picture's input path.
  void curve_point_press(int x, int y, int extra);
  void curve_point_drag(int x, int y, int extra);
  void curve_point_release(int x, int y, int extra);
  // The ruler's rubber-band end on the view's tool path, at a window point.
  void draw_curve_preview(int x, int y);
  // Recomputes the handles of segment i (item i to i + 1) from the anchors
  // around it, when item i + 1 is smooth; a missing next anchor is the
  // pointer (window point), a missing previous one the next mirrored across
  // the segment's perpendicular bisector. Reports the segment removed (when
  // asked) and added.
  void smooth_segment(SubPath* sub_path, int i, int x, int y, bool report_first);
  // Bends the last segment toward the pointer (window point) and shows the
  // sub path as the overlay; nothing under two items or a corner end.
  void smooth_curve_end(SubPath* sub_path, int x, int y, bool report_first);
  // The same on the tool path, which is shown even when nothing bent.
  void preview_curve_end(SubPath* sub_path, int x, int y, bool report_first);
  // Reports the segment between the last two items (nothing under two).
  void notify_last_segment(SubPath* sub_path, int change, bool final);
  // Replaces the picture's work sub path by the given one (taken).
  void set_work_sub_path(SubPath* sub_path);
  // Shows a copy of the work sub path as the view's overlay and presents.
  void show_work_sub_path();
  // The last anchor's handles: the one after it at the pointer (window
  // point), the one before it mirrored; the last segment is reported.
  void pull_last_handles(SubPath* sub_path, int x, int y);

  // --- stroke tracing, vector objects and strokes (vec_tools.cpp) ---
  // Appends the stroke's points from "from" to "to" (either direction, both
  // ends) as corners and remembers the stretch; nothing when either point is
  // not the stroke's.
  void trace_along_stroke(SubPath* sub_path, c_pen_points* stroke, c_pen_point* from, c_pen_point* to);
  // Inserts an anchor at the window point into the outline of the current
  // layer's edited vector object and refills the object from it.
  void insert_vec_object_anchor(int x, int y);
  // Pulls the picked stroke's working copy toward every pen packet queued.
  void vec_move_drain_packets();
  // Moves the copy's points toward (x, y), the most at the grabbed point,
  // falling off by the pressure, then relaxes them.
  void pull_stroke_points(c_pen_points* copy, c_pen_points* stroke, double x, double y, double pressure);

  // --- the image-fitted Bézier (fit_bezier.cpp) ---
  // A copy of the sub path whose first handles are drawn to the picture's
  // dark pixels; the caller owns it.
  SubPath* fit_sub_path_to_image(const SubPath* sub_path);
  // Fits the copy's segment (copy_a → copy_b) of the clicked segment a → b,
  // trying the first handle's direction within ±range degrees.
  void fit_segment_to_image(c_path_item* copy_a, c_path_item* copy_b, const c_path_item* a, const c_path_item* b,
                            int range);
  // The stroke weight at a canvas point: the mean darkness of a brush-sized
  // square, 0.4 … 1, times the shape pressure setting.
  double darkness_weight(double x, double y);
  // The snap point nearest to (x, y), or null when there is none.
  const Pos2d* nearest_snap_point(double x, double y) const;

  // --- navigation (the view's centre, scale and angle; never pixels) ---
  // An event is stale when its message waited in the queue: the lag is the
  // message time plus the offset taken at the press, minus the clock now.
  // The hand and the zoom tools drop a lag over 99 ms, the rotate tool one of
  // 100 ms or more; a dropped event changes nothing.
  void take_message_time_offset();
  int32_t message_lag() const;
  // The steps every drag-like navigation gesture shares: the press point and
  // time, the pointer path length (read from the pen's own packets while the
  // pen is near), "was it a click", and the full redraw at the end.
  void begin_view_drag(double x, double y);
  void track_view_drag(double x, double y);
  // No movement at all, or under 430 ms and under 5 pixels.
  bool is_click() const;
  void end_view_drag();
  // The hand follows plain Space drags (pan, Alt rotates, Muhenkan zooms), or,
  // with the multi-touch style switch on, pans and pinches about the pivot.
  void hand_press(int x, int y, int extra);
  void hand_drag(int x, int y, int extra);
  void hand_release(int x, int y, int extra);
  void zoom_press(int x, int y, int extra);
  void zoom_drag(int x, int y, int extra);
  void rotate_press(int x, int y, int extra);
  void rotate_drag(int x, int y, int extra);
  void rotate_release(int x, int y, int extra);
  void tool18_press(int x, int y, int extra);
  void tool18_drag(int x, int y, int extra);
  void tool18_release(int x, int y, int extra);
  void center_at_press(int x, int y, int extra);
  void tool20_press(int x, int y, int extra);
  void tool20_drag(int x, int y, int extra);
  void tool20_release(int x, int y, int extra);
  void pen_zoom_press(int x, int y, int extra);
  void pen_zoom_drag(int x, int y, int extra);
  void pen_zoom_release(int x, int y, int extra);
  void pen_zoom_move_press(int x, int y, int extra);
  void pen_zoom_move_drag(int x, int y, int extra);
  void pen_zoom_move_release(int x, int y, int extra);
  // Turn and scale about the process-wide pivot while Alt is held (tool 26)
  // or Space (the multi-touch hand); pan otherwise, the pivot travelling
  // with the picture. The release leaves the pivot at the release point.
  void tool26_press(int x, int y, int extra);
  void tool26_drag(int x, int y, int extra);
  void tool26_release(int x, int y, int extra);
  void hand_pivot_press(int x, int y, int extra);
  void hand_pivot_drag(int x, int y, int extra);
  void hand_pivot_release(int x, int y, int extra);
  void pivot_transform(double x, double y);
  void hand_pivot_transform(double x, double y);
  // Called on every hover and move; does nothing.
  void tool26_key();
  void drag_zoom_press(int x, int y, int extra);
  void drag_zoom_drag(int x, int y, int extra);
  void drag_zoom_release(int x, int y, int extra);
  void zoom_out_press(int x, int y, int extra);
  // Removes the shown rubber band, when there is one (the frame of the drag
  // zoom, the rectangle, the line, the ellipse): draws it once more exactly
  // as it was drawn (its recorded figure), whatever the view or the band's
  // points did since.
  void erase_band();
  enum { shape_line, shape_rect, shape_ellipse };
  // The rubber band of a shape kind between the window positions of the
  // band's start and end points, inverted; records the figure drawn and that
  // a band is shown.
  void draw_shape_band(int kind);
  // The view has just put its image on the window rectangle (x, y, w, h),
  // which took the shown band away there: the band goes back within it, so
  // the window keeps holding exactly one band, which erasing can take off.
  void restore_band_in(int x, int y, int w, int h);
  void shape_press(int x, int y, int command);
  void shape_drag(int kind, int x, int y);
  void shape_done();
  // A rectangle or ellipse outline of the shape tool (filled, erased, added
  // to or taken from the selection by its mode and Alt) or of the vector
  // tool (a new vector object at half alpha).
  void fill_shape_outline(const SubPath& outline, int tool, int mode);
  // Moves a window point to the nearest guide intersection, when there is one.
  void snap_to_koma_guides(int& x, int& y);

  // --- move, lasso, gradation, comic-panel guides ---
  void move_press(int x, int y, int extra);
  void move_drag(int x, int y, int extra);
  void lasso_press(int x, int y, int extra);
  void lasso_drag(int x, int y, int extra);
  void lasso_release(int x, int y, int extra);
  // Appends an outline point at a window point and shows the outline.
  void lasso_add_point(double x, double y);
  // Replaces the view's overlay by the outline and presents the window
  // rectangle [left, right] × [top, bottom].
  void show_lasso_outline(int left, int top, int right, int bottom);
  // Pointer moves with no button held.
  void lasso_move(int x, int y);
  void lasso_key_up(int key);
  // Ends the outline being drawn.
  void lasso_finish();
  void gradation_press(int x, int y, int extra);
  void gradation_drag(int x, int y, int extra);
  void gradation_release(int x, int y, int extra);
  void koma_guide_press(int x, int y, int extra);
  void koma_guide_drag(int x, int y, int extra);
  void koma_guide_release(int x, int y, int extra);
  void clear_koma_guides();

  // --- fields (scratch state of the routines; only the lasso's carries
  // meaning from one gesture to the next) ---
  int32_t shape_state = -1;
  // The image-fitted Bézier's snap points: one per click that did not snap,
  // kept while the view lives.
  std::vector<std::unique_ptr<Pos2d>> points;
  // The image-fitted Bézier's anchors and handles as clicked (the work sub
  // path holds the fitted copy).
  std::unique_ptr<SubPath> clicked_sub_path;
  // The curve tools' anchor being moved (-1: none) and the curve ruler's
  // editing flag.
  int32_t picked_anchor = -1;
  bool curve_ruler_editing = false;
  // Stroke tracing: the state, one entry per press and per drag (newest
  // last), the time of the last press that did not commit.
  vec_trace_data trace;
  std::vector<std::unique_ptr<vec_trace_data>> traces;
  bool trace_drag_active = false;
  bool trace_press_timed = false;
  uint32_t trace_press_time = 0;
  // The vector stroke move: the picked stroke, its working copy, the point
  // grabbed at the press.
  c_pen_points* move_stroke = nullptr;
  std::unique_ptr<c_pen_points> move_copy;
  int32_t move_point = 0;
  // Exists only while an airbrush stroke runs.
  std::unique_ptr<c_airbrush_timer> airbrush_timer;
  std::unique_ptr<c_koma_guide_data> koma_guides;
  // Pivot gestures: the canvas point under the pivot, the view's angle and
  // scale, the angle of the press point about the pivot and its distance,
  // all at the press; the angle of the pointer now; window points.
  c_dpoint pivot_canvas_point;
  double pivot_press_view_angle = 0, pivot_press_angle = 0, pivot_current_angle = 0;
  double pivot_press_scale = 1, pivot_press_distance = 0;
  c_dpoint pivot_press_point, pivot_last_point;
  // Pen-tilt tools: the first drag only re-reads the azimuth; the azimuth of
  // the last step; the scale and altitude the pen zoom counts from.
  bool pen_first_drag = false;
  int32_t pen_azimuth_base = 0;
  double pen_scale_anchor = 1;
  int32_t pen_altitude_anchor = 0;
  // Dragged shapes: the raw press point and the moved flag of the rectangle
  // and of the ellipse; the snapped press point (window). The band_ fields
  // hold the canvas start and end points and whether a band is shown.
  c_dpoint rect_press_point, ellipse_press_point;
  bool rect_moved = false, ellipse_moved = false;
  c_dpoint shape_start_window;
  // Lasso.
  int16_t lasso_tool_id = 0;
  int32_t lasso_press_x = 0, lasso_press_y = 0;
  bool lasso_moved = false, lasso_in_progress = false, lasso_rubber_band = false, lasso_button_held = false;
  CPicture* picture = nullptr;  // the view's picture; not owned
  CanvasView* view = nullptr;   // not owned
  int32_t message_time_offset = 0;
  uint32_t press_time = 0;
  int32_t hand_mode = 0;  // 0 pan, 1 rotate, 2 zoom
  c_dpoint hand_rotate_anchor, hand_zoom_anchor;
  bool space_at_press = false, alt_at_press = false;
  // The freehand press point (canvas); the last pointer point of the rotate
  // and pen-tilt tools (window).
  c_dpoint remembered;
  double last_pressure = 0;
  double drag_distance = 0;
  c_dpoint band_press, band_start, band_end;
  bool band_drawn = false;
  // The figure of the band last drawn, in window pixels.
  struct c_band_figure {
    int kind = shape_line;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  c_band_figure band_figure;
  TCanvas* canvas = nullptr;  // the view window's canvas; not owned
  c_dpoint last_tracked;
  double zoom_press_scale = 0, zoom_press_distance = 0;
  int32_t move_float_x = 0, move_float_y = 0;
  c_dpoint move_press_point;
  c_curve_command curve_command;
  std::unique_ptr<c_conv_vec> tracer;
  std::unique_ptr<c_vec_curve_tool> vec_curve_tool;
  std::unique_ptr<c_vec_freehand_tool> vec_freehand_tool;
  std::unique_ptr<c_curve_tool> curve_tool;
  std::unique_ptr<c_circle_tool> circle_tool;
  std::unique_ptr<c_rect_tool> rect_tool;
  std::unique_ptr<c_rect2_tool> rect2_tool;
  std::unique_ptr<c_poly_tool> poly_tool;
  std::unique_ptr<c_vec_brush_move> vec_brush_move;
  std::unique_ptr<c_vec_trace_tool> vec_trace_tool;
  std::unique_ptr<c_freehand_tool> freehand_tool;
  c_ctool* current_tool = nullptr;  // one of the ten, or null
};

// The Shift constraints of dragged shapes, against the start (sx, sy), in
// window pixels; nothing while Shift is up. The square makes both offsets the
// smaller one; the octant takes the nearest of the eight 45° directions at the
// dragged length (the first of equally near ones, in the order left, up-left,
// up, up-right, right, down-right, down, down-left), truncated.
void square_constraint(int sx, int sy, int& x, int& y);
void octant_constraint(int sx, int sy, int& x, int& y);

// The lasso's strengths and antialias switch: tool 13's parameters for id 13,
// tool 33's for any other id.
int lasso_fill_density(int tool);
int lasso_erase_density(int tool);
bool lasso_antialias(int tool);

// The pen zoom's scale: anchor_scale multiplied |n| times by k = 1 + f / 100
// (by 1 / k when n < 0), n = anchor_altitude − altitude in tenths of a
// degree: tilting the pen lower zooms in, raising it zooms out.
double pen_zoom_scale(double anchor_scale, int32_t anchor_altitude, int32_t altitude, double f);

// smooth_segment with an explicit canvas point for a missing neighbour and
// no reports.
void smooth_segment_quiet(SubPath* sub_path, int i, c_dpoint extra);
// The stroke's point (first list) nearest to (x, y), the first of equals;
// null for a null or empty stroke.
c_pen_point* nearest_point_in_list(c_pen_points* stroke, double x, double y);

}  // namespace paint
