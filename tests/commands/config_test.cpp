// The settings owner: a first start, the parameters from and to kv.cfg, the set
// operations, what the readers below the commands see, the layout presets, the
// undo limit, the binary and look settings, and the exit's writes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "base/files/stale_temps.h"
#include "base/settings/kvconfig.h"
#include "base/settings/layout_config.h"
#include "base/settings/param_table.h"
#include "base/settings/save_options.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "base/settings/ui_config.h"
#include "brush/engine/brush_engine.h"
#include "brush/brush_settings.h"
#include "brush/fill/fill_options.h"
#include "commands/config.h"
#include "picture/undo/undo_settings.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "platform/core/paths.h"
#include "platform/core/test_hooks.h"
#include "raster/tiles/services.h"
#include "raster/simd_level.h"

namespace {

using namespace paint;

// Each test gets its own temporary program folder, so a start finds just the files the test wrote.
// A start is add_config_services on a c_services, and the exit is that c_services going out of
// scope. This is why many tests put the first run in an inner block and read the files or start
// again after it.
class ConfigTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    // A fixed screen keeps the defaults taken from the screen size the same on every machine;
    // without it the checks for 1920 and 1080 would depend on the monitor.
    test_hooks().primary_screen = [] { return RECT{0, 0, 1920, 1080}; };
    // Answers at once so that a reported error cannot stop the run waiting for a click. The calls
    // still land in message_box_log, which a test below counts.
    test_hooks().message_box = [](const message_box_call&) { return 1; };
  }
  // Parameter 30600 is bound straight to this global, so a test that changes every parameter
  // changes it for the whole process. Without the reset, later tests would run at another level.
  void TearDown() override { simd_level = default_simd_level(); }

  std::string file(const std::string& name) const { return dir.file(name); }
  std::string read(const std::string& name) const { return kvtest::read_file(file(name)); }
  // The config and kvconfig folders do not exist in a fresh temporary folder, so the parents are
  // made before the file is written.
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
    kvtest::write_file(file(name), text);
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

// The value of a parameter of any kind, as a double.
double value_of(const c_config& c, int id) {
  // The kinds are tried in turn, since each has its own lookup that answers null for an id of
  // another kind. String parameters are not covered. An unknown id fails the test and gives NAN,
  // which equals nothing, so the caller's comparison fails too.
  if (c_i_param* p = c.find_i_param(id)) return *p->target;
  if (c_d_param* p = c.find_d_param(id)) return *p->target;
  if (c_b_param* p = c.find_b_param(id)) return *p->target;
  ADD_FAILURE() << "no parameter " << id;
  return NAN;
}

