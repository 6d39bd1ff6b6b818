// The settings owner: parameters from and to kv.cfg, the set operations, the
// look and binary settings, and what the brush code and the undo history read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../support/test_util.h"
#include "base/kvconfig.h"
#include "base/layout_config.h"
#include "base/services.h"
#include "base/tool_params.h"
#include "base/ui_config.h"
#include "brush/brush_engine.h"
#include "brush/brush_settings.h"
#include "commands/config.h"
#include "picture/undo_settings.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "platform/core/test_hooks.h"
#include "raster/services.h"
#include "raster/simd_level.h"

namespace {

using namespace paint;

class ConfigTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    std::filesystem::create_directories(dir.file("config"));
  }
  void TearDown() override { simd_level = default_simd_level(); }
  std::string kv_cfg() const { return kvtest::read_file(dir.file("config/kv.cfg")); }
  void write_kv_cfg(const std::string& text) const { kvtest::write_file(dir.file("config/kv.cfg"), text); }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

// A value other than the parameter's default, inside or beside its range.
int other_int(const c_i_param& p) { return p.def == p.max ? p.def - 1 : p.def + 1; }
double other_double(const c_d_param& p) { return p.def + 0.5; }

TEST_F(ConfigTest, EveryParameterStartsAtItsDefaultAndComesBackAfterTheExitWrote) {
  {
    c_services services;
    c_config* config = add_config_services(services);
    ASSERT_FALSE(config->i_params.empty());
    for (const auto& p : config->i_params) {
      EXPECT_EQ(*p->target, p->def) << p->id;
      config->set_param_double(p->id, other_int(*p));
    }
    for (const auto& p : config->d_params) {
      EXPECT_EQ(*p->target, p->def) << p->id;
      config->set_param_double(p->id, other_double(*p));
    }
    for (const auto& p : config->b_params) {
      EXPECT_EQ(*p->target, p->def) << p->id;
      config->set_param_bool(p->id, !p->def);
    }
    EXPECT_EQ(config->scroll_step, 100);
  }
  EXPECT_TRUE(std::filesystem::exists(dir.file("config/kv.cfg")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("config/layout.cfg")));

  c_services services;
  c_config* config = add_config_services(services);
  for (const auto& p : config->i_params) EXPECT_EQ(*p->target, other_int(*p)) << p->id;
  for (const auto& p : config->d_params) EXPECT_EQ(*p->target, other_double(*p)) << p->id;
  for (const auto& p : config->b_params) EXPECT_EQ(*p->target, !p->def) << p->id;
}

TEST_F(ConfigTest, RegisteredKindsRangesAndDefaults) {
  c_services services;
  c_config* c = add_config_services(services);
  struct int_case {
    int id, min, max, def, disp_max;
  };
  for (const int_case& k : {int_case{20001, 1, 30000, 800, 30000}, int_case{30003, 5, 50, 20, 50},
                            int_case{30011, -60000, 60000, 0, 60000}, int_case{30404, 0, 255, 200, 255},
                            int_case{30414, 0, 255, 200, 255}, int_case{30502, 1, 100, 4, 100},
                            int_case{30612, 0, 20, 15, 20}, int_case{10301, 0, 256, 256, 100},
                            int_case{10306, 0, 256, 1, 256}, int_case{10601, 0, 256, 256, 256},
                            int_case{30305, 120, 360, 150, 360}, int_case{30540, 10, 40, 10, 40}}) {
    c_i_param* p = c->find_i_param(k.id);
    ASSERT_NE(p, nullptr) << k.id;
    EXPECT_EQ(p->min, k.min) << k.id;
    EXPECT_EQ(p->max, k.max) << k.id;
    EXPECT_EQ(p->def, k.def) << k.id;
    EXPECT_EQ(p->disp_max, k.disp_max) << k.id;
  }
  EXPECT_EQ(c->find_i_param(30600)->def, default_simd_level());
  EXPECT_EQ(c->find_i_param(30600)->target, &simd_level);
  EXPECT_EQ(c->find_d_param(20003)->def, 72.0);
  EXPECT_EQ(c->find_d_param(20004)->def, 600.0);
  EXPECT_EQ(c->find_d_param(30520)->max, 800.0);
  struct bool_case {
    int id;
    bool def;
  };
  for (const bool_case& k : {bool_case{30403, true}, bool_case{30560, true}, bool_case{30571, false},
                             bool_case{30532, true}, bool_case{30407, true}, bool_case{30543, true},
                             bool_case{10305, false}, bool_case{30550, false}}) {
    ASSERT_NE(c->find_b_param(k.id), nullptr) << k.id;
    EXPECT_EQ(c->find_b_param(k.id)->def, k.def) << k.id;
  }
  EXPECT_EQ(c->find_b_param(30560)->label, "線消しゴム");
  // The pattern choices stay plain texts of the main store: registering them
  // would let the exit overwrite what the panels wrote there directly.
  EXPECT_EQ(c->find_s_param(10604), nullptr);
}

