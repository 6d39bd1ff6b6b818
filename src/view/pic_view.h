// The picture view: one picture shown in one window control, zoomed, rotated
// and mirrored about a movable centre, with the buffers and per-tile state the
// window is painted from.
//
// The transform maps window pixels (client coordinates of the control) to
// canvas pixels and back; every tool, overlay and input handler converts
// through view_to_canvas and canvas_to_view, so those two are the contract of
// the whole canvas. Everything runs on the GUI thread; the pixel tasks of a
// redraw only read the transform while the GUI thread waits for them.
//
// The navigator view, the canvas view and the sub views derive from PicView.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dib/dib.h"
#include "base/math/point.h"
#include "platform/core/gdi.h"
#include "picture/ports/pic_listener.h"
#include "tools/ports/canvas_ui.h"

class TCanvas;
class TControl;

namespace paint {

class BrushEngine;
class CPicture;
class Path;
class SubPath;
class be_bitmap;

// The four states of one 64×64 tile of the window.
struct screen_tile {
  uint8_t needs_render = 0;       // must be rendered into the render buffer
  uint8_t needs_present = 0;      // must be copied to the composition buffer and shown
  uint8_t antialias_pending = 0;  // not rendered antialiased since it last changed
  uint8_t rendered = 0;           // rendered since the last present
};

class PicView : public PicListener, public CCanvasUI {
public:
  // Registers with the picture as "pic_view"; makes both buffers at the
  // control's client size when the control already has a parent window (the
  // stored client size stays 0 and there is no tile grid until
  // set_client_size). control and canvas may be null (a view without a window).
  PicView(TControl* control, TCanvas* canvas, CPicture* picture);
  ~PicView() override;
  PicView(const PicView&) = delete;
  PicView& operator=(const PicView&) = delete;

  // --- virtual operations, in slot order after the picture notifications ---
  virtual bool is_navigator() { return false; }
  // Shows another picture: nothing when it is the current one; otherwise
  // moves the listener registration, makes a fresh tile counter cache and
  // centres the view (and the symmetry centre) on the new canvas. Scale, angle
  // and mirror flags stay.
  virtual void set_pic(CPicture* picture);
  // New buffers and tile grid of w × h, everything marked, painted and
  // notified; also when the size is unchanged, except that repeating the
  // stored size while there is no render buffer does nothing.
  virtual void set_client_size(int width, int height);
  // Hands the view to the application (navigators, sub views, the mirrored
  // companion follow it).
  virtual void notify_view_changed();
  // Marks every tile and paints.
  virtual void redraw();
  // Brings the window up to date from the marked tiles.
  virtual void paint();
  // Marks the tiles under canvas tiles whose change counter moved, and paints.
  virtual void update_changed_tiles();
  // The window must be painted.
  virtual void on_paint_request();
  // Tool feedback drawn into the composition buffer; nothing here.
  virtual void on_overlay(c_dib24* composition);
  // The composition buffer has just replaced the window's pixels in window
  // rectangle (x, y, w, h): what is drawn straight onto the window goes back
  // there. Nothing here.
  virtual void on_presented(int x, int y, int w, int h);
  // The idle scan of the visible canvas tiles within *budget milliseconds.
  virtual void idle(int* budget, bool* done);
  void clear_overlay_path() override;
  void add_overlay_sub_path(SubPath* sub_path) override;
  void present_all() override;
  // Renders window rectangle (x, y, w, h) into the render buffer from the
  // level the scale calls for, antialiased when aa allows it, with the
  // selection outline when it is shown. Runs on pool workers for disjoint
  // tiles; virtual so that a test can count renders.
  virtual void render_rect(double x, double y, int w, int h, bool aa);
  // Before renders: the picture's tiles under window rectangle (x, y, w, h),
  // and one tile around them for the reduced levels and the filters that read
  // beyond a pixel, composed where they never were (Pic::compose_unwritten)
  // in the level the renders read; with aa, also in the one an antialiased
  // render reads.
  void compose_unwritten_under(int x, int y, int w, int h, bool aa);
  // The levels render_rect blits from at the current transform, antialiased
  // or not: 1/f, a finer 1/second for supersampling (0: none), the mode.
  struct render_levels {
    int f, second, mode;
  };
  render_levels levels_for(bool aa) const;
  // Whether blit_picture reads its second level rather than the first.
  bool blit_reads_second(double angle, double step, int mode, bool has_second) const;

  // --- the picture's notifications ---
  // After an operation of this view: refresh the visible changed tiles now.
  void picture_invalidated() override;
  void canvas_resizing(CPicture* picture, int width, int height) override;
  // A new counter cache and a full redraw, for this view's picture.
  void canvas_resized(CPicture* picture) override;
  // "ruler_off" clears the guide, tool and overlay paths and presents.
  void message(std::string text) override;

