// Key routing: typing sliders first, then the key presets held while their key
// is, the shortcuts, and the spring-loaded tool switch; on a fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../support/test_util.h"
#include "app/keys/key_presets.h"
#include "app/documents/document_save.h"
#include "app/keys/key_routing.h"
#include "app/paint_app.h"
#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/ports/color_mgr.h"
#include "commands/config.h"
#include "platform/core/test_hooks.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "raster/tiles/services.h"
#include "sgui/ports/key_input_receiver.h"
#include "sgui/sgui_host.h"
#include "tools/key_state.h"
#include "tools/lasso_key.h"
#include "tools/rotation_pivot.h"
#include "tools/tool_data.h"

namespace {

using namespace paint;

// Windows virtual-key codes. They are routed as keys of their own, apart from the shift state
// passed beside each key.
constexpr WORD kShift = 16, kCtrl = 17, kAlt = 18;
const Rgb red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), white(255, 255, 255), black(0, 0, 0);

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Stands in for a slider with typing under way: it records each key it is handed, in order, so a
// test can tell what reached it.
struct typing_slider : c_key_input_receiver {
  std::vector<int> keys;
  void KeyInput(int key) override { keys.push_back(key); }
};

// Gives each test its own services, preset tables and temporary folder. The members are destroyed
// in reverse order, so the services go first, while the folder and the hooks still stand. The raw
// pointers below them own nothing.
class KeyRoutingTest : public ::testing::Test {
protected:
  // The hooks go in before the services are added, so the folder, the message box and the clock
  // are already the test's own during that setup.
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [](const message_box_call&) { return IDOK; };
    // Reads the member on each call, so a test moves time simply by assigning now.
    test_hooks().clock = [this] { return now; };
    config = add_config_services(services);
    app = add_app_services(services);
    presets = get_key_presets();
    // The routing state and key_state live outside the fixture. They are cleared here and in
    // TearDown, or a key left held by one test would still count as held in the next.
    reset_key_routing();
    key_state = c_key_state();
    // The resting colours: the tests take a return to black or white as proof that a binding was
    // undone.
    set_select_color(black);
    set_back_color(white);
    app->set_tool(1);  // the hand
  }
  void TearDown() override {
    reset_key_routing();
    key_state = c_key_state();
  }

  // A press and release of the key at the given times.
  void tap(WORD key, uint32_t down_at, uint32_t up_at, TShiftState shift = 0) {
    // The clock is left at up_at, so whatever follows a tap starts from the moment of its release.
    now = down_at;
    route_key_down(key, shift);
    now = up_at;
    route_key_up(key, shift);
  }
  // Switches the entry on as a hold binding and returns a reference into the live table. The
  // caller still has to say what the binding applies, and may edit the entry later, as the colour
  // test does with temporary.
  c_key_cmd2& preset(key_table table, int key) {
    c_key_cmd2& p = presets->at(table, key);
    p.enabled = true;
    p.temporary = true;
    return p;
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  uint32_t now = 10000;
  c_services services;
  c_config* config = nullptr;
  c_paint_app* app = nullptr;
  c_key_presets* presets = nullptr;
};

TEST_F(KeyRoutingTest, AColourBindingHoldsWhileItsKeyIsDownUnlessPressedTwiceQuickly) {
  c_key_cmd2& a = preset(key_table_plain, 'A');
  a.apply_color = true;
  a.key_color = red;
  c_key_cmd2& s = preset(key_table_plain, 'S');
  s.apply_back_color = true;
  s.key_back_color = green;

  now = 10000;
  route_key_down('A', 0);
  EXPECT_TRUE(same(get_select_color(), red));
  // A repeat must neither count as a quick second press, which would keep red, nor store red as
  // the colour to go back to. The release below shows both, since black returns.
  route_key_down('A', 0);  // a repeat
  now = 10100;
  route_key_up('A', 0);
  EXPECT_TRUE(same(get_select_color(), black));

  // The second press within 300 ms of the first keeps the binding's colour.
  tap('A', 10250, 10400);
  // The gap runs from press to press: 10250 - 10000 = 250 ms, inside the 300. The release at 10400
  // therefore leaves red in place.
  EXPECT_TRUE(same(get_select_color(), red));
  // The next press comes 9750 ms after the last one, so it is an ordinary hold again and must
  // restore blue, the colour current when it began.
  set_select_color(blue);
  tap('A', 20000, 20100);
  EXPECT_TRUE(same(get_select_color(), blue));

  // The other colour's binding puts back only the other colour.
  now = 30000;
  route_key_down('S', 0);
  EXPECT_TRUE(same(get_back_color(), green));
  // The select colour was blue when S went down. A release that restored both colours would bring
  // blue back and lose this change.
  set_select_color(red);  // changed while the key is held
  now = 30100;
  route_key_up('S', 0);
  EXPECT_TRUE(same(get_back_color(), white));
  EXPECT_TRUE(same(get_select_color(), red));

  // Without "temporary" the binding stays.
  a.temporary = false;
  // The last press of A was at 20000, far more than 300 ms ago, so red can stay only because
  // temporary is off, not because of a double press.
  set_select_color(black);
  tap('A', 40000, 40100);
  EXPECT_TRUE(same(get_select_color(), red));
}

