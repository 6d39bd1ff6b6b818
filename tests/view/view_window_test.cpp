// Views in real (offscreen) windows: what reaches the window surface when a
// view paints, pans and scrolls, and the navigator's frame, hit test and
// drags on a main view.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/gui/gdi.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"
#include "raster/tiles/services.h"
#include "view/navi_view.h"
#include "view/pic_view.h"

namespace paint {
namespace {

constexpr double pi = 3.141592653589793;

// A window control with its canvas, on the test's form.
struct hosted {
  TWinControl* control;
  std::unique_ptr<TControlCanvas> canvas;
  hosted(TForm* form, int x, int y, int w, int h) : control(new TWinControl(form)) {
    control->SetParent(form);
    control->SetBounds(x, y, w, h);
    control->HandleNeeded();
    canvas = std::make_unique<TControlCanvas>(control);
  }
  // Every pixel of the window surface, row by row.
  std::vector<COLORREF> surface() {
    HDC dc = GetDC(control->Handle());
    std::vector<COLORREF> v;
    for (int y = 0; y < control->ClientHeight(); ++y)
      for (int x = 0; x < control->ClientWidth(); ++x) v.push_back(GetPixel(dc, x, y));
    ReleaseDC(control->Handle(), dc);
    return v;
  }
  COLORREF pixel(int x, int y) {
    HDC dc = GetDC(control->Handle());
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(control->Handle(), dc);
    return c;
  }
};

class ViewWindow : public kvtest::vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    test_hooks().clock = [this] { return now; };
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    registry = services.add(std::make_unique<c_param_registry>());
    registry->register_table({});
    form = new TForm(Application);
    form->SetBounds(20, 20, 520, 320);
    form->Show();
    pump();
    // A picture whose pixels all differ from their neighbours.
    pic = std::make_unique<Pic>(get_tile_mgr(), 600, 400);
    // Composed once first, so that no view composes over the pixels set here.
    pic->compose_unwritten();
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 600; ++x) {
        uint8_t* p = pic->flat_image->get_ptr(x + 1, y + 1);
        p[0] = uint8_t(x * 7 + y), p[1] = uint8_t(y * 5 + x * 3), p[2] = uint8_t(x ^ y);
      }
  }
  void TearDown() override {
    delete form;
    vcl_fixture::TearDown();
  }
  // A view of the picture in a window at scale 1, nearest sampling.
  std::unique_ptr<PicView> main_view(hosted& h) {
    auto v = std::make_unique<PicView>(h.control, h.canvas.get(), pic.get());
    v->antialias = false;
    v->set_client_size(h.control->ClientWidth(), h.control->ClientHeight());
    v->set_view(300, 200, 1.0, 0);
    v->update_changed_tiles();  // every counter seen: a clean view
    return v;
  }
  // The selection: a rectangle of the canvas.
  void select(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) pic->get_selection_mask()->bitmap->at(x + 1, y + 1) = 255;
    pic->get_paper()->mask_changed(x0, y0, x1 - x0, y1 - y0);
    pic->has_selection = 1;
  }

  uint32_t now = 50000;
  c_services services;
  c_param_registry* registry = nullptr;
  TForm* form = nullptr;
  std::unique_ptr<Pic> pic;
};

TEST_F(ViewWindow, ViewWithoutPicturePaintsGrey) {
  hosted h(form, 0, 0, 100, 80);
  PicView v(h.control, h.canvas.get(), nullptr);
  v.set_client_size(100, 80);
  EXPECT_EQ(h.pixel(0, 0), RGB(187, 187, 187));
  EXPECT_EQ(h.pixel(99, 79), RGB(187, 187, 187));
}

// Panning moves the render buffer in place and redraws the uncovered strips:
// the window then shows exactly what a full redraw at the new centre shows.
// Panning left of the canvas stops with the centre on its edge.
TEST_F(ViewWindow, PanClampedEqualsAFullRedraw) {
  hosted h(form, 0, 0, 256, 192);
  auto v = main_view(h);
  const COLORREF shown = h.pixel(128, 96);
  const uint8_t* c = pic->flat_image->get_ptr(301, 201);
  EXPECT_EQ(shown, RGB(c[2], c[1], c[0]));

  v->pan_clamped(37, -23);
  EXPECT_EQ(v->center_x, 300 - 37);
  EXPECT_EQ(v->center_y, 200 + 23);
  const auto panned = h.surface();
  // The composition buffer moved too: a clean view presents it unchanged.
  ASSERT_TRUE(v->is_clean());
  v->paint();
  EXPECT_EQ(panned, h.surface());
  v->redraw();
  EXPECT_EQ(panned, h.surface());

  v->set_view(10, 200, 1.0, 0);
  v->pan_clamped(500, 0);
  EXPECT_EQ(v->center_x, 0);
  EXPECT_EQ(v->center_y, 200);
}