  // --- the tiled redraw ---
  // Screen tiles are 64 × 64 window pixels; the marking operations take the
  // cells from column x div 64 to (x + w) div 64, rows likewise, clipped.
  void mark_rect_dirty(int x, int y, int w, int h);
  // Sets needs present on the cells, then paints.
  void present_rect(int x, int y, int w, int h);
  void redraw_whole(int budget);
  // The core pass over the cells of a window rectangle: render the marked
  // tiles (antialiased in rows started within budget milliseconds, when
  // allowed), copy them to the composition buffer, draw the overlays over the
  // whole composition buffer, present the marked tiles, clear their marks.
  // Rows without marked tiles start no tasks, and a pass that copied no tile
  // draws no overlays (the buffer holds them from the pass that last did).
  void redraw_rect(int x, int y, int w, int h, int budget);
  // Render buffer → composition buffer, and composition buffer → window, for
  // a rectangle clipped to the buffers; dc is a memory DC that selects the
  // composition buffer, or null for a temporary one.
  void copy_to_composition(double x, double y, int w, int h);
  void present_to_window(double x, double y, int w, int h, HDC dc = nullptr);
  // Marks the screen tiles under canvas tile (column, row) as mapped now.
  void mark_canvas_tile(int column, int row);
  // Marks the visible canvas tiles whose counter moved, and redraws.
  void scan_visible_changes();
  // The idle scan: recompose the visible canvas tiles a row at a time whose
  // dirty bits meet mask, mark what changed, stop within *budget ms and
  // resume at the next row later; what is left of the budget after a full
  // cycle goes to an antialiased pass.
  void update_visible_tiles(int mask, int* budget, bool* done);
  // No picture, or every counter seen and no cell marked.
  bool is_clean();
  // The selection's marching ants are drawn: a selection, no selection tool
  // current, and the show-selection setting on.
  bool is_outline_shown();
  // The scale that fits the whole canvas into the control's outer size.
  void fit_to_control();

  // --- the path commands on the picture's current path (nothing without one) ---
  // Fills every sub path as one outline set (even-odd), antialiased, at full
  // opacity with the brush's blend: one paint record.
  void fill_current_path();
  // Strokes every sub path, open, with the current brush: one paint record.
  void stroke_current_path();

  // --- overlay paths (created on demand; none of these repaints) ---
  void clear_guide_path();
  void add_guide_sub_path(SubPath* sub_path);
  void clear_tool_path();
  void add_tool_sub_path(SubPath* sub_path);
  void clear_edit_path();
  void add_edit_sub_path(SubPath* sub_path);

  // --- scrolling by window pixels, and the outline animation ---
  // Moves the centre by the canvas distance of (−dx, −dy) window pixels and
  // scrolls the window, rendering only the uncovered 32 × 32 blocks.
  void scroll_by(double dx, double dy);
  // The same, clamped to the canvas, moving the render buffer in place and
  // redrawing the uncovered strips.
  void pan_clamped(double dx, double dy);
  // The centre moved and clamped, the tiles marked; nothing painted.
  void pan_silent(double dx, double dy);
  // The next band of 100 window rows of the selection outline, at phase.
  void redraw_next_band(int phase);
  void draw_outline_band(double x, double y, int w, int h);

  // --- conversions: doubles throughout, nothing truncated ---
  // Window point → canvas point: unmirror, centre, unscale, rotate by the
  // angle, add the centre. A zero scale is replaced (and stored) by 1.0.
  c_dpoint view_to_canvas(double x, double y);
  // Canvas point → window point, the exact inverse.
  c_dpoint canvas_to_view(double x, double y) const;
  double canvas_to_view_length(double length) const { return length * scale; }
  double view_to_canvas_length(double length) const { return length / scale; }
  // view_to_canvas under scale s and angle a instead of the view's (s = 0
  // counts as 1.0, nothing is stored); the view's own centre is used, the
  // centre argument is not read.
  c_dpoint view_to_canvas_at(double x, double y, c_dpoint center, double s, double a) const;

