// The dragged shape tools, the gradation and guide tools, the lasso and the
// move tool, driven by mouse input synthesised on an offscreen canvas window
// (window pixels equal canvas pixels unless a test turns or zooms the view).
#include "canvas_test_util.h"

#include <algorithm>
#include <vector>

#include "brush/record/brush_param.h"
#include "picture/layer_image.h"
#include "picture/vector/pic_path.h"
#include "picture/vec_object.h"
#include "picture/image_object.h"
#include "raster/tiles/tile_view.h"
#include "sgui/sgui_host.h"
#include "canvas/tools/koma_guide.h"
#include "platform/core/key_state.h"
#include "tools/lasso_key.h"

namespace paint::test {
namespace {

std::pair<double, double> xy(const c_dpoint& p) { return {p.x, p.y}; }

// Records the commands the tools run.
struct command_host : c_sgui_host {
  std::vector<int> commands;
  void execute_command(int id) override { commands.push_back(id); }
};

class ShapeTools : public canvas_fixture {
protected:
  void SetUp() override {
    canvas_fixture::SetUp();
    commands = static_cast<command_host*>(services.add<c_sgui_host>(std::make_unique<command_host>()));
    saved_modes = {shape_mode, lasso_mode, gradation_mode, vector_mode};
    subtract_mode = false;
    lasso_finish_key = 0;
    registry->set_param_bool(10602, false);  // the shape tool's antialias
    registry->set_param_bool(10303, false);  // the lasso's
    registry->set_param_bool(10313, false);
    open_view();
  }
  void TearDown() override {
    shape_mode = saved_modes[0], lasso_mode = saved_modes[1];
    gradation_mode = saved_modes[2], vector_mode = saved_modes[3];
    subtract_mode = false;
    lasso_finish_key = 0;
    canvas_fixture::TearDown();
  }
  int selected(int x, int y) { return pic->get_selection_mask()->at(x, y); }
  // The bounding box [x0, x1] × [y0, y1] of the selected canvas pixels.
  std::vector<int> selection_box() {
    int x0 = pic->width, y0 = pic->height, x1 = -1, y1 = -1;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x)
        if (selected(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    return {x0, y0, x1, y1};
  }
  std::vector<COLORREF> surface() {
    std::vector<COLORREF> v;
    HDC dc = GetDC(hwnd());
    for (int y = 0; y < cv()->client_height; ++y)
      for (int x = 0; x < cv()->client_width; ++x) v.push_back(GetPixel(dc, x, y));
    ReleaseDC(hwnd(), dc);
    return v;
  }
  static int differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  }
  void opaque_layer() {
    for (int r = 0; r < pic->tile_rows; ++r)
      for (int c = 0; c < pic->tile_cols; ++c) {
        get_tile_mgr()->alloc_tile(layer->get_tile(c, r));
        fill_tile(layer->get_tile(c, r), 200, 0, 0, 255);
      }
  }
  // A drag through the given window points, released at the last one.
  void stroke(const std::vector<std::pair<int, int>>& points) {
    press(points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) move(points[i].first, points[i].second);
    release(points.back().first, points.back().second);
  }

