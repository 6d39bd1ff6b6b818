// The eyedropper commands' default answers: they pick at the pointer, from
// the active canvas view's current layer or from the screen, and a screen
// that cannot be read changes no colour.
#include "../canvas/canvas_test_util.h"

#include "commands/handlers/command_ui.h"
#include "canvas/canvas_window.h"

namespace paint::test {
namespace {

struct pick_colors : test_colors {
  std::vector<Rgb> made_back;
  void set_back_color(Rgb c) override { made_back.push_back(c); }
};

using EyedropperCommands = canvas_fixture;

TEST_F(EyedropperCommands, PickAtThePointer) {
  services.remove<c_color_mgr>();
  auto* picks = static_cast<pick_colors*>(services.add<c_color_mgr>(std::make_unique<pick_colors>()));
  colors = picks;
  open_view();
  picks->current = Rgb(10, 200, 30);
  engine->begin_paint(pic.get(), nullptr, 34);
  engine->fill_layer();
  engine->end_paint();
  picks->current = Rgb(0, 0, 0);
  picks->made_current.clear();

  // The pointer over window point (20, 30) of the view.
  const POINT at = cv()->window()->ClientToScreen(POINT{20, 30});
  test_hooks().cursor_pos = [at] { return at; };
  bool readable = true;
  test_hooks().screen_pixel = [&](int x, int y, DWORD* c) {
    *c = RGB(x == at.x ? 1 : 0, y == at.y ? 2 : 0, 3);
    return readable;
  };
  c_command_ui ui;
  ui.pick_layer_color(cv(), false);
  ASSERT_EQ(picks->made_current.size(), 1u);
  EXPECT_EQ(picks->made_current[0].g, 200);
  ui.pick_layer_color(cv(), true);
  ASSERT_EQ(picks->made_back.size(), 1u);
  EXPECT_EQ(picks->made_back[0].r, 10);

  ui.pick_screen_color(false);
  ui.pick_screen_color(true);
  ASSERT_EQ(picks->made_current.size(), 2u);
  EXPECT_EQ(picks->made_current[1].r, 1);  // read at the pointer
  EXPECT_EQ(picks->made_current[1].g, 2);
  ASSERT_EQ(picks->made_back.size(), 2u);
  EXPECT_EQ(picks->made_back[1].b, 3);

  readable = false;
  ui.pick_screen_color(false);
  ui.pick_screen_color(true);
  EXPECT_EQ(picks->made_current.size(), 2u);
  EXPECT_EQ(picks->made_back.size(), 2u);
}

}  // namespace
}  // namespace paint::test
