// The application's idle step under the clock hook: deferred messages, the
// running free transform, the panel windows' state refreshes, and the 10 ms
// that idle handlers and control updates share.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/ports/navi_ui.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "app/ports/ui_link.h"
#include "app/windows/panel_content.h"
#include "app/windows/tool_form.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "picture/ports/plugin_notify.h"
#include "platform/gui/vcl/forms.h"
#include "raster/tiles/services.h"
#include "view/pic_view.h"
#include "canvas/canvas_view.h"
#include "canvas/view_handle.h"
#include "base/services.h"
#include "platform/core/test_hooks.h"
#include "sgui/app_message.h"
#include "sgui/graphic_control2.h"
#include "sgui/ports/idle_handler.h"
#include "sgui/sgui_host.h"
#include "sgui/win_control2.h"
#include "tools/tool_data.h"

namespace {

using namespace paint;

// The fakes below append their names here as they run, so a test checks a whole step by comparing
// one list. It is shared by the file and cleared in SetUp.
std::vector<std::string> g_log;
// The clock in milliseconds, as the application sees it through the hook. It moves only when a
// fake adds its cost, which makes the time limits exact.
std::uint32_t g_now = 0;

// Posts its followers while it runs, and checks none of them ran inside it.
struct logged_message : c_app_message {
  std::string name;
  std::vector<std::string> followers;
  explicit logged_message(std::string n, std::vector<std::string> f = {}) : name(std::move(n)), followers(std::move(f)) {}
  void run() override {
    g_log.push_back(name);
    // Taken after the message's own entry, so growth during the posts could come only from a
    // follower run at once.
    const std::size_t before = g_log.size();
    for (const std::string& f : followers) post_app_message(new logged_message(f));
    EXPECT_EQ(g_log.size(), before) << "a posted message ran inside the one that posted it";
  }
};

// Each entry takes cost milliseconds of the clock.
struct timed_handler : c_idle_handler {
  std::string name;
  std::uint32_t cost;
  // The budget as it was on entry. The handler's cost goes to the clock alone and is not taken
  // from the budget.
  int seen_budget = 0;
  timed_handler(std::string n, std::uint32_t c) : name(std::move(n)), cost(c) {}
  void run(int& budget, bool&) override {
    seen_budget = budget;
    g_log.push_back(name);
    g_now += cost;
  }
};

// A control whose idle update takes cost milliseconds.
template <class Base>
struct timed : Base {
  std::string name;
  std::uint32_t cost;
  timed(std::string n, std::uint32_t c) : Base(nullptr), name(std::move(n)), cost(c) {}
  void IdleUpdate() override {
    g_log.push_back(name);
    g_now += cost;
  }
};
using timed_control = timed<sgui::TWinControl2>;
using timed_graphic = timed<sgui::TGraphicControl2>;

struct transform_stub : c_running_transform {
  void idle_update(bool& done) override {
    g_log.push_back("transform");
    // Cleared so that a test can see the flag come back out of the application's step.
    done = false;
  }
};

class IdleStepTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_log.clear();
    // Starting at 1000 makes a deadline easy to tell from a budget: 55 ms from here is logged as
    // 1055.
    g_now = 1000;
    test_hooks().program_folder = dir.path();
    test_hooks().clock = [] { return g_now; };
    app = add_app_services(services);
  }
  bool step() {
    // Starts true, so a false result means that something in the step cleared it.
    bool done = true;
    app->idle(done);
    return done;
  }
  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_paint_app* app = nullptr;
};

TEST_F(IdleStepTest, MessagesPostedByARunningMessageRunInTheSameStepInOrderOnce) {
  timed_handler h("handler", 0);
  add_idle_handler(&h);
  post_app_message(new logged_message("a", {"a1", "a2"}));
  post_app_message(new logged_message("b", {"b1"}));
  EXPECT_TRUE(g_log.empty());  // posting runs nothing
  EXPECT_TRUE(step());
  // The queue runs first in, first out: a puts a1 and a2 behind the waiting b, and b puts b1
  // behind those. The handler's turn comes once the queue is empty.
  EXPECT_EQ(g_log, (std::vector<std::string>{"a", "b", "a1", "a2", "b1", "handler"}));
  EXPECT_TRUE(app->app_messages.empty());
  g_log.clear();
  step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"handler"}));
  // The handler lives on the stack, so it must leave the list before the test returns.
  remove_idle_handler(&h);
}