// Scrolling the window renders only the uncovered blocks; the window equals a
// full redraw. With the selection outline shown it redraws everything.
TEST_F(ViewWindow, ScrollByRendersTheUncoveredBlocks) {
  hosted h(form, 0, 0, 256, 192);
  for (bool outline : {false, true}) {
    SCOPED_TRACE(outline);
    auto v = main_view(h);
    if (outline) select(250, 150, 350, 250);
    v->redraw();
    v->scroll_by(-21, 13);
    EXPECT_EQ(v->center_x, 300 + 21);
    EXPECT_EQ(v->center_y, 200 - 13);
    const auto scrolled = h.surface();
    // Only the full redraw brought the back buffers along.
    const uint8_t* b = v->composition_buffer->get_ptr(100, 100);
    EXPECT_EQ(RGB(b[2], b[1], b[0]) == h.pixel(100, 100), outline);
    v->redraw();
    EXPECT_EQ(scrolled, h.surface());
  }
}

// The navigator on a main view: frame, hit test, jump, move, zoom and rotate
// drags, the release.
class NaviWindow : public ViewWindow {
protected:
  void SetUp() override {
    ViewWindow::SetUp();
    main_host = std::make_unique<hosted>(form, 0, 0, 256, 192);
    navi_host = std::make_unique<hosted>(form, 300, 0, 150, 100);
    main = main_view(*main_host);
    navi = std::make_unique<NaviView>(navi_host->control, navi_host->canvas.get(), pic.get());
    navi->set_client_size(150, 100);  // scale 0.25: navigator = (canvas − (300, 200)) / 4 + (75, 50)
    navi->main_view = main.get();
  }
  void TearDown() override {
    navi.reset();
    main.reset();
    ViewWindow::TearDown();
  }
  std::unique_ptr<hosted> main_host, navi_host;
  std::unique_ptr<PicView> main;
  std::unique_ptr<NaviView> navi;
};

// The main view shows canvas 172 … 428 × 104 … 296: navigator 43 … 107 × 26 …
// 74. Corners reach 9 navigator pixels, the edge band 6, both also outside.
TEST_F(NaviWindow, HitTest) {
  EXPECT_EQ(navi->scale, 0.25);
  struct hit_case {
    int x, y;
    bool zoom, rotate;
    int want;
  };
  const hit_case cases[] = {
      {44, 27, true, false, NaviView::hit_zoom},    // inside, at a corner
      {44, 27, false, false, NaviView::hit_move},
      {105, 72, true, true, NaviView::hit_zoom},    // the corner wins over the band
      {40, 23, true, false, NaviView::hit_zoom},    // a corner, 3 pixels outside
      {40, 23, false, false, NaviView::hit_jump},
      {75, 28, false, true, NaviView::hit_rotate},  // the band, inside
      {75, 28, true, false, NaviView::hit_move},
      {75, 22, false, true, NaviView::hit_rotate},  // the band, 4 pixels outside
      {75, 22, true, false, NaviView::hit_jump},
      {75, 50, true, true, NaviView::hit_move},     // the middle
      {10, 10, true, true, NaviView::hit_jump},     // far outside
  };
  for (const hit_case& c : cases) {
    registry->set_param_bool(30570, c.zoom);
    registry->set_param_bool(30571, c.rotate);
    EXPECT_EQ(navi->hit_test(c.x, c.y), c.want) << c.x << "," << c.y << " zoom " << c.zoom << " rotate " << c.rotate;
  }
  navi->main_view = nullptr;
  EXPECT_EQ(navi->hit_test(75, 50), NaviView::hit_none);
}

// The frame is drawn straight onto the navigator window, top edge darker;
// erasing it restores the window's pixels exactly.
TEST_F(NaviWindow, FrameDrawnAndErased) {
  navi->main_view = nullptr;
  navi->redraw();
  const auto clean = navi_host->surface();
  navi->main_view = main.get();
  navi->update_view_frame();
  EXPECT_NEAR(navi->frame[0].x, 43, 1e-9);
  EXPECT_NEAR(navi->frame[2].y, 74, 1e-9);
  EXPECT_EQ(navi_host->pixel(75, 26), RGB(120, 100, 100));
  EXPECT_EQ(navi_host->pixel(75, 74), RGB(230, 150, 150));
  EXPECT_NE(clean, navi_host->surface());
  navi->erase_view_frame();
  EXPECT_EQ(clean, navi_host->surface());
}