TEST_F(KeyRoutingTest, TheTableFollowsTheModifiersAndABindingTakesItsKey) {
  // B is the brush tool's shortcut: a binding on B keeps the tool.
  preset(key_table_plain, 'B').apply_color = true;
  preset(key_table_plain, 'B').key_color = red;
  tap('B', 10000, 10050);
  EXPECT_EQ(get_tool_data()->tool_id, 1);

  // A disabled preset passes the key on to the shortcut.
  presets->at(key_table_plain, 'B').enabled = false;
  // With the preset off, B selects tool 2. The 50 ms hold is far below the default return
  // threshold, so the tool also stays after the release.
  tap('B', 20000, 20050);
  EXPECT_EQ(get_tool_data()->tool_id, 2);

  // One row per modifier: the key, the shift state sent with it, and the table expected to answer.
  // Ctrl and Shift both lead to the Ctrl table, while Alt leads to the plain one.
  struct table_case {
    WORD modifier;
    TShiftState shift;
    key_table applied;
  };
  for (const table_case& k : {table_case{kCtrl, ssCtrl, key_table_ctrl}, table_case{kShift, ssShift, key_table_ctrl},
                              table_case{kAlt, ssAlt, key_table_plain}}) {
    // Clears D in every table, so blue can come only from the table named in this row and not from
    // one filled in an earlier round.
    for (int t = 0; t < key_table_count; ++t) presets->at(key_table(t), 'D') = c_key_cmd2();
    c_key_cmd2& p = preset(k.applied, 'D');
    p.apply_back_color = true;
    p.key_back_color = blue;
    // Keeps this press of D more than 300 ms from the one in the round before. Closer together,
    // they would count as a double press and blue would stay after the release.
    now += 1000;
    route_key_down(k.modifier, k.shift);
    route_key_down('D', k.shift);
    EXPECT_TRUE(same(get_back_color(), blue)) << k.modifier;
    route_key_up('D', k.shift);
    route_key_up(k.modifier, 0);
    EXPECT_TRUE(same(get_back_color(), white)) << k.modifier;
  }
  // The Shift and Alt tables are stored, never applied.
  preset(key_table_shift, 'D').apply_back_color = true;
  presets->at(key_table_shift, 'D').key_back_color = red;
  // The Alt round left plain D bound to blue. White below therefore shows two things: the Shift
  // table is not used, and a disabled Ctrl entry does not fall back to the plain table.
  presets->at(key_table_ctrl, 'D').enabled = false;
  route_key_down(kShift, ssShift);
  route_key_down('D', ssShift);
  EXPECT_TRUE(same(get_back_color(), white));
  route_key_up('D', ssShift);
  route_key_up(kShift, 0);

  // A key past 255 applies nothing and still looks up its shortcut.
  EXPECT_EQ(find_key_cmd(300), nullptr);
  EXPECT_FALSE(apply_key_binding_state(300));
  // A table holds 256 keys, so 300 has no entry. No expectation follows; the two calls only have
  // to return.
  route_key_down(300, 0);
  route_key_up(300, 0);
}