TEST_F(IdleStepTest, HandlersAndControlsShareTenMillisecondsAndClearDoneWhenTheyOverrun) {
  timed_handler h1("h1", 4), h2("h2", 4), other("other kind", 0);
  // Registered between h1 and h2 but missing from the logs below: the step passes over a handler
  // of this kind.
  other.kind = 2;
  timed_control c1("c1", 4), c2("c2", 0);
  timed_graphic g1("g1", 0);
  add_idle_handler(&h1);
  add_idle_handler(&other);
  add_idle_handler(&h2);
  add_idle_control(&c1);
  add_idle_control(&c2);
  add_idle_graphic_control(&g1);

  // 0, 4 and 8 ms are within the 10 ms; at 12 ms the rest waits.
  EXPECT_FALSE(step());
  EXPECT_EQ(g_log, (std::vector<std::string>{"h1", "h2", "c1"}));
  // The handler is given the budget of the whole step, 55, and not the 10 ms that decide which
  // entries still run.
  EXPECT_EQ(h1.seen_budget, 45 + 10);

  // The next step starts again from the first entry.
  g_log.clear();
  h1.cost = h2.cost = c1.cost = 0;
  EXPECT_TRUE(step());
  EXPECT_EQ(g_log, (std::vector<std::string>{"h1", "h2", "c1", "c2", "g1"}));

  // Exactly 10 ms still lets the next entry run.
  g_log.clear();
  // After h1 exactly 10 ms have passed; the limit is exceeded only beyond that, so the four free
  // entries still follow and done stays true.
  h1.cost = 10;
  EXPECT_TRUE(step());
  EXPECT_EQ(g_log.size(), 5u);

  // Removal takes every entry; the move tool widens the budget.
  add_idle_control(&c1);
  // c1 was already registered and is now in the list twice; one removal has to take out both
  // entries, as the log below shows.
  remove_idle_control(&c1);
  remove_idle_graphic_control(&g1);
  get_tool_data()->tool_id = 4;
  g_log.clear();
  h1.cost = 0;
  step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"h1", "h2", "c2"}));
  EXPECT_EQ(h1.seen_budget, 300 + 10);

  remove_idle_handler(&h1);
  remove_idle_handler(&h2);
  remove_idle_handler(&other);
  remove_idle_control(&c2);
}

TEST_F(IdleStepTest, WhileAFreeTransformRunsOnlyTheMessagesAndItsUpdateRun) {
  timed_handler h("handler", 0);
  timed_control c("control", 0);
  add_idle_handler(&h);
  add_idle_control(&c);
  transform_stub transform;
  // Points to a local object, so it is set back to null before the test ends.
  app->running_transform = &transform;
  post_app_message(new logged_message("message"));
  EXPECT_FALSE(step());  // the transform asked for more
  EXPECT_EQ(g_log, (std::vector<std::string>{"message", "transform"}));

  app->running_transform = nullptr;
  g_log.clear();
  EXPECT_TRUE(step());
  EXPECT_EQ(g_log, (std::vector<std::string>{"handler", "control"}));
  remove_idle_handler(&h);
  remove_idle_control(&c);
}

TEST_F(IdleStepTest, AThrowingMessageLeavesTheStepAndIsDeleted) {
  struct throwing : c_app_message {
    // Points outside the message, because the flag is read after the message itself is gone.
    bool* deleted;
    explicit throwing(bool* d) : deleted(d) {}
    ~throwing() override { *deleted = true; }
    void run() override { throw std::runtime_error("boom"); }
  };
  bool deleted = false;
  post_app_message(new throwing(&deleted));
  post_app_message(new logged_message("next"));
  // The application's step does not catch the exception; it reaches the caller, here the test.
  EXPECT_THROW(step(), std::runtime_error);
  EXPECT_TRUE(deleted);
  // The next step starts from the beginning and runs what is left.
  EXPECT_TRUE(step());
  // The throwing message left the queue before the exception came out, so it does not run again,
  // and the one behind it was kept.
  EXPECT_EQ(g_log, (std::vector<std::string>{"next"}));
}

// --- the whole step, with recording participants ---------------------------------