TEST_F(ConfigTest, AFirstStartHoldsEveryDefaultAndTheExitWritesItsFiles) {
  {
    c_services services;
    add_raster_services(services);
    add_undo_services(services);
    c_config* c = add_config_services(services);
    // With no kv.cfg in the folder nothing overrides the table, so every target must equal its own
    // default. The id is printed because the loop alone would not tell which one differs.
    for (const auto& p : c->i_params) EXPECT_EQ(*p->target, p->def) << p->id;
    for (const auto& p : c->d_params) EXPECT_EQ(*p->target, p->def) << p->id;
    for (const auto& p : c->b_params) EXPECT_EQ(*p->target, p->def) << p->id;
    for (const auto& p : c->s_params) EXPECT_EQ(*p->target, p->def) << p->id;
    EXPECT_EQ(value_of(*c, 30003), 20);
    EXPECT_EQ(get_undo_limit(), 20);
    EXPECT_EQ(value_of(*c, 10104), 32);
    EXPECT_EQ(value_of(*c, 20003), 72.0);
    // The notebook page defaults to the screen; the SIMD level is the blend
    // loops' own variable.
    EXPECT_EQ(value_of(*c, 30410), 1920);
    EXPECT_EQ(value_of(*c, 30411), 1080);
    EXPECT_EQ(value_of(*c, 30418), 1080);
    // The addresses are compared, not the values: a set operation has to reach the blend loops'
    // variable itself, not a copy of it.
    EXPECT_EQ(c->find_i_param(30600)->target, &simd_level);
    EXPECT_EQ(simd_level, default_simd_level());
    EXPECT_EQ(c->scroll_step, 100);
    EXPECT_EQ(get_scroll_step(), 100);
    EXPECT_FALSE(get_dev_mode());
    ASSERT_NE(c->cmd_info_list, nullptr);
    // An exact count, so adding or removing an entry of the command list means changing this
    // number too.
    EXPECT_EQ(c->cmd_info_list->entries.size(), 176u);
    EXPECT_EQ(c->config2->layer_opacity_display, 0);
  }
  // The exit writes a layout file even though no layout was read or set, and the next start will
  // then find it.
  EXPECT_TRUE(std::filesystem::exists(file("config/layout.cfg")));
  EXPECT_EQ(read("config/config2.cfg"), "layer_opacity_display=0\r\n");
  // The file in key order, bytes as they compare: the wand's and the bucket's
  // options, then the new canvas.
  const std::string kv = read("config/kv.cfg");
  // Compared from the first byte, so a key sorting before n10101 would break it. That also shows
  // that a first start writes no dev_mode line. Flags are written as 0 or 1 among the numbers, and
  // ids that are not in the table, such as 10108, leave a gap.
  const std::string golden =
      "n10101=1\r\nn10102=1\r\nn10103=0\r\nn10104=32\r\nn10105=30\r\nn10106=0\r\nn10107=1\r\n"
      "n10109=0\r\nn10110=10\r\nn10111=0\r\nn10112=0\r\n"
      "n10201=1\r\nn10202=1\r\nn10203=0\r\nn10204=32\r\nn10205=256\r\nn10206=1\r\nn10207=30\r\n"
      "n10208=0\r\nn10210=0\r\nn10211=0\r\n";
  EXPECT_EQ(kv.substr(0, golden.size()), golden);
  // 20003 is a double, yet 72.0 is written without a decimal point.
  EXPECT_NE(kv.find("n20001=800\r\nn20002=800\r\nn20003=72\r\nn20004=600\r\n"), std::string::npos);
  EXPECT_NE(kv.find("n30002=20\r\nn30003=20\r\n"), std::string::npos);
  // An empty string parameter still gets its line, with nothing after the equals sign.
  EXPECT_NE(kv.find("n30440=\r\n"), std::string::npos);
  EXPECT_NE(kv.find("n30631=1\r\n"), std::string::npos);
}

// Every parameter is moved off its default before the first exit, so one that is not written, or
// not read back, shows up as its default at the second start.
TEST_F(ConfigTest, EveryParameterComesBackAtTheNextStart) {
  {
    c_services services;
    c_config* c = add_config_services(services);
    // A default that already sits at its maximum goes down by one instead of up, because a stored
    // value above the range would be pulled back at the next start and the comparison would fail.
    for (const auto& p : c->i_params) c->set_param_double(p->id, p->def == p->max ? p->def - 1 : p->def + 1);
    // The added half makes a writer or reader that drops the decimals fail.
    for (const auto& p : c->d_params) c->set_param_double(p->id, p->def + 0.5);
    for (const auto& p : c->b_params) c->set_param_bool(p->id, !p->def);
    *c->find_s_param(30440)->target = "wav";
    // This value lives in config2.cfg, not in kv.cfg, so the round trip covers that file as well.
    c->config2->layer_opacity_display = 2;
  }
  c_services services;
  c_config* c = add_config_services(services);
  // Must stay the same rule as in the first block, since the expected values are worked out again
  // from the table rather than remembered.
  auto changed = [](const c_i_param& p) { return p.def == p.max ? p.def - 1 : p.def + 1; };
  // For example, 30003 went from 20 to 21, so 30002 must read 21 whatever it was set to itself.
  for (const auto& p : c->i_params)
    // 30002 is written as the undo limit in effect, which 30003 set.
    EXPECT_EQ(*p->target, changed(p->id == 30002 ? *c->find_i_param(30003) : *p)) << p->id;
  for (const auto& p : c->d_params) EXPECT_EQ(*p->target, p->def + 0.5) << p->id;
  for (const auto& p : c->b_params) EXPECT_EQ(*p->target, !p->def) << p->id;
  EXPECT_EQ(get_param_string(30440), "wav");
  EXPECT_EQ(c->config2->layer_opacity_display, 2);
}

