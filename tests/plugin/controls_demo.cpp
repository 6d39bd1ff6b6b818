// A panel window of the plug-in holding its standard and command controls,
// served by the tests' fake host: the layer command row, a button, a command
// check box, a slider, the blend-mode list of a folder (current mode tinted),
// the HSV picker and a scroll box. Prints "ready" once painted and closes
// after the given milliseconds (KV_DEMO=plugin_controls_demo
// scripts/screenshot.sh).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake_host.h"
#include "platform/gui/loop.h"
#include "platform/gui/window.h"
#include "plugin/entries.h"
#include "plugin/panels/cmd_controls.h"
#include "plugin/panels/layer_cmd_controls.h"
#include "plugin/plugin.h"
#include "plugin/toolkit/l_button.h"
#include "plugin/toolkit/l_hsv_control.h"
#include "plugin/toolkit/l_layouts.h"
#include "plugin/toolkit/l_root_control.h"
#include "plugin/toolkit/l_scroll.h"
#include "plugin/toolkit/l_slider.h"
#include "support/source_tree.h"

using namespace kvplus;

namespace {

// Globals, because the window procedure and the captureless invalidate callback have no other way
// to reach this state.
widget_host_record g_record{};
widget_paint_record g_paint{};
bool g_painted = false;

LRESULT demo_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    paint_window(&g_paint);
    EndPaint(h, &ps);
    if (!g_painted) {
      g_painted = true;
      std::puts("ready");
      // Piped output is usually buffered, so without the flush a waiting script might see the line
      // only at exit.
      std::fflush(stdout);
    }
    return 0;
  }
  // Claims the background is already erased, which keeps the window from being cleared before the
  // controls are drawn.
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcA(h, msg, w, l);
}

// Returns the control with its own type, so the caller can go on setting fields. Callers that pass
// dock 0 place the control themselves with set_bounds.
template <class T>
std::shared_ptr<T> put(LRootControl& root, std::shared_ptr<T> c, int dock) {
  c->dock = dock;
  append_child(root, c);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  gui_init(argc, argv);
  kvtest::fake_host host;
  host.folder = kvtest::source_dir() + "/resources";
  for (int c : {0x501, 0x503, 0x539, 0x553, 0x554, 0x570}) host.commands[c] = {1, 0};
  // The same id as the check box further down, and the only command here whose second value is 1.
  host.commands[0x570] = {1, 1};
  const int pic = host.add_picture("demo");
  const int folder = host.add_folder(pic, "folder");
  host.layers[folder].blend = kvtest::fake_host::key("mul ");
  // Must come before the calls made through host.block below, which go through the entries filled
  // in here.
  fill_plugin_entries(&host.block);
  KVPlusPlugin plugin(&host.block);

  WNDCLASSA wc{};
  wc.lpfnWndProc = demo_proc;
  wc.lpszClassName = "KvPlusControlsDemo";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "KvPlusControlsDemo", "kv_plus controls", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
  if (!window) return 1;
  g_record.panel_index = 1;
  g_record.host_invalidate_rect = [](widget_host_record*, float x, float y, float w, float h) {
    // Turns position and size into edges and cuts off fractions: x = 10.5 with w = 20 gives 10 to
    // 30.
    RECT r{LONG(x), LONG(y), LONG(x + w), LONG(y + h)};
    InvalidateRect(static_cast<HWND>(g_paint.window), &r, FALSE);
  };
  // The order matters: this call readies the record's widget functions, widget_create_root then
  // makes the root, and only after that can g_record.root be cast and filled.
  host.block.plugin_init_widget_table(&g_record, 1);
  g_record.widget_create_root(&g_record);
  g_paint.window = window;
  g_paint.record = &g_record;
  g_paint.may_create = 1;
  auto& root = *static_cast<LRootControl*>(g_record.root);

  auto row = put(root, make_control<LayerCmdCtrl>(), 2);
  auto button = put(root, make_control<LButton>("button"), 2);
  button->height = 22;
  auto check = put(root, make_control<CmdCheckBox>(0x570, "paint on the layer mask"), 2);
  auto slider = put(root, make_control<LSlider>(), 2);
  slider->minimum = 20, slider->maximum = 200, slider->value = 120;
  slider->caption = "サムネイルサイズ";
  auto list = make_control<LayerBlendModeList>();
  list->set_layer(folder);
  // Only the inner folder_list goes into the root; list itself is kept alive by the local pointer.
  auto modes = put(root, list->folder_list, 1);
  modes->width = 120;
  auto hsv = put(root, make_control<LHsvControl>(), 0);
  hsv->set_bounds(130, 110, 130, 130);
  hsv->set_hsv(200, 0xC0A0);
  auto scroll = put(root, make_control<LScrollBox>(), 0);
  scroll->vertical_only = 1;
  scroll->set_bounds(270, 110, 125, 150);
  // The rows go into the scroll box, not the root.
  for (int i = 0; i < 12; ++i) append_child(*scroll, make_control<LButton>("row " + std::to_string(i + 1)));

  const int64_t deadline = 0;
  host.block.plugin_on_idle(&deadline);
  // Matches the window's 400 × 300, which is all client area because a plain popup has no frame.
  g_record.widget_resize(&g_record, 400, 300);
  InvalidateRect(window, nullptr, FALSE);

  SetTimer(window, 1, UINT(ms), nullptr);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    // The timer is handled here and never reaches demo_proc. As demo_proc doesn't post a quit on
    // destruction, PostQuitMessage is what makes GetMessageA return 0 and ends the loop.
    if (m.message == WM_TIMER && m.hwnd == window) {
      DestroyWindow(window);
      PostQuitMessage(0);
    } else {
      DispatchMessageA(&m);
    }
  }
  gui_shutdown();
  return 0;
}