// A canvas view whose idle scan is logged and takes cost of the budget.
struct logged_view : CanvasView {
  std::string name;
  int cost = 0;
  logged_view(std::string n, Pic* p) : CanvasView(nullptr, nullptr, p), name(std::move(n)) {}
  void idle(int* budget, bool* done) override {
    // Logged before the cost is taken, so the entry shows what the participants before it left
    // over.
    g_log.push_back(name + " " + std::to_string(*budget));
    *budget -= cost;
    if (cost) *done = false;
  }
};

struct logged_ctrl : c_view_ctrl {
  std::string name;
  // With this false the sub view is registered like the others but gets no idle call.
  bool window = true;
  explicit logged_ctrl(std::string n) : name(std::move(n)) {}
  void SetView(c_view*) override {}
  void Idle(int& budget, bool&) override { g_log.push_back(name + " " + std::to_string(budget)); }
  bool has_window() override { return window; }
  void view_transform_changed(PicView*) override {}
};

struct logged_plugins : c_plugin_events {
  // Plug-ins get a point on the clock, not a remaining amount, so what a view takes from the
  // budget does not change this entry.
  void idle(int32_t deadline) override { g_log.push_back("plug-ins until " + std::to_string(deadline)); }
};

struct logged_ui : c_ui_link {
  bool has_main_form() override { return true; }
  void create_main_form() override {}
  bool is_tab_bar_visible() override { return true; }
  bool main_form_has_view() override { return false; }
  void idle(int& budget, bool&) override { g_log.push_back("ui " + std::to_string(budget)); }
};

// A panel window's content whose state refresh is logged.
struct logged_content : c_panel_content {
  std::string name;
  explicit logged_content(std::string n) : name(std::move(n)) {}
  TControl* control() override { return nullptr; }
  void update_state() override { g_log.push_back(name); }
};

class IdleOrderTest : public IdleStepTest {
protected:
  void SetUp() override {
    // Runs first because it creates the application that the lines below fill in.
    IdleStepTest::SetUp();
    services.add<c_plugin_events>(std::make_unique<logged_plugins>());
    services.add<c_ui_link>(std::make_unique<logged_ui>());
    // The layer window and a navigator window, as the application keeps them.
    app->layer_form = new TToolForm(nullptr);
    // layer_ctrl owns the content and main_panel only points to it, so the two are set together.
    app->layer_form->layer_ctrl = std::make_unique<logged_content>("layer panel");
    app->layer_form->main_panel = app->layer_form->layer_ctrl.get();
    app->navi_form = new TToolForm(nullptr);
    app->navi_form->navi_panel = std::make_unique<logged_content>("navigator panel");
    app->navi_form->main_panel = app->navi_form->navi_panel.get();
    // This order is the one in which the panels appear in the expected logs.
    app->tool_forms = {app->layer_form, app->navi_form};
    add_idle_handler(&handler);
    add_idle_control(&control);
    add_navi_ctrl(&navi);
    add_sub_view_ctrl(&sub);
    add_sub_view_ctrl(&windowless);
    windowless.window = false;
  }
  void TearDown() override {
    remove_idle_handler(&handler);
    remove_idle_control(&control);
    remove_navi_ctrl(&navi);
    remove_sub_view_ctrl(&sub);
    remove_sub_view_ctrl(&windowless);
    // The fake handlers and controls belong to this class and are destroyed before the base's
    // services. Removing the application now means it never outlives them.
    services.remove<c_paint_app>();
  }
  // A view of the picture (a new one for null) whose canvas view logs as name.
  logged_view* open(const std::string& name, Pic* p = nullptr) {
    // Without a picture a new one is made and handed to the application. With one, a further view
    // of the same picture is opened.
    if (!p) {
      p = new Pic(get_tile_mgr(), 16, 16);
      p->set_current_layer(p->layers->new_layer(0));
      app->add_picture(p);
    }
    app->open_view(p, true);
    auto* v = new logged_view(name, p);
    app->active_view->canvas_view = v;  // the handle owns it
    return v;
  }
  timed_handler handler{"handler", 0};
  timed_control control{"control", 0};
  logged_ctrl navi{"navigator"}, sub{"sub view"}, windowless{"windowless"};
};