// A count, size, index or interval is held to what its control offers; any
// other value is used as it stands.
TEST_F(ConfigTest, StoredValuesAreTakenAsTheyStandExceptCountsSizesAndIndexes) {
  struct read_case {
    const char* line;
    int id;
    double value;        // what the parameter holds after the start
    const char* written;  // its line at exit
    bool logged;          // a debug line names the key
  };
  // A row shows a value kept as it is, a value brought to a plain form without a word (10102=5
  // reads as 1), or a damaged one replaced with a debug line. A number out of range goes to the
  // nearest bound, so 30305=100 rises to 120, while text that is no number gives the default.
  const read_case cases[] = {
      {"n10104=300", 10104, 300, "n10104=300", false},  // beyond 255, kept
      {"n10102=5", 10102, 1, "n10102=1", false},
      {"n10105=abc", 10105, 30, "n10105=30", true},  // no number: the default
      {"n20003=96.5", 20003, 96.5, "n20003=96.5", false},
      {"n20004=1e300", 20004, 2400, "n20004=2400", true},  // made a whole number for the presets
      {"n30520=1000", 30520, 800, "n30520=800", true},  // sizes every brush
      {"n30631=0", 30631, 0.05, "n30631=0.05", true},
      {"n10503=20000000", 10503, 60, "n10503=60", true},  // copies of every dab
      {"n30502=100000", 30502, 100, "n30502=100", true},
      {"n30540=1000", 30540, 40, "n30540=40", true},
      {"n10501=20000000", 10501, 100, "n10501=100", true},  // pressure × 4096
      {"n10601=-5", 10601, 0, "n10601=0", true},
      {"n10703=0", 10703, 1, "n10703=1", true},  // the list offers 1 and 2
      {"n30003=500", 30003, 100, "n30003=100", true},  // the preferences offer 100
      {"n30610=2000000000", 30610, 60, "n30610=60", true},
      {"n20001=2147483647", 20001, 30000, "n20001=30000", true},
      {"n30410=99999", 30410, 2000, "n30410=2000", true},  // sizes a window
      {"n30411=3", 30411, 10, "n30411=10", true},
      {"n30301=25", 30301, 24, "n30301=24", true},
      {"n30303=32", 30303, 32, "n30303=32", false},  // the colour dialog's range
      {"n30304=33", 30304, 32, "n30304=32", true},
      {"n30305=100", 30305, 120, "n30305=120", true},
      {"n30418=5000", 30418, 5000, "n30418=5000", false},  // a resolution sizes nothing
  };
  std::string text = "dev_mode=1\r\n";
  for (const read_case& k : cases) text += std::string(k.line) + "\r\n";
  write("config/kv.cfg", text);
  // Made before the services, because the debug lines under test come out while the settings are
  // being read.
  debug_capture debug;
  {
    c_services services;
    c_config* c = add_config_services(services);
    for (const read_case& k : cases) {
      EXPECT_EQ(value_of(*c, k.id), k.value) << k.line;
      // Checked in both directions: a value that was accepted must not be reported either.
      EXPECT_EQ(debug.contains(tool_param_key(k.id)), k.logged) << k.line;
    }
    EXPECT_TRUE(get_dev_mode());
  }
  const std::string kv = read("config/kv.cfg");
  // The line end is part of the search, so n30003=100 would not be satisfied by n30003=1000. A
  // held value replaces the damaged one in the file, and the next start finds it in range.
  for (const read_case& k : cases) EXPECT_NE(kv.find(std::string(k.written) + "\r\n"), std::string::npos) << k.line;
  EXPECT_NE(kv.find("dev_mode=1\r\n"), std::string::npos);
}