// A press outside re-centres the main view there; a corner dragged to twice
// its distance from the centre halves the zoom; the main view is interactive
// only while a drag lasts and repaints on release.
TEST_F(NaviWindow, JumpMoveAndZoomDrags) {
  navi->mouse_down(120, 60);  // canvas (480, 240), outside the frame
  EXPECT_EQ(navi->drag_kind, NaviView::hit_jump);
  EXPECT_EQ(main->center_x, 480);
  EXPECT_EQ(main->center_y, 240);
  EXPECT_TRUE(main->interactive);
  navi->mouse_move(121, 60);  // held down: keeps re-centring
  EXPECT_EQ(main->center_x, 484);
  navi->mouse_up();
  EXPECT_FALSE(main->interactive);

  main->set_view(300, 200, 1.0, 0);
  navi->mouse_down(75, 50);  // inside: a move
  navi->mouse_move(70, 48);
  EXPECT_EQ(main->center_x, 280);
  EXPECT_EQ(main->center_y, 192);
  navi->mouse_up();

  main->set_view(300, 200, 1.0, 0);
  navi->mouse_down(44, 27);  // the top-left corner: canvas (176, 108), (−124, −92) from the centre
  EXPECT_EQ(navi->drag_kind, NaviView::hit_zoom);
  navi->mouse_move(13, 4);  // canvas (52, 16): twice as far
  EXPECT_DOUBLE_EQ(main->scale, 0.5);
  for (const screen_tile& t : main->screen_tiles) EXPECT_TRUE(t.needs_render);  // not repainted yet
  navi->mouse_up();
  EXPECT_FALSE(main->interactive);
  for (const screen_tile& t : main->screen_tiles) {
    EXPECT_FALSE(t.needs_render);  // repainted at once, fast
    EXPECT_TRUE(t.antialias_pending);
  }
}

// A rotate press exactly at the main view's centre has no direction: the
// angle stays, and the first move with one becomes the press angle.
TEST_F(NaviWindow, RotateDragFromTheCentre) {
  registry->set_param_bool(30570, false);
  registry->set_param_bool(30571, true);
  main->set_view(300, 200, 16, 0);  // a frame inside the edge band
  navi->mouse_down(75, 50);
  ASSERT_EQ(navi->drag_kind, NaviView::hit_rotate);
  navi->mouse_move(75, 50);
  navi->mouse_move(80, 50);
  EXPECT_EQ(main->angle, 0);
  navi->mouse_move(75, 55);  // a quarter turn
  EXPECT_NEAR(main->angle, pi / 2, 1e-12);
  navi->mouse_up();
}

// The navigator fits the whole canvas at whatever scale that takes, while
// the main view it zooms stops at the zoom range's ends. Even a main view far
// outside the range (its field set directly) makes a frame billions of
// pixels long that is drawn at once: only its visible part is walked.
TEST_F(NaviWindow, ZoomStopsAtTheRangeAndHugeFramesDrawAtOnce) {
  navi->set_client_size(15, 10);
  EXPECT_EQ(navi->scale, 0.025);
  navi->set_client_size(150, 100);

  main->set_view(300, 200, 1.0, 0);
  navi->mouse_down(44, 27);  // a zoom corner, 154 canvas pixels from the centre
  navi->mouse_move(75, 51);  // dragged to 4 pixels from it: zoom in 38 times
  EXPECT_EQ(main->scale, 16);
  navi->mouse_up();
  main->set_scale(1e-8);
  EXPECT_EQ(main->scale, 0.0625);

  main->scale = 1e-8;
  const auto start = std::chrono::steady_clock::now();
  navi->redraw();
  navi->update_view_frame();
  navi->erase_view_frame();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_LT(navi->frame[0].x, -1e9);
}

// Without a main view the navigator draws no frame and ignores the mouse.
TEST_F(NaviWindow, WithoutMainViewNothingHappens) {
  navi->main_view = nullptr;
  navi->redraw();
  const auto clean = navi_host->surface();
  navi->update_view_frame();
  navi->mouse_down(120, 60);
  navi->mouse_move(20, 20);
  navi->mouse_up();
  EXPECT_EQ(clean, navi_host->surface());
  EXPECT_EQ(main->center_x, 300);
}

}  // namespace
}  // namespace paint