TEST_F(KeyRoutingTest, AToolKeyHeldLongerThanTheThresholdReturnsToTheToolBefore) {
  // Parameter 30613 is the hold threshold in milliseconds.
  config->set_param_double(30613, 500);
  struct hold_case {
    uint32_t held_for;
    int tool_after;
  };
  // The hold must exceed the threshold: 600 ms returns to tool 1, while exactly 500 ms keeps tool
  // 2, as a short press does.
  for (const hold_case& k : {hold_case{600, 1}, hold_case{500, 2}, hold_case{100, 2}}) {
    // A round may end on tool 2, so each one starts again from tool 1. That gives B a change to
    // make and a tool to go back to.
    app->set_tool(1);
    now += 10000;
    route_key_down('B', 0);
    EXPECT_EQ(get_tool_data()->tool_id, 2);
    // Repeats, and other keys while the tool key is held, are ignored.
    route_key_down('B', 0);
    route_key_down('E', 0);
    EXPECT_EQ(get_tool_data()->tool_id, 2);
    // Time has stood still since the first press, so the hold lasts exactly held_for and the
    // repeat cannot shorten it.
    now += k.held_for;
    route_key_up('B', 0);
    EXPECT_EQ(get_tool_data()->tool_id, k.tool_after) << k.held_for;
  }
  // The default threshold (1000000 ms) never switches back.
  config->set_param_double(30613, 1000000);
  app->set_tool(1);
  // Both times are worked out before tap moves the clock, so this is a hold of 10000 ms, still far
  // under the threshold.
  tap('B', now + 10000, now + 20000);
  EXPECT_EQ(get_tool_data()->tool_id, 2);
}

TEST_F(KeyRoutingTest, ATypingSliderTakesEveryKey) {
  preset(key_table_plain, 'A').apply_color = true;
  presets->at(key_table_plain, 'A').key_color = red;
  typing_slider slider;
  // The routing now holds a pointer to a local object. It has to be cleared before the slider goes
  // out of scope, which the call with nullptr below does.
  set_key_input_s_slider(&slider);
  // A mix of what could be taken elsewhere: a key with a preset, a tool shortcut, a digit, Enter
  // (13) and a bare modifier.
  for (WORD key : {WORD('A'), WORD('B'), WORD('1'), WORD(13), kShift}) tap(key, now + 1000, now + 1100);
  // Five taps leave five entries, so the slider hears presses and not releases.
  EXPECT_EQ(slider.keys, (std::vector<int>{'A', 'B', '1', 13, 16}));
  EXPECT_TRUE(same(get_select_color(), black));
  EXPECT_EQ(get_tool_data()->tool_id, 1);

  set_key_input_s_slider(nullptr);
  tap('B', now + 1000, now + 1100);
  EXPECT_EQ(get_tool_data()->tool_id, 2);
  EXPECT_EQ(slider.keys.size(), 5u);
}

TEST_F(KeyRoutingTest, TheLassoKeyAndThePivotFollowKeys) {
  lasso_finish_key = 0;
  tap('L', 10000, 10050);
  // One tap of L does two things: it selects tool 13 and stores the key itself as the lasso's
  // finishing key.
  EXPECT_EQ(lasso_finish_key, 'L');
  EXPECT_EQ(get_tool_data()->tool_id, 13);

  // While the pivot is active a key leaves it where it is. Once inactive, the same key moves it to
  // 100000, 100000, the position is_pivot_unset recognises.
  pivot_active = true;
  rotation_pivot = {5, 6};
  tap('X', 20000, 20050);
  EXPECT_EQ(rotation_pivot.x, 5);
  pivot_active = false;
  tap('X', 30000, 30050);
  EXPECT_EQ(rotation_pivot.x, 100000);
  EXPECT_EQ(rotation_pivot.y, 100000);
  EXPECT_TRUE(is_pivot_unset());
}

// Ctrl+O runs the open command: the open dialog, then the chosen file in a
// view of its own.
class OpenShortcutTest : public KeyRoutingTest {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  // The views and pictures leave before the tile managers they hold tiles of.
  void TearDown() override {
    // From here app points to a destroyed object. The base TearDown may still run because it
    // touches only the routing and the key state.
    services.remove<c_paint_app>();
    KeyRoutingTest::TearDown();
  }
};

TEST_F(OpenShortcutTest, CtrlOOpensTheFileChosenInTheDialog) {
  Pic source(get_tile_mgr(), 24, 16);
  source.layers->new_layer(0);
  const std::string file = dir.file("chosen.kvi");
  ASSERT_TRUE(save_picture_by_extension(nullptr, &source, file));
  int dialogs = 0;
  // Plays the user: it supplies the file saved above as the choice and returns true to accept the
  // dialog.
  test_hooks().file_dialog = [&](const file_dialog_call&, std::string& file_name, int&) {
    ++dialogs;
    file_name = file;
    return true;
  };
  route_key_down(kCtrl, ssCtrl);
  tap('O', 10000, 10050, ssCtrl);
  route_key_up(kCtrl, 0);
  EXPECT_EQ(dialogs, 1);
  // Stops the test here if nothing was opened, since the next line indexes the list.
  ASSERT_EQ(app->pictures.size(), 1u);
  EXPECT_EQ(app->pictures[0]->name, "chosen.kvi");
  EXPECT_EQ(app->views.size(), 1u);
}