TEST_F(ConfigTest, SetOperationsTruncateTowardZeroAndRefuseIdsOfAnotherKind) {
  c_services services;
  c_config* c = add_config_services(services);
  struct set_case {
    int id;
    double value, expected;
  };
  // Truncation differs from rounding down below zero: -3.9 gives -3, not -4. Values beyond an int
  // stop at 2147483647, and NAN becomes 0. Setting 30520 to 1000 keeps 1000, although the same
  // number read from kv.cfg is held to 800: the set operations do not apply the ranges used at the
  // start.
  for (const set_case& k : {set_case{10104, 12.9, 12}, set_case{10104, -3.9, -3}, set_case{10104, 1e12, 2147483647},
                            set_case{10104, NAN, 0}, set_case{20003, 96.5, 96.5}, set_case{30520, 1000, 1000}}) {
    c->set_param_double(k.id, k.value);
    EXPECT_EQ(value_of(*c, k.id), k.expected) << k.id << " " << k.value;
  }
  // The loop left 10104 at 0, from the NAN row. A known 12 lets the end of the test see whether a
  // refused call changed it.
  c->set_param_double(10104, 12.9);
  // Counted before the refused calls, so that a key added for a wrong or unknown id is noticed at
  // the end.
  const std::size_t keys = get_config_file()->items().size();
  struct refused {
    int id;
    bool as_bool;
  };
  // 10104 is a whole number, 30560 a flag and 30440 a string, each asked for through the wrong
  // operation; 99999 is no parameter at all and is tried both ways.
  for (const refused& k : {refused{10104, true}, refused{30560, false}, refused{30440, false}, refused{99999, true},
                           refused{99999, false}}) {
    try {
      k.as_bool ? c->set_param_bool(k.id, true) : c->set_param_double(k.id, 1);
      // Reached only when the call above returned instead of throwing.
      ADD_FAILURE() << k.id << " accepted";
    } catch (const kv_error& e) {
      EXPECT_STREQ(e.what(), "error");
    }
  }
  EXPECT_EQ(value_of(*c, 10104), 12);
  EXPECT_TRUE(get_param_bool(30560));
  EXPECT_EQ(get_config_file()->items().size(), keys);
}

TEST_F(ConfigTest, ReadersBelowTheCommandsFollowTheRegistry) {
  write("config/kv.cfg", "n30520=700\r\nn30510=0\r\n");
  {
    c_services services;
    add_raster_services(services);
    // The engine is already among the services when the settings owner starts, and setting 10503
    // further down has to reach this same object: its symmetry count becomes 5.
    BrushEngine* engine = services.add(std::make_unique<BrushEngine>());
    c_config* c = add_config_services(services);
    // The two values from kv.cfg are visible to the readers straight after the start, before any
    // set operation.
    EXPECT_EQ(get_max_brush_size(), 700.0);
    EXPECT_FALSE(get_letter_repeat());

    c->set_param_double(10104, 40);
    c->set_param_double(30520, 600);
    // A whole number parameter, so 25.7 is cut to 25 before the brush set reader sees it.
    c->set_param_double(30540, 25.7);
    c->set_param_bool(30640, true);
    c->set_param_bool(30532, false);
    c->set_param_double(10503, 5);
    EXPECT_EQ(read_wand_options().tolerance, 40);
    EXPECT_EQ(get_max_brush_size(), 600.0);
    EXPECT_EQ(get_brush_set_count(), 25);
    EXPECT_TRUE(get_brush_sets_as_text());
    EXPECT_FALSE(undo_compress_enabled());
    EXPECT_EQ(engine->symmetry_count(), 5);
  }
  // Gone with the settings owner: the table's defaults again.
  EXPECT_EQ(get_max_brush_size(), 400.0);
  // The exit wrote 40 to kv.cfg, but with no settings owner nobody reads that file, so the answer
  // is 32.
  EXPECT_EQ(read_wand_options().tolerance, 32);
  EXPECT_TRUE(undo_compress_enabled());
}