TEST_F(ConfigTest, SetOperationsTruncateTowardZeroAndRefuseUnknownIds) {
  c_services services;
  c_config* c = add_config_services(services);
  struct set_case {
    int id;
    double value;
    double expected;
  };
  for (const set_case& k : {set_case{30404, 12.9, 12}, set_case{30404, -3.9, -3}, set_case{30404, 3.9, 3},
                            set_case{30404, 1e12, 2147483647}, set_case{30404, NAN, 0},
                            set_case{20003, 96.5, 96.5}, set_case{30520, 1000, 1000}}) {
    c->set_param_double(k.id, k.value);
    double got = c->find_d_param(k.id) ? *c->find_d_param(k.id)->target : *c->find_i_param(k.id)->target;
    EXPECT_EQ(got, k.expected) << k.id << " " << k.value;
  }
  // Code that reads the main store sees the same value at once.
  c->set_param_double(30404, 12.9);
  EXPECT_EQ(get_config_file()->get_string("n30404", ""), "12");

  const std::size_t keys = get_config_file()->items().size();
  EXPECT_THROW(c->set_param_bool(30404, true), kv_error);   // an int parameter
  EXPECT_THROW(c->set_param_double(30560, 1), kv_error);    // a bool parameter
  EXPECT_THROW(c->set_param_double(99999, 1), kv_error);
  EXPECT_THROW(c->set_param_bool(99999, true), kv_error);
  EXPECT_EQ(*c->find_i_param(30404)->target, 12);
  EXPECT_EQ(get_config_file()->items().size(), keys);
}

TEST_F(ConfigTest, StoredValuesAreUsedAsTheyStand) {
  write_kv_cfg("n30404=300\r\nn30403=5\r\nn30405=abc\r\nn30571=1\r\n");
  debug_capture debug;
  {
    c_services services;
    c_config* c = add_config_services(services);
    EXPECT_EQ(*c->find_i_param(30404)->target, 300);  // beyond 255, kept
    EXPECT_TRUE(*c->find_b_param(30403)->target);
    EXPECT_TRUE(*c->find_b_param(30571)->target);
    EXPECT_EQ(*c->find_i_param(30405)->target, 20);  // no number: the default
    EXPECT_TRUE(debug.contains("n30405"));
  }
  std::string written = kv_cfg();
  EXPECT_NE(written.find("n30403=1\r\n"), std::string::npos);
  EXPECT_NE(written.find("n30404=300\r\n"), std::string::npos);
  EXPECT_NE(written.find("n30405=20\r\n"), std::string::npos);
}

TEST_F(ConfigTest, LookAndBinarySettingsAnswerTheirDefaultsUnlessAFileHasTheKey) {
  EXPECT_EQ(get_ui_config_int("slider_height", 20), 20);  // no settings owner at all
  kvtest::write_file(dir.file("config/ui.cfg"), "slider_height=25\r\nmenu_list_font_name=Sans\r\n");
  c_services services;
  add_config_services(services);
  EXPECT_EQ(get_ui_config_int("slider_height", 20), 25);
  EXPECT_EQ(get_ui_config_int("check_box_height", 17), 17);
  EXPECT_EQ(get_ui_config_string("menu_list_font_name", "MSゴシック"), "Sans");
  EXPECT_EQ(get_ui_config_string("group_font_name", "MSゴシック"), "MSゴシック");
  // No binary file: every reader gets its default.
  EXPECT_TRUE(get_kvconfig_bool("create_bak_file", true));
  EXPECT_FALSE(get_kvconfig_bool("create_thumbnail", false));
  EXPECT_EQ(get_kvconfig_int("thumbnail_size", 100), 100);
}