TEST_F(IdleOrderTest, TheViewsOfTheActivePictureThenPluginsControlsHandlersAndWindowsShareOneBudget) {
  struct row {
    const char* name;
    int active_cost;  // budget the active view's first scan takes
    std::vector<std::string> log;
  };
  const std::vector<row> rows = {
      {"nothing spent",
       0,
       {"b 55", "a 55", "b 55", "plug-ins until 1055", "sub view 55", "navigator 55", "layer panel",
        "navigator panel", "handler", "control", "ui 55"}},
      // Once the budget is gone the other views and the navigators wait; the
      // sub views go by the deadline, the layer window's panel always, the
      // handlers by their own 10 ms.
      {"budget spent by the active view",
       60,
       {"b 55", "plug-ins until 1055", "sub view -5", "layer panel", "handler", "control", "ui -5"}},
  };
  // The view named other shows another picture and must stay out of the logs. b is opened last and
  // is the active view, while a shares its picture.
  logged_view* a = open("a");
  Pic* p = c_view_picture(app->active_view);
  open("other");
  logged_view* b = open("b", p);
  for (const row& r : rows) {
    g_log.clear();
    a->cost = 0;
    b->cost = r.active_cost;
    const bool done = step();
    // The active view is scanned first by itself and then again with the other views of its
    // picture, hence b, a, b. When b takes 60 of the 55, the rest see -5 and that second round
    // does not happen.
    EXPECT_EQ(g_log, r.log) << r.name;
    EXPECT_EQ(done, r.active_cost == 0) << r.name;
  }
}

TEST_F(IdleOrderTest, ClosedViewsAndPicturesWaitForARunningOperationToEnd) {
  open("a");
  Pic* p = c_view_picture(app->active_view);
  open("b");
  Pic* q = c_view_picture(app->active_view);
  // The first view is a, the only one on p, so closing it puts both the view and its picture up
  // for deletion.
  app->close_view(app->views[0]);
  q->operation_object = this;  // the active picture is busy
  g_log.clear();
  step();
  // Still waiting after a full step: while the active picture is busy, neither list is emptied.
  EXPECT_EQ(app->views_to_delete.size(), 1u);
  EXPECT_EQ(app->pictures_to_delete, (std::vector<Pic*>{p}));
  EXPECT_EQ(g_log, (std::vector<std::string>{}));  // nothing past the check runs
  q->operation_object = nullptr;
  step();
  EXPECT_TRUE(app->views_to_delete.empty());
  EXPECT_TRUE(app->pictures_to_delete.empty());
  // Only the closed view's picture is gone; the one still shown stays.
  EXPECT_EQ(app->pictures, (std::vector<Pic*>{q}));
}

TEST_F(IdleOrderTest, AnExceptionIsShownOnceAndTheNextStepStartsFromTheBeginning) {
  struct throwing_handler : c_idle_handler {
    int throws = 1;
    void run(int&, bool&) override {
      g_log.push_back("throwing");
      // The counter is lowered on each run, so the first run throws and the later ones do not.
      if (throws-- > 0) throw std::runtime_error("boom");
    }
  } thrower;
  // Taken out and added again so that the thrower stands in front; otherwise handler would already
  // have run when the exception comes.
  remove_idle_handler(&handler);
  add_idle_handler(&thrower);
  add_idle_handler(&handler);
  std::vector<std::string> shown;
  test_hooks().message_box = [&](const message_box_call& c) {
    shown.push_back(c.text);
    return 1;
  };
  // The step is run through Application here because its Idle catches the exception and shows it,
  // whereas a direct call to idle would let it out.
  Application->OnIdle = [this](TObject*, bool& done) { app->idle(done); };
  bool done = true;
  Application->Idle(done);
  EXPECT_EQ(shown.size(), 1u);
  // These run before the handlers in both steps, so they open both expected logs. No view is open,
  // hence no view entries.
  const std::vector<std::string> before = {"plug-ins until 1055", "sub view 55", "navigator 55", "layer panel",
                                           "navigator panel"};
  auto then = [&](std::vector<std::string> rest) {
    std::vector<std::string> all = before;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  // The exception cuts off the rest of the step: the second handler, the control and the ui call
  // are missing.
  EXPECT_EQ(g_log, then({"throwing"}));
  g_log.clear();
  Application->Idle(done);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(g_log, then({"throwing", "handler", "control", "ui 55"}));
  // Application outlives the test and the hook holds this fixture, so it is cleared before the
  // fixture goes.
  Application->OnIdle = nullptr;
  remove_idle_handler(&thrower);
}

}  // namespace
