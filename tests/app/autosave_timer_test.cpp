// The autosave check that opens every idle step, and the 200 ms timer that
// animates the selection outline, under the clock hook.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/paint_app.h"
#include "canvas/game_pad.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "base/files/stream.h"
#include "formats/psd_loader.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/core/streams.h"
#include "platform/gui/vcl/forms.h"
#include "raster/tiles/services.h"
#include "tools/tool_data.h"
#include "view/pic_view.h"
#include "canvas/canvas_view.h"
#include "canvas/view_handle.h"

namespace {

using namespace paint;
namespace fs = std::filesystem;

// The time the clock hook reports, in milliseconds. It outlives a single test, so SetUp puts it
// back to 1000 each time.
std::uint32_t g_now = 0;

// Runs the application on a clock the tests move by hand, so intervals of minutes pass at once and
// can be hit to the millisecond.
class AutosaveTimerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    g_now = 1000;
    test_hooks().program_folder = dir.path();
    test_hooks().clock = [] { return g_now; };
    test_hooks().debug_sink = [](std::string_view) {};
    registry = services.add(std::make_unique<c_param_registry>());
    // The autosave interval in minutes: 5 stands for 300000 ms on the clock, and 0 turns
    // autosaving off.
    registry->add_i_param(30610, "autosave", 0, 60, 0);
    app = add_app_services(services);
  }
  // Takes the application out explicitly, while the registry, the folder and the clock hook are
  // all still in place.
  void TearDown() override { services.remove<c_paint_app>(); }

  // Hands a new picture with one current layer to the application and opens a view on it. The
  // tests don't delete the picture. It starts out unmodified; they add a second layer to change
  // it.
  Pic* open_picture(const std::string& name) {
    auto* p = new Pic(get_tile_mgr(), 32, 24);
    p->name = name;
    p->set_current_layer(p->layers->new_layer(0));
    app->add_picture(p);
    app->open_view(p, false);
    return p;
  }
  std::string auto_save_file(const std::string& name) const { return dir.path() + "/auto_save/" + name; }
  // Runs one idle step, the place where the autosave check happens, and returns what the step left
  // in its done flag.
  bool step() {
    bool done = true;
    app->idle(done);
    return done;
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_param_registry* registry = nullptr;
  c_paint_app* app = nullptr;
};

TEST_F(AutosaveTimerTest, AModifiedPictureIsSavedOnlyAfterTheIntervalSinceItWasLastSeenSavedAndNeverWhileThePenHovers) {
  registry->set_param_double(30610, 5);
  Pic* p = open_picture("sketch.kvi");
  const std::string file = auto_save_file("auto_save_sketch.kvi.psd");
  step();  // seen saved at 1000
  p->new_layer(1);  // now modified
  p->get_layer(1)->name = "ink";

  struct row {
    const char* name;
    std::uint32_t now;
    bool proximity;
    bool saved;
  };
  // The rows share one picture and one file, so their order matters: once the file is written it
  // stays, and a row expecting none could not follow. The comparison is strict: 300000 ms after
  // 1000 is too early and 300001 is enough, unless the pen hovers.
  const std::vector<row> rows = {
      {"exactly five minutes is not yet more", 1000 + 300000, false, false},
      {"past the interval, pen in proximity", 1000 + 300001, true, false},
      {"past the interval", 1000 + 300001, false, true},
  };
  for (const row& r : rows) {
    g_now = r.now;
    app->active_view->get_canvas_view()->pen_in_proximity = r.proximity;
    step();
    EXPECT_EQ(fs::exists(file), r.saved) << r.name;
  }

  // The autosave opens with the picture's layers.
  auto in = std::make_unique<c_read_stream>(new TFileStream(file, fmOpenRead));
  std::unique_ptr<Pic> back(load_psd_picture(get_tile_mgr(), in.get()));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->get_layer_count(), 2);
  EXPECT_EQ(back->get_layer(1)->name, "ink");

  // The next one comes an interval after this one.
  fs::remove(file);
  // The save came at 301001, so 601001 is exactly one interval later and still too early. One
  // millisecond more brings the second file without a further edit, because an autosave does not
  // make the picture count as saved.
  g_now += 300000;
  step();
  EXPECT_FALSE(fs::exists(file));
  g_now += 1;
  step();
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(AutosaveTimerTest, NamesKeepThePsdExtensionOnceAndNothingIsWrittenWhenOff) {
  struct row {
    const char* picture;
    const char* file;
  };
  // The prefix goes in front of the whole name, and .psd is added unless the name already ends in
  // it in either letter case. An empty name leaves out the joining underscore.
  const std::vector<row> rows = {
      {"sketch.kvi", "auto_save_sketch.kvi.psd"},
      {"x.PSD", "auto_save_x.PSD"},
      {"", "auto_save.psd"},
  };
  registry->set_param_double(30610, 1);
  for (const row& r : rows) {
    Pic* p = open_picture(r.picture);
    p->new_layer(1);
    g_now += 60001;
    app->auto_save(p);
    EXPECT_TRUE(fs::exists(auto_save_file(r.file))) << r.picture;
  }
  // Exactly one file for each row, so no temporary file is left beside the finished ones.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() + "/auto_save"), fs::directory_iterator()), 3);

  // Off, or while an operation runs: nothing.
  fs::remove_all(dir.path() + "/auto_save");
  Pic* p = app->pictures.back();
  // Ten minutes against an interval of one, so time cannot be the reason that nothing is written.
  g_now += 600000;
  // A non-null pointer is what marks a running operation, so the test itself serves as one. It is
  // cleared again straight after the call.
  p->operation_object = this;
  app->auto_save(p);
  p->operation_object = nullptr;
  registry->set_param_double(30610, 0);
  app->auto_save(p);
  app->auto_save(nullptr);
  EXPECT_FALSE(fs::exists(dir.path() + "/auto_save"));
}