TEST_F(ConfigTest, ALayoutPresetStandsInForAMissingLayoutByScreenSize) {
  struct layout_case {
    int w, h;
    bool has_1280;
    int expected;  // the "left" the layout holds; 0 for an empty layout
  };
  // The rows sit on the edges. 1280 x 1024 takes the 1280 preset, or the 1024 one when the first
  // is missing. At 1279 wide the 1024 preset is used even though the larger one exists. 1024 x 768
  // still gets a preset, while 767 high gets an empty layout.
  for (const layout_case& k : {layout_case{1920, 1080, true, 1280}, layout_case{1280, 1024, false, 1024},
                               layout_case{1280, 1024, true, 1280}, layout_case{1279, 1024, true, 1024},
                               layout_case{1024, 768, true, 1024}, layout_case{1024, 767, true, 0},
                               layout_case{1000, 700, true, 0}}) {
    SCOPED_TRACE(std::to_string(k.w) + " x " + std::to_string(k.h) + (k.has_1280 ? " with 1280" : ""));
    // The exit of the round before wrote a layout.cfg, and with that in place the presets would
    // not be looked at.
    std::filesystem::remove_all(file("config"));
    if (k.has_1280) write("config/layout1280.cfg", "left=1280\r\n");
    write("config/layout1024.cfg", "left=1024\r\n");
    // The size is captured by value because the hook stays installed after the loop, when k no
    // longer exists and another start follows.
    test_hooks().primary_screen = [k] { return RECT{0, 0, k.w, k.h}; };
    {
      c_services services;
      add_config_services(services);
      EXPECT_EQ(get_layout_config_file()->get_int("left", 0), k.expected);
    }
    // The preset becomes the user's layout.
    EXPECT_EQ(read("config/layout.cfg"), k.expected ? "left=" + std::to_string(k.expected) + "\r\n" : "");
  }
  // Once there is a layout.cfg the presets are not read.
  write("config/layout.cfg", "left=7\r\n");
  c_services services;
  add_config_services(services);
  EXPECT_EQ(get_layout_config_file()->get_int("left", 0), 7);
}

TEST_F(ConfigTest, AnUndoLimitChangedAtRunTimeComesBackAtTheNextStart) {
  {
    c_services services;
    add_raster_services(services);
    add_undo_services(services);
    add_config_services(services);
    // Goes past the registry, so the exit has to ask the undo settings for the value in effect.
    // Writing just what the parameters were last set to would lose the 35.
    get_undo_settings()->undo_limit = 35;  // as the preferences dialog sets it
  }
  const std::string kv = read("config/kv.cfg");
  EXPECT_NE(kv.find("n30002=35\r\n"), std::string::npos);
  EXPECT_NE(kv.find("n30003=35\r\n"), std::string::npos);

  c_services services;
  add_raster_services(services);
  add_undo_services(services);
  c_config* c = add_config_services(services);
  EXPECT_EQ(get_undo_limit(), 35);
  c->set_param_double(30003, 12);  // a bound slider changes the limit in effect too
  EXPECT_EQ(get_undo_limit(), 12);
}

