// The canvas view's modes (rotation centre, mirror axis), the size slider
// pop-up, the layer view that follows a canvas view, and the active view's
// guides as the brush engine reads them.
#include "canvas_test_util.h"

#include "brush/brush_settings.h"
#include "picture/ports/view_values.h"
#include "sgui/widgets/slider2.h"
#include "canvas/canvas_view_values.h"
#include "view/sub_view.h"

namespace paint::test {
namespace {

constexpr double pi = 3.141592653589793;

// The guide getters used below (get_symmetry_center, get_mirror_axis_point, get_mirror_axis_angle)
// take no view argument. They answer for whatever view the host holds as active, so SetUp has to
// register the view values service and open a view before it sets host->active.
class CanvasModes : public canvas_fixture {
protected:
  void SetUp() override {
    canvas_fixture::SetUp();
    services.add<c_view_values>(std::make_unique<c_canvas_view_values>());
    open_view();
    host->active = cv();
  }
  void right_click(int x, int y) {
    press(x, y, Qt::RightButton);
    release(x, y, Qt::RightButton);
  }
  c_dpoint center() {
    c_dpoint p;
    get_symmetry_center(p);
    return p;
  }
};

// With the view centred on (120, 90) at scale 1, window and canvas coordinates coincide, so a
// press at (30, 40) is expected back as exactly that centre. The mode lasts for one press and
// release and must be started again by the command for the right click.
TEST_F(CanvasModes, TheRotationCentreFollowsThePointerAndResetsOnARightRelease) {
  cv()->execute_view_command(0x8B50);
  ASSERT_EQ(cv()->active_mode, &cv()->rot_center_mode);
  EXPECT_FALSE(cv()->active_mode->hint_text().empty());
  press(30, 40);
  EXPECT_EQ(center().x, 30);
  EXPECT_EQ(center().y, 40);
  move(50, 60);
  EXPECT_EQ(center().x, 50);
  release(50, 60);
  EXPECT_EQ(cv()->active_mode, nullptr);
  // A move after the release must leave the centre at (50, 60), which shows that the mode let go
  // of the pointer.
  move(70, 80, Qt::NoButton);
  EXPECT_EQ(center().x, 50);  // the mode ended at the release
  EXPECT_EQ(center().y, 60);
  EXPECT_EQ(alpha_at(50, 60), 0);  // the mode took the press from the tools

  cv()->execute_view_command(0x8B50);
  right_click(10, 10);
  // The reset gives the middle of the 240 × 180 area, (120, 90), not the clicked point (10, 10).
  EXPECT_EQ(center().x, 120);
  EXPECT_EQ(center().y, 90);
  EXPECT_EQ(cv()->active_mode, nullptr);
}

TEST_F(CanvasModes, TheMirrorAxisRunsFromPressToRelease) {
  struct row {
    int x0, y0, x1, y1;
    double angle;  // expected afterwards
  };
  // The angle is measured from straight down, positive towards +x: a drag by (50, 50) gives pi /
  // 4, by (-50, 50) gives -pi / 4 and by (0, -100) gives pi. The rows depend on their order,
  // because the third has no direction and keeps the pi / 4 of the second, though its point still
  // moves to (120, 90).
  const std::vector<row> rows = {
      {100, 50, 100, 150, 0},          // straight down the canvas
      {100, 50, 150, 100, pi / 4},     // towards +x
      {120, 90, 120, 90, pi / 4},      // released where pressed: the angle stays
      {100, 50, 50, 100, -pi / 4},     // towards −x
      {100, 100, 100, 0, pi},          // straight up
  };
  for (const row& r : rows) {
    // Each release ends the mode, so every row has to start it again.
    cv()->execute_view_command(0x8B51);
    ASSERT_EQ(cv()->active_mode, &cv()->mirror_mode);
    press(r.x0, r.y0);
    move(r.x1, r.y1);
    release(r.x1, r.y1);
    EXPECT_EQ(cv()->active_mode, nullptr);
    EXPECT_NEAR(get_mirror_axis_angle(), r.angle, 1e-12) << r.x1 << "," << r.y1;
    c_dpoint p;
    get_mirror_axis_point(p);
    EXPECT_EQ(p.x, r.x0);
    EXPECT_EQ(p.y, r.y0);
  }
  // The last row left the angle at pi, so the 0 expected below can only come from the right click.
  cv()->execute_view_command(0x8B51);
  right_click(10, 10);
  c_dpoint p;
  get_mirror_axis_point(p);
  EXPECT_EQ(p.x, 120);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(get_mirror_axis_angle(), 0);
  EXPECT_EQ(cv()->active_mode, nullptr);
}

TEST_F(CanvasModes, WithoutAnActiveViewTheGuidesAreZero) {
  // The view's centre and both output points start out non-zero, so zeros afterwards prove that
  // the getters write their result even without an active view.
  cv()->symmetry_center = c_dpoint(5, 6);
  host->active = nullptr;
  c_dpoint a(1, 1), b(1, 1);
  get_symmetry_center(a);
  get_mirror_axis_point(b);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(b.x, 0);
  EXPECT_EQ(b.y, 0);
  EXPECT_EQ(get_mirror_axis_angle(), 0);
}

// (Showing and removing it with the keys: canvas_overlay_test.)
TEST_F(CanvasModes, MovingTheSizeSliderSetsTheBrushSizeAndShowsTheCircleOnlyWhileDragging) {
  sgui::TKVSlider2* slider = cv()->size_slider.slider.get();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->Caption(), "サイズ");
  EXPECT_EQ(slider->min, 1);
  EXPECT_EQ(slider->max, get_max_brush_size());
  host->brush_key = 'B';
  cv()->key_down('B');
  // The flag is set by hand in place of a real drag, and the change handler is called directly.
  // The handler applies the size either way; the flag decides only whether the circle shows.
  slider->dragging = true;
  slider->SetValue(24);
  key_down_ctrls_on_change(slider);
  EXPECT_EQ(brush.size, 24);
  EXPECT_TRUE(cv()->circle.shown);
  // The circle is still up from the drag, so this second change must also take it down.
  slider->dragging = false;
  slider->SetValue(30);
  key_down_ctrls_on_change(slider);
  EXPECT_EQ(brush.size, 30);
  EXPECT_FALSE(cv()->circle.shown);
}

// A layer view on its own window of the given client size, following the
// canvas view (240 × 180 at scale 1).
struct layer_view_window {
  // The form owns the control, hence the plain pointer. The view is declared after the canvas it
  // draws on and is therefore destroyed before it.
  TWinControl* control;
  std::unique_ptr<TControlCanvas> canvas;
  std::unique_ptr<c_layer_view> view;
  layer_view_window(TForm* form, CPicture* picture, int w, int h) : control(new TWinControl(form)) {
    control->SetParent(form);
    control->SetBounds(0, 0, w, h);
    control->HandleNeeded();
    canvas = std::make_unique<TControlCanvas>(control);
    view = std::make_unique<c_layer_view>(control, canvas.get(), picture);
    view->set_client_size(w, h);
  }
  void idle() {
    int budget = 50;
    bool done = false;
    view->idle(&budget, &done);
  }
};

TEST_F(CanvasModes, ALayerViewAdaptsTheSourceScaleToItsArea) {
  cv()->set_client_size(240, 180);
  cv()->set_view(100, 70, 1.5, 0.5);
  struct row {
    int w, h;
    double factor;
  };
  for (const row& r : {row{240, 180, 1.0}, row{480, 360, 2.0}, row{120, 90, 0.5}}) {
    layer_view_window lv(form, pic.get(), r.w, r.h);
    lv.view->source_view = cv();
    lv.idle();
    EXPECT_DOUBLE_EQ(lv.view->scale, 1.5 * r.factor) << r.w;
    EXPECT_DOUBLE_EQ(lv.view->angle, 0.5);
    EXPECT_EQ(lv.view->center_x, 100);
    EXPECT_EQ(lv.view->center_y, 70);
  }
  // Without a source, or with no area, it keeps its own transform.
  layer_view_window alone(form, pic.get(), 100, 100);
  alone.view->set_view(10, 20, 3.0, 0);
  alone.idle();
  EXPECT_EQ(alone.view->scale, 3.0);
  alone.view->source_view = cv();
  // A zero area gives no usable ratio, so the view must keep 3.0 although it now has a source.
  alone.view->set_client_size(0, 0);
  alone.idle();
  EXPECT_EQ(alone.view->scale, 3.0);
}

TEST_F(CanvasModes, ALayerViewFollowsTheCurrentLayerAndTheMirrorSwitch) {
  layer_view_window lv(form, pic.get(), 120, 90);
  lv.idle();
  EXPECT_EQ(lv.view->last_layer, layer);
  Layer* other = pic->layers->new_layer(0);
  pic->rebuild_layer_tree();
  // The current layer is assigned directly and the view is told nothing; its next idle step has to
  // notice the change, as it does for the mirror switch below.
  pic->current_layer = other;
  lv.idle();
  EXPECT_EQ(lv.view->last_layer, other);
  EXPECT_FALSE(lv.view->mirror_h);
  registry->set_param_bool(30581, true);
  lv.idle();
  EXPECT_TRUE(lv.view->mirror_h);
  registry->set_param_bool(30581, false);
  lv.idle();
  EXPECT_FALSE(lv.view->mirror_h);
}

}  // namespace
}  // namespace paint::test
