// The canvas view's idle step on a clock the test turns (the layer pop-up and
// the flashed brush circle), the game-pad through a library built beside the
// test, and the eyedropper in its targets.
#include "canvas_test_util.h"

#include <cstring>
#include <numbers>

#include "base/settings/kvconfig.h"
#include "picture/layer_mask.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/library.h"
#include "canvas/game_pad.h"
#include "canvas/screen_pick.h"

namespace paint::test {
namespace {

// Records every colour change the eyedropper makes.
struct pick_colors : test_colors {
  std::vector<Rgb> made_back;
  int transparent_chosen = 0;
  std::vector<int> mask_colors;
  void set_back_color(Rgb c) override { made_back.push_back(c); }
  void set_transparent_color(bool on) override { transparent_chosen += on; }
  void set_layer_mask_color(uint8_t grey) override { mask_colors.push_back(grey); }
};

class CanvasIdle : public canvas_fixture {
protected:
  void SetUp() override {
    canvas_fixture::SetUp();
    services.remove<c_color_mgr>();
    picks = static_cast<pick_colors*>(services.add<c_color_mgr>(std::make_unique<pick_colors>()));
    colors = picks;
    config = services.add(std::make_unique<c_kvconfig>());
    test_hooks().clock = [this] { return now; };
  }
  void TearDown() override {
    unload_xinput_plugin();
    spuit_source = 1;
    canvas_fixture::TearDown();
  }

  void idle() {
    int budget = 45;
    bool done = true;
    view->idle(&budget, &done);
  }

  // Binds the test's game-pad library from program folder variant, with the
  // game-pad switch on.
  void use_pad(const char* variant) {
    test_hooks().program_folder = std::string(KV_GAME_PAD_DIR).append("/").append(variant);
    load_xinput_plugin();
    registry->set_param_bool(30625, true);
    // The library's own setter, through a second reference to it.
    pad_module = LoadLibrary((test_hooks().program_folder + "/plugin/kv_xinput.so").c_str());
    ASSERT_NE(pad_module, nullptr);
    set_pad_fn = reinterpret_cast<void (*)(int, int16_t, int16_t, int16_t, int16_t, uint16_t)>(
        GetProcAddress(pad_module, "fixture_set_pad"));
    ASSERT_NE(set_pad_fn, nullptr);
  }
  void set_pad(int16_t lx, int16_t ly, int16_t rx, int16_t ry, uint16_t buttons) {
    set_pad_fn(1, lx, ly, rx, ry, buttons);
  }
  void release_pad() {
    if (pad_module) FreeLibrary(pad_module);
    pad_module = nullptr;
  }