// --- key2.dat ---

class KeyPresetsFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    // Answers a load error at once, so no test waits for a user; the call still lands in
    // message_box_log.
    test_hooks().message_box = [](const message_box_call&) { return IDOK; };
    std::filesystem::create_directories(dir.path() + "/config");
  }
  std::string path() const { return dir.path() + "/config/key2.dat"; }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

TEST_F(KeyPresetsFileTest, DefaultsWriteTheFileOfFixedSizeAndEveryFieldRoundTrips) {
  c_key_presets defaults;
  // The flag defaults to 1 for the other two entries sampled here; T in the plain table is the
  // exception.
  EXPECT_EQ(defaults.at(key_table_plain, 'T').tenth_flag, 0);
  EXPECT_EQ(defaults.at(key_table_plain, 'A').tenth_flag, 1);
  EXPECT_EQ(defaults.at(key_table_ctrl, 'T').tenth_flag, 1);
  defaults.save(path());
  // The version takes 4 bytes, then come 5 tables of 256 keys at 95 bytes each: 4 + 1280 * 95 =
  // 121604. Texts are stored with their length, so the size holds only while they are all empty.
  EXPECT_EQ(kvtest::read_file(path()).size(), 121604u);

  c_key_presets written;
  // An entry deep in the last part of the file: a field written and read at different widths would
  // shift everything after it and show up here.
  c_key_cmd2& p = written.at(key_table_fifth, 200);
  p.enabled = p.temporary = p.apply_color = p.apply_back_color = p.apply_brush = p.apply_layer = true;
  p.spare_flags[2] = 7;
  p.tenth_flag = 0;
  p.spare_reals[3] = 2.5;
  p.spare_flags2[1] = 1;
  p.spare_reals2[0] = -1;
  p.spare_short = -3;
  p.key_color = red;
  p.key_back_color = green;
  p.brush_text = "b.n2=133|b.n1=12";
  p.layer_name = "線画";
  p.spare_texts[1] = "x";
  p.spare_ints[0] = 123456;
  p.key_transparent = true;
  written.save(path());

  c_key_presets read;
  ASSERT_TRUE(read.load(path()));
  const c_key_cmd2& q = read.at(key_table_fifth, 200);
  EXPECT_TRUE(q.enabled && q.temporary && q.apply_color && q.apply_back_color && q.apply_brush && q.apply_layer);
  EXPECT_EQ(q.spare_flags[2], 7);
  EXPECT_EQ(q.tenth_flag, 0);
  EXPECT_EQ(q.spare_reals[3], 2.5);
  EXPECT_EQ(q.spare_flags2[1], 1);
  EXPECT_EQ(q.spare_reals2[0], -1);
  EXPECT_EQ(q.spare_short, -3);
  EXPECT_TRUE(same(q.key_color, red));
  EXPECT_TRUE(same(q.key_back_color, green));
  EXPECT_EQ(q.brush_text, "b.n2=133|b.n1=12");
  EXPECT_EQ(q.layer_name, "線画");
  EXPECT_EQ(q.spare_texts[1], "x");
  EXPECT_EQ(q.spare_ints[0], 123456);
  EXPECT_TRUE(q.key_transparent);
  // The record just before stays off, so the values landed on key 200 itself and did not slip by
  // one.
  EXPECT_FALSE(read.at(key_table_fifth, 199).enabled);
}

