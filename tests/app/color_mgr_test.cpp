// The colour manager: slots and their settings, the link between the slots,
// the grey rule, the gradient, and the order in which listeners and plug-ins
// hear of changes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services/color_mgr.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "picture/ports/plugin_notify.h"
#include "platform/gui/vcl/graphics.h"

namespace {

using namespace paint;

using log_t = std::vector<std::string>;

// Shares one log with the plug-in recorder, so the entries show who was told first and not only
// what each one heard.
struct recording_listener : ColorListener {
  explicit recording_listener(log_t& log) : log(log) {}
  log_t& log;
  void color_changed(RgbHsv c, int slot) override {
    log.push_back("color " + std::to_string(slot) + " h" + std::to_string(c.hsv.h) + " s" +
                  std::to_string(c.hsv.s) + " v" + std::to_string(c.hsv.v));
  }
  void transparent_changed() override { log.push_back("transparent"); }
  void layer_mask_color_changed() override { log.push_back("mask"); }
};

struct recording_plugins : c_plugin_events {
  explicit recording_plugins(log_t& log) : log(log) {}
  log_t& log;
  void color_changed(int slot) override { log.push_back("plugin color " + std::to_string(slot)); }
  // The kinds seen in the expected logs are 1 for a slot selection, 2 for transparent mode and 3
  // for the mask grey.
  void color_state_changed(int kind) override { log.push_back("plugin state " + std::to_string(kind)); }
};

// The settings and the recording plug-ins are services from the start, while the manager comes
// later through make(), so that a test can change the settings first or do without a manager.
class ColorMgrTest : public ::testing::Test {
protected:
  ColorMgrTest() {
    config = services.add(std::make_unique<c_main_config>());
    services.add<c_plugin_events>(std::make_unique<recording_plugins>(log));
  }
  // The manager as the application makes it, reading the settings as they stand.
  ColorMgr& make() {
    // Registered under its interface type, which is how the free functions find it. The cast below
    // is sound because the object was made right here as a ColorMgr.
    mgr = services.add<c_color_mgr>(std::make_unique<ColorMgr>());
    auto* m = static_cast<ColorMgr*>(mgr);
    // Added after construction, so the log never holds anything from the manager's own start.
    m->add_listener(&listener);
    return *m;
  }
  // Each case reads its own settings, not what the last manager stored.
  c_main_config* fresh_settings() {
    // The manager has to go first: its destructor stores the slots, the index and the grey, and
    // needs the settings to be there still. Removing them the other way round would leave it
    // nothing to write to.
    services.remove<c_color_mgr>();
    services.remove<c_main_config>();
    return config = services.add(std::make_unique<c_main_config>());
  }
  std::string hsv_of(const Hsv& h) {
    return "h" + std::to_string(h.h) + " s" + std::to_string(h.s) + " v" + std::to_string(h.v);
  }