  command_host* commands = nullptr;
  std::vector<int> saved_modes;
};

// --- constraints ----------------------------------------------------------------

TEST_F(ShapeTools, ShiftConstraints) {
  struct row {
    bool octant;
    int x, y, want_x, want_y;
  };
  const row table[] = {
      {false, 40, 20, 20, 20},   // wider: the square toward the pointer, side 10
      {false, 0, 40, 0, 20},     // taller, up-left of nothing: y follows the smaller offset
      {false, -20, 5, 5, 5},     // left: x = 10 − 5
      {true, 40, 13, 40, 10},    // nearly right: right at the same length (30.15)
      {true, 13, -20, 10, -20},  // nearly up
      {true, 30, 31, 30, 30},    // nearly down-right: (10 + s, 10 + s), s = 29 sin 45° = 20.5
      {true, -10, 31, -10, 30},  // down-left, truncated toward zero
      {true, 10, 10, 10, 10},    // no length: every candidate is the start; the first is kept
  };
  for (const row& r : table) {
    SCOPED_TRACE(::testing::Message() << r.octant << " " << r.x << "," << r.y);
    int x = r.x, y = r.y;
    key_state.shift = false;
    (r.octant ? octant_constraint : square_constraint)(10, 10, x, y);
    EXPECT_EQ(x, r.x);
    EXPECT_EQ(y, r.y);
    key_state.shift = true;
    (r.octant ? octant_constraint : square_constraint)(10, 10, x, y);
    EXPECT_EQ(x, r.want_x);
    EXPECT_EQ(y, r.want_y);
  }
}

// --- rectangles and ellipses of the shape tool ------------------------------------

// Shift held as the program hears it, before the press: the selection is
// square (or round) and the layer under the drag keeps every pixel.
TEST_F(ShapeTools, ShiftMakesSquaresAndCircles) {
  opaque_layer();
  use_tool(tool_shape);
  for (int mode : {3, 1}) {
    SCOPED_TRACE(mode);
    shape_mode = mode;
    hold_key(16, true);
    EXPECT_EQ(get_current_tool_id(), tool_shape);
    stroke({{10, 10}, {25, 15}, {40, 20}});
    hold_key(16, false);
    EXPECT_EQ(selection_box(), (std::vector<int>{10, 10, 20, 20}));
    int touched = 0;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) touched += alpha_at(x, y) != 255;
    EXPECT_EQ(touched, 0) << "the layer's pixels are left alone";
    if (mode == 1) {
      EXPECT_EQ(selected(10, 10), 0) << "a circle leaves the corners out";
      EXPECT_EQ(selected(15, 15), 255);
    } else {
      EXPECT_EQ(selected(10, 10), 255);
    }
    EXPECT_EQ(pic->command_id, 0);
    EXPECT_FALSE(cv()->busy);
    pic->deselect();
  }
}

TEST_F(ShapeTools, RectangleOnATurnedViewIsUprightOnTheScreen) {
  use_tool(tool_shape);
  shape_mode = 4;
  cv()->set_view(120, 90, 1.0, 30 * M_PI / 180);
  pump();
  stroke({{80, 60}, {120, 90}, {160, 120}});
  auto alpha_under = [&](int wx, int wy) {
    const c_dpoint c = cv()->view_to_canvas(wx, wy);
    return alpha_at(int(c.x), int(c.y));
  };
  for (auto [x, y] : std::vector<std::pair<int, int>>{{83, 63}, {157, 63}, {157, 117}, {83, 117}, {120, 90}})
    EXPECT_EQ(alpha_under(x, y), 255) << "inside at " << x << "," << y;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{77, 63}, {163, 117}, {120, 57}, {120, 123}})
    EXPECT_EQ(alpha_under(x, y), 0) << "outside at " << x << "," << y;
}

// The rectangle and the ellipse take the release point; the line keeps the
// last drag position.
TEST_F(ShapeTools, ReleaseAwayFromTheLastDrag) {
  use_tool(tool_shape);
  shape_mode = 4;
  press(10, 10);
  move(30, 30);
  release(60, 50);
  EXPECT_EQ(alpha_at(55, 45), 255);
  shape_mode = 2;
  press(100, 10);
  move(120, 30);
  release(150, 70);
  EXPECT_EQ(alpha_at(125, 40), 255) << "the ellipse reaches the release point";

  use_tool(tool_brush);
  tool_data->brush_shape_mode = 2;
  press(20, 120);
  move(60, 120);
  release(100, 120);
  EXPECT_GT(alpha_at(40, 120), 0);
  EXPECT_EQ(alpha_at(80, 120), 0) << "the line ends where the last drag left it";
}

