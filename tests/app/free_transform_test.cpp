// The application's free transform: the modal window over the active picture,
// run by the application's own idle step and committed however it closes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../sgui/modal_driver.h"
#include "../support/test_util.h"
#include "../canvas/layer_bytes.h"
#include "app/paint_app.h"
#include "base/services.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "picture/undo/undo_paint_data.h"
#include "platform/core/key_state.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/stdctrls.h"
#include "picture/image_object.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"
#include "canvas/canvas_view.h"
#include "canvas/view_handle.h"
#include "view/pic_view.h"
#include "canvas/transform/modal_form.h"

namespace {

using namespace paint;
using kvtest::modal_driver;

class FreeTransformTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    add_raster_services(services);
    app = add_app_services(services);
    clear_key_state();
    pic = new Pic(get_tile_mgr(), 120, 90);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    for (int y = 0; y < 90; y++)
      for (int x = 0; x < 120; x++)  // alpha 0 in the corner, colour kept
        kvtest::put_layer_pixel(layer, x, y, uint8_t(x * 2), uint8_t(y * 3), uint8_t(x ^ y), uint8_t(x + y));
    before = pixels();
    app->add_picture(pic);
    app->open_view(pic, true);
  }
  void TearDown() override {
    Application->OnIdle = nullptr;
    clear_key_state();
  }

  std::vector<uint8_t> pixels() { return kvtest::layer_bytes(*pic, layer); }
  // Layer pixels in columns x0 … x1 − 1 that are not the picture from before
  // moved dx to the right: opaque pixels must match whole, and every alpha.
  int pixels_not_moved_by(int dx, int x0, int x1) {
    const auto after = pixels();
    int wrong = 0;
    for (int y = 0; y < 90; y++)
      for (int x = x0; x < x1; x++) {
        const uint8_t* now = &after[(size_t(y) * 120 + x) * pixel_bytes];
        const uint8_t* was = &before[(size_t(y) * 120 + x - dx) * pixel_bytes];
        if (was[pixel_format::alpha] == 255 && std::memcmp(now, was, pixel_bytes) != 0) wrong++;
        if (now[pixel_format::alpha] != was[pixel_format::alpha]) wrong++;
      }
    return wrong;
  }

  // Runs the command with the application's idle step as the loop's idle
  // hook; at each step with the window open, act(window, step) runs after
  // the application's step and returns true to close the window.
  template <class Act>
  void run(Act act) {
    int steps = 0;
    Application->OnIdle = [&](TObject*, bool& done) {
      app->idle(done);
      done = false;
      TForm* f = modal_driver::modal_form();
      if (!f) return;
      auto* form = dynamic_cast<TModalForm*>(f);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(app->modal_form, f);
      EXPECT_NE(app->running_transform, nullptr);
      if (act(form, ++steps)) f->Close();
    };
    app->free_transform();
    Application->OnIdle = nullptr;
    EXPECT_EQ(app->modal_form, nullptr);
    EXPECT_EQ(app->running_transform, nullptr);
    EXPECT_EQ(pic->transform_float, nullptr);
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_paint_app* app = nullptr;
  Pic* pic = nullptr;  // the application's
  Layer* layer = nullptr;
  std::vector<uint8_t> before;
};

TEST_F(FreeTransformTest, ClosingWithoutADragLeavesEveryPixelBitIdentical) {
  const int records = pic->undo_stack.size();
  bool previewed = false, lifted = false;
  run([&](TModalForm* form, int step) {
    if (step == 1) {
      EXPECT_EQ(form->Caption(), free_transform_hint);
      EXPECT_FALSE(form->cancel_btn->Visible());
      EXPECT_EQ(form->source_layer, layer);
      unsigned char px[4];
      layer->get_pixel(px, 60, 60);
      lifted = px[3] == 0;
    }
    previewed = previewed || pic->transform_float != nullptr;
    return step >= 3;
  });
  EXPECT_TRUE(lifted);
  EXPECT_TRUE(previewed);  // the idle step built the preview
  EXPECT_TRUE(pixels() == before);
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
}

TEST_F(FreeTransformTest, ADraggedTransformIsCommittedWhateverClosesTheWindow) {
  run([&](TModalForm* form, int step) {
    if (step == 1) {
      // A plain drag 10 window pixels right at scale 1: the content moves 10 right.
      TModalCtrl* c = form->ctrl;
      c->view->set_view(60, 45, 1.0, 0);
      c->LButtonDown(100, 100, 0);
      c->LButtonDrag(110, 100, 0);
      c->LButtonUp(110, 100, 0);
    }
    return step >= 2;
  });
  EXPECT_EQ(pixels_not_moved_by(10, 40, 120), 0);
  EXPECT_EQ(pic->undo(), UndoPaintData::record_kind);
  EXPECT_TRUE(pixels() == before);
}

TEST_F(FreeTransformTest, TheWindowShowsThePictureMirroredAsTheCanvasDoes) {
  app->open_view(pic, false);  // a view with its canvas window, now the active one
  PicView* canvas = app->active_view->get_canvas_view();
  ASSERT_NE(canvas, nullptr);
  canvas->set_mirror_h(true);
  run([&](TModalForm* form, int step) {
    if (step == 1) {
      TModalCtrl* c = form->ctrl;
      EXPECT_TRUE(c->view->mirror_h);
      EXPECT_FALSE(c->view->mirror_v);
      // Flipped left-right on screen: a drag to the right moves the content
      // to the left on the canvas.
      c->view->set_view(60, 45, 1.0, 0);
      c->LButtonDown(100, 100, 0);
      c->LButtonDrag(110, 100, 0);
      c->LButtonUp(110, 100, 0);
    }
    return step >= 2;
  });
  EXPECT_EQ(pixels_not_moved_by(-10, 0, 80), 0);
}

TEST_F(FreeTransformTest, NothingWithoutAnActivePicture) {
  app->close_view(app->active_view);
  app->active_view = nullptr;
  modal_driver never([](TForm*) { ADD_FAILURE() << "shown without a picture"; });
  app->free_transform();
  EXPECT_EQ(app->modal_form, nullptr);
}

}  // namespace
