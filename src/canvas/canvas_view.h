// The canvas view: the picture view of an editing window, and the one place
// where the window's mouse, wheel and key events are routed.
//
// Who gets a left-button event, in this order: a script waiting for a click,
// the active view mode, the rulers (which pass everything on while they are
// off), the current tool. The right button goes to the active view mode, else
// to the ruler gestures (exactly Alt, exactly Space, or Ctrl with the rulers
// on), else to the eyedropper (Ctrl not held) or the layer menu (Ctrl held,
// rulers off; none where no layer has pixels, and a menu, which takes the
// mouse, ends the press's capture). Keys do not come through the window: the
// main and menu windows hand every key to canvas_view_key_down / _up after
// their own routing, and the view consumes nothing.
//
// Mouse and pen take one road: the window passes pressure 0 and the routing
// passes it on unchanged; pen samples reach the tools only through the
// tablet's packets. The tool id of a press drives its drags and its release,
// even when the effective tool changes meanwhile; a refused press (brush or
// eraser on a hidden layer or a folder, bucket on a hidden layer, move on a
// pass-through folder) leaves it 0, so its drags and release do nothing.
//
// All coordinates reaching the routing are client pixels of the canvas window.
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/math/point.h"
#include "picture/vector/pic_path.h"
#include "canvas/key_down_ctrls.h"
#include "canvas/ui_mode.h"
#include "view/pic_view.h"

class TCanvas;
class TControl;
class TWinControl;

namespace paint {

class Layer;
class SubPath;
class c_ctools;
class c_pen_points;
class c_tablet;
class c_vec_object;
namespace vec {
class Path;
class c_path_item;
}

class CanvasView : public PicView {
public:
  // One recorded gesture point (window pixels).
  struct c_ges_data {
    double x = 0, y = 0;
    uint32_t time = 0;     // millisecond clock
    bool pen_queued = false;  // the tablet had queued packets then
  };

  // The layer pop-up of the layer-pick tools (window pixels).
  struct layer_popup_record {
    int32_t thumb_x = 0, thumb_y = 0, thumb_w = 0, thumb_h = 0;
    int32_t label_x = 0, label_y = 0, label_w = 0, label_h = 0;
    bool drawn = false;
    bool held = false;  // a layer-pick press is in progress
    uint32_t release_time = 0;
    CanvasView* view = nullptr;
    Layer* layer = nullptr;  // not owned
    int32_t x = 0, y = 0;    // the pointer
  };

  // The brush-size circle.
  struct brush_circle_record {
    c_dpoint press;         // canvas
    c_dpoint center;        // window
    c_dpoint radius_point;  // window
    double left = 0, right = 0, top = 0, bottom = 0;
    double last_radius = 0;
    bool shown = false;
    CanvasView* view = nullptr;
    uint32_t flash_time = 0;  // 0: not flashing
  };

  // What a vector press picked.
  struct vec_pick {
    c_pen_points* stroke = nullptr;
    vec::Path* path = nullptr;
    vec::c_path_item* item = nullptr;
    bool in_control = false, out_control = false, anchor = false;
  };

  // Builds the picture view on the window and its canvas; enters the view in
  // the application's canvas registry; makes the tool set; reads the
  // antialias and high-quality switches from "n30006" … "n30008" (default 1);
  // binds the size slider and the view modes; puts the mirror axis at
  // (picture width / 2, 0) with angle 0.
  CanvasView(TWinControl* control, TCanvas* canvas, CPicture* picture);
  // Deletes the tool set, writes the three switches back, leaves the registry.
  // The tablet is handed to the view handle, which deletes it after the view.
  ~CanvasView() override;

  // --- the window's entries (exceptions below them are dropped; see the
  // .cpp for what is taken back) ---
  // button 0 left, 1 right.
  void mouse_down(int button, int x, int y);
  void mouse_move(int x, int y);
  void mouse_up(int button, int x, int y);

