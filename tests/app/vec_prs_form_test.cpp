// The vector pressure editor: the value <-> height mapping, the circles it
// shows for a stroke, what a click writes, that a stroke gone from the
// current layer is dropped, and the stroke drawn again on release.
#include <gtest/gtest.h>

#include "../panels/app_fixture.h"
#include "app/windows/vec_prs_form.h"
#include "picture/vector/pen_points.h"
#include "picture/vector/vec_path.h"

namespace {

using namespace paint;

class VecPrsFormTest : public kvtest::app_panel_fixture {
protected:
  void SetUp() override {
    app_panel_fixture::SetUp();
    create_vec_prs_form();
    editor = get_vec_prs_form()->editor;
    picture = open_picture(120, 120);
  }
  void TearDown() override {
    destroy_vec_prs_form();
    app_panel_fixture::TearDown();
  }
  // A stroke of n items on the current layer, every pressure 1000.
  c_pen_points* add_stroke(int n) {
    auto* stroke = new c_pen_points;
    stroke->path = new vec::Path;
    for (int i = 0; i < n; ++i) {
      auto* item = new vec::c_path_item;
      item->anchor = item->in_handle = item->out_handle = c_path_point{10.0 + 30 * i, 20.0 + 10 * i};
      item->anchor_pressure = 1000;
      for (double& s : item->pressure_samples) s = 1000;
      stroke->path->items.push_back(item);
    }
    picture->get_current_layer()->pen_strokes.push_back(stroke);
    return stroke;
  }
  TVecPrs* editor = nullptr;
  Pic* picture = nullptr;
};

TEST_F(VecPrsFormTest, HeightsMapToPressuresInIntegers) {
  ASSERT_EQ(editor->ClientHeight(), 125);
  struct row {
    int y, value;
  };
  for (const row& r : {row{0, 4096}, row{125, 0}, row{300, 0}, row{-4, 4096}, row{62, 2064}, row{100, 819}})
    EXPECT_EQ(editor->value_of_y(r.y), r.value) << r.y;
  EXPECT_EQ(editor->y_of_value(4096), 0);
  EXPECT_EQ(editor->y_of_value(0), 125);
  EXPECT_EQ(editor->y_of_value(1000), 94);  // 125 - 30.5…, truncated
}

TEST_F(VecPrsFormTest, ThreeItemsShowNineValuesAndClicksWriteThem) {
  c_pen_points* stroke = add_stroke(3);
  set_vec_prs_target(stroke, active());
  const std::vector<POINT> points = editor->ValuePoints();
  ASSERT_EQ(points.size(), 9u);
  EXPECT_EQ(points.front().x, 5);
  EXPECT_EQ(points.back().x, 101);
  EXPECT_EQ(points[1].x - points[0].x, 12);

  vec::Path* path = stroke->path;
  editor->LButtonDown(5, 0, 0);  // on the margin: nothing
  EXPECT_EQ(path->items[0]->anchor_pressure, 1000);
  editor->LButtonDown(6, 0, 0);
  EXPECT_EQ(path->items[0]->anchor_pressure, 4096);
  editor->LButtonDown(5 + 12, 125, 0);
  EXPECT_EQ(path->items[0]->pressure_samples[0], 0);
  editor->LButtonDrag(5 + 4 * 12 + 3 * 12, 500, 0);  // below the control while dragging
  EXPECT_EQ(path->items[1]->pressure_samples[2], 0);
  // The last item's further values are written though never shown.
  editor->LButtonDown(5 + 8 * 12 + 12, 0, 0);
  EXPECT_EQ(path->items[2]->pressure_samples[0], 4096);
  editor->LButtonDown(5 + 12 * 12 + 1, 0, 0);  // past the last item: nothing
  EXPECT_EQ(path->items[2]->anchor_pressure, 1000);

  // Release draws the stroke again from its path.
  editor->LButtonUp(0, 0, 0);
  EXPECT_NE(stroke->object, nullptr);
  EXPECT_GT(stroke->points.size(), 0);
}

TEST_F(VecPrsFormTest, AStrokeGoneFromTheCurrentLayerIsDropped) {
  c_pen_points* stroke = add_stroke(2);
  set_vec_prs_target(stroke, active());
  ASSERT_EQ(editor->Target(), stroke);
  picture->get_current_layer()->pen_strokes.remove(stroke);  // deleted
  delete stroke;
  EXPECT_EQ(editor->ValuePoints().size(), 0u);
  EXPECT_EQ(editor->edit_stroke, nullptr);
  editor->LButtonDown(20, 20, 0);
  editor->LButtonUp(20, 20, 0);
  // A stroke without items is no target either.
  c_pen_points* empty = add_stroke(0);
  set_vec_prs_target(empty, active());
  EXPECT_EQ(editor->Target(), nullptr);
}

}  // namespace