// Each reader passes its own default as the second argument, and gets it back when the file or the
// key is missing. The runs cover no file, a good file and an unreadable one.
TEST_F(ConfigTest, BinarySettingsComeFromKvconfigOrTheReadersDefaults) {
  {
    c_services services;
    add_config_services(services);
    EXPECT_TRUE(get_kvconfig_bool("create_bak_file", true));
    EXPECT_EQ(get_kvconfig_int("thumbnail_size", 100), 100);
    EXPECT_EQ(get_kvconfig_string("layer_folder_default_layer_mode", "pass"), "pass");
  }
  std::filesystem::create_directories(file("kvconfig"));
  {
    c_config_file bin;
    // Values are stored as text even in the binary form, so the reader turns "0" into false.
    // create_preview is left out on purpose of the set, and has to answer its default further
    // down.
    bin.set("create_bak_file", "0");
    bin.set("thumbnail_size", "64");
    bin.set("preview_file_format", "png");
    bin.set("preview_size", "2147483647");
    bin.set("preview_jpg_quality", "-4");
    bin.save_binary(file("kvconfig/kvconfig.cfgb"));
  }
  // Kept to compare after the exit. The out of range sizes are corrected in the answers, not in
  // the file.
  const std::string bin_bytes = read("kvconfig/kvconfig.cfgb");
  {
    c_services services;
    add_config_services(services);
    EXPECT_FALSE(get_kvconfig_bool("create_bak_file", true));
    EXPECT_EQ(get_kvconfig_int("thumbnail_size", 100), 64);
    EXPECT_EQ(get_thumbnail_size(), 64);
    EXPECT_EQ(get_kvconfig_string("preview_file_format", "jpg"), "png");
    EXPECT_TRUE(get_kvconfig_bool("create_preview", true));
    // The sizes are held to the largest picture's side, the quality to 0 … 100.
    EXPECT_EQ(get_preview_size(), 30000);
    EXPECT_EQ(get_preview_jpg_quality(), 0);
  }
  EXPECT_EQ(read("kvconfig/kvconfig.cfgb"), bin_bytes);  // never written

  // A file of another version is reported in a message box and read as empty.
  kvtest::write_file(file("kvconfig/kvconfig.cfgb"), std::string("\x02\0\0\0\0\0\0\0", 8));
  c_services services;
  add_config_services(services);
  // The log spans the whole test, so a count of one also shows that the earlier starts, without a
  // file and with a good one, raised no message box.
  ASSERT_EQ(test_hooks().message_box_log.size(), 1u);
  EXPECT_EQ(test_hooks().message_box_log[0].text, "読み込みエラー " + file("kvconfig/kvconfig.cfgb"));
  EXPECT_TRUE(get_kvconfig_bool("create_bak_file", true));
}

TEST_F(ConfigTest, LookSettingsAnswerTheirDefaultsUnlessUiCfgHasTheKey) {
  EXPECT_EQ(get_ui_config_int("slider_height", 20), 20);  // no settings owner at all
  write("config/ui.cfg", "slider_height=25\r\nmenu_list_font_name=Sans\r\n");
  c_services services;
  add_config_services(services);
  EXPECT_EQ(get_ui_config_int("slider_height", 20), 25);
  EXPECT_EQ(get_ui_config_int("check_box_height", 17), 17);
  EXPECT_EQ(get_ui_config_string("menu_list_font_name", "MSゴシック"), "Sans");
  EXPECT_EQ(get_ui_config_string("group_font_name", "MSゴシック"), "MSゴシック");
}

// Every number of the look settings sizes controls made by the dozen: a
// damaged one is held to what a screen can show.
TEST_F(ConfigTest, LookSettingsBeyondAScreenAreHeld) {
  // One value is damaged at each end of two kinds of range. A damaged number goes to the nearest
  // bound and not to the reader's default: slider_height answers 400 rather than 20. A width may
  // be 0, but a font size stays at 1 or more.
  write("config/ui.cfg", "slider_height=20000000\r\nslider_font_size=100000\r\npanel0_width=-9\r\n"
                         "menu_list_font_size=0\r\n");
  c_services services;
  add_config_services(services);
  EXPECT_EQ(get_ui_config_int("slider_height", 20), 400);
  EXPECT_EQ(get_ui_config_int("slider_font_size", 8), 72);
  EXPECT_EQ(get_ui_config_int("panel0_width", 150), 0);
  EXPECT_EQ(get_ui_config_int("menu_list_font_size", 9), 1);
}

