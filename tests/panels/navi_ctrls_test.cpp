// The navigator and current-layer view controls and the zoom and rotation
// rows, driven by the application's active-view changes and view transform
// notices.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "panels/navi/navi_rows.h"
#include "panels/navi/view_ctrls.h"
#include "canvas/canvas_view.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"
#include "canvas/view_handle.h"

namespace {

using namespace paint;

using NaviCtrlsTest = kvtest::app_panel_fixture;

TEST_F(NaviCtrlsTest, NavigatorFollowsTheActiveViewAndRefitsOnlyOnAChange) {
  auto* navi = place<TNaviCtrl>(200, 130);
  EXPECT_EQ(navi->view->pic, nullptr);
  EXPECT_EQ(navi->view->main_view, nullptr);

  // The first view fills it, fitted: min(200 / 400, 130 / 100).
  Pic* first = open_picture(400, 100);
  EXPECT_EQ(navi->view->pic, first);
  EXPECT_EQ(navi->view->main_view, active());
  EXPECT_DOUBLE_EQ(navi->view->scale, 0.5);

  // The same view again: no refit.
  navi->view->set_scale(0.25);
  navi->SetView(app->active_view);
  EXPECT_DOUBLE_EQ(navi->view->scale, 0.25);

  // Another view of the same picture: refitted, the picture not reloaded.
  navi->view->tile_counters.at(0) = 77;
  app->open_view(first, false);
  EXPECT_EQ(navi->view->main_view, active());
  EXPECT_EQ(navi->view->pic, first);
  EXPECT_DOUBLE_EQ(navi->view->scale, 0.5);
  EXPECT_EQ(navi->view->tile_counters.at(0), 77);

  // Another picture: shown and fitted anew.
  Pic* second = open_picture(100, 260);
  EXPECT_EQ(navi->view->pic, second);
  EXPECT_DOUBLE_EQ(navi->view->scale, 0.5);
}

TEST_F(NaviCtrlsTest, NullEmptiesBothControlsAndTheLayerViewFollowsItsSource) {
  open_picture(64, 64);
  auto* navi = place<TNaviCtrl>(100, 100);
  auto* layer = place<TLayerViewCtrl>(64, 64);
  EXPECT_EQ(navi->view->pic, get_active_picture());
  EXPECT_EQ(layer->view->pic, get_active_picture());
  EXPECT_EQ(layer->view->source_view, nullptr);  // set by the next change
  app->set_active_view(app->active_view);
  EXPECT_EQ(layer->view->source_view, active());

  // Four times the source's area gives twice its scale.
  PicView* source = active();
  source->set_client_size(32, 32);
  source->set_view(20, 30, 1.5, 0);
  int budget = 10;
  bool done = true;
  layer->Idle(budget, done);
  EXPECT_DOUBLE_EQ(layer->view->scale, 3.0);
  EXPECT_DOUBLE_EQ(layer->view->center_x, 20);

  app->set_active_view(nullptr);
  EXPECT_EQ(navi->view->pic, nullptr);
  EXPECT_EQ(navi->view->main_view, nullptr);
  EXPECT_EQ(layer->view->pic, nullptr);
  EXPECT_EQ(layer->view->source_view, nullptr);
}

TEST_F(NaviCtrlsTest, LayerViewKeepsItsOwnTransformWithoutASizedSourceAndFollowsTheMirrorSetting) {
  open_picture(64, 64);
  auto* layer = place<TLayerViewCtrl>(64, 64);
  app->set_active_view(app->active_view);
  layer->view->set_scale(0.75);
  active()->set_client_size(0, 0);
  active()->set_view(10, 10, 2.0, 0);
  registry->set_param_bool(30581, true);
  int budget = 10;
  bool done = true;
  layer->Idle(budget, done);
  EXPECT_DOUBLE_EQ(layer->view->scale, 0.75);
  EXPECT_TRUE(layer->view->mirror_h);
  // Without a source at all the same.
  layer->view->source_view = nullptr;
  layer->Idle(budget, done);
  EXPECT_DOUBLE_EQ(layer->view->scale, 0.75);
}

// A stroke on the shown canvas reaches the navigator through the application's
// idle steps, with the clock moving a millisecond at every read so that the
// canvas's own idle work spends budget. The navigator, fitted far below half
// size, draws from the picture's reduced copies.
TEST_F(NaviCtrlsTest, TheNavigatorShowsAStrokeWithinTwoIdleStepsWhileTheCanvasIsShown) {
  uint32_t now = 100000;
  test_hooks().clock = [&] { return now++; };
  Pic* p = open_picture(800, 800);
  auto* navi = place<TNaviCtrl>(100, 100);
  ASSERT_EQ(navi->view->pic, p);
  ASSERT_LT(navi->view->scale, 0.15);
  active()->set_client_size(544, 660);  // the canvas of the 1024 layout's window 0
  auto step = [&] {
    bool done = true;
    app->idle(done);
  };
  // The navigator pixel over the middle of canvas tile (5, 5), from its
  // composition buffer (what its window is painted from).
  auto navi_shows = [&] {
    const c_dpoint q = navi->view->canvas_to_view(5 * 64 + 32, 5 * 64 + 32);
    return int(navi->view->composition_buffer->get_ptr(int(q.x), int(q.y))[1]);
  };
  for (int i = 0; i < 3; ++i) step();
  ASSERT_EQ(navi_shows(), 255);  // the white page

  // The stroke: two black tiles on the layer, marked as the brush marks them.
  Layer* layer = p->get_current_layer();
  for (int c : {5, 6}) {
    t_tile<64, pixel_bytes>* tile = layer->get_tile(c, 5);
    if (!tile->data) get_tile_mgr()->alloc_tile(tile);
    fill_tile(tile, 0, 0, 0, 255);
    p->mark_layer_tile(layer, c, 5);
  }
  int steps = 0;
  while (navi_shows() != 0 && steps < 2) {
    step();
    ++steps;
  }
  EXPECT_EQ(navi_shows(), 0) << "after " << steps << " idle steps";
}

TEST_F(NaviCtrlsTest, ControlsLeaveTheApplicationsListsWhenDestroyed) {
  auto* navi = place<TNaviCtrl>(100, 100);
  auto* layer = place<TLayerViewCtrl>(64, 64);
  auto* zoom = place<TNaviScaleCtrl>(200, 20);
  EXPECT_EQ(app->navi_ctrls.size(), 1u);
  EXPECT_EQ(app->sub_view_ctrls.size(), 1u);
  EXPECT_EQ(app->navi_uis.size(), 1u);
  delete navi;
  delete layer;
  delete zoom;
  EXPECT_TRUE(app->navi_ctrls.empty());
  EXPECT_TRUE(app->sub_view_ctrls.empty());
  EXPECT_TRUE(app->navi_uis.empty());
  open_picture(64, 64);  // an active-view change reaches nothing freed
}

TEST_F(NaviCtrlsTest, ZoomRowWritesIntoTheViewAndFollowsIt) {
  auto* row = place<TNaviScaleCtrl>(200, 20);
  row->SetLayoutWidth(200);
  EXPECT_EQ(row->slider->Width(), 140);
  EXPECT_EQ(row->zoom_out->Left(), 142);
  EXPECT_EQ(row->zoom_in->Left(), 158);
  EXPECT_EQ(row->zoom_100->Left(), 178);
  EXPECT_EQ(row->zoom_in->command, 35602);
  row->slider->IdleUpdate();
  EXPECT_FALSE(row->slider->Enabled());
  row->slider->LButtonDown(0, 5, 0);  // no view: nothing to write
  row->slider->LButtonUp(0, 5, 0);

  open_picture(64, 64);
  row->slider->IdleUpdate();
  EXPECT_TRUE(row->slider->Enabled());
  // The left end: 6.25 %, shown truncated to one decimal.
  row->slider->SetValue(1);
  row->slider->LButtonDown(0, 5, 0);
  row->slider->LButtonUp(0, 5, 0);
  EXPECT_DOUBLE_EQ(active()->scale, 0.0625);
  EXPECT_EQ(row->slider->ShownText(), "6.2");
  // A zoom about a point in the canvas (the wheel) moves the slider.
  active()->zoom_at(2.0, 10, 10);
  EXPECT_DOUBLE_EQ(row->slider->GetValue(), 2.0);
  EXPECT_EQ(row->slider->ShownText(), "200");
  // Typed 400 %: the view takes 4 and the slider what the view uses.
  for (int key : {int('4'), int('0'), int('0'), 13}) row->slider->KeyInput(key);
  EXPECT_DOUBLE_EQ(active()->scale, 4.0);
  EXPECT_DOUBLE_EQ(row->slider->GetValue(), 4.0);
}

TEST_F(NaviCtrlsTest, RotationRowShowsMinusTheViewsAngle) {
  auto* row = place<TNaviRotCtrl>(200, 20);
  row->SetLayoutWidth(200);
  EXPECT_EQ(row->rotate_left->command, 35649);
  EXPECT_EQ(row->reset->Left(), 178);
  row->slider->IdleUpdate();
  EXPECT_FALSE(row->slider->Enabled());

  open_picture(64, 64);
  active()->set_angle_tenths(900, true);
  EXPECT_EQ(row->slider->GetValue(), -900);
  EXPECT_EQ(row->slider->ShownText(), "-90");
  // The slider at 45 degrees turns the view to −45.
  for (int key : {int('4'), int('5'), 13}) row->slider->KeyInput(key);
  EXPECT_EQ(active()->angle_tenths, -450);
  EXPECT_EQ(row->slider->GetValue(), 450);
  EXPECT_EQ(row->slider->ShownText(), "45");
}

}  // namespace