  c_services services;
  c_main_config* config = nullptr;
  c_color_mgr* mgr = nullptr;
  log_t log;
  recording_listener listener{log};
};

TEST_F(ColorMgrTest, SettingsAreReadCheckedAndStoredBack) {
  struct row {
    const char* what;
    std::vector<std::pair<const char*, int>> stored;
    Hsv slot0, slot1;
    int index;
    int mask;
  };
  // An index is clamped to the two slots, so 7 becomes 1 and -3 becomes 0, whereas a hue wraps
  // round the circle: 400 gives 40 and -30 gives 330. Parts that are not stored keep their
  // defaults, which is why slot 1 still has value 255 beside its stored hue and saturation.
  const row rows[] = {
      {"no settings", {}, Hsv(0, 0, 0), Hsv(0, 0, 255), 0, 255},
      {"index past the slots", {{"color_index", 7}}, Hsv(0, 0, 0), Hsv(0, 0, 255), 1, 255},
      {"negative index", {{"color_index", -3}}, Hsv(0, 0, 0), Hsv(0, 0, 255), 0, 255},
      {"hue past a turn", {{"color[0].h", 400}, {"color[0].s", 255}, {"color[0].v", 255}}, Hsv(40, 255, 255),
       Hsv(0, 0, 255), 0, 255},
      {"negative hue", {{"color[1].h", -30}, {"color[1].s", 10}}, Hsv(0, 0, 0), Hsv(330, 10, 255), 0, 255},
      {"mask grey", {{"layer_mask_color", 40}}, Hsv(0, 0, 0), Hsv(0, 0, 255), 0, 40},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    c_main_config* cfg = fresh_settings();
    // Must come before the manager is made, since it reads the settings in its constructor.
    for (const auto& [key, value] : r.stored) cfg->set_int(key, value);
    {
      // Lives in a block of its own, so that its destructor has stored everything before the
      // settings are checked below.
      ColorMgr m;
      EXPECT_EQ(hsv_of(m.get_hsv_at(0)), hsv_of(r.slot0));
      EXPECT_EQ(hsv_of(m.get_hsv_at(1)), hsv_of(r.slot1));
      // The RGB form comes from the HSV.
      const Rgb rgb1 = hsv_to_rgb_exact(r.slot1);
      EXPECT_EQ(m.get_color_at(1).g, rgb1.g);
      EXPECT_EQ(m.get_color_index(), r.index);
      EXPECT_EQ(m.get_layer_mask_color(), r.mask);
      EXPECT_FALSE(m.is_transparent_color());
      m.set_hsv_at(0, Hsv(200, 100, 50));
      m.set_layer_mask_color(9);
    }
    // The destructor leaves the slots, the index and the grey in the settings.
    EXPECT_EQ(cfg->get_int("color[0].h", -1), 200);
    EXPECT_EQ(cfg->get_int("color[0].s", -1), 100);
    EXPECT_EQ(cfg->get_int("color[0].v", -1), 50);
    EXPECT_EQ(cfg->get_int("color[1].v", -1), r.slot1.v);
    // The checked index is what gets stored: a setting of 7 is written back as 1.
    EXPECT_EQ(cfg->get_int("color_index", -1), r.index);
    EXPECT_EQ(cfg->get_int("layer_mask_color", -1), 9);
  }
}

// Each case starts from the defaults (black current in slot 0, white in slot
// 1), runs its setup, then the change; the log shows who heard what, in order.
TEST_F(ColorMgrTest, ChangesReachListenersThenPluginsInOrder) {
  // Builds a setup step that puts both slots in place while they are still unlinked and links them
  // last. The differences between the slots are the ones in force when the link goes on, so
  // linking earlier would let the second setter move the first slot.
  const auto linked = [](Hsv current, Hsv other) {
    // Captures by value, because the returned function runs long after the two arguments are gone.
    return [=](ColorMgr& m) {
      m.set_hsv_at(1, other);
      m.set_hsv_at(0, current);
      m.set_link(true);
    };
  };
  const auto nothing = [](ColorMgr&) {};
  struct row {
    const char* what;
    std::function<void(ColorMgr&)> setup, act;
    log_t expected;
    std::string slot0, slot1;
    int index;
  };
  // With a link, the other slot is worked out and reported before the current one. Current 40 and
  // other 10 differ by 30, so a new hue of 10 gives 10 - 30 = -20, wrapped to 340. Saturation
  // clamps instead: 60 and 10 differ by 50, and 20 - 50 ends at 0. With link_h off, the other hue
  // stays at 10 while saturation, with a difference of 0, follows to 110.
  const row rows[] = {
      {"unlinked: only the current slot", nothing, [](ColorMgr& m) { m.set_select_hsv(Hsv(10, 100, 200)); },
       {"color 0 h10 s100 v200", "plugin color 0"}, "h10 s100 v200", "h0 s0 v255", 0},
      {"linked hue wraps: 10 with a difference of 30", linked(Hsv(40, 100, 200), Hsv(10, 100, 200)),
       [](ColorMgr& m) { m.set_select_hsv(Hsv(10, 100, 200)); },
       {"color 1 h340 s100 v200", "plugin color 1", "color 0 h10 s100 v200", "plugin color 0"}, "h10 s100 v200",
       "h340 s100 v200", 0},
      {"linked saturation clamps at 0", linked(Hsv(0, 60, 200), Hsv(0, 10, 200)),
       [](ColorMgr& m) { m.set_select_hsv(Hsv(0, 20, 200)); },
       {"color 1 h0 s0 v200", "plugin color 1", "color 0 h0 s20 v200", "plugin color 0"}, "h0 s20 v200",
       "h0 s0 v200", 0},
      {"unlinked hue keeps the other's", [&](ColorMgr& m) { linked(Hsv(40, 100, 200), Hsv(10, 100, 200))(m); m.link_h = false; },
       [](ColorMgr& m) { m.set_select_hsv(Hsv(90, 110, 200)); },
       {"color 1 h10 s110 v200", "plugin color 1", "color 0 h90 s110 v200", "plugin color 0"}, "h90 s110 v200",
       "h10 s110 v200", 0},
      {"setting the other slot takes no link step", linked(Hsv(40, 100, 200), Hsv(10, 100, 200)),
       [](ColorMgr& m) { m.set_hsv_at(1, Hsv(5, 5, 5)); }, {"color 1 h5 s5 v5", "plugin color 1"}, "h40 s100 v200",
       "h5 s5 v5", 0},
      {"swapping slots negates the differences", linked(Hsv(40, 100, 200), Hsv(10, 100, 200)),
       [](ColorMgr& m) {
         // Slot 1 becomes the current one, so the difference of 30 turns into -30, and a new hue
         // of 100 puts slot 0 at 100 + 30 = 130.
         m.set_color_index(1);
         m.set_select_hsv(Hsv(100, 100, 200));
       },
       {"color 1 h10 s100 v200", "plugin state 1", "color 0 h130 s100 v200", "plugin color 0",
        "color 1 h100 s100 v200", "plugin color 1"},
       "h130 s100 v200", "h100 s100 v200", 1},
      {"slot 2 is ignored", nothing, [](ColorMgr& m) { m.set_color_index(2); }, {}, "h0 s0 v0", "h0 s0 v255", 0},
      {"selecting the current slot still tells", nothing, [](ColorMgr& m) { m.set_color_index(0); },
       {"color 0 h0 s0 v0", "plugin state 1"}, "h0 s0 v0", "h0 s0 v255", 0},
      {"grey keeps the other slot's hue", [](ColorMgr& m) { m.set_hsv_at(1, Hsv(200, 50, 50)); },
       [](ColorMgr& m) { m.set_back_color(Rgb(128, 128, 128)); }, {"color 1 h200 s0 v128", "plugin color 1"},
       "h0 s0 v0", "h200 s0 v128", 0},
      {"grey through the free setter too", [](ColorMgr& m) { m.set_hsv_at(1, Hsv(200, 50, 50)); },
       [](ColorMgr&) { set_back_color(Rgb(128, 128, 128)); }, {"color 1 h200 s0 v128", "plugin color 1"},
       "h0 s0 v0", "h200 s0 v128", 0},
      {"the plain other-slot setter has no grey rule", [](ColorMgr& m) { m.set_hsv_at(1, Hsv(200, 50, 50)); },
       [](ColorMgr& m) { m.set_back_rgb(Rgb(128, 128, 128)); }, {"color 1 h0 s0 v128", "plugin color 1"},
       "h0 s0 v0", "h0 s0 v128", 0},
      {"a colour change ends transparent mode", nothing,
       [](ColorMgr& m) {
         m.set_transparent(true);
         // Repeating the same state is silent, so the log has a single pair of entries for both
         // calls. The colour set next is reported first, and the end of transparent mode only
         // after it.
         m.set_transparent(true);
         m.set_select_hsv(Hsv(0, 0, 0));
       },
       {"transparent", "plugin state 2", "color 0 h0 s0 v0", "plugin color 0", "transparent", "plugin state 2"},
       "h0 s0 v0", "h0 s0 v255", 0},
      {"the same mask grey still ends transparent mode", nothing,
       [](ColorMgr& m) {
         m.set_transparent(true);
         // 255 is already the grey, so no mask entry appears, but transparent mode still ends. The
         // 7 that follows is a real change and is reported.
         m.set_layer_mask_color(255);
         m.set_layer_mask_color(7);
       },
       {"transparent", "plugin state 2", "transparent", "plugin state 2", "mask", "plugin state 3"}, "h0 s0 v0",
       "h0 s0 v255", 0},
      {"toggling selects the other slot", nothing, [](ColorMgr&) { toggle_color_index(); },
       {"color 1 h0 s0 v255", "plugin state 1"}, "h0 s0 v0", "h0 s0 v255", 1},
      {"default colours: white in slot 1, black current in 0", [](ColorMgr& m) {
         // Colours other than the defaults make the steps visible: the reset selects slot 1, which
         // reports its old colour, sets it to white, and then does the same with slot 0 and black,
         // leaving slot 0 current.
         m.set_hsv_at(0, Hsv(10, 10, 10));
         m.set_hsv_at(1, Hsv(20, 20, 20));
       },
       [](ColorMgr&) { reset_default_colors(); },
       {"color 1 h20 s20 v20", "plugin state 1", "color 1 h0 s0 v255", "plugin color 1", "color 0 h10 s10 v10",
        "plugin state 1", "color 0 h0 s0 v0", "plugin color 0"},
       "h0 s0 v0", "h0 s0 v255", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    fresh_settings();
    ColorMgr& m = make();
    r.setup(m);
    // Drops what the setup reported, so the comparison covers the change alone.
    log.clear();
    r.act(m);
    EXPECT_EQ(log, r.expected);
    EXPECT_EQ(hsv_of(m.get_hsv_at(0)), r.slot0);
    EXPECT_EQ(hsv_of(m.get_hsv_at(1)), r.slot1);
    EXPECT_EQ(m.get_color_index(), r.index);
    EXPECT_FALSE(m.is_transparent_color());
  }
}

TEST_F(ColorMgrTest, GradientRunsFromTheOtherColourToTheCurrentOne) {
  ColorMgr& m = make();
  EXPECT_EQ(get_mix_table().entry[0].r, 255 * 256);  // black current over white
  // Switching slots turns the gradient at once, before any colour changes.
  m.set_color_index(1);  // white current over black
  // Held by reference through the change further down: the manager refills the same table, so the
  // new values show up here without asking again.
  const c_mix_table& g = get_mix_table();
  EXPECT_EQ(g.entry[0].r, 0);
  // Half way between 0 and 255 in 8-bit fixed point: 255 * 128 = 32640.
  EXPECT_EQ(g.entry[128].r, 32640);
  EXPECT_EQ(g.entry[128].b, 32640);
  m.set_back_rgb(Rgb(10, 20, 30));  // rebuilt on every change
  EXPECT_EQ(g.entry[0].r, 10 * 256);
  EXPECT_EQ(g.entry[0].g, 20 * 256);
  EXPECT_EQ(g.entry[0].b, 30 * 256);
  // The last entry still holds one part in 256 of the other colour: 10 * 1 + 255 * 255 = 65035.
  EXPECT_EQ(g.entry[255].r, (10 * 256 + 255 * 255 * 256) >> 8);
}

TEST_F(ColorMgrTest, ListenersLeaveAndFreeFunctionsNeedNoManager) {
  // Without a manager the free functions do nothing and answer the defaults.
  set_select_color_if_any(Rgb(1, 2, 3));
  toggle_color_index();
  reset_default_colors();
  EXPECT_EQ(get_app_color_mgr(), nullptr);
  EXPECT_TRUE(log.empty());

  ColorMgr& m = make();
  m.remove_listener(&listener);
  log.clear();
  // Black is already the current colour, and the plug-ins are told all the same. The removed
  // listener adds nothing.
  set_select_color_if_any(Rgb(0, 0, 0));
  EXPECT_EQ(log, (log_t{"plugin color 0"}));
}

TEST(ColorConversions, GreyAndSystemColours) {
  struct row {
    uint32_t packed;
    int grey;
  };
  // The lowest byte is red and the highest is blue. White must reach 255 although the three pure
  // colours add up to only 76 + 149 + 28 = 253, so rounding each channel down before adding would
  // not pass.
  for (const row& r : {row{0xFFFFFF, 255}, row{0x0000FF, 76}, row{0x00FF00, 149}, row{0xFF0000, 28}, row{0, 0}})
    EXPECT_EQ(rgb_to_gray(r.packed), r.grey) << std::hex << r.packed;
  // A system colour is an index into the system's table and not a packed RGB value, so it has to
  // be looked up before its bytes mean anything.
  const Rgb face = rgb_from_tcolor(clBtnFace);
  EXPECT_EQ(face.r, 240);
  EXPECT_EQ(face.b, 240);
  const Rgb red = rgb_from_tcolor(0x0000FF);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.b, 0);
  // Made on the stack with no services about, so it also shows that a manager can start and end
  // without any settings.
  ColorMgr m;  // fills the button face once it exists
  EXPECT_EQ(button_face_color.g, 240);
}

}  // namespace
