// The services the picture reaches outside itself: plug-in notifications and
// view values. Until the plug-in host and the views add theirs, calls do
// nothing and the "no view" values come back.
#include <string>
#include <vector>

#include "picture/ports/plugin_notify.h"
#include "picture/ports/view_values.h"
#include "picture_fixture.h"

namespace paint {
namespace {

using NeighbourServicesTest = PictureTest;

struct RecordingPlugins : c_plugin_events {
  void layer_changed(int id, int code) override {
    log.push_back("layer " + std::to_string(id) + " " + std::to_string(code));
  }
  void current_layer_changed(int n, int p) override {
    log.push_back("current " + std::to_string(n) + " " + std::to_string(p));
  }
  void sub_current_layer_changed(int n, int p) override {
    log.push_back("sub " + std::to_string(n) + " " + std::to_string(p));
  }
  void folder_state_changed(int id) override { log.push_back("folder " + std::to_string(id)); }
  void brush_changed(c_brush* b, int16_t code) override {
    log.push_back(std::string(b ? "brush " : "none ") + std::to_string(code));
  }
  std::vector<std::string> log;
};

// Gives each notification its own id, so a call forwarded to the wrong callback shows up in the
// log.
void notify_all() {
  notify_plugins_layer_changed(3, 16);
  notify_plugins_current_layer_changed(4, -1);
  notify_plugins_sub_current_layer_changed(5, 4);
  notify_plugins_folder_state_changed(6);
  notify_plugins_brush_changed(nullptr, 7);
}

TEST_F(NeighbourServicesTest, PluginNotificationsReachTheHostOnlyWhenThereIsOne) {
  notify_all();  // no plug-in host: nothing happens
  // The service list takes over the object; this plain pointer serves for reading the log
  // afterwards.
  RecordingPlugins* plugins = static_cast<RecordingPlugins*>(
      services.add<c_plugin_events>(std::make_unique<RecordingPlugins>()));
  notify_all();
  // Five entries after two rounds: nothing from the first round was kept for a later host. The
  // null brush gives "none 7".
  EXPECT_EQ(plugins->log, (std::vector<std::string>{"layer 3 16", "current 4 -1", "sub 5 4",
                                                    "folder 6", "none 7"}));
}

TEST_F(NeighbourServicesTest, ViewValuesWithoutViews) {
  // Starts away from zero, so the getter must write the point rather than leave it.
  c_dpoint p(3, 4);
  EXPECT_EQ(view_get_angle(nullptr), 0.0);
  EXPECT_FALSE(view_get_mirror(nullptr));
  get_symmetry_center(p);
  EXPECT_EQ(p.x, 0.0);
  EXPECT_EQ(p.y, 0.0);
  p = c_dpoint(3, 4);
  get_mirror_axis_point(p);
  // An untouched point would give 3 + 4 = 7.
  EXPECT_EQ(p.x + p.y, 0.0);
  EXPECT_EQ(get_mirror_axis_angle(), 0.0);
}

TEST_F(NeighbourServicesTest, ViewValuesFromTheViews) {
  struct Views : c_view_values {
    double angle(PicView*) override { return 0.5; }
    bool mirror(PicView*) override { return true; }
    c_dpoint symmetry_center() override { return c_dpoint(10, 20); }
    c_dpoint mirror_axis_point() override { return c_dpoint(1, 2); }
    double mirror_axis_angle() override { return 1.5; }
  };
  services.add<c_view_values>(std::make_unique<Views>());
  c_dpoint p;
  EXPECT_EQ(view_get_angle(nullptr), 0.5);
  EXPECT_TRUE(view_get_mirror(nullptr));
  get_symmetry_center(p);
  EXPECT_EQ(p.y, 20.0);
  get_mirror_axis_point(p);
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(get_mirror_axis_angle(), 1.5);
}

}  // namespace
}  // namespace paint
