// A window painted through the plug-in's drawing facade: rectangles, an
// ellipse, lines, text in the three alignments, a check box and an icon. It
// prints "ready" once painted and closes after the given milliseconds, for
// scripts/screenshot.sh (KV_DEMO=plugin_graphics_demo).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gui/loop.h"
#include "platform/gui/window.h"
#include "plugin/graphics/d2d_graphics.h"
#include "plugin/graphics/l_graphics.h"
#include "plugin/graphics/l_graphics_style.h"
#include "support/source_tree.h"

using namespace kvplus;

namespace {

// Runs once, inside the backend's paint call. Coordinates are window pixels for as long as the
// origin stays at zero.
void draw(LGraphics& g, const std::string& icon) {
  g.fill_rect({0, 0, 400, 300}, {0.94f, 0.94f, 0.92f, 1});
  g.fill_rect({10, 10, 80, 50}, {1, 0.86f, 0, 1});
  g.draw_rect({10, 10, 80, 50}, {0, 0, 0.8f, 1});
  // Takes a centre and two radii: x 145 ± 45 and y 35 ± 25 give 100 to 190 and 10 to 60, level
  // with the yellow rectangle.
  g.draw_ellipse(145, 35, 45, 25, 2, {0.15f, 0.7f, 0.25f, 1});
  g.draw_line(3, 200, 10, 290, 60, {0.86f, 0, 0, 1});
  // At y 60.5 a stroke of width 1 fills pixel row 60 exactly; at y 60 it would spread over two
  // rows.
  g.draw_line(1, 200, 60.5f, 290, 60.5f, {0, 0, 0, 1});
  for (int i = 0; i < 3; ++i) {
    const LRect box{10, 80.0f + 26 * i, 180, 22};
    g.draw_rect(box, {0.5f, 0.5f, 0.5f, 1});
    // The alignment codes are not in visual order: 0 is left, 2 right and 1 centre. The boxes
    // start at y 80, 106 and 132.
    g.draw_text(i == 0 ? 0 : i == 1 ? 2 : 1, i == 0 ? "left" : i == 1 ? "right" : "centre", box, {0, 0, 0, 1});
  }
  g.origin_x = 10;
  g.origin_y = 170;
  LGraphicsStyle(&g).draw_check_box(180, 20, "check box", true);
  g.origin_y = 195;
  LGraphicsStyle(&g).draw_check_box(180, 20, "unchecked", false);
  // Every primitive adds the origin, so without this reset the icon would land at (230, 285).
  g.origin_x = g.origin_y = 0;
  // A missing icon file gives an empty handle, and the rest is still painted.
  if (auto bitmap = g.load_bitmap(icon)) {
    g.draw_bitmap(1.0f, bitmap, {220, 90, 64, 64});
    g.draw_bitmap(0.4f, bitmap, {300, 90, 32, 32});
  }
  g.fill_rect({220, 170, 150, 40}, {0.2f, 0.4f, 1.0f, 0.5f});
}

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  const std::string icon = kvtest::source_dir() + "/resources/brush_bitmap/star.png";
  gui_init(argc, argv);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "KvPlusDemo";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "KvPlusDemo", "kv_plus graphics", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
  if (!w) return 1;
  paint::pump_messages();
  auto backend = std::make_shared<D2dHwndGraphics>(w);
  LGraphics g(backend);
  g.clip = {0, 0, 400, 300};
  if (backend->paint([&] { draw(g, icon); }) != result_ok) return 1;
  std::puts("ready");
  // Stdout into a pipe is buffered in full, so without the flush a waiting script would see
  // "ready" only at exit.
  std::fflush(stdout);
  SetTimer(w, 1, UINT(ms), nullptr);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    // The timer message is handled here, not dispatched. PostQuitMessage then makes GetMessageA
    // return 0, which ends the loop.
    if (m.message == WM_TIMER && m.hwnd == w) DestroyWindow(w), PostQuitMessage(0);
    else DispatchMessageA(&m);
  }
  gui_shutdown();
  return 0;
}
