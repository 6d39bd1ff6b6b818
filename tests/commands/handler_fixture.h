// Services for the command handlers' tests: the settings, the application,
// a canvas link whose button the test holds, and a c_command_ui that logs what
// the handlers ask of windows and dialogs and answers as the test sets it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/views/canvas_link.h"
#include "app/paint_app.h"
#include "base/services.h"
#include "commands/config.h"
#include "commands/handlers/command_ui.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/tiles/services.h"

namespace kvtest {

using namespace paint;

struct held_canvas : c_canvas_link {
  bool down = false;
  bool mouse_down() override { return down; }
  void execute_view_command(PicView*, int) override {}
  bool is_view_command_enabled(PicView*, int) override { return !down; }
};

// Every call is logged as "name" or "name arg".
struct logging_ui : c_command_ui {
  std::vector<std::string> log;
  bool notebook = false, vector_layers = true, grey = false;
  int page = -1;
  bool main_form = false, page_open = false, simple_panel = false, layer_view = false;
  bool simple_parts[3] = {};
  // Which window-menu ids name an existing window.
  std::vector<int> existing_forms;

  void add(const std::string& s) { log.push_back(s); }
  bool notebook_mode() override { return notebook; }
  bool vector_layers_enabled() override { return vector_layers; }
  bool grey_edition() override { return grey; }
  void duplicate_picture(Pic*, int w, int h) override { add("duplicate " + std::to_string(w) + "x" + std::to_string(h)); }
  void close_active_view() override { add("close view"); }
  void show_option_dialog() override { add("options"); }
  int notebook_page() override { return page; }
  void next_page() override { add("next page"); }
  void prev_page() override { add("prev page"); }
  void show_about() override { add("about"); }
  void show_shortcut_list() override { add("shortcut list"); }
  void export_kisekae(Pic*) override { add("kisekae"); }
  void move_float_by(PicView*, int dx, int dy) override {
    add("move " + std::to_string(dx) + " " + std::to_string(dy));
  }
  void stroke_current_path(PicView*) override { add("stroke path"); }
  void fill_current_path(PicView*) override { add("fill path"); }
  void flash_brush_circle(PicView*, double size) override { add("flash " + std::to_string(int(size * 10))); }
  void pick_layer_color(PicView*, bool back) override { add(back ? "pick layer back" : "pick layer"); }
  void clear_koma_guides(PicView*) override { add("clear koma"); }
  void pick_screen_color(bool back) override { add(back ? "pick screen back" : "pick screen"); }
  void toggle_hsv_control_style() override { add("hsv style"); }
  void resize_tool_box(int d) override { add("tool box " + std::to_string(d)); }
  void open_panel_form(int id) override { add("open " + std::to_string(id)); }
  // One stand-in window serves every id that exists.
  std::unique_ptr<TForm> form;
  TForm* panel_form(int id) override {
    for (int e : existing_forms)
      if (e == id) {
        if (!form) form = std::make_unique<TForm>(nullptr);
        return form.get();
      }
    return nullptr;
  }
  void toggle_panel_form(TForm* f) override { add(f ? "toggle" : "toggle none"); }
  void toggle_panels() override { add("toggle panels"); }
  void toggle_all_tool_forms() override { add("toggle all"); }
  void create_custom_panel() override { add("custom panel"); }
  void show_vec_pressure_form() override { add("vec pressure"); }
  void show_key_form() override { add("key form"); }
  bool layer_view_exists() override { return layer_view; }
  void save_layout(int n) override { add("save layout " + std::to_string(n)); }
  void load_layout(int n) override { add("load layout " + std::to_string(n)); }
  void toggle_tool_box_icon_size() override { add("icon size"); }
  void toggle_tool_box_color_box() override { add("color box"); }
  void toggle_tool_box_arrangement() override { add("arrangement"); }
  bool simple_panel_exists() override { return simple_panel; }
  bool is_simple_panel_part_visible(int part) override { return simple_parts[part]; }
  void set_simple_panel_part_visible(int part, bool v) override {
    simple_parts[part] = v;
    add("simple " + std::to_string(part) + (v ? " on" : " off"));
  }
  bool has_active_main_form() override { return main_form; }
  bool is_page_open(int) override { return page_open; }
  void open_page(int id) override { add("page " + std::to_string(id)); }
  void toggle_tab_bar() override { add("tab bar"); }
};

class HandlerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    std::filesystem::create_directories(dir.path() + "/config");  // the dialogs keep their lists there
    test_hooks().message_box = [](const message_box_call&) { return IDOK; };
    test_hooks().file_dialog = [](const file_dialog_call&, std::string&, int&) { return false; };
    config = add_config_services(services);
    app = add_app_services(services);
    app->create_app_impl();
    auto c = std::make_unique<held_canvas>();
    canvas = c.get();
    services.add<c_canvas_link>(std::move(c));
    auto u = std::make_unique<logging_ui>();
    ui = u.get();
    services.add<c_command_ui>(std::move(u));
  }
  // The application goes first, so its pictures leave before the tile
  // managers they hold tiles of.
  void TearDown() override { services.remove<c_paint_app>(); }

  // A picture with one layer in an active view of the application.
  Pic* open_picture(int w = 96, int h = 80) {
    auto* p = new Pic(get_tile_mgr(), w, h);
    p->name = "test";
    Layer* layer = p->layers->new_layer(0);
    layer->name = "base";
    p->set_current_layer(layer);
    app->add_picture(p);
    app->open_view(p, false);
    return p;
  }
  // Selects the rectangle with the value, over what is selected.
  static void select_rect(Pic* p, int x, int y, int w, int h, uint8_t value = 255) {
    c_bitmap_shift<unsigned char>* s = p->get_selection_mask();
    for (int row = y; row < y + h; row++) std::memset(s->row(row) + x, value, size_t(w));
    p->has_selection = 1;
  }
  // Appends a layer of the kind on top of the list (the tree is not rebuilt).
  static Layer* push_layer(Pic* p, const std::string& name, int kind = layer_kind_layer) {
    Layer* layer = p->layers->new_layer(p->get_layer_count());
    layer->name = name;
    layer->kind = kind;
    return layer;
  }

  scoped_test_hooks hooks;
  temp_dir dir;
  c_services services;
  c_config* config = nullptr;
  c_paint_app* app = nullptr;
  held_canvas* canvas = nullptr;
  logging_ui* ui = nullptr;
};

}  // namespace kvtest
