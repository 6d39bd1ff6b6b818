// The free transform's window offscreen: the gestures with latched keys, the
// idle preview, and a modal run closed from the idle hook and committed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "layer_bytes.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/undo/undo_paint_data.h"
#include "platform/core/key_state.h"
#include "platform/gui/vcl/stdctrls.h"
#include "picture/image_object.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"
#include "canvas/transform/modal_form.h"

namespace paint {
namespace {

constexpr double pi = 3.14159265358979323846;

class TransformForm : public kvtest::vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    services.add(std::make_unique<c_param_registry>())->register_table({});
    clear_key_state();
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 150);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    for (int y = 0; y < 150; y++)
      for (int x = 0; x < 200; x++) put(x, y, uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t((x * 7 + y * 3) | 1));
    before = pixels();
  }
  void TearDown() override {
    form.reset();
    clear_key_state();
    vcl_fixture::TearDown();
  }

  void put(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) { kvtest::put_layer_pixel(layer, x, y, r, g, b, a); }
  std::vector<uint8_t> pixels() { return kvtest::layer_bytes(*pic, layer); }

  // The form shown (not modally) with its view at the picture's centre, 1:1.
  TModalCtrl* open() {
    form = std::make_unique<TModalForm>(nullptr, pic.get());
    form->SetBounds(0, 0, 500, 400);
    form->Show();
    pump();
    TModalCtrl* c = form->ctrl;
    c->view->set_view(100, 75, 1.0, 0);
    return c;
  }

  c_services services;
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
  std::vector<uint8_t> before;
  std::unique_ptr<TModalForm> form;
};

TEST_F(TransformForm, GesturesScaleTurnAndMoveAboutThePressPoint) {
  struct gesture {
    const char* name;
    int key;  // held at the press: 0, VK_CONTROL or VK_MENU
    int dx, dy;
    double scale, angle;
  };
  const gesture cases[] = {
      {"Ctrl up 100", VK_CONTROL, 0, -100, std::pow(0.99, 100), 0},
      {"Ctrl down 100", VK_CONTROL, 0, 100, std::pow(0.99, -100), 0},
      {"Ctrl sideways", VK_CONTROL, 80, 0, 1.0, 0},
      {"Alt down 360", VK_MENU, 40, 360, 1.0, pi},
      {"Alt up 90", VK_MENU, 0, -90, 1.0, -pi / 4},
  };
  for (const gesture& g : cases) {
    SCOPED_TRACE(g.name);
    TModalCtrl* c = open();
    c->view->set_view(80, 60, 1.5, 0.3);  // any view: the gestures work in source terms
    const int x0 = 150, y0 = 120;
    set_key_down(g.key, true);
    c->LButtonDown(x0, y0, 0);
    // The key is latched at the press: letting go does not end the gesture.
    set_key_down(g.key, false);
    const c_dpoint pressed = c->source_under(x0, y0);
    c->LButtonDrag(x0 + g.dx / 2, y0 + g.dy / 2, 0);
    c->LButtonDrag(x0 + g.dx, y0 + g.dy, 0);
    c->LButtonUp(x0 + g.dx, y0 + g.dy, 0);
    EXPECT_NEAR(c->current.scale / g.scale, 1.0, 1e-12);
    EXPECT_NEAR(c->current.angle, g.angle, 1e-12);
    const c_dpoint still = c->source_under(x0, y0);
    EXPECT_NEAR(still.x, pressed.x, 1e-9);
    EXPECT_NEAR(still.y, pressed.y, 1e-9);
    form.reset();
  }
}

TEST_F(TransformForm, PlainDragMovesThePictureWithThePointer) {
  TModalCtrl* c = open();
  c->view->set_view(100, 75, 2.0, 0.5);
  const c_dpoint grabbed = c->source_under(200, 150);
  c->LButtonDown(200, 150, 0);
  c->LButtonDrag(230, 140, 0);
  c->LButtonDrag(260, 170, 0);
  const c_dpoint under = c->source_under(260, 170);
  EXPECT_NEAR(under.x, grabbed.x, 1e-9);
  EXPECT_NEAR(under.y, grabbed.y, 1e-9);
  EXPECT_DOUBLE_EQ(c->current.scale, 1.0);
  EXPECT_DOUBLE_EQ(c->current.angle, 0.0);
}

TEST_F(TransformForm, ControlKeepsArrowsAndSkipsErasing) {
  TModalCtrl* c = open();
  TMessage m{WM_GETDLGCODE, 0, 0, 0x80};
  c->WndProc(m);
  EXPECT_EQ(m.Result, 0x80 | DLGC_WANTARROWS | DLGC_WANTTAB);
  TMessage erase{WM_ERASEBKGND, 0, 0, 0};
  c->WndProc(erase);
  EXPECT_EQ(erase.Result, 1);
  EXPECT_FALSE(c->erase_background);
}