  // --- transform setters ---
  // Stores the angle normalised (see normalize_angle) with its cosines and
  // sines; with redraw also marks, repaints and notifies. The angle in tenths
  // and the change time stay.
  void set_angle(double a, bool redraw);
  // The tenths field from a, then set_angle.
  void set_angle_radians(double a, bool redraw);
  // The tenths field from t, then set_angle with t tenths of a degree in
  // radians.
  void set_angle_tenths(int t, bool redraw);
  // Stores s clamped to [0.0625, 16] as set_view does (the navigator's own
  // view unclamped: it fits the whole canvas); 0 and non-finite values are
  // ignored entirely. When the scale changed, marks every tile and rebuilds
  // the magnify table. Notifies and stamps the change time in every case;
  // does not repaint.
  void set_scale(double s);
  // Centre, scale (clamped to [0.0625, 16], NaN → 0.0625) and angle at once;
  // nothing besides the tenths field when all equal the stored values.
  // Otherwise marks, rebuilds the magnify table, repaints, notifies and stamps.
  void set_view(double cx, double cy, double s, double a);
  void set_mirror_h(bool flag);
  void set_mirror_v(bool flag);
  // Flip about window point (x, y), keeping the canvas point under it.
  void set_mirror_h_at(bool flag, double x, double y);
  void set_mirror_v_at(bool flag, double x, double y);
  // Zoom to s about window point (x, y) (nothing for s = 0 or the current
  // scale). The anchor is computed with s before set_view clamps it.
  void zoom_at(double s, double x, double y);
  // Rotate by d radians about window point (x, y). d turns the picture the
  // same way on screen whatever the mirroring (it is negated when both mirror
  // flags are equal).
  void rotate_at(double d, double x, double y);
  // Rotate by d radians about the centre, with rotate_at's mirror rule.
  void rotate_by(double d);
  // View options; each marks and repaints when it changes.
  void set_antialias(bool flag);
  void set_high_quality_a(bool flag);
  void set_high_quality_b(bool flag);
  // The current tool; entering or leaving a selection-editing tool switches
  // between the tinted and the outlined selection, so that marks and repaints.
  void set_tool_id(int id);

  // --- steps of the view commands (view_steps.cpp) ---
  // The angle to the next 15-degree step below (back) or above (forward); one
  // mirror flag alone swaps the two, so that the picture turns the same way
  // on screen. See next_lower_rotation_step.
  void rotate_step_back();
  void rotate_step_forward();
  void set_angle_and_redraw(double a) { set_angle_radians(a, true); }
  bool is_mirror_h() const { return mirror_h; }
  bool is_mirror_v() const { return mirror_v; }

  // --- fits (the client size read from the control) ---
  void fit_to_window();
  void fit_to_window_rotated();
  // Exact comparisons: a fit that set_view had to clamp never reads as fitted.
  bool is_fit_to_window();
  bool is_fit_to_window_rotated();

  // --- the mirrored companion ---
  // Links v (null unlinks) and makes it follow this view at once.
  void set_mirror_view(PicView* v);

  // --- rendering (the blits of one rectangle of the render buffer) ---
  // Renders window rectangle (x0, y0, w, h) from a picture level. (ox, oy) is
  // the position in level pixels (without the frame offset) of the top-left
  // corner of window pixel (x0, y0); step is level pixels per window pixel;
  // factor canvas pixels per level pixel; second a finer level for
  // supersampling or null; mode 4 (4 × 4 samples), 2 (2 × 2) or 0 (one).
  // Safe to run on several pool workers at once for disjoint rectangles.
  void blit_picture(const c_dib24_base* level, double angle, double step, double ox, double oy, int x0, int y0,
                    int w, int h, int factor, const c_dib24_base* second, int mode);
  // The same from the work surface, composited over white, without tint.
  void blit_work_surface(const be_bitmap* surface, double angle, double step, double ox, double oy, int x0,
                         int y0, int w, int h);

  // Sets needs render and antialias pending on every tile; paints nothing.
  void invalidate_all_tiles();
  // Rebuilds the magnify weight table for the current scale.
  void build_magnify_table();