  std::uint32_t now = 100000;
  pick_colors* picks = nullptr;
  c_kvconfig* config = nullptr;
  HMODULE pad_module = nullptr;
  void (*set_pad_fn)(int, int16_t, int16_t, int16_t, int16_t, uint16_t) = nullptr;
};

TEST_F(CanvasIdle, ThePopUpAndTheFlashedCircleHideOnTime) {
  open_view();
  Layer* l = layer;
  delete l->preview;
  l->preview = new c_dib24();
  ASSERT_TRUE(l->preview->create(20, 20));
  cv()->layer_popup_show(layer, 50, 40);
  cv()->popup.held = false;
  cv()->popup.release_time = now;
  cv()->flash_brush_circle(30);
  ASSERT_TRUE(cv()->popup.drawn);
  ASSERT_TRUE(cv()->circle.shown);

  struct step {
    uint32_t after;  // ms since the release and the flash
    bool popup, circle;
  };
  const std::uint32_t t0 = now;
  for (const step s : {step{250, true, true}, step{251, false, true}, step{300, false, true},
                       step{301, false, false}}) {
    SCOPED_TRACE(s.after);
    now = t0 + s.after;
    idle();
    EXPECT_EQ(cv()->popup.drawn, s.popup);
    EXPECT_EQ(cv()->circle.shown, s.circle);
  }
  EXPECT_EQ(cv()->circle.flash_time, 0u);

  // A held pop-up stays whatever the time, and is drawn again.
  cv()->layer_popup_show(layer, 50, 40);
  cv()->popup.held = true;
  now += 10000;
  idle();
  EXPECT_TRUE(cv()->popup.drawn);
  cv()->popup.held = false;
}

TEST_F(CanvasIdle, TheGamePadScrollsZoomsAndTurnsTheView) {
  open_view();
  use_pad("full");
  cv()->set_view(120, 90, 1.0, 0);
  struct row {
    int16_t lx, ly, rx, ry;
    uint16_t buttons;
    double dx, dy;  // the centre's move in canvas pixels (scale 1, angle 0)
    double angle, scale;
  };
  const double pi = std::numbers::pi;
  const row rows[] = {
      {4500, 0, 0, 0, 0, 1, 0, 0, 1},         // (4500 − 4000) / 300 → scrolls by −1
      {4299, 0, 0, 0, 0, 0, 0, 0, 1},         // 299 / 300 truncates to 0
      {-3999, 3999, 6999, 9999, 0, 0, 0, 0, 1},  // all inside the dead zones
      {0, 4600, 0, 0, 0, 0, -2, 0, 1},        // 600 / 300 the other way
      {0, 0, 0, 0, 0x0008, 0, 0, 2 * pi - pi / 20, 1},
      {0, 0, 0, 0, 0x0004, 0, 0, pi / 20, 1},
      {0, 0, 7000 + 6500, 0, 0, 0, 0, 2 * pi - 0.1, 1},
      {0, 0, 0, 10000 + 12000, 0, 0, 0, 0, 1.1},
      {0, 0, 0, 0, 0x0002, 0, 0, 0, 0.9},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.lx << " " << r.ly << " " << r.rx << " " << r.ry << " " << r.buttons);
    cv()->set_view(120, 90, 1.0, 0);
    set_pad(r.lx, r.ly, r.rx, r.ry, r.buttons);
    idle();
    EXPECT_DOUBLE_EQ(cv()->center_x, 120 + r.dx);
    EXPECT_DOUBLE_EQ(cv()->center_y, 90 + r.dy);
    EXPECT_NEAR(cv()->angle, r.angle, 1e-12);
    EXPECT_NEAR(cv()->scale, r.scale, 1e-12);
    const bool moved = r.dx || r.dy || r.angle || r.scale != 1;
    EXPECT_EQ(game_pad_in_motion(), moved);
    EXPECT_EQ(cv()->interactive, moved);
    set_pad(0, 0, 0, 0, 0);
    idle();
  }
  release_pad();
}

TEST_F(CanvasIdle, HoldingDPadUpZoomsToTheRangesEndAndTheReleaseRedrawsInFull) {
  open_view();
  use_pad("full");
  set_pad(0, 0, 0, 0, 0x0001);
  double expected = cv()->scale;
  for (int i = 0; i < 60; ++i) {
    idle();
    expected = std::min(expected * 1.1111111111111112, 16.0);
    ASSERT_DOUBLE_EQ(cv()->scale, expected) << i;
  }
  EXPECT_EQ(cv()->scale, 16);
  idle();
  EXPECT_EQ(cv()->scale, 16);
  EXPECT_FALSE(game_pad_in_motion());  // at the bound nothing moves any more

  set_pad(0, 0, 0, 0, 0x0002);
  idle();
  EXPECT_TRUE(game_pad_in_motion());
  // Released: the next poll marks every tile for the full-quality pass.
  set_pad(0, 0, 0, 0, 0);
  cv()->paint();
  for (const screen_tile& t : cv()->screen_tiles) ASSERT_FALSE(t.needs_render);
  idle();
  EXPECT_FALSE(game_pad_in_motion());
  EXPECT_FALSE(cv()->interactive);
  for (const screen_tile& t : cv()->screen_tiles) EXPECT_TRUE(t.antialias_pending);
  release_pad();
}

TEST_F(CanvasIdle, WithoutAUsablePadNothingMoves) {
  struct row {
    const char* folder;  // program folder variant, or null for none
    bool pad_switch;
    bool connected;
  };
  for (const row r : {row{nullptr, true, true}, row{"no_state", true, true}, row{"full", false, true},
                      row{"full", true, false}}) {
    SCOPED_TRACE(r.folder ? r.folder : "no library");
    open_view();
    if (r.folder) {
      use_pad(r.folder);
      set_pad_fn(r.connected, 4500, 0, 0, 0, 0x0001);
    } else {
      test_hooks().program_folder = "/nonexistent";
      load_xinput_plugin();
      c_game_pad_state s;
      EXPECT_EQ(poll_game_pad(0, s), -1);
    }
    registry->set_param_bool(30625, r.pad_switch);
    idle();
    EXPECT_EQ(cv()->center_x, 120);
    EXPECT_EQ(cv()->scale, 1);
    EXPECT_FALSE(game_pad_in_motion());
    release_pad();
    unload_xinput_plugin();
    view.reset();
  }
}

TEST_F(CanvasIdle, TheEyedropperByTarget) {
  open_view();
  // The layer red all over, white paper under it in the flattened picture;
  // a second, empty layer for the transparent pixel.
  picks->current = Rgb(200, 10, 20);
  engine->begin_paint(pic.get(), nullptr, 34);
  engine->fill_layer();
  engine->end_paint();
  Layer* red_layer = layer;
  Layer* empty_layer = pic->layers->new_layer(1);
  pic->rebuild_layer_tree();
  unsigned char px[4];
  red_layer->get_pixel(px, 20, 20);
  ASSERT_EQ(px[3], 255);

  const Rgb red(200, 10, 20);
  const Rgb flat_red = pic->get_flat_pixel(20, 20);
  bool screen_readable = true;
  Rgb screen(0, 0, 0);
  test_hooks().screen_pixel = [&](int, int, DWORD* c) {
    *c = RGB(screen.r, screen.g, screen.b);
    return screen_readable;
  };
  struct row {
    int target;
    int x, y;
    Rgb screen;
    bool readable;
    bool picks;
    Rgb expected;
  };
  const row rows[] = {
      {1, 20, 20, Rgb(1, 2, 3), true, true, flat_red},
      {1, 300, 20, Rgb(1, 2, 3), true, false, {}},  // outside the picture
      {2, 300, 20, Rgb(1, 2, 3), true, false, {}},
      {2, 20, 20, Rgb(1, 2, 3), true, true, red},
      {3, 20, 20, Rgb(1, 2, 3), true, true, Rgb(1, 2, 3)},
      {3, 20, 20, Rgb(1, 2, 3), false, false, {}},
      // Within 3 of the picture in each channel: the picture's colour.
      {4, 20, 20, Rgb(uint8_t(flat_red.r - 2), uint8_t(flat_red.g + 2), uint8_t(flat_red.b + 3)), true, true,
       flat_red},
      {4, 20, 20, Rgb(uint8_t(flat_red.r - 4), flat_red.g, flat_red.b), true, true,
       Rgb(uint8_t(flat_red.r - 4), flat_red.g, flat_red.b)},
      {4, 20, 20, flat_red, false, false, {}},
      {4, 300, 20, Rgb(9, 9, 9), true, true, Rgb(9, 9, 9)},  // outside: the screen
      {4, 300, 20, Rgb(9, 9, 9), false, false, {}},
      {5, 20, 20, Rgb(1, 2, 3), true, false, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.target << " at " << r.x << " readable " << r.readable);
    spuit_source = r.target;
    screen = r.screen;
    screen_readable = r.readable;
    picks->made_current.clear();
    cv()->pick_by_target(r.x, r.y);
    ASSERT_EQ(picks->made_current.size(), r.picks ? 1u : 0u);
    if (r.picks) {
      EXPECT_EQ(picks->made_current[0].r, r.expected.r);
      EXPECT_EQ(picks->made_current[0].g, r.expected.g);
      EXPECT_EQ(picks->made_current[0].b, r.expected.b);
    }
  }

  // The transparent pixel: the transparent colour only with the setting on.
  spuit_source = 2;
  pic->set_current_layer(empty_layer);
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    config->set_int("spuit_transparent_color", on);
    picks->made_current.clear();
    picks->transparent_chosen = 0;
    cv()->pick_by_target(20, 20);
    EXPECT_TRUE(picks->made_current.empty());
    EXPECT_EQ(picks->transparent_chosen, on ? 1 : 0);
  }