TEST_F(ConfigTest, BinarySettingsAreReadFromKvconfig) {
  std::filesystem::create_directories(dir.file("kvconfig"));
  {
    c_config_file bin;
    bin.set("create_bak_file", "0");
    bin.set("thumbnail_size", "64");
    bin.save_binary(dir.file("kvconfig/kvconfig.cfgb"));
  }
  c_services services;
  add_config_services(services);
  EXPECT_FALSE(get_kvconfig_bool("create_bak_file", true));
  EXPECT_EQ(get_kvconfig_int("thumbnail_size", 100), 64);
  EXPECT_TRUE(get_kvconfig_bool("create_preview", true));
}

TEST_F(ConfigTest, LayoutPresetStandsInForAMissingLayoutAndBecomesTheUsersLayout) {
  test_hooks().primary_screen = [] { return RECT{0, 0, 1920, 1080}; };
  kvtest::write_file(dir.file("config/layout1280.cfg"), "kvform[0].left=40\r\n");
  kvtest::write_file(dir.file("config/layout1024.cfg"), "kvform[0].left=20\r\n");
  {
    c_services services;
    add_config_services(services);
    EXPECT_EQ(get_layout_config_file()->get_int("kvform[0].left", 0), 40);
  }
  EXPECT_NE(kvtest::read_file(dir.file("config/layout.cfg")).find("kvform[0].left=40"), std::string::npos);

  // A small screen starts with an empty layout.
  std::filesystem::remove(dir.file("config/layout.cfg"));
  test_hooks().primary_screen = [] { return RECT{0, 0, 800, 600}; };
  c_services services;
  add_config_services(services);
  EXPECT_EQ(get_layout_config_file()->get_int("kvform[0].left", 0), 0);
}

TEST_F(ConfigTest, BrushCodeReadsItsSettingsThroughTheRegistry) {
  write_kv_cfg("n30520=700\r\nn30510=0\r\n");
  {
    c_services services;
    c_config* c = add_config_services(services);
    EXPECT_EQ(get_max_brush_size(), 700.0);
    EXPECT_FALSE(get_letter_repeat());
    c->set_param_double(30520, 600);
    c->set_param_double(30540, 25.7);
    c->set_param_bool(30640, true);
    EXPECT_EQ(get_max_brush_size(), 600.0);
    EXPECT_EQ(get_brush_set_count(), 25);
    EXPECT_TRUE(get_brush_sets_as_text());
  }
  // Gone with the settings owner: the defaults again.
  EXPECT_EQ(get_max_brush_size(), 400.0);
}

TEST_F(ConfigTest, LineEraserAndUndoLimitFollowTheirParameters) {
  write_kv_cfg("n30560=0\r\nn30003=30\r\n");
  {
    c_services services;
    add_raster_services(services);
    add_undo_services(services);
    BrushEngine* engine = services.add(std::make_unique<BrushEngine>());
    engine->line_eraser = true;
    c_config* c = add_config_services(services);
    EXPECT_FALSE(engine->line_eraser);
    EXPECT_EQ(get_undo_limit(), 30);
    c->set_param_bool(30560, true);
    EXPECT_TRUE(engine->line_eraser);
    c->set_param_double(30003, 12);
    EXPECT_EQ(get_undo_limit(), 12);
  }
}

TEST_F(ConfigTest, ExitWritesTheUndoLimitInEffect) {
  c_services services;
  add_raster_services(services);
  add_undo_services(services);
  {
    // The settings owner goes first, while the undo settings still live.
    auto config = std::make_unique<c_config>();
    config->load(services);
    get_undo_settings()->undo_limit = 40;
  }
  EXPECT_NE(kv_cfg().find("n30003=40\r\n"), std::string::npos);
}

}  // namespace