// A file built by hand: the version, then records, each with an optional
// override of its layer-name bytes.
std::string key_file(int version, int records, const std::string& layer_name = "", int layer_record = -1) {
  std::string out;
  // Appends the four bytes as they lie in memory, so the numbers take the byte order of the
  // machine running the test.
  auto i32 = [&](int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  i32(version);
  for (int r = 0; r < records; ++r) {
    out += std::string(1, r == layer_record ? '\1' : '\0');  // enabled
    out += std::string(9, '\0');
    // With the ten bytes before it, this brings the record to 60. The rest adds 4 + 6 + 4 + 4 + 16
    // + 1, giving the 95 bytes of an empty version 2 record.
    out += std::string(4 * 8 + 2 + 2 * 8, '\0');
    i32(2);
    out += std::string(6, '\0');
    i32(0);  // brush text
    if (r == layer_record) {
      // A text is its length in bytes and then the bytes, with no terminator.
      i32(int32_t(layer_name.size()));
      out += layer_name;
    } else {
      i32(0);
    }
    i32(0);
    i32(0);
    i32(0);
    i32(0);
    // Version 1 lacks this last byte, so its records are 94 bytes long.
    if (version >= 2) out += '\0';
  }
  return out;
}

TEST_F(KeyPresetsFileTest, AVersionOneFileIsReadWholeAndLegacyTextDecoded) {
  // "線画" in Shift-JIS, in the last record of all.
  kvtest::write_file(path(), key_file(1, 5 * 256, "\x90\xfc\x89\xe6", 5 * 256 - 1));
  c_services services;
  load_key_presets(services);
  EXPECT_TRUE(test_hooks().message_box_log.empty());
  c_key_presets* presets = get_key_presets();
  ASSERT_NE(presets, nullptr);
  // Record 1279 is 4 * 256 + 255, the last key of the last table. Reading one byte too many per
  // record would miss it by far, so the name also proves the version 1 length.
  EXPECT_EQ(presets->at(key_table_alt, 255).layer_name, "線画");
  EXPECT_TRUE(presets->at(key_table_alt, 255).enabled);
  EXPECT_EQ(presets->at(key_table_plain, 'T').tenth_flag, 0);  // read from the file

  // Saving also gives the presets up, so get_key_presets returns null afterwards and a caller must
  // not keep the old pointer.
  save_key_presets(services);
  EXPECT_EQ(get_key_presets(), nullptr);
  const std::string written = kvtest::read_file(path());
  EXPECT_EQ(written.size(), 121604u + 6);  // UTF-8 "線画" takes six bytes
  // The length is passed because the literal contains zero bytes and would otherwise end after the
  // first character. A file read as version 1 is written back as version 2.
  EXPECT_EQ(written.substr(0, 4), std::string("\2\0\0\0", 4));
}

TEST_F(KeyPresetsFileTest, ABadFileShowsTheMessageAndKeepsWhatWasRead) {
  std::string huge_text = key_file(2, 3, "", 2);
  // The third record's layer-name length: 2^31 - 1 bytes that are not there.
  const size_t at = huge_text.size() - (4 + 4 + 4 + 4 + 1) - 4;
  // In a file of 4 + 3 * 95 = 289 bytes, 17 bytes follow the length field, so the patch lands at
  // 289 - 17 - 4 = 268.
  const int32_t len = 0x7FFFFFFF;
  huge_text.replace(at, 4, reinterpret_cast<const char*>(&len), 4);
  std::string negative = key_file(2, 2, "", 1);
  const int32_t minus = int32_t(0x80000000);
  negative.replace(negative.size() - (4 + 4 + 4 + 4 + 1) - 4, 4, reinterpret_cast<const char*>(&minus), 4);

  // Each of these must end in one message and usable presets. The 5000-byte cut falls 56 bytes
  // into the 53rd record, as 4 + 52 * 95 = 4944.
  const std::string files[] = {
      std::string(10, '\x55'),              // ten bytes
      key_file(2, 100),                     // cut short after 100 records
      key_file(2, 5 * 256).substr(0, 5000),  // cut inside a record
      huge_text,
      negative + "\1",                      // then too short
  };
  for (const std::string& bytes : files) {
    // The log gathers across loads, so it is emptied for each file to make the count of one
    // meaningful.
    test_hooks().message_box_log.clear();
    kvtest::write_file(path(), bytes);
    c_services services;
    load_key_presets(services);
    ASSERT_EQ(test_hooks().message_box_log.size(), 1u) << bytes.size();
    EXPECT_EQ(test_hooks().message_box_log[0].text, "confit\\key2.dat 読み込みエラー");
    ASSERT_NE(get_key_presets(), nullptr);
  }
  // The records before the bad one stay as read.
  kvtest::write_file(path(), key_file(2, 3, "ab", 1));
  // The file ends after three records, so this load fails too, yet record 1, which is key 1 of the
  // plain table, keeps its name.
  c_services services;
  load_key_presets(services);
  EXPECT_EQ(get_key_presets()->at(key_table_plain, 1).layer_name, "ab");
}

}  // namespace