// Each round makes the write of one file fail at the exit while the others go through, and expects
// the old bytes to survive.
TEST_F(ConfigTest, AFailedWriteAtExitLeavesThePreviousFileWhole) {
  for (const char* name : {"config/kv.cfg", "config/layout.cfg", "config/config2.cfg"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(file("config"));
    // One text serves for all three names, as it holds an old value for a key of each file.
    const std::string before = "n10104=77\r\nleft=3\r\nlayer_opacity_display=1\r\n";
    write(name, before);
    // The disk takes none of this file's new form.
    const std::string target = ExtractFileName(file(name));
    scoped_test_hooks hooks;
    // New content goes to a temporary file first, so the hook sees that file's name.
    // temp_file_target turns it back into the final name, which limits the failure to the file of
    // this round.
    test_hooks().fail_file_step = [&](file_step step, std::string_view path) {
      return step == file_step::write && temp_file_target(ExtractFileName(path)) == target;
    };
    debug_capture debug;
    {
      c_services services;
      c_config* c = add_config_services(services);
      // One value of each file is changed, so the exit has something new to write whichever file
      // is being tested.
      c->set_param_double(10104, 12);
      get_layout_config_file()->set_int("left", 9);
      c->config2->layer_opacity_display = 2;
    }
    EXPECT_EQ(read(name), before);
    EXPECT_TRUE(debug.contains("not written"));
    // The temporary file of the failed write must be gone too, not left beside the old one.
    EXPECT_EQ(kvtest::save_temp_files(file("config")), std::vector<std::string>{});
  }
}

TEST_F(ConfigTest, AStartUpThatFailsHalfWayWritesNothing) {
  write("config/kv.cfg", "n10104=77\r\n");
  c_services services;
  services.add(std::make_unique<c_layout_config>());  // the settings owner cannot add its own
  EXPECT_THROW(add_config_services(services), kv_error);
  // The services are still alive here, so this looks at what the failed call itself left behind,
  // without an exit in between.
  EXPECT_EQ(read("config/kv.cfg"), "n10104=77\r\n");
  EXPECT_FALSE(std::filesystem::exists(file("config/config2.cfg")));
}

TEST_F(ConfigTest, RegistrationFollowsLanguageAndEdition) {
  c_param_registry colour, grey;
  c_param_env env;
  // The same env is changed between the two calls: colour is registered in English, grey in
  // Japanese with the grey edition on. No services or files are involved, so the targets hold the
  // table's defaults.
  env.english = true;
  colour.register_table(env);
  env.english = false;
  env.grey_edition = true;
  grey.register_table(env);
  EXPECT_EQ(colour.find_i_param(10104)->label, "tolerance");
  EXPECT_EQ(colour.find_i_param(10110)->label, "隙間を閉じる");  // no English label of its own
  EXPECT_EQ(grey.find_i_param(10104)->label, "色の範囲");
  // The shown range is separate from the stored one: 10205 has 256 as its stored default but is
  // shown up to 100.
  EXPECT_EQ(colour.find_i_param(10205)->disp_max, 100);  // shown as 0 … 100
  EXPECT_EQ(colour.find_i_param(10601)->disp_max, 256);
  // "Use the cache" changes id and default in the grey edition.
  ASSERT_NE(colour.find_b_param(30407), nullptr);
  EXPECT_TRUE(*colour.find_b_param(30407)->target);
  EXPECT_EQ(colour.find_b_param(30408), nullptr);
  EXPECT_EQ(grey.find_b_param(30407), nullptr);
  ASSERT_NE(grey.find_b_param(30408), nullptr);
  EXPECT_FALSE(*grey.find_b_param(30408)->target);
  // One table, in its order.
  EXPECT_EQ(colour.b_params.front()->id, 10101);
  // 10110 comes before 10104 here, so the lists keep the table's order and not that of the ids.
  // Look a parameter up by id, not by position.
  EXPECT_EQ(colour.i_params.front()->id, 10110);
  EXPECT_EQ(colour.d_params.front()->id, 20003);
  // The sum over the four kinds for the colour edition. A parameter added to the table changes it.
  EXPECT_EQ(colour.i_params.size() + colour.d_params.size() + colour.b_params.size() + colour.s_params.size(), 109u);
}

}  // namespace
