// The running program as edition B and as the grey edition: the resolution of
// new pictures from the file menu, the start page and the new-canvas dialog,
// the cache preference, the HSV tone curve's command, the document filters,
// an .apd file dropped on window 0, and the colour a restyled path stroke
// gives back. Built for both pixel formats; the grey build's run of the grey
// rows is the grey kv7's own.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "../sgui/modal_driver.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/documents/document_save.h"
#include "entry/program.h"
#include "app/documents/file_dialog_filters.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/ids/cmd_ids.h"
#include "brush/ports/color_mgr.h"
#include "base/settings/param_registry.h"
#include "commands/execute_command.h"
#include "picture/layer.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/gui_types.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/menus.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"
#include "sgui/app_message.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/menu_form.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/pages/start_ctrl.h"
#include "sgui/sgui_host.h"
#include "sgui/ui_mgr.h"
#include "canvas/canvas_view.h"
#include "canvas/canvas_window.h"
#include "canvas/view_handle.h"
#include "support/edition_scope.h"
#include "support/program_run.h"

namespace {

using namespace paint;

struct edition_row {
  const char* name;
  const c_edition_settings* settings;
  bool grey;
};

const edition_row editions[] = {
    {"edition B", &edition_b_settings, false},
    {"grey edition", &edition_grey_settings, true},
};

class GreyEditionTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [](const message_box_call&) { return IDOK; };
    test_hooks().file_dialog = [](const file_dialog_call&, std::string&, int&) { return false; };
  }

  // Starts the program as a new user would (no settings) and runs body inside
  // it; closing the active main window afterwards ends the program.
  void run_in_program(std::function<void()> body) {
    ASSERT_EQ(kvtest::run_program_with(program_start_hooks(), std::move(body)), 0);
  }

  // The File menu of the window that carries the main menu: window 0 in
  // single-window mode, else the menu window.
  static TMenuItem* file_menu() {
    TMainMenu* menu = get_active_main_form() ? get_active_main_form()->Menu() : nullptr;
    if (!menu && get_menu_form()) menu = get_menu_form()->Menu();
    return menu && menu->Items()->Count() > 0 ? menu->Items()->Items(0) : nullptr;
  }

  // dpi of the active picture, then its view closed again.
  static int take_new_picture_dpi() {
    Pic* p = get_active_pic();
    const int dpi = p ? p->h_res >> 16 : -1;
    if (p) close_active_view();
    return dpi;
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

// The file menu's size item, the start page's button and the new-canvas
// dialog all make 600 dpi pictures in the grey edition and 72 dpi ones in the
// colour editions.
TEST_F(GreyEditionTest, NewPicturesTakeTheEditionsResolution) {
  for (const edition_row& e : editions) {
    SCOPED_TRACE(e.name);
    kvtest::edition_scope as(*e.settings);
    std::vector<int> dpi;
    run_in_program([&dpi] {
      // The file menu (on the menu window): its first size item is the last size.
      TMenuItem* file = file_menu();
      ASSERT_NE(file, nullptr);
      file->Click();
      for (int i = 0; i < file->Count(); ++i)
        if (file->Items(i)->Tag == cmd::file_new_with_last_size) {
          file->Items(i)->Click();
          break;
        }
      dpi.push_back(take_new_picture_dpi());

      // The start page's first button.
      sgui::TKVPages* pages = get_active_main_form()->pages;
      const int start = pages->FindPageTab(sgui::kStartPageId);
      auto* page = start >= 0 ? dynamic_cast<sgui::TStartCtrl*>(pages->tabs[size_t(start)]->page_control) : nullptr;
      if (page && page->panel && !page->panel->buttons.empty()) page->panel->buttons[0]->LButtonUp(5, 5, 0);
      dpi.push_back(take_new_picture_dpi());

      // The new-canvas dialog, answered with its offered fields.
      auto app_idle = Application->OnIdle;
      {
        kvtest::modal_driver ok([](TForm* f) { f->ModalResult = mrOk; });
        execute_command(cmd::file_new);
      }
      Application->OnIdle = app_idle;
      dpi.push_back(take_new_picture_dpi());
    });
    const int want = e.grey ? 600 : 72;
    EXPECT_EQ(dpi, (std::vector<int>{want, want, want}));
  }
}

// The settings and command states grey mode chooses, as the program has them
// after its start-up.
TEST_F(GreyEditionTest, CachePreferenceToneCurvesAndFiltersFollowTheEdition) {
  for (const edition_row& e : editions) {
    SCOPED_TRACE(e.name);
    kvtest::edition_scope as(*e.settings);
    run_in_program([&e] {
      c_param_registry* r = get_param_registry();
      ASSERT_NE(r, nullptr);
      // "Use the cache": 30407 and on in the colour editions, 30408 and off in grey.
      EXPECT_EQ(r->find_b_param(30407) != nullptr, !e.grey);
      ASSERT_NE(r->find_b_param(e.grey ? 30408 : 30407), nullptr);
      EXPECT_EQ(*r->find_b_param(e.grey ? 30408 : 30407)->target, !e.grey);

      // With a picture open the tone curve runs in every edition, its HSV form
      // never in grey.
      new_canvas(64, 48, 72, "");
      ASSERT_NE(get_active_pic(), nullptr);
      EXPECT_TRUE(is_command_enabled(cmd::image_tone_curve));
      EXPECT_EQ(is_command_enabled(cmd::image_tone_curve_hsv), !e.grey);
      // Run directly (a key binding, a plug-in, a script), the HSV dialog
      // still never shows in grey.
      auto app_idle = Application->OnIdle;
      int shows = 0;
      {
        kvtest::modal_driver cancel([](TForm* f) { f->ModalResult = mrCancel; });
        execute_command(cmd::image_tone_curve_hsv);
        shows = cancel.shows;
      }
      Application->OnIdle = app_idle;
      EXPECT_EQ(shows, e.grey ? 0 : 1);
      close_active_view();

      c_paint_app* app = get_app();
      app->open_dialog.execute();
      app->save_dialog.execute("");
      const auto& log = test_hooks().file_dialog_log;
      ASSERT_GE(log.size(), 2u);
      EXPECT_EQ(log[log.size() - 2].filter, document_open_filter(false, e.grey));
      EXPECT_EQ(log.back().filter, document_save_filter(false, e.grey));
      EXPECT_EQ(log.back().default_ext, "psd");
    });
  }
}

// The open dialog of the grey edition lists no .apd files, but one dropped on
// window 0 opens with its pixels.
TEST_F(GreyEditionTest, AnApdFileDroppedOnWindowZeroOpens) {
  const std::string path = dir.file("sketch.apd");
  std::vector<int> reopened;
  int size[2] = {0, 0};
  run_in_program([&] {
    Pic* made = new_canvas(70, 50, 600, "sketch");
    ASSERT_NE(made, nullptr);
    t_tile<64, pixel_bytes>* tile = made->get_layer(0)->get_tile(0, 0);
    get_tile_mgr()->alloc_tile(tile);
    fill_tile(tile, 90, 90, 90, 255);
    made->refresh_layer_tiles(made->get_layer(0));
    ASSERT_TRUE(save_picture_by_extension(get_app(), made, path));
    close_active_view();
    ASSERT_EQ(get_active_pic(), nullptr);

    sgui::TKorvelPaintForm* w = get_active_main_form();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(kvtest::widget_of(w->Handle()), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(kvtest::widget_of(w->Handle()), &drop);
    kvtest::pump();

    Pic* opened = get_active_pic();
    ASSERT_NE(opened, nullptr);
    size[0] = opened->width;
    size[1] = opened->height;
    unsigned char p[4];
    opened->get_layer(0)->get_pixel(p, 10, 10);
    reopened.assign(p, p + 4);
    close_active_view();
  });
  EXPECT_EQ(size[0], 70);
  EXPECT_EQ(size[1], 50);
  EXPECT_EQ(reopened, (std::vector<int>{90, 90, 90, 255}));
}

// A stroke on a vector layer restyled with T is repainted from its path in
// the current colour; afterwards the colour the user chose is current again,
// exactly, though the grey edition paints only its blue as the grey (green
// (0, 200, 0) once came back as black there).
TEST_F(GreyEditionTest, ARestyledPathStrokeGivesTheUsersColourBack) {
  // "Save the changes?" at the end: no.
  test_hooks().message_box = [](const message_box_call&) { return IDNO; };
  run_in_program([] {
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::layer_new_vector);
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    Layer* layer = pic->get_current_layer();
    ASSERT_TRUE(layer && layer->vector_stroke_layer);
    execute_command(cmd::tool_brush);
    ASSERT_TRUE(kvtest::active_canvas_view() && kvtest::active_canvas_window());
    HWND canvas = kvtest::active_canvas_handle();
    auto mouse = [canvas](QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held) {
      kvtest::mouse(canvas, type, x, y, button, held);
      kvtest::pump();
    };
    mouse(QEvent::MouseButtonPress, 40, 80, Qt::LeftButton, Qt::LeftButton);
    for (int x = 60; x <= 200; x += 20) mouse(QEvent::MouseMove, x, 80, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 200, 80, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(layer->pen_strokes.size(), 1);
    c_pen_points* stroke = layer->pen_strokes[0];
    ASSERT_EQ(stroke->path, nullptr);

    const Rgb green(0, 200, 0);
    get_color_mgr()->set_select_color(green);
    mouse(QEvent::MouseMove, 120, 82, Qt::NoButton, Qt::NoButton);
    kvtest::key(canvas, QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, "t");
    kvtest::key(canvas, QEvent::KeyRelease, Qt::Key_T, Qt::NoModifier, "t");
    kvtest::pump();
    ASSERT_NE(stroke->path, nullptr) << "the stroke was restyled from its path";
    ASSERT_NE(stroke->object, nullptr) << "and repainted";
    const Rgb back = get_color_mgr()->get_select_color();
    EXPECT_EQ((std::vector<int>{back.r, back.g, back.b}), (std::vector<int>{0, 200, 0}));
  });
}

}  // namespace