  // The other colour (not from a transparent pixel), and the screen picks
  // behind the commands.
  cv()->pick_back_color(20, 20);
  pic->set_current_layer(red_layer);
  cv()->pick_back_color(20, 20);
  ASSERT_EQ(picks->made_back.size(), 1u);
  EXPECT_EQ(picks->made_back[0].r, red.r);
  screen = Rgb(7, 8, 9);
  screen_readable = false;
  pick_screen_color(5, 5);
  pick_screen_back_color(5, 5);
  EXPECT_TRUE(picks->made_current.empty());
  EXPECT_EQ(picks->made_back.size(), 1u);
  screen_readable = true;
  pick_screen_back_color(5, 5);
  ASSERT_EQ(picks->made_back.size(), 2u);
  EXPECT_EQ(picks->made_back[1].b, 9);
}

TEST_F(CanvasIdle, WhileTheMaskIsEditedTheEyedropperPicksMaskValues) {
  open_view();
  picks->current = Rgb(200, 10, 20);
  engine->begin_paint(pic.get(), nullptr, 34);
  engine->fill_layer();
  engine->end_paint();
  Layer* empty_layer = pic->layers->new_layer(1);
  pic->rebuild_layer_tree();
  for (Layer* l : {layer, empty_layer}) {
    l->mask = new LayerMask(l);
    l->mask->fill_value = 77;
  }
  get_mode_flags()->layer_mask_paint_mode = 1;
  spuit_source = 2;
  picks->made_current.clear();

  cv()->pick_by_target(20, 20);
  EXPECT_EQ(picks->mask_colors, std::vector<int>{77});
  EXPECT_TRUE(picks->made_current.empty());

  // Where the layer is transparent the value is 0, which also selects the
  // transparent colour when the setting asks for it.
  pic->set_current_layer(empty_layer);
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    config->set_int("spuit_transparent_color", on);
    picks->mask_colors.clear();
    picks->transparent_chosen = 0;
    cv()->pick_by_target(20, 20);
    EXPECT_EQ(picks->mask_colors, std::vector<int>{0});
    EXPECT_EQ(picks->transparent_chosen, on ? 1 : 0);
  }
  // Outside the picture, or without a mask: nothing.
  picks->mask_colors.clear();
  cv()->pick_by_target(300, 20);
  delete empty_layer->mask;
  empty_layer->mask = nullptr;
  cv()->pick_by_target(20, 20);
  EXPECT_TRUE(picks->mask_colors.empty());
  get_mode_flags()->layer_mask_paint_mode = 0;
}

}  // namespace
}  // namespace paint::test
