// The application's pictures and views: new canvases, activating and closing
// views, the views' cursor, linked views and trimming to the selection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/app_impl.h"
#include "app/ports/navi_ui.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "app/ports/ui_link.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "brush/ports/app_listener.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "picture/ports/plugin_notify.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "canvas/canvas_window.h"
#include "raster/surface/paper.h"
#include "raster/tiles/services.h"
#include "support/edition_scope.h"
#include "tools/tool_data.h"
#include "view/pic_view.h"
#include "canvas/canvas_view.h"
#include "canvas/view_handle.h"

namespace {

using namespace paint;

// Hears what the active-view change tells, in order.
struct logging_listeners : AppListener, c_navi_ui {
  std::vector<std::string> log;
  void current_picture_changed(CPicture* p) override { log.push_back(p ? "picture " + p->name : "picture none"); }
  void active_view_changed() override { log.push_back("navigator"); }
};
struct logging_plugins : c_plugin_events {
  std::vector<std::string>* log;
  explicit logging_plugins(std::vector<std::string>* l) : log(l) {}
  void active_pic_changed(int id) override { log->push_back("plug-ins " + std::to_string(id)); }
};

class ViewsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [this](const message_box_call& c) {
      messages.push_back(c.text);
      return IDOK;
    };
    registry = services.add(std::make_unique<c_param_registry>());
    registry->add_b_param(30004, "draw on hidden layers", false);
    app = add_app_services(services);
    app->create_app_impl();
  }
  // The application goes first, so its views and pictures leave before the
  // tile managers they hold tiles of.
  void TearDown() override { services.remove<c_paint_app>(); }
  // A picture of the application, as the file readers hand one over.
  Pic* open_picture(const std::string& name, int w = 64, int h = 48) {
    auto* p = new Pic(get_tile_mgr(), w, h);
    p->name = name;
    Layer* layer = p->layers->new_layer(0);
    p->set_current_layer(layer);
    app->add_picture(p);
    app->open_view(p, false);
    return p;
  }
  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_param_registry* registry = nullptr;
  c_paint_app* app = nullptr;
  std::vector<std::string> messages;
};

TEST_F(ViewsTest, NewCanvasRefusesBadSizesAndNumbersOnlyItsOwnPictures) {
  struct row {
    int w, h;
    std::vector<std::string> messages;
  };
  const std::vector<row> refused = {
      {0, 0, {"幅が0です"}},
      {10, 0, {"高さが0です"}},
      {30001, 0, {"高さが0です"}},
      {30001, 10, {}},
      {-5, 30001, {}},
      {10, -1, {}},
      {30000, 30001, {}},
  };
  for (const row& r : refused) {
    messages.clear();
    EXPECT_EQ(new_canvas(r.w, r.h, 72, "x"), nullptr) << r.w << " x " << r.h;
    EXPECT_EQ(messages, r.messages) << r.w << " x " << r.h;
  }
  EXPECT_TRUE(app->pictures.empty());
  EXPECT_EQ(app->picture_counter, 0);
  messages.clear();

  Pic* a = new_canvas(30000, 1, 350, "a");
  open_picture("opened.kvi");
  Pic* b = new_canvas(20, 10, 72, "");
  Pic* c = new_canvas(5, 5, 72, "c");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->untitled_number, 1);
  EXPECT_EQ(b->untitled_number, 2);
  EXPECT_EQ(c->untitled_number, 3);
  EXPECT_EQ(a->h_res, 350 << 16);
  EXPECT_EQ(b->v_res, 72 << 16);
  EXPECT_EQ(a->name, "a");
  EXPECT_EQ(a->folder, "");
  // One layer, current, with the interface's first default name; the
  // application follows the picture.
  ASSERT_EQ(b->get_layer_count(), 1);
  EXPECT_EQ(b->get_current_layer(), b->get_layer(0));
  EXPECT_EQ(b->get_layer(0)->name, "レイヤー1");
  EXPECT_GE(b->listeners.index_of(app_impl_pic_listener(app->app_impl.get())), 0);
  // Each new picture is shown in a new active view.
  EXPECT_EQ(app->pictures.size(), 4u);
  EXPECT_EQ(app->views.size(), 4u);
  EXPECT_EQ(get_active_pic(), c);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ViewsTest, PluginCanvasFolderGetsTheSeparatorItIsWrittenWith) {
  struct row {
    const char* folder;
    const char* expected;
  };
  const std::vector<row> rows = {
      {"/home/u/pics", "/home/u/pics/"}, {"/home/u/pics/", "/home/u/pics/"}, {"C:\\pics", "C:\\pics\\"},
      {"C:\\pics\\", "C:\\pics\\"},      {"", ""},
  };
  for (const row& r : rows) {
    const c_new_canvas_info info{r.folder, "plug", 300};
    Pic* p = new_canvas_for_plugin(8, 8, &info);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->folder, r.expected) << r.folder;
    EXPECT_EQ(p->name, "plug");
    EXPECT_EQ(p->h_res, 300 << 16);
  }
  Pic* plain = new_canvas_for_plugin(8, 8, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->name, "");
  EXPECT_EQ(plain->h_res, 72 << 16);
  const c_new_canvas_info info{"/x", "refused", 72};
  EXPECT_EQ(new_canvas_for_plugin(0, 8, &info), nullptr);
}