  // --- virtual operations after PicView's ---
  void on_paint_request() override;
  void on_overlay(c_dib24* composition) override;  // draw_tool_overlay
  // A tool's rubber band, drawn straight onto the window, goes back where
  // the view's image just covered it.
  void on_presented(int x, int y, int w, int h) override;
  virtual void draw_tool_overlay(c_dib24* target);
  virtual void move_float_by(int dx, int dy);
  virtual void change_ruler_axis();
  // Press, drag and release on a vector layer.
  virtual void pen_press(int x, int y, int pressure);
  virtual void pen_drag(int x, int y, int pressure);
  virtual void pen_release(int x, int y, int pressure);
  // The vector-layer keys (T R V C E Esc G F W B) on the stroke under the
  // pointer or the selected strokes; nothing while the left button is held
  // on the canvas, nor for a key whose stroke is missing.
  virtual void vector_key(int key);
  virtual void vector_key_up(int key);
  // Keeps the pointer, drops a selected path the pointer has left (with
  // automatic deselection on), and a continuation target likewise.
  virtual void vector_hover(int x, int y, int pressure);
  // The stroke trace mode marks and follows (hovered_object) while a layer of
  // the picture holds it. One that left its layer since it was hovered (undo,
  // a deleted layer) is let go instead: it may have been freed meanwhile.
  c_pen_points* hovered_stroke();
  // The keep box: the path's window bounds grown by 40, with reset joined
  // with the pointer grown by 40, else joined with the box as it is.
  virtual void show_path_bounds(vec::Path* path, bool reset);
  // Marks along a continuation target's pen points.
  virtual void draw_stroke_marks(c_dib24_base& target, c_pen_points* stroke);
  virtual void tool_press(int x, int y, int pressure);
  virtual void tool_drag(int x, int y, int pressure);
  virtual void tool_release(int x, int y, int pressure);
  virtual void mouse_down_left(int x, int y, int pressure);
  virtual void mouse_move_left(int x, int y, int pressure);
  virtual void mouse_up_left(int x, int y, int pressure);
  virtual void mouse_hover(int x, int y, int pressure);
  virtual void key_down(int key);
  virtual void key_up(int key);
  virtual void mouse_down_right(int x, int y, int pressure);
  virtual void mouse_move_right(int x, int y, int pressure);
  virtual void mouse_up_right(int x, int y, int pressure);
  // Delta ≤ 0 zooms one step out, > 0 one step in, about the view centre.
  virtual void mouse_wheel(int x, int y, int delta);
  // One zoom step in or out (the application's zoom list) keeping the canvas
  // point under window point (x, y) in place; nothing at the last step.
  void zoom_in_at(double x, double y);
  void zoom_out_at(double x, double y);
  // One zoom step in or out about the view centre; nothing at the last step.
  void zoom_in();
  void zoom_out();
  // Vanishing-point slot n (1 … 6) of the main settings: the ruler points A
  // and B, stored or loaded (a missing or non-finite value reads 0); a load
  // also makes them the brush engine's P1 and P2.
  void store_vanishing_point(int n);
  void load_vanishing_point(int n);
  // On every hover: the pen's eraser end, the hovered vector object, the
  // current tool object's hover, the temporary tool and the cursor.
  virtual void update_tool_state(int x, int y, int pressure);
  virtual void execute_view_command(int command_id);
  virtual void tool_key_down(int key);
  virtual void tool_key_up(int key);
  virtual void add_gesture_point(int x, int y);

  // --- rulers (the rulers' own routines pass everything on while off) ---
  void ruler_press(int x, int y, int pressure);
  void ruler_drag(int x, int y, int pressure);
  void ruler_release(int x, int y, int pressure);
  void ruler_hover(int x, int y, int pressure);
  // The right-button ruler gestures (press tool ids 23, 24, 25).
  void ruler_right_press(int x, int y);
  void ruler_right_drag(int x, int y);
  // The rulers are on with the curve kind and a curve is being input (Shift
  // released then ends it).
  bool curve_ruler_input() const;
  // The ruler's shape, the picture's work sub path: removed (overlay cleared,
  // listeners told, work path reset), started afresh, reported changed, and
  // shown as the tool overlay.
  void remove_ruler_shape();
  SubPath* start_ruler_shape();
  void ruler_shape_changed();
  void preview_ruler_shape();
  // The line from A to B made the ruler's shape and shown, as a line defined
  // with Shift shows once drawn (a stored line chosen from the ruler list).
  void show_ruler_line();

