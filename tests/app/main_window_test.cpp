// A main document window over the real application: its title, the wheel and
// the pen reaching the active canvas, images other programs send, and the link
// with the recorder program (played by windows of this process).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/app_impl.h"
#include "app/services/image_block.h"
#include "app/paint_app.h"
#include "app/services/recorder_link.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "brush/engine/brush_engine.h"
#include "brush/ports/recorder_hook.h"
#include "picture/ports/command_watcher.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/window.h"
#include "raster/tiles/services.h"
#include "sgui/ports/idle_handler.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/pages/picture_caption.h"
#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"
#include "canvas/view_handle.h"

namespace {

using namespace paint;
using bgra = std::array<int, 4>;

// An image block as another program sends it: header, then w × h pixels.
std::vector<unsigned char> image_block(int32_t w, int32_t h, const std::vector<bgra>& pixels) {
  std::vector<unsigned char> block(kImageBlockHeader, 0xEE);
  std::memcpy(block.data() + 4, &w, 4);
  std::memcpy(block.data() + 8, &h, 4);
  for (const bgra& p : pixels)
    for (int c : p) block.push_back(static_cast<unsigned char>(c));
  return block;
}

LRESULT send_block(HWND window, const std::vector<unsigned char>& block, DWORD size) {
  COPYDATASTRUCT data{0, size, const_cast<unsigned char*>(block.data())};
  return SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

class MainWindowTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [](const message_box_call&) { return IDOK; };
    registry = services.add(std::make_unique<c_param_registry>());
    registry->add_b_param(30004, "draw on hidden layers", false);
    app = add_app_services(services);
    app->create_app_impl();
    form = std::make_unique<sgui::TKorvelPaintForm>(nullptr);
    form->RegisterHandler();
  }
  void TearDown() override {
    form.reset();
    services.remove<c_paint_app>();
  }
  // A picture with one layer, opened in a view that the window shows.
  Pic* open_picture(const std::string& name, int w, int h) {
    auto* p = new Pic(get_tile_mgr(), w, h);
    p->name = name;
    p->folder = "/pictures/";
    Layer* layer = p->layers->new_layer(0);
    layer->name = "線画";
    p->set_current_layer(layer);
    app->add_picture(p);
    app->open_view(p, false);
    form->pages->AddViewTab(app->active_view);
    return p;
  }
  CanvasView* canvas() { return get_canvas_view(app->active_view); }
  // The idle step's handlers (the rest of the step is left out: it stops for
  // time, which a test must not depend on).
  void run_idle_handlers() {
    int budget = 10;
    bool done = true;
    for (c_idle_handler* h : std::vector<c_idle_handler*>(app->idle_handlers))
      if (h->kind == 3) h->run(budget, done);
  }
  // B, G, R, A of the layer's pixel.
  static bgra pixel(Layer* layer, int x, int y) {
    unsigned char p[4];
    layer->get_pixel(p, x, y);
    return {p[2], p[1], p[0], p[3]};
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_param_registry* registry = nullptr;
  c_paint_app* app = nullptr;
  std::unique_ptr<sgui::TKorvelPaintForm> form;
};

struct shape_watcher : c_command_watcher {};

// The idle step keeps the title: the picture and its current layer, the
// brush shape that takes several clicks, the canvas's status text, and an
// active ui mode's hint in place of everything.
TEST_F(MainWindowTest, TheTitleFollowsPictureShapeStatusAndMode) {
  run_idle_handlers();
  EXPECT_EQ(form->Caption(), "KorvelPaint");

  Pic* picture = open_picture("a.kvi", 64, 48);
  const std::string base = get_picture_caption(picture, true) + "  (線画) - KorvelPaint";
  ASSERT_EQ(base.rfind("/pictures/a.kvi w=64 h=48 ", 0), 0u);
  shape_watcher watcher;
  struct row {
    const char* name;
    int command;  // 0: no command object
    const char* status;
    bool mode;
    std::string title;
  } rows[] = {
      {"picture", 0, "", false, base},
      {"polyline shape", 0x8CA3, "", false, base + "  連続直線 Ctrl+クリック 描画"},
      {"a shape with no text", 0x8CA1, "", false, base + "   "},
      {"status text", 0, "x=3 y=4", false, base + " x=3 y=4"},
      {"ui mode", 0x8CA3, "x=3 y=4", true, canvas()->rot_center_mode.hint_text()},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    picture->command_id = r.command;
    picture->command_object = r.command ? &watcher : nullptr;
    canvas()->status_text = r.status;
    canvas()->active_mode = r.mode ? &canvas()->rot_center_mode : nullptr;
    run_idle_handlers();
    EXPECT_EQ(form->Caption(), r.title);
  }
  picture->command_object = nullptr;
  canvas()->active_mode = nullptr;
}

// The wheel turned over the window reaches the active canvas (which zooms);
// the pen's proximity sets the canvas's flag and nothing else.
TEST_F(MainWindowTest, WheelAndPenReachTheActiveCanvas) {
  // Zoom steps of a factor 2 in each direction.
  struct doubling : c_canvas_host {
    double zoom_step(double scale, bool larger) override { return larger ? scale * 2 : scale / 2; }
  };
  services.add<c_canvas_host>(std::make_unique<doubling>());
  SendMessageA(form->Handle(), WM_MOUSEWHEEL, WPARAM(120) << 16, 0);  // no canvas yet: nothing happens
  open_picture("a.kvi", 64, 48);
  const double zoom = canvas()->scale;
  SendMessageA(form->Handle(), WM_MOUSEWHEEL, WPARAM(120) << 16, 0);
  EXPECT_EQ(canvas()->scale, zoom * 2);
  SendMessageA(form->Handle(), WM_MOUSEWHEEL, WPARAM(WORD(-240)) << 16, 0);
  EXPECT_EQ(canvas()->scale, zoom);
  SendMessageA(form->Handle(), 0x7FF5, 0, 1);
  EXPECT_TRUE(canvas()->pen_in_proximity);
  SendMessageA(form->Handle(), 0x7FF5, 0, 0);
  EXPECT_FALSE(canvas()->pen_in_proximity);
}

// A 3 × 2 block lands at the top-left of the current layer with its alpha and
// leaves no undo record; of a block wider than the canvas only the inside is
// written.
TEST_F(MainWindowTest, AnImageBlockIsPastedAtTheOriginWithItsAlpha) {
  Pic* picture = open_picture("a.kvi", 64, 48);
  Layer* layer = picture->get_current_layer();
  const std::size_t records = picture->undo_stack.size();
  const std::vector<bgra> six = {{10, 20, 30, 255}, {40, 50, 60, 255},  {70, 80, 90, 255},
                                 {1, 2, 3, 255},    {4, 5, 6, 255},     {7, 8, 9, 255}};
  const std::vector<unsigned char> block = image_block(3, 2, six);
  send_block(form->Handle(), block, DWORD(block.size()));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pixel(layer, i % 3, i / 3), six[size_t(i)]) << i;
  EXPECT_EQ(pixel(layer, 3, 0)[3], 0);
  EXPECT_EQ(pixel(layer, 0, 2)[3], 0);
  EXPECT_EQ(picture->undo_stack.size(), records);