// Main windows as the UI manager would report them: the tab bar hidden, so
// every picture would get a window of its own outside the notebook.
struct counting_ui : c_ui_link {
  int windows = 0;
  bool showing = false;  // the newest window shows a picture
  bool has_main_form() override { return windows > 0; }
  void create_main_form() override {
    ++windows;
    showing = false;
  }
  bool is_tab_bar_visible() override { return false; }
  bool main_form_has_view() override { return showing; }
  void idle(int&, bool&) override {}
};

// A view goes into a new main window when none exists; with the tab bar
// hidden each further picture gets its own, except in edition A, whose
// notebook keeps every view in the existing window.
TEST_F(ViewsTest, TheNotebookEditionKeepsViewsInTheExistingWindow) {
  const struct {
    const c_edition_settings& edition;
    int windows;
  } cases[] = {{edition_a_settings, 1}, {edition_b_settings, 3}, {edition_grey_settings, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition.english_title);
    kvtest::edition_scope as(c.edition);
    auto ui = std::make_unique<counting_ui>();
    counting_ui* counter = ui.get();
    services.add<c_ui_link>(std::move(ui));
    for (const char* name : {"a", "b", "c"}) {
      open_picture(name);
      counter->showing = true;
    }
    EXPECT_EQ(counter->windows, c.windows);
    services.remove<c_ui_link>();
  }
}

TEST_F(ViewsTest, ActivatingTellsEveryTimeButOnlyAChangeReordersAndHandsOverTheTool) {
  logging_listeners heard;
  add_app_listener(&heard);
  add_navi_ui(&heard);
  services.add<c_plugin_events>(std::make_unique<logging_plugins>(&heard.log));
  get_tool_data()->tool_id = 2;

  Pic* p = open_picture("p");
  Pic* q = open_picture("q");
  p->id = 7;
  q->id = 8;
  c_view* vp = app->views[0];
  c_view* vq = app->views[1];
  EXPECT_EQ(app->active_view, vq);
  EXPECT_EQ(vq->get_canvas_view()->tool_id, 2);
  EXPECT_EQ(vp->get_canvas_view()->tool_id, 0);  // the view left gave its tool back

  heard.log.clear();
  app->set_active_view(vp);
  EXPECT_EQ(heard.log, (std::vector<std::string>{"navigator", "picture p", "plug-ins 7"}));
  EXPECT_EQ(app->views, (std::vector<c_view*>{vq, vp}));
  EXPECT_EQ(vp->get_canvas_view()->tool_id, 2);
  EXPECT_EQ(vq->get_canvas_view()->tool_id, 0);

  // The active view again: the same notices, nothing else changes.
  heard.log.clear();
  vp->get_canvas_view()->tool_id = 5;
  app->set_active_view(vp);
  EXPECT_EQ(heard.log, (std::vector<std::string>{"navigator", "picture p", "plug-ins 7"}));
  EXPECT_EQ(app->views, (std::vector<c_view*>{vq, vp}));
  EXPECT_EQ(vp->get_canvas_view()->tool_id, 5);

  heard.log.clear();
  app->set_active_view(nullptr);
  EXPECT_EQ(heard.log, (std::vector<std::string>{"navigator", "picture none", "plug-ins -1"}));
  EXPECT_EQ(get_active_pic(), nullptr);
  EXPECT_EQ(get_active_pic_view(), nullptr);
  EXPECT_EQ(app->views.size(), 2u);

  services.remove<c_plugin_events>();
  remove_navi_ui(&heard);
  remove_app_listener(&heard);
}