  // --- tablet and idle ---
  // Created on first use on the canvas window.
  c_tablet* get_tablet();
  // Gives up the tablet (the view handle deletes it after the view).
  std::unique_ptr<c_tablet> take_tablet();
  // During a stroke: hands the tablet's packets to the brush engine. Without
  // the brush's own correction (brush value 34 at 0) every packet the tablet
  // releases is drawn once. With it, every correction_interval() passes (and
  // whenever the engine asks, or the stroke ends) a full pass takes back the
  // last provisional dabs, draws the settled packets for good and the pending
  // ones provisionally; the passes between draw the new packets as they are,
  // provisionally too.
  void process_pen_packets();
  // A stroke begins: the pass counter and the drawn position start over.
  static void begin_pen_passes();
  // Passes between two full corrections: the tablet's entry index over
  // 2 × min(1, scale); 0 at brush value 44 = 10, halved at 5; 0 while the
  // correction switch (tool value 10504) is off.
  int correction_interval() const;
  // Ends a lasso being drawn and finishes the current tool object.
  void finish_pending_input();
  // The idle step: hides the layer pop-up 250 ms after its release and a
  // flashed brush circle 300 ms after the flash, runs the picture view's idle
  // scan, draws a held pop-up again, then polls the game-pad while its switch
  // is on.
  void idle(int* budget, bool* done) override;
  // One game-pad poll: sticks past their dead zones (left 4000, right x 7000,
  // right y 10000) scroll by −lx / 300 and ly / 300 window pixels, zoom by
  // 1 + ry / 120000 and turn by −rx / 65000 radians; buttons 0x0002 and
  // 0x0001 zoom by 0.9 and 10 / 9, 0x0008 and 0x0004 turn by −π/20 and π/20;
  // the scale stays within the zoom range. The poll after the pad stops moving
  // the view marks every tile for the full-quality redraw.
  void poll_pad();

  // --- the eyedropper ---
  // By the eyedropper target (spuit_source): 1 the flattened picture, 2 the
  // current layer (pick_color), 3 the screen, 4 the picture's colour when the
  // screen pixel under the pointer is within 3 of it in every channel, else
  // the screen's (outside the client area or the picture: the screen).
  // Outside the picture targets 1 and 2 change nothing, and a screen that
  // cannot be read changes no colour.
  void pick_by_target(int x, int y);
  // The current layer's pixel at a window point becomes the current colour;
  // a transparent one selects the transparent colour when
  // "spuit_transparent_color" is set. While the layer mask is edited this is
  // pick_mask_value. The three read the layer as it shows
  // (Layer::get_shown_pixel): a moved selection's pixels where they were
  // moved to, and the selection keeps floating.
  void pick_color(int x, int y);
  // The current layer's pixel becomes the other colour (not a transparent one).
  void pick_back_color(int x, int y);
  // The current layer's mask value (0 where the layer is transparent) becomes
  // the layer-mask colour; 0 also selects the transparent colour when
  // "spuit_transparent_color" is set.
  void pick_mask_value(int x, int y);

  // A comic-panel guide line from (x0, y0) to (x1, y1), canvas pixels: shown
  // on the guide path, its crossings with the others become snap points.
  void add_koma_guide_line(double x0, double y0, double x1, double y1);

  // --- overlays ---
  void update_brush_outline(int x, int y);
  void show_brush_circle(double size, bool show) override;
  void flash_brush_circle(double size);
  void brush_circle_draw();
  void brush_circle_hide();
  // The anchors and handles of a selected stroke's path, into the buffer.
  void draw_path_points(c_dib24_base& target, c_pen_points* stroke);
  void layer_popup_show(Layer* layer, int x, int y);
  void layer_popup_hide();
  POINT layer_popup_position(Layer* layer, int x, int y);