TEST_F(ShapeTools, ClicksDeselectOnlyInTheSelectionModes) {
  use_tool(tool_shape);
  struct row {
    int mode;
    std::vector<std::pair<int, int>> points;
    bool deselects;
  };
  const row table[] = {
      {3, {{50, 50}, {53, 52}}, true},         // rectangle selection, within 5 pixels
      {1, {{50, 50}, {52, 53}}, true},         // ellipse selection
      {4, {{50, 50}}, false},                  // rectangle fill: only busy and the command clear
      {2, {{50, 50}}, false},                  // ellipse fill
      {3, {{50, 50}, {56, 50}, {50, 50}}, false},  // wandered 6 pixels and back: moved
  };
  for (const row& r : table) {
    SCOPED_TRACE(::testing::Message() << r.mode << " " << r.points.size());
    shape_mode = r.mode;
    commands->commands.clear();
    const size_t records = pic->undo_stack.size();
    stroke(r.points);
    EXPECT_EQ(commands->commands, r.deselects ? std::vector<int>{34306} : std::vector<int>{});
    EXPECT_EQ(pic->undo_stack.size(), records) << "nothing drawn";
    EXPECT_FALSE(cv()->busy);
    EXPECT_EQ(pic->command_id, 0);
    EXPECT_FALSE(cv()->tools->band_drawn);
  }
}

TEST_F(ShapeTools, RubberBandsDrawnTwiceLeaveTheWindowAsItWas) {
  use_tool(tool_brush);
  drag(10, 10, 200, 150);
  cv()->present_all();
  pump();
  const std::vector<COLORREF> before = surface();
  c_ctools* t = cv()->tools.get();
  t->band_start = c_dpoint(20.5, 30.25);
  t->band_end = c_dpoint(180.75, 140.5);
  for (int kind : {c_ctools::shape_line, c_ctools::shape_rect, c_ctools::shape_ellipse}) {
    SCOPED_TRACE(kind);
    t->draw_shape_band(kind);
    EXPECT_NE(surface(), before);
    t->draw_shape_band(kind);
    EXPECT_EQ(surface(), before);
  }
}

// Each move takes the previous rubber band off exactly where it was drawn
// and draws the next one whole, though the view presents its image around
// the pointer on every move (the brush outline, switched on, follows it):
// after the moves, taking the one band shown off leaves the window as it was
// before the press.
TEST_F(ShapeTools, DraggedRubberBandsLeaveNoPieces) {
  brush.params[bp::outline].value_i32 = 1;
  use_tool(tool_brush);
  drag(10, 10, 200, 150);  // something under the bands
  struct row {
    const char* what;
    int tool, mode;
  };
  const row rows[] = {
      {"brush rectangle", tool_brush, 6},     {"brush ellipse", tool_brush, 5},
      {"brush line", tool_brush, 2},          {"shape tool rectangle", tool_shape, 3},
      {"shape tool ellipse", tool_shape, 1},  {"gradation", tool_gradation, 0},
      {"drag zoom", tool_drag_zoom, 0},
  };
  c_ctools* t = cv()->tools.get();
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    use_tool(r.tool);
    tool_data->brush_shape_mode = uint8_t(r.tool == tool_brush ? r.mode : 1);
    if (r.tool == tool_shape) shape_mode = r.mode;
    cv()->set_view(120, 90, 1.0, 0);
    // The brush outline follows the pointer: it waits where the drag ends.
    move(70, 130, Qt::NoButton);
    cv()->present_all();
    pump();
    const std::vector<COLORREF> before = surface();
    press(30, 30);
    for (auto [x, y] : {std::pair{60, 50}, {100, 80}, {90, 120}, {150, 100}, {140, 140}, {70, 130}}) {
      move(x, y);
      pump();
    }
    ASSERT_TRUE(t->band_drawn);
    EXPECT_GT(differing(surface(), before), 50) << "the band is on the window";
    t->erase_band();
    EXPECT_EQ(differing(surface(), before), 0) << "pixels of earlier bands, or gaps in the last one";
    release(70, 130);
    EXPECT_FALSE(t->band_drawn);
  }
}