  // 100 × 1 over a 64-pixel-wide canvas, half transparent.
  std::vector<bgra> row(100, bgra{200, 100, 50, 128});
  const std::vector<unsigned char> wide = image_block(100, 1, row);
  send_block(form->Handle(), wide, DWORD(wide.size()));
  EXPECT_EQ(pixel(layer, 63, 0), (bgra{200, 100, 50, 128}));
  EXPECT_EQ(pixel(layer, 0, 1), six[3]);
}

// Blocks that do not hold what they claim are left alone; so is a block
// without an active picture.
TEST_F(MainWindowTest, MalformedImageBlocksAreIgnored) {
  const std::vector<unsigned char> good = image_block(2, 1, {{9, 9, 9, 255}, {9, 9, 9, 255}});
  EXPECT_EQ(send_block(form->Handle(), good, DWORD(good.size())), 0) << "no picture: nothing to do";

  Pic* picture = open_picture("a.kvi", 64, 48);
  Layer* layer = picture->get_current_layer();
  struct row {
    const char* name;
    std::vector<unsigned char> block;
    DWORD size;
  };
  std::vector<unsigned char> huge = image_block(30000, 30000, {});
  std::vector<unsigned char> overflow = image_block(0x40000000, 0x40000000, {});
  std::vector<unsigned char> negative = image_block(-1, -4, {{9, 9, 9, 255}, {9, 9, 9, 255}});
  const row rows[] = {
      {"one byte short", good, DWORD(good.size() - 1)},
      {"header only", good, DWORD(kImageBlockHeader)},
      {"shorter than its header", good, 11},
      {"zero width", image_block(0, 1, {{9, 9, 9, 255}}), DWORD(kImageBlockHeader + 4)},
      {"zero height", image_block(1, 0, {{9, 9, 9, 255}}), DWORD(kImageBlockHeader + 4)},
      {"negative sides whose product looks right", negative, DWORD(negative.size())},
      {"sides past 30000 whose product wraps in 32 bits", overflow, DWORD(overflow.size())},
      {"the largest sides with no pixels", huge, DWORD(huge.size())},
  };
  for (const row& r : rows) {
    int w = -7, h = -7;
    EXPECT_FALSE(read_image_block_size(r.block.data(), r.size, w, h)) << r.name;
    EXPECT_EQ(w, -7) << r.name;
    send_block(form->Handle(), r.block, r.size);
    EXPECT_EQ(pixel(layer, 0, 0)[3], 0) << r.name;
  }
  COPYDATASTRUCT empty{0, 400, nullptr};
  SendMessageA(form->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty));
  SendMessageA(form->Handle(), WM_COPYDATA, 0, 0);
  EXPECT_EQ(pixel(layer, 0, 0)[3], 0);
}