  // The window control the view was made on.
  TWinControl* window() const { return window_; }

  // --- fields ---
  bool script_wait = false;  // a script waits for a click
  c_dpoint script_point;     // canvas point of the click
  std::string script_prompt;
  int32_t script_status = 0;  // 1 after a click, 0 after Escape
  std::unique_ptr<c_tablet> tablet;
  bool stroke_active = false;
  std::unique_ptr<c_ctools> tools;
  std::unique_ptr<SubPath> saved_ruler_path;
  int32_t continuation_count = 0;
  c_pen_points* continued_stroke = nullptr;  // not owned
  c_pen_points* reference_stroke = nullptr;  // not owned
  int32_t pressure_drag_x = 0, pressure_drag_y = 0;
  double picked_pressure = 0;
  double right_drag_rotation = 0;
  c_dpoint right_press_point;
  int32_t stale_event_offset = 0;
  vec_pick picked;
  uint8_t vector_edit_mode = 1;  // 1 drawing, 2 point editing
  double vec_pointer_x = 0, vec_pointer_y = 0;  // window pixels, at the last hover
  double pick_distance = 0;                     // canvas pixels from the pointer to the path it selected
  double keep_box[4] = {0, 0, 0, 0};            // left, top, right, bottom (window pixels)
  uint8_t picked_kind = 0;       // 0 none, 3 point move, 4 pressure drag
  void* hovered_object = nullptr;
  std::vector<c_pen_points*> selected_strokes;  // not owned
  bool pressure_edit = false;
  std::vector<std::unique_ptr<c_ges_data>> gestures;
  uint16_t press_tool_id = 0;
  uint8_t press_shape_mode = 0;
  bool left_down = false, right_down = false;
  int32_t grid_point_count = 0;
  bool pen_in_proximity = false;
  std::string status_text;  // shown after the main window's title when not empty
  c_dpoint ruler_a, ruler_b, ruler_c, ruler_d;
  bool ruler_defining = false;
  int32_t last_right_x = 0, last_right_y = 0;
  layer_popup_record popup;
  brush_circle_record circle;
  int32_t outline_x = 0, outline_y = 0, outline_w = 0, outline_h = 0;
  c_key_down_ctrls* pending_key_up = nullptr;  // null or &size_slider
  c_key_down_ctrls size_slider;
  c_ui_mode* active_mode = nullptr;  // null or one of the two below
  c_ui_mode_set_rot_center rot_center_mode;
  c_ui_mode_set_mirror mirror_mode;

private:
  // Takes back what a throwing tool left behind.
  void recover_from_failure();
  // Layer pick of tools 36 and 1100 at a window point.
  void pick_layer_at(int x, int y, bool press);

  TWinControl* window_ = nullptr;
};

// The outline of the rectangle from (left, top) to (right, bottom), both
// included, in a colour 0x00BBGGRR; pixels outside the buffer are skipped.
void draw_rect_outline(c_dib24_base& buffer, int left, int top, int right, int bottom, uint32_t colour);

// The second point of a line ruler from A and the pointer P: P itself, or
// with the ruler angle locked, P projected onto the line through A at that
// angle.
c_dpoint ruler_constrained_point(c_dpoint a, c_dpoint p);
// The far end of a focus line from A through P: P moved on by steps of P − A
// to the first point outside the canvas (0 … width, 0 … height); P itself
// when P = A or P lies outside already.
c_dpoint focus_line_end(c_dpoint a, c_dpoint p, double width, double height);

// Key events of the main and menu windows, after the application's routing.
void canvas_view_key_down(CanvasView* view, int key);
void canvas_view_key_up(CanvasView* view, int key);
// The left button is down on the active canvas view.
bool is_canvas_mouse_down();

}  // namespace paint