TEST_F(ViewsTest, ClosingMovesTheViewAndItsLastPictureToTheListsToDelete) {
  Pic* p = open_picture("p");
  c_view* first = app->active_view;
  app->open_view(p, false);
  c_view* second = app->active_view;
  Pic* q = open_picture("q");
  c_view* third = app->active_view;
  EXPECT_EQ(count_views_of_picture(p), 2);

  // One of two views: the picture stays open.
  app->close_view(first);
  EXPECT_EQ(app->views, (std::vector<c_view*>{second, third}));
  EXPECT_EQ(app->views_to_delete, (std::vector<c_view*>{first}));
  EXPECT_EQ(app->pictures, (std::vector<Pic*>{p, q}));
  EXPECT_EQ(count_views_of_picture(p), 1);
  EXPECT_FALSE(is_view_open(first->get_canvas_view()));

  // The last view of a picture takes the picture along; the active view is
  // the caller's to change.
  app->close_view(third);
  EXPECT_EQ(app->pictures, (std::vector<Pic*>{p}));
  EXPECT_EQ(app->pictures_to_delete, (std::vector<Pic*>{q}));
  EXPECT_EQ(app->active_view, third);
  app->set_active_view(second);
  app->close_view(nullptr);
  EXPECT_EQ(app->views.size(), 1u);

  app->delete_closed_views();
  EXPECT_TRUE(app->views_to_delete.empty());
  EXPECT_TRUE(app->pictures_to_delete.empty());
  EXPECT_EQ(get_active_pic(), p);
}

TEST_F(ViewsTest, LinkedViewsForgetACompanionThatIsNoLongerOpen) {
  open_picture("p");
  app->open_view(app->pictures[0], false);
  app->open_view(app->pictures[0], false);
  PicView* a = app->views[0]->get_canvas_view();
  PicView* b = app->views[1]->get_canvas_view();
  PicView* c = app->views[2]->get_canvas_view();
  a->client_width = c->client_width = 100;
  a->client_height = c->client_height = 80;

  // Closing the companion unlinks it at once.
  a->mirror_view = b;
  app->close_view(app->views[1]);
  EXPECT_EQ(a->mirror_view, nullptr);

  // An open companion follows mirrored; one that is not an open view is
  // forgotten at the next change.
  a->mirror_view = c;
  on_view_transform_changed(a);
  EXPECT_EQ(a->mirror_view, c);
  EXPECT_TRUE(c->mirror_h);
  PicView stray(nullptr, nullptr, app->pictures[0]);
  a->mirror_view = &stray;
  on_view_transform_changed(a);
  EXPECT_EQ(a->mirror_view, nullptr);
}

TEST_F(ViewsTest, AHiddenCurrentLayerRefusesTheLayerToolsUnlessDrawingOnHiddenLayersIsOn) {
  struct row {
    bool hidden;
    int tool;
    bool allowed;  // parameter 30004
    int cursor;
  };
  const int brush_cursor = 7;  // whatever the cursor asked, when allowed
  const std::vector<row> rows = {
      {false, 2, false, brush_cursor},  // visible layer
      {true, 2, false, -18},            // brush on a hidden layer
      {true, 2, true, brush_cursor},    // allowed by 30004
      {true, 4, false, -18},            // the move tool changes the layer too
      {true, 9, false, brush_cursor},   // the hand tool does not
  };
  Pic* p = open_picture("p");
  Pic* q = open_picture("q");
  c_view* vp = app->views[0];
  c_view* vq = app->views[1];
  for (const row& r : rows) {
    p->get_current_layer()->visible = r.hidden ? 0 : 1;
    registry->set_param_bool(30004, r.allowed);
    get_tool_data()->tool_id = int16_t(r.tool);
    app->set_cursor(brush_cursor);
    EXPECT_EQ(vp->get_window()->Cursor(), r.cursor) << r.hidden << " " << r.tool << " " << r.allowed;
    EXPECT_EQ(vq->get_window()->Cursor(), brush_cursor);
    EXPECT_EQ(app->current_cursor, brush_cursor);
  }
  (void)q;
}

TEST_F(ViewsTest, TrimCropsToTheSelectionBoxAndLeavesEdgeToEdgeOrEmptySelectionsAlone) {
  Pic* p = open_picture("p", 64, 48);
  c_bitmap_shift<unsigned char>* mask = p->get_selection_mask();
  auto select = [&](int x0, int y0, int x1, int y1) {
    for (int y = 0; y < p->height; ++y)
      for (int x = 0; x < p->width; ++x) mask->row(y)[x] = (x >= x0 && x <= x1 && y >= y0 && y <= y1) ? 255 : 0;
    p->has_selection = 1;
  };

  select(0, 0, -1, -1);  // empty
  app->trim_canvas_to_selection(p);
  EXPECT_EQ(p->width, 64);
  select(0, 0, 63, 47);  // touches all four edges
  app->trim_canvas_to_selection(p);
  EXPECT_EQ(p->width, 64);
  EXPECT_EQ(p->height, 48);
  p->has_selection = 0;  // no selection at all
  app->trim_canvas_to_selection(p);
  EXPECT_EQ(p->width, 64);

  select(10, 5, 29, 44);
  app->trim_canvas_to_selection(p);
  EXPECT_EQ(p->width, 20);
  EXPECT_EQ(p->height, 40);
  EXPECT_TRUE(messages.empty());
  app->trim_canvas_to_selection(nullptr);
}

}  // namespace