  // --- fields ---
  // Weights by the 8-bit fraction of a source coordinate (build_magnify_table).
  int32_t magnify_table[256] = {};
  CPicture* pic = nullptr;  // not owned
  // Both of the client size (null until there is one): the picture exactly as
  // the transform shows it, and that plus the overlays, which the window is
  // painted from.
  std::unique_ptr<c_dib24> render_buffer, composition_buffer;
  bool mirror_h = false;  // the window image is flipped left-right
  bool mirror_v = false;  // … top-bottom
  // Set while a navigation drag moves the view: nearest sampling, no
  // antialiased pass.
  bool interactive = false;
  TControl* control = nullptr;  // the hosting control; not owned
  int32_t client_width = 0, client_height = 0;  // as given to set_client_size
  TCanvas* canvas = nullptr;  // the control's canvas; not owned
  // The transform: change these through the setters, which keep the cached
  // cosines and sines, the magnify table and the tiles in step.
  // The zoom range of a view (set_view and set_scale keep to it).
  static constexpr double min_scale = 0.0625, max_scale = 16.0;
  double scale = 1.0;  // window pixels per canvas pixel
  double angle = 0.0;  // radians, in [0, 2π)
  int32_t angle_tenths = 0;  // tenths of a degree, as last given (see angle_to_tenths)
  double center_x = 0, center_y = 0;  // the canvas point at the middle of the client area
  double cos_a = 1, sin_a = 0;          // of angle
  double cos_neg_a = 1, sin_neg_a = 0;  // of −angle
  bool present_whole_window = false;  // the next redraw presents the whole window
  bool view_dragging = false;         // the hand tool drags the view
  uint32_t last_transform_change = 0;  // the millisecond clock at the last set_scale or set_view
  c_dpoint symmetry_center;  // canvas point of the symmetry drawing
  int32_t band_row = 0;      // the canvas tile row where the idle scan resumes
  bool antialias = true, high_quality_a = true, high_quality_b = true;  // view options
  bool busy = false;  // a tool is dragging; the outline band redraw waits
  int32_t outline_phase = 0;     // marching-ants phase
  int32_t outline_band_row = 0;  // next window row of the outline band redraw
  int16_t tool_id = 0;           // as last given to set_tool_id
  std::vector<int32_t> tile_counters;  // last seen change counter per canvas tile
  std::vector<screen_tile> screen_tiles;  // row by row, ⌈w/64⌉ × ⌈h/64⌉
  int32_t tile_columns = 0, tile_rows = 0;
  bool draw_from_work_surface = false;  // show the work surface instead of the composite
  // Feedback paths, created on demand.
  std::unique_ptr<Path> guide_path, tool_path, overlay_path, edit_path;
  bool control_on_canvas = false;  // the size slider pop-up lies on the window
  PicView* mirror_view = nullptr;  // the companion that follows mirrored; not owned

private:
  // The common tail of the anchored operations and set_view's change branch.
  void store_view(double cx, double cy, double s, double a);
  // set_mirror_h_at / set_mirror_v_at on the given flag.
  void flip_at(bool& field, bool flag, double x, double y);
  int control_client_width() const;
  int control_client_height() const;
};

// The rotation steps from t tenths of a degree: the smallest multiple of 150
// in -3600 … 3450 above t (-3600 when there is none), and the largest in
// -3450 … 3600 below t (3600 when there is none).
int next_higher_rotation_step(int t);
int next_lower_rotation_step(int t);
// The panels' accessors; nothing for a null view (0 read).
int pic_view_get_angle_tenths(PicView* view);
void pic_view_set_angle_tenths(PicView* view, int tenths);
void pic_view_set_scale(PicView* view, double s);

// Angle normalisation: beyond ±10000π or NaN → 0; folded into [0, 2π];
// within half a degree of 0 or 2π → 0.
double normalize_angle(double a);
// trunc(a · 3600 / 2π): tenths of a degree, not normalised (−0.1 rad → −57).
int32_t angle_to_tenths(double a);
// (x·cos a − y·sin a, x·sin a + y·cos a).
c_dpoint rotate_point(double x, double y, double a);
// The width and height of the box around a w × h rectangle rotated by a.
double rotated_extent_width(double w, double h, double a);
double rotated_extent_height(double w, double h, double a);
// The weights of build_magnify_table for a scale: from 1.2 up, hard edges
// softened over about one window pixel; below, a smoothstep.
void make_magnify_table(double scale, int32_t table[256]);
// The overlay plotters (window coordinates, colours as 0x00BBGGRR
// values written as blue, green, red bytes; nothing outside the buffer is
// written). A sub-path's segments are cubic Béziers from item to item, mapped
// through the view's canvas_to_view.
void draw_path(PicView* view, c_dib24_base& buffer, const Path* path, uint32_t colour);
void draw_sub_path(PicView* view, c_dib24_base& buffer, const SubPath* sub_path, uint32_t colour);
// Splits at t = ½ until the end points are within a pixel, then sets the start
// pixel; returns at once when the four points lie wholly beyond one side.
// Non-finite points draw nothing, and the splitting stops at a fixed depth.
void plot_bezier(c_dib24_base& buffer, c_dpoint p0, c_dpoint p1, c_dpoint p2, c_dpoint p3, uint32_t colour);
// Every step-th pixel along the longer axis of the line.
void draw_dotted_line(c_dib24_base& buffer, double x0, double y0, double x1, double y1, uint32_t colour,
                      double step);

// Strokes the sub path's segments (not the closing one) into the engine's
// running operation, each at pressures 4096 × weight − 1 of its two items.
void stroke_sub_path(BrushEngine* engine, const SubPath* sub_path);

// The mouse position in client coordinates of the view's control.
c_dpoint get_cursor_view_point(PicView* view);
// Makes linked follow source mirrored: the opposite mirror_h (stored
// directly), then source's centre and angle at a scale fitted to linked's own
// client size (nothing more while source has no client size).
void sync_linked_view(PicView* source, PicView* linked);

}  // namespace paint