TEST_F(TransformForm, BeginLiftsAndTheIdleStepBuildsThePreviewOnce) {
  TModalCtrl* c = open();
  free_transform_begin(form.get());
  ASSERT_NE(form->src, nullptr);
  EXPECT_EQ(form->source_layer, layer);
  unsigned char px[4];
  layer->get_pixel(px, 10, 10);
  EXPECT_EQ(px[3], 0);  // lifted at once
  EXPECT_EQ(pic->transform_float, nullptr);
  bool done = true;
  free_transform_idle_update(c, done);
  FloatObject* preview = pic->transform_float;
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->layer, layer);
  EXPECT_TRUE(c->previewed == c->current);
  // Nothing changed: the next step keeps the preview as it is.
  const Tiles* grid = preview->tiles;
  free_transform_idle_update(c, done);
  EXPECT_EQ(pic->transform_float->tiles, grid);
  c->current.angle = 0.25;
  free_transform_idle_update(c, done);
  EXPECT_EQ(pic->transform_float, preview);  // reused, with a new grid
  EXPECT_NE(pic->transform_float->tiles, grid);
  free_transform_commit(form.get());
  EXPECT_EQ(form->src, nullptr);
  EXPECT_EQ(pic->transform_float, nullptr);
}

// Runs the form modally; the idle hook runs the transform's idle step as the
// application does, then calls act once with the number of steps so far;
// act returns true to close the form.
template <class Act>
void run_modal(TModalForm* f, Act act) {
  int steps = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;
    if (!f->Modal()) return;
    bool idle_done = true;
    free_transform_idle_update(f->ctrl, idle_done);
    if (act(++steps)) f->ok_btn->Click();
  };
  f->ShowModal();
  Application->OnIdle = nullptr;
}

TEST_F(TransformForm, OkWithoutADragLeavesEveryPixelBitIdentical) {
  open();
  form->Hide();
  free_transform_begin(form.get());
  run_modal(form.get(), [](int steps) { return steps >= 3; });
  EXPECT_EQ(form->ModalResult, mrOk);
  const int records = pic->undo_stack.size();
  free_transform_commit(form.get());
  EXPECT_TRUE(pixels() == before);
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
}

TEST_F(TransformForm, AltDragInTheModalRunCommitsTheTurnedPreview) {
  open();
  form->Hide();
  TModalCtrl* c = form->ctrl;
  free_transform_begin(form.get());
  // Alt-drag 360 pixels down about the canvas centre's window point: a half turn.
  const c_dpoint centre = c->view->canvas_to_view(100, 75);
  run_modal(form.get(), [&](int steps) {
    if (steps == 1) {
      set_key_down(VK_MENU, true);
      c->LButtonDown(int(centre.x), int(centre.y), 0);
      set_key_down(VK_MENU, false);
      c->LButtonDrag(int(centre.x), int(centre.y) + 360, 0);
      c->LButtonUp(int(centre.x), int(centre.y) + 360, 0);
    }
    return steps >= 3;
  });
  EXPECT_NEAR(c->previewed.angle, pi, 1e-12);
  free_transform_commit(form.get());
  // Turned half about (100, 75): pixel (x, y) shows (199 − x, 149 − y).
  const auto after = pixels();
  int wrong = 0;
  for (int y = 0; y < 150; y++)
    for (int x = 0; x < 200; x++)
      if (std::memcmp(&after[(size_t(y) * 200 + x) * pixel_bytes],
                      &before[(size_t(149 - y) * 200 + size_t(199 - x)) * pixel_bytes], pixel_bytes) != 0)
        wrong++;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(pic->undo(), UndoPaintData::record_kind);
  EXPECT_TRUE(pixels() == before);
}

// What is committed is what the preview shows: a drag the idle step has not
// shown yet when the window closes is left out; a window closed before any
// preview commits the transform as it stands. Both here are the identity,
// which leaves every pixel as it was.
TEST_F(TransformForm, TheCommitTakesThePreviewNotALaterDrag) {
  for (const bool previewed : {true, false}) {
    SCOPED_TRACE(previewed ? "a half turn after the preview" : "no preview yet");
    TModalCtrl* c = open();
    free_transform_begin(form.get());
    if (previewed) {
      bool done = true;
      free_transform_idle_update(c, done);
      c->current.angle = pi;  // dragged, not yet shown
    }
    free_transform_commit(form.get());
    EXPECT_TRUE(pixels() == before);
    form.reset();
  }
}

}  // namespace
}  // namespace paint
