// The plug-in's three panels in three windows, served by the tests' fake
// host acting as the program: the colour panel, the layer-mask panel and the
// layer panel over a picture with nested folders, a clipped layer, a mask and
// thumbnails. Prints "ready" once all three have painted and closes after the
// given milliseconds (KV_DEMO=plugin_panels_demo KV_SHOT_SIZE=640x400
// scripts/screenshot.sh).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "fake_host.h"
#include "platform/gui/loop.h"
#include "platform/gui/window.h"
#include "plugin/entries.h"
#include "plugin/plugin.h"
#include "support/source_tree.h"

using namespace kvplus;

namespace {

// Must stay at one address once opened: g_windows points at it and paint.record points at its own
// record member, so a copy would still paint from the original.
struct panel_window {
  HWND window = nullptr;
  widget_host_record record{};
  widget_paint_record paint{};
  bool painted = false;
};

// Finds the panel for a window handle; the entries point at main's locals and own nothing.
std::map<HWND, panel_window*> g_windows;
// Panels still waiting for their first paint; has to match the number of open_panel calls in main.
int g_unpainted = 3;

LRESULT demo_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // Messages sent while CreateWindowExA is still running find no entry yet and take the default
  // path.
  auto it = g_windows.find(h);
  if (it != g_windows.end() && msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    paint_window(&it->second->paint);
    EndPaint(h, &ps);
    // Later repaints must not count again, or "ready" could come before every panel has painted.
    if (!it->second->painted) {
      it->second->painted = true;
      if (--g_unpainted == 0) {
        std::puts("ready");
        // Output to a pipe is buffered, so without the flush a waiting script would see "ready"
        // only at exit.
        std::fflush(stdout);
      }
    }
    return 0;
  }
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcA(h, msg, w, l);
}

void open_panel(kvtest::fake_host& host, panel_window& p, int index, int x, int y, int w, int h) {
  p.window = CreateWindowExA(0, "KvPlusPanelsDemo", "panel", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                             nullptr, nullptr);
  g_windows[p.window] = &p;
  p.record.panel_index = index;
  p.record.host_window = p.window;
  // The lambda captures nothing so that it fits a plain function pointer; the window comes from
  // the record. The right and bottom edges round up: x 10.4 with width 5.2 invalidates 10 to 16.
  p.record.host_invalidate_rect = [](widget_host_record* r, float ix, float iy, float iw, float ih) {
    RECT rc{LONG(ix), LONG(iy), LONG(std::ceil(ix + iw)), LONG(std::ceil(iy + ih))};
    InvalidateRect(static_cast<HWND>(r->host_window), &rc, FALSE);
  };
  // Fills in the widget_ functions called below, so it has to come before them.
  host.block.plugin_init_widget_table(&p.record, index);
  p.record.widget_create_root(&p.record);
  p.paint.window = p.window;
  p.paint.record = &p.record;
  p.paint.may_create = 1;
  p.record.widget_resize(&p.record, float(w), float(h));
}