// While a free transform is open its lifted pixels are outside the layer:
// the autosave waits for the commit, then comes at the next step.
TEST_F(AutosaveTimerTest, NothingIsSavedWhileAFreeTransformIsOpen) {
  // Counts its idle calls, which proves that both steps reached the open transform rather than
  // ending early.
  struct transform_stub : c_running_transform {
    int steps = 0;
    void idle_update(bool&) override { ++steps; }
  } transform;
  registry->set_param_double(30610, 1);
  Pic* p = open_picture("t.psd");
  p->new_layer(1);
  const std::string file = auto_save_file("auto_save_t.psd");
  app->running_transform = &transform;
  g_now += 60001;
  step();
  g_now += 60001;
  step();
  EXPECT_EQ(transform.steps, 2);
  EXPECT_FALSE(fs::exists(file));
  // The clock is not moved before the next step: the refused saves did not restart the interval,
  // so the file comes at once. The application holds a bare pointer to this stack object, so it
  // also has to be cleared before the test ends.
  app->running_transform = nullptr;
  step();
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(AutosaveTimerTest, AFileThatCannotBeWrittenLeavesTheOlderAutosaveAndTriesAgainAnIntervalLater) {
  registry->set_param_double(30610, 1);
  Pic* p = open_picture("a.psd");
  p->new_layer(1);
  fs::create_directories(dir.path() + "/auto_save");
  kvtest::write_file(auto_save_file("auto_save_a.psd"), "older");
  // The new file is written beside the old one first; the disk takes none of
  // it (full).
  test_hooks().fail_file_step = [](file_step step, std::string_view path) {
    return step == file_step::write && path.find("auto_save_a.psd.") != std::string_view::npos;
  };

  g_now += 60001;
  EXPECT_ANY_THROW(step());
  EXPECT_EQ(kvtest::read_file(auto_save_file("auto_save_a.psd")), "older");
  EXPECT_EQ(kvtest::save_temp_files(dir.path() + "/auto_save"), std::vector<std::string>{});
  // The program goes on; the next try waits for the interval.
  test_hooks().fail_file_step = nullptr;
  // Writing works again, but the clock has not moved since the failure. The older content
  // therefore shows that no new try was made: a failed save restarts the interval just as a
  // successful one does.
  EXPECT_NO_THROW(step());
  EXPECT_EQ(kvtest::read_file(auto_save_file("auto_save_a.psd")), "older");
  g_now += 60001;
  step();
  EXPECT_NE(kvtest::read_file(auto_save_file("auto_save_a.psd")), "older");
}

TEST_F(AutosaveTimerTest, TheTimerAdvancesTheStampOnlyWithASelectionAndRestartsAFinishedBand) {
  Pic* p = open_picture("p");
  PicView* view = app->active_view->get_canvas_view();
  // The band counts as finished once its row reaches this height.
  view->client_height = 300;

  struct row {
    const char* name;
    bool selection;
    int tool_id;
    bool operation;
    bool pad_moving;
    int band_before;
    int band_after;
    int stamp_step;
  };
  // The stamp moves by one only with a selection, a tool other than the selection tool, no
  // operation and a still game pad. Then a band at 300 or 400 goes back to 0, while one at 100 is
  // left where it is, as the timer only restarts the band and does not advance it.
  const std::vector<row> rows = {
      {"no selection", false, 2, false, false, 300, 300, 0},
      {"finished band restarts", true, 2, false, false, 300, 0, 1},
      {"band past the bottom restarts", true, 2, false, false, 400, 0, 1},
      {"running band goes on", true, 2, false, false, 100, 100, 1},
      {"selection tool", true, 5, false, false, 300, 300, 0},
      {"operation running", true, 2, true, false, 300, 300, 0},
      {"game pad moving the view", true, 2, false, true, 300, 300, 0},
  };
  for (const row& r : rows) {
    p->has_selection = r.selection;
    view->tool_id = int16_t(r.tool_id);
    p->operation_object = r.operation ? this : nullptr;
    set_game_pad_in_motion(r.pad_moving);
    view->outline_band_row = r.band_before;
    // Read again for every row, since the stamp keeps counting from one row to the next.
    const int stamp = app->redraw_stamp;
    app->on_timer(nullptr);
    EXPECT_EQ(view->outline_band_row, r.band_after) << r.name;
    EXPECT_EQ(app->redraw_stamp, stamp + r.stamp_step) << r.name;
  }
  p->operation_object = nullptr;
  // This flag is not part of the fixture, so left on it would carry over into later tests.
  set_game_pad_in_motion(false);

  // Without an active view the timer does nothing.
  app->set_active_view(nullptr);
  const int stamp = app->redraw_stamp;
  app->on_timer(nullptr);
  EXPECT_EQ(app->redraw_stamp, stamp);
}

}  // namespace