// A recorder window of this process: counts the strokes it hears of.
class recorder_peer {
public:
  explicit recorder_peer(const char* title = kRecorderTitle) {
    static const bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = proc;
      wc.lpszClassName = "kv_test_recorder";
      return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    window = CreateWindowExA(0, "kv_test_recorder", title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
  }
  ~recorder_peer() {
    if (IsWindow(window)) DestroyWindow(window);
  }
  int heard() const { return counts()[window]; }
  void close() { DestroyWindow(window); }
  HWND window;

private:
  static std::map<HWND, int>& counts() {
    static std::map<HWND, int> c;
    return c;
  }
  static LRESULT proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == kRecorderPainted && w == 0 && l == 0) ++counts()[h];
    return DefWindowProcA(h, msg, w, l);
  }
};

class RecorderLinkTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    detach_recorder();
    forget_recorder_window();
    picture = open_picture("a.kvi", 64, 48);
  }
  void TearDown() override {
    detach_recorder();
    forget_recorder_window();
    MainWindowTest::TearDown();
  }
  // One finished stroke through the brush engine.
  void stroke() {
    BrushEngine* engine = get_brush_engine();
    ASSERT_NE(engine, nullptr);
    engine->begin_paint(picture, nullptr, 2);
    engine->stroke_begin(5, 5, 2000, 0);
    engine->stroke_end(9, 9, 2000, 10);
    engine->end_paint();
  }
  void attach() { PostMessageA(form->Handle(), 0x9B01, 0, 0), Application->ProcessMessages(); }
  void detach() { PostMessageA(form->Handle(), 0x9B02, 0, 0), Application->ProcessMessages(); }
  Pic* picture = nullptr;
};

TEST_F(RecorderLinkTest, StrokesAreToldOnlyWhileAttached) {
  recorder_peer peer;
  stroke();
  EXPECT_EQ(peer.heard(), 0) << "before any attach";
  attach();
  EXPECT_TRUE(is_recorder_attached());
  stroke();
  stroke();
  EXPECT_EQ(peer.heard(), 2);
  detach();
  stroke();
  EXPECT_EQ(peer.heard(), 2) << "after a detach";
  EXPECT_EQ(recorder_window(), peer.window) << "the window is kept";
}

TEST_F(RecorderLinkTest, AStrokeSearchesUntilARecorderAppears) {
  attach();
  stroke();
  EXPECT_EQ(recorder_window(), nullptr);
  recorder_peer other("KorvelPaintRecorder2");
  recorder_peer peer;
  stroke();
  EXPECT_EQ(peer.heard(), 1);
  EXPECT_EQ(other.heard(), 0);
}

TEST_F(RecorderLinkTest, OfTwoRecordersTheLastEnumeratedHears) {
  recorder_peer first, second;
  HWND last = nullptr;
  EnumWindows(
      [](HWND h, LPARAM l) {
        char title[256] = {};
        GetWindowTextA(h, title, 256);
        if (std::strcmp(title, kRecorderTitle) == 0) *reinterpret_cast<HWND*>(l) = h;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&last));
  attach();
  stroke();
  recorder_peer& expected = last == first.window ? first : second;
  recorder_peer& other = last == first.window ? second : first;
  EXPECT_EQ(expected.heard(), 1);
  EXPECT_EQ(other.heard(), 0);
}

// A recorder that closed is never sent to again: the next stroke looks for a
// new one; a window that took another title is dropped too.
TEST_F(RecorderLinkTest, AClosedOrRenamedRecorderIsSearchedForAgain) {
  auto gone = std::make_unique<recorder_peer>();
  attach();
  stroke();
  EXPECT_EQ(gone->heard(), 1);
  gone->close();
  stroke();
  EXPECT_EQ(recorder_window(), nullptr);

  recorder_peer renamed;
  stroke();
  EXPECT_EQ(renamed.heard(), 1);
  SetWindowTextA(renamed.window, "something else");
  recorder_peer fresh;
  stroke();
  EXPECT_EQ(renamed.heard(), 1);
  EXPECT_EQ(fresh.heard(), 1);
}

}  // namespace