TEST_F(ShapeTools, VectorRectangleIsAHalfAlphaObject) {
  use_tool(tool_vector);
  vector_mode = 4;
  colors->current = Rgb(10, 20, 30);
  stroke({{10, 10}, {30, 30}, {40, 40}});
  ASSERT_EQ(layer->image->objects.size(), 1);
  ImageObject* object = layer->image->objects[0];
  t_tile_r<64, 4> r(object->tiles->tile_at(0, 0));
  ASSERT_NE(r.data, nullptr);
  const uint8_t* inside = r.data + (20 * 64 + 20) * 4;
  EXPECT_EQ((std::vector<int>{inside[0], inside[1], inside[2], inside[3]}), (std::vector<int>{30, 20, 10, 127}));
  EXPECT_EQ(r.data[(50 * 64 + 50) * 4 + 3], 0);
}

// --- gradation and guides ---------------------------------------------------------

TEST_F(ShapeTools, GradationDrawsOnlyAlongAPixelOrMore) {
  use_tool(tool_gradation);
  cv()->set_view(120, 90, 4.0, 0);
  pump();
  const size_t records = pic->undo_stack.size();
  stroke({{100, 100}, {102, 101}});  // canvas (115, 92.5) to (115.5, 92.75): one pixel
  stroke({{100, 100}});
  EXPECT_EQ(pic->undo_stack.size(), records);
  EXPECT_EQ(alpha_at(115, 92), 0);
  cv()->set_view(120, 90, 1.0, 0);
  pump();
  for (int mode : {1, 2}) {
    gradation_mode = mode;
    stroke({{20, 20}, {100, 80}, {200, 150}});
    EXPECT_EQ(pic->undo_stack.size(), records + size_t(mode)) << "one record a gradient";
  }
  EXPECT_GT(alpha_at(120, 90), 0);
  EXPECT_FALSE(cv()->busy);
}