// A w × h bottom-up B, G, R preview: a diagonal gradient of the colour with
// a disc of the second colour.
std::vector<uint8_t> preview(int w, int h, plugin_rgb a, plugin_rgb b) {
  // Rows are padded to a multiple of four bytes: width 47 needs 141 and takes 144, width 48 takes
  // exactly 144.
  const int stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> rows(size_t(stride) * size_t(h), 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Goes from 0 at the top left, which is white, to just under 1 at the bottom right, which is
      // nearly colour a.
      const float t = float(x + y) / float(w + h);
      // The disc's radius is a third of the height: for h = 36 the limit is 144, so 12 pixels.
      const bool disc = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < h * h / 9;
      const plugin_rgb c = disc ? b : plugin_rgb{uint8_t(255 - (255 - a.r) * t), uint8_t(255 - (255 - a.g) * t),
                                                  uint8_t(255 - (255 - a.b) * t)};
      // Row 0 of the picture goes last in memory: with 36 rows of 144 bytes it starts at byte
      // 5040.
      uint8_t* px = rows.data() + size_t(h - 1 - y) * size_t(stride) + size_t(x) * 3;
      px[0] = c.b, px[1] = c.g, px[2] = c.r;
    }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  gui_init(argc, argv);
  kvtest::fake_host host;
  host.folder = kvtest::source_dir() + "/resources";
  for (int c : {0x501, 0x503, 0x539, 0x553, 0x554, 0x570, 0x571, 0x572, 0x573, 0x574, 0x575, 0x576})
    host.commands[c] = {1, 0};
  host.colors[0] = {200, 60, 40};
  host.colors[1] = {250, 240, 200};
  host.hsv[0][0] = 8, host.hsv[0][1] = 204, host.hsv[0][2] = 200;
  host.mask_grey = 128;

  const int pic = host.add_picture("demo");
  const int paper = host.add_layer(pic, "用紙");
  const int character = host.add_folder(pic, "character");
  const int colour = host.add_layer(pic, "colour", character);
  const int shade = host.add_layer(pic, "shade", character);
  host.layers[shade].group_prev = 1;
  host.layers[shade].blend = kvtest::fake_host::key("mul ");
  const int eyes = host.add_folder(pic, "eyes", true, character);
  host.add_layer(pic, "eyes@open", eyes);
  const int line = host.add_layer(pic, "line", character);
  host.layers[line].has_mask = 1;
  const int sky = host.add_layer(pic, "sky");
  host.layers[sky].visible = 0;
  host.layers[sky].opacity = 160;
  const struct {
    int id;
    plugin_rgb a, b;
  } looks[] = {{paper, {250, 250, 250}, {250, 250, 250}}, {colour, {240, 180, 150}, {200, 60, 40}},
               {shade, {150, 120, 200}, {90, 60, 160}},  {line, {60, 60, 60}, {20, 20, 20}},
               {sky, {120, 180, 250}, {255, 255, 255}}};
  for (const auto& look : looks) {
    host.set_preview(look.id, 48, 36, preview(48, 36, look.a, look.b));
    // Only layers without a mode get the normal one, so shade keeps "mul ".
    if (!host.layers[look.id].blend) host.layers[look.id].blend = kvtest::fake_host::key("norm");
  }
  host.set_preview(line, 48, 36, preview(48, 36, {255, 255, 255}, {0, 0, 0}), -1, true);
  host.pictures[pic].current = colour;
  host.pictures[pic].sub_current = line;
  host.config["kv_plus_layer_thumbnail_size"] = 36;

  host.events = true;
  fill_plugin_entries(&host.block);
  // Declared after host and so destroyed before it, which keeps the block pointer valid for the
  // plug-in's whole life.
  KVPlusPlugin plugin(&host.block);

  WNDCLASSA wc{};
  wc.lpfnWndProc = demo_proc;
  wc.lpszClassName = "KvPlusPanelsDemo";
  RegisterClassA(&wc);
  panel_window color, mask, layer;
  // The three rectangles fill 640x400 with gaps of 5 between them.
  open_panel(host, color, 2, 0, 0, 200, 305);
  open_panel(host, mask, 0, 0, 310, 200, 90);
  open_panel(host, layer, 1, 205, 0, 435, 400);

  // As the program does once a picture is open: it becomes active, and the
  // thumbnails hear that the layers' images are ready.
  host.active_pic = pic;
  host.block.plugin_on_active_pic_changed(pic);
  for (int id : {paper, colour, shade, line, sky}) host.block.plugin_on_layer_image_updated(id, 0);
  host.block.plugin_on_layer_image_updated(line, 1);
  const int64_t deadline = 0;
  // The message loop below never calls the idle entry, so work left for idle time gets its turn
  // here.
  host.block.plugin_on_idle(&deadline);
  for (panel_window* p : {&color, &mask, &layer}) InvalidateRect(p->window, nullptr, FALSE);

  SetTimer(color.window, 1, UINT(ms), nullptr);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    // Caught before dispatch, since demo_proc has no timer case; one timer on the colour window
    // closes all three panels.
    if (m.message == WM_TIMER && m.hwnd == color.window) {
      for (panel_window* p : {&color, &mask, &layer}) DestroyWindow(p->window);
      // demo_proc does not answer WM_DESTROY, so destroying the windows alone would leave
      // GetMessageA waiting.
      PostQuitMessage(0);
    } else {
      DispatchMessageA(&m);
    }
  }
  gui_shutdown();
  return 0;
}