// Shift held before the press keeps the gradation and turns its line to the
// nearest of eight directions: a drag a little off level fills a level
// gradient, the same in every row.
TEST_F(ShapeTools, GradationWithShiftRunsLevel) {
  use_tool(tool_gradation);
  gradation_mode = 1;
  hold_key(16, true);
  stroke({{20, 90}, {120, 95}, {200, 101}});
  hold_key(16, false);
  auto pixel = [&](int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    layer->get_pixel(p, x, y);
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_NE(pixel(40, 90), pixel(180, 90)) << "a gradient was filled";
  for (int x : {40, 110, 180}) EXPECT_EQ(pixel(x, 5), pixel(x, 170)) << "level at x " << x;
}

TEST_F(ShapeTools, GuideCrossingsAndSnapping) {
  c_koma_guide_data& g = *cv()->tools->koma_guides;
  cv()->add_koma_guide_line(10, 20, 200, 20);
  cv()->add_koma_guide_line(0, 60, 100, 60);
  EXPECT_TRUE(g.points.empty()) << "parallel guides never meet";
  g.clear();
  cv()->add_koma_guide_line(0, 0, 100, 100);
  cv()->add_koma_guide_line(0, 100, 100, 0);
  g.add_line({0, 0}, {10, 10});  // parallel to the first, slanted: meets only the second
  ASSERT_EQ(g.points.size(), 2u);
  EXPECT_EQ(xy(*g.points[0]), std::make_pair(50.0, 50.0));
  EXPECT_EQ(xy(*g.points[1]), std::make_pair(50.0, 50.0));
  g.clear();
  // Three guides crossing pairwise: (0, 1), (0, 2), (1, 2).
  cv()->add_koma_guide_line(50, 0, 50, 180);   // vertical
  cv()->add_koma_guide_line(0, 30, 240, 30);   // horizontal
  cv()->add_koma_guide_line(0, 0, 180, 180);   // slanted
  ASSERT_EQ(g.points.size(), 3u);
  EXPECT_EQ(xy(*g.points[0]), std::make_pair(50.0, 30.0));
  EXPECT_EQ(xy(*g.points[1]), std::make_pair(50.0, 50.0));
  EXPECT_EQ(xy(*g.points[2]), std::make_pair(30.0, 30.0));
  // The nearest crossing wins however far it is.
  int x = 230, y = 170;
  cv()->tools->snap_to_koma_guides(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(50, 50));
  // Shapes snap every point: a rectangle pressed near (30, 30) and dragged
  // near (50, 50) selects exactly that box.
  use_tool(tool_shape);
  shape_mode = 3;
  stroke({{25, 28}, {40, 40}, {55, 48}});
  EXPECT_EQ(selection_box(), (std::vector<int>{30, 30, 50, 50}));
  cv()->tools->clear_koma_guides();
  EXPECT_TRUE(g.points.empty());
  EXPECT_TRUE(g.lines.empty());
  x = 230, y = 170;
  cv()->tools->snap_to_koma_guides(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(230, 170));
}

TEST_F(ShapeTools, GuideToolAddsTheDraggedLineShiftKeepsItLevel) {
  use_tool(tool_panel_guide);
  hold_key(16, true);
  stroke({{50, 50}, {80, 55}, {100, 60}});
  hold_key(16, false);
  c_koma_guide_data& g = *cv()->tools->koma_guides;
  ASSERT_EQ(g.lines.size(), 1u);
  EXPECT_EQ(xy(g.lines[0]->start), std::make_pair(50.0, 50.0));
  EXPECT_EQ(g.lines[0]->end.y, 50);
  EXPECT_NEAR(g.lines[0]->end.x, 100, 1);
  stroke({{20, 20}});  // a click adds nothing
  EXPECT_EQ(g.lines.size(), 1u);
  EXPECT_FALSE(cv()->busy);
}

// --- lasso and move -----------------------------------------------------------------

TEST_F(ShapeTools, LassoClickDeselects) {
  use_tool(tool_lasso);
  lasso_mode = 2;
  // A single click, and a wiggle that never leaves 5 pixels of the press.
  for (auto points : {std::vector<std::pair<int, int>>{{60, 60}},
                      std::vector<std::pair<int, int>>{{60, 60}, {63, 62}, {58, 64}, {64, 57}, {61, 61}}}) {
    commands->commands.clear();
    stroke(points);
    EXPECT_EQ(commands->commands, std::vector<int>{0x8602});
    EXPECT_FALSE(cv()->tools->lasso_in_progress);
    EXPECT_TRUE(pic->work_sub_path == nullptr || pic->work_sub_path->items.size() == 0);
    EXPECT_EQ(pic->command_id, 0);
  }
}

TEST_F(ShapeTools, LassoInPiecesWhileShiftIsHeld) {
  opaque_layer();
  use_tool(tool_lasso);
  lasso_mode = 2;
  hold_key(16, true);
  stroke({{20, 20}, {60, 20}, {100, 20}});
  c_ctools* t = cv()->tools.get();
  EXPECT_TRUE(t->lasso_in_progress) << "Shift keeps the outline open";
  EXPECT_EQ(pic->command_id, 35874);
  const int n = pic->work_sub_path->items.size();
  // The rubber band follows the pointer with one point of its own: moves
  // with no button, which the view hands to the lasso.
  move(100, 80, Qt::NoButton);
  move(100, 100, Qt::NoButton);
  ASSERT_EQ(pic->work_sub_path->items.size(), n + 1);
  EXPECT_EQ(pic->work_sub_path->items[n]->anchor.y, 100);
  ASSERT_TRUE(cv()->overlay_path);
  EXPECT_EQ(cv()->overlay_path->sub_paths[0]->items.size(), n + 1);
  // The next piece continues from the band's point.
  stroke({{100, 100}, {60, 100}, {20, 100}});
  EXPECT_TRUE(t->lasso_in_progress);
  hold_key(17, true);
  hold_key(17, false);
  cv()->key_up(17);
  EXPECT_TRUE(t->lasso_in_progress) << "only Shift's release finishes";
  hold_key(16, false);
  cv()->key_up(16);
  EXPECT_FALSE(t->lasso_in_progress);
  EXPECT_EQ(alpha_at(60, 20), 255) << "the outline erased nothing";
  EXPECT_EQ(selected(60, 60), 255);
  EXPECT_EQ(selected(60, 110), 0);
  EXPECT_EQ(pic->command_id, 0);
  EXPECT_EQ(pic->work_sub_path, nullptr);
}

TEST_F(ShapeTools, LassoShiftAddsWhenItDoesNotKeepTheOutlineOpen) {
  use_tool(tool_lasso);
  lasso_mode = 2;
  registry->set_param_double(10306, 0);
  stroke({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
  EXPECT_EQ(selected(30, 30), 255);
  hold_key(16, true);
  stroke({{100, 100}, {140, 100}, {140, 140}, {100, 140}});
  hold_key(16, false);
  EXPECT_FALSE(cv()->tools->lasso_in_progress) << "Shift no longer keeps it open";
  EXPECT_EQ(selected(120, 120), 255);
  EXPECT_EQ(selected(30, 30), 255) << "and adds to the selection";
  stroke({{150, 10}, {190, 10}, {190, 50}, {150, 50}});
  EXPECT_EQ(selected(30, 30), 0) << "without Shift it replaces";
}

TEST_F(ShapeTools, LassoFinishKeyKeepsTheOutlineOpen) {
  use_tool(tool_lasso);
  lasso_mode = 2;
  lasso_finish_key = 'L';
  set_key_down('L', true);
  stroke({{20, 20}, {80, 20}, {80, 80}});
  EXPECT_TRUE(cv()->tools->lasso_in_progress) << "the finish key keeps the outline open";
  cv()->tools->lasso_key_up('K');
  EXPECT_TRUE(cv()->tools->lasso_in_progress) << "another key's release does not finish";
  set_key_down('L', false);
  cv()->tools->lasso_key_up('L');
  EXPECT_FALSE(cv()->tools->lasso_in_progress);
  EXPECT_EQ(selected(70, 30), 255);
}

TEST_F(ShapeTools, LassoFillWithAltErasesAtItsOwnDensity) {
  opaque_layer();
  use_tool(tool_lasso_fill);
  registry->set_param_double(10312, 128);
  registry->set_param_double(10302, 256);  // the lasso's own, not read for tool 33
  press(20, 20);
  move(100, 20);
  move(100, 100);
  subtract_mode = true;
  release(20, 100);
  const int inside = alpha_at(60, 60);
  EXPECT_GT(inside, 60);
  EXPECT_LT(inside, 200);
  EXPECT_EQ(alpha_at(150, 60), 255);
}

TEST_F(ShapeTools, MoveDragsTheLayerAsAFloatingObject) {
  opaque_layer();
  use_tool(tool_move);
  layer->visible = false;
  press(50, 50);
  EXPECT_EQ(cv()->press_tool_id, 0) << "an invisible layer cancels the gesture";
  EXPECT_EQ(pic->floating, nullptr);
  move(60, 60);
  release(60, 60);
  EXPECT_EQ(pic->floating, nullptr);

  layer->visible = true;
  press(50, 50);
  EXPECT_EQ(pic->command_id, 35904);
  ASSERT_NE(pic->floating, nullptr);
  move(57, 53);
  EXPECT_EQ(pic->command_id, 0) << "cleared at the first drag";
  move(62, 71);
  release(62, 71);
  EXPECT_EQ(pic->floating->x, 12);
  EXPECT_EQ(pic->floating->y, 21);
}

}  // namespace
}  // namespace paint::test
