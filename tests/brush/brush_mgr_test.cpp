/*
 * Brushes go through their stored forms here: sets, single brush files and brush text are written,
 * read back and compared, and the choice of the current brush is checked through its listeners.
 * Most tests make a temporary program folder and a settings object first, then construct a
 * c_brush_mgr, call load_all and work on the current brush. The manager saves when it is
 * destroyed, so tests that look at its files put it in an inner block and open them after that
 * block. Free functions such as set_brush_param and brush_to_text find the living manager by
 * themselves, so a test has one manager at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/settings/config_file.h"
#include "base/services.h"
#include "brush/ports/app_listener.h"
#include "brush/record/brush.h"
#include "brush/record/brush_config.h"
#include "brush/record/brush_kernel.h"
#include "brush/record/brush_mgr.h"
#include "brush/record/brush_set.h"
#include "brush/record/brush_settings_text.h"
#include "brush/tips/brush_tip.h"
#include "brush/engine/stroke_brush.h"
#include "brush/tips/texture_bitmap.h"
#include "brush_test_util.h"
#include "platform/core/debug.h"
#include "platform/core/key_state.h"

namespace paint {
namespace {

namespace fs = std::filesystem;
using test::recording_ui;
using test::temp_program_folder;
using test::test_settings;

// Splits at CR LF pairs only, so a lone CR or LF stays inside its line and shows up in the
// comparisons. Text after the last pair is not returned but fails the expectation: "a\r\nb" gives
// {"a"} and a failure. An empty or unreadable file gives no lines and passes here, which is why
// callers check the number of lines.
std::vector<std::string> read_lines(const std::string& path) {
  // Binary mode keeps the CR characters, which text mode on Windows would drop before the loop
  // sees them.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string all = ss.str(), line;
  std::vector<std::string> lines;
  for (size_t i = 0; i < all.size(); i++) {
    if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') {
      lines.push_back(line);
      line.clear();
      // Steps over the LF; the loop's own increment has only passed the CR.
      i++;
    } else {
      line += all[i];
    }
  }
  EXPECT_TRUE(line.empty()) << "every line ends with CR LF";
  return lines;
}

TEST(BrushSetFile, GoldenTextKeyOrderAndBinaryTwin) {
  temp_program_folder dir("golden");
  test_settings settings;
  c_brush_mgr mgr;  // the serialisers need a manager
  c_brush_set set(brush_set_size);
  set.name = "セット";
  set.tool = "brush";
  // The field is unsigned, so -1 has to come out as 4294967295 in the text below.
  set.brushes[0]->params[2].value_u32 = uint32_t(-1);
  // As a double this sum is 0.30000000000000004. The text must still be the short "0.3", so the
  // last bits of a double are not kept in a text file.
  set.brushes[0]->params[3].value_f64 = 0.1 + 0.2;
  set.brushes[10]->name = "ten";

  settings.as_text = true;
  set.save(dir.path("s.cfg"));
  std::vector<std::string> lines = read_lines(dir.path("s.cfg"));
  // Lines for one brush: 51 numeric parameters and 5 curve texts, the counts that the descriptor
  // test also expects, plus 13 further keys, 69 in all. The 2 added below are the set's own name
  // and tool, so 40 brushes give 40 * 69 + 2 = 2762 lines.
  const size_t per_brush = 51 + 5 + 3 + 6 + 4;
  ASSERT_EQ(lines.size(), brush_set_size * per_brush + 2);
  std::vector<std::string> head(lines.begin(), lines.begin() + 16);
  // Sixteen lines are enough to show that ids sort as text and not as numbers: n10 to n18 and n100
  // all come before n2. Keys without a value are written too.
  EXPECT_EQ(head, (std::vector<std::string>{
                      "brush[0].bitmap_file=", "brush[0].bitmap_folder=", "brush[0].color=",
                      "brush[0].layer=", "brush[0].n1=5", "brush[0].n10=1", "brush[0].n100=",
                      "brush[0].n11=1", "brush[0].n12=1", "brush[0].n13=0", "brush[0].n14=256",
                      "brush[0].n15=1", "brush[0].n16=4", "brush[0].n17=0", "brush[0].n18=0",
                      "brush[0].n2=4294967295"}));
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("brush[0].n3=0.3"));
  EXPECT_TRUE(has("brush[0].n8=通常"));
  EXPECT_TRUE(has("brush[0].n204=0 0 4096 0"));
  EXPECT_TRUE(has("brush[0].texture_folder="));
  EXPECT_TRUE(has("brush[10].n100=ten"));
  auto pos = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  // Keys are in byte order: "brush[10]" precedes "brush[1]" ('0' < ']'), and
  // both precede "brush[2]".
  EXPECT_LT(pos("brush[0].n1=5"), pos("brush[10].n1=5"));
  EXPECT_LT(pos("brush[10].n1=5"), pos("brush[1].n1=5"));
  EXPECT_LT(pos("brush[1].n1=5"), pos("brush[2].n1=5"));
  // Only the part before '=' is compared. Whole lines would not be sorted: '=' comes after '0' in
  // byte order, so "brush[0].n1=5" as a line belongs after "brush[0].n10=1", while the key
  // "brush[0].n1" belongs before "brush[0].n10".
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end() - 2, [](auto& a, auto& b) {
    return a.substr(0, a.find('=')) < b.substr(0, b.find('='));
  }));
  EXPECT_EQ(lines[lines.size() - 2], "name=セット");
  EXPECT_EQ(lines.back(), "tool=brush");

  // The binary twin holds the same pairs in the same order.
  settings.as_text = false;
  // The path is the same, but with the text setting off the data goes to a file with "b" appended.
  // The s.cfg from the first save therefore stays as it was and can be compared with the twin.
  set.save(dir.path("s.cfg"));
  ASSERT_TRUE(fs::exists(dir.path("s.cfgb")));
  c_config_file text, binary;
  ASSERT_TRUE(text.load_text(dir.path("s.cfg")));
  ASSERT_TRUE(binary.load_binary(dir.path("s.cfgb")));
  // Has to be fatal and come first: std::equal below takes no end for the second range and would
  // run past it if the binary store were shorter.
  ASSERT_EQ(text.items().size(), binary.items().size());
  EXPECT_TRUE(std::equal(text.items().begin(), text.items().end(), binary.items().begin(),
                         [](auto& a, auto& b) { return a.first == b.first && a.second.value == b.second.value; }));
  std::ifstream bin(dir.path("s.cfgb"), std::ios::binary);
  // The header is read by hand and not through c_config_file, so a change made to reader and
  // writer alike is still noticed. It is three 32-bit integers, the version, the number of pairs
  // and the length of the first key, followed by the bytes of that key with no terminator counted:
  // 20 for "brush[0].bitmap_file".
  int32_t version = 0, count = 0, len = 0;
  bin.read(reinterpret_cast<char*>(&version), 4);
  bin.read(reinterpret_cast<char*>(&count), 4);
  bin.read(reinterpret_cast<char*>(&len), 4);
  std::string first(len, '\0');
  bin.read(first.data(), len);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(count, int32_t(lines.size()));
  EXPECT_EQ(first, "brush[0].bitmap_file");
}

TEST(BrushSetFile, RoundTripAndForgivingLoad) {
  temp_program_folder dir("roundtrip");
  test_settings settings;
  c_brush_mgr mgr;
  {
    // This set ends with its block, and the one loaded below starts from defaults, so the values
    // found there can only have come through the file.
    c_brush_set set(brush_set_size);
    c_custom_brush& b = *set.brushes[3];
    b.size = 123.5;
    b.params[16].value_i32 = -3;
    b.params[24].value_f64 = 12.25;
    b.blend_mode = "乗算";
    b.mix_mode = 5;
    b.pressure_mode = 3;
    b.antialias = false;
    b.curves[0] = "0 0 2048 4096";
    b.name = "名前";
    b.tool = "x";
    b.bitmap_file = "tipname";
    b.texture_folder = "paper";
    set.save(dir.path("r.cfg"));
  }
  c_brush_set set(brush_set_size);
  set.load(dir.path("r.cfg"));  // the binary twin is preferred
  const c_custom_brush& b = *set.brushes[3];
  EXPECT_EQ(b.size, 123.5);
  EXPECT_EQ(b.params[16].value_i32, -3);
  EXPECT_EQ(b.params[24].value_f64, 12.25);
  EXPECT_EQ(b.blend_mode, "乗算");
  EXPECT_EQ(b.mix_mode, 5);
  EXPECT_EQ(b.pressure_mode, 3u);
  EXPECT_FALSE(b.antialias);
  EXPECT_EQ(b.curves[0], "0 0 2048 4096");
  EXPECT_EQ(b.name, "名前");
  EXPECT_EQ(b.tool, "x");
  EXPECT_EQ(b.bitmap_file, "tipname");
  EXPECT_EQ(b.texture_folder, "paper");

  // Values from a hand-edited text file: the size is kept within its range, a
  // bad number leaves the default and says so, the old signed form of an
  // unsigned value reads as its bits.
  std::ofstream(dir.path("h.cfg"), std::ios::binary)
      << "brush[0].n1=10000\r\nbrush[1].n1=-5\r\nbrush[0].n2=abc\r\nbrush[0].n4=-1\r\n"
         "brush[0].n6=99999999999\r\nbrush[0].n8=スクリーン\r\nname=hand\r\n";
  // Must exist before the load, since the messages about bad numbers are raised while the file is
  // read.
  debug_capture cap;
  c_brush_set h(brush_set_size);
  h.load(dir.path("h.cfg"));
  EXPECT_EQ(h.name, "hand");
  // Traced from the file above: 10000 is cut to the upper limit of 400 and -5 is raised to 0.1.
  // "abc" leaves parameter 2 at its default of 32, and 99999999999 does not fit in 32 bits, so
  // parameter 6 stays 0. The -1 for parameter 4 becomes 4294967295.
  EXPECT_EQ(h.brushes[0]->size, 400);
  EXPECT_EQ(h.brushes[1]->size, 0.1);
  EXPECT_EQ(h.brushes[0]->params[2].value_u32, 32u);
  EXPECT_EQ(h.brushes[0]->params[4].value_u32, 4294967295u);
  EXPECT_EQ(h.brushes[0]->params[6].value_u32, 0u);
  EXPECT_EQ(h.brushes[0]->blend_mode, "スクリーン");
  EXPECT_TRUE(cap.contains("abc"));
  EXPECT_TRUE(cap.contains("99999999999"));
}

// With no manager alive, each function logs one line and returns without touching its target: the
// store stays empty after the save, and the brush keeps its 50 after the load.
TEST(BrushSetFile, SerialisersNeedAManager) {
  c_config_file store;
  c_custom_brush b;
  b.size = 50;
  debug_capture cap;
  save_custom_brush(store, "b", b);
  EXPECT_TRUE(store.items().empty());
  // Gives the load something it could apply; with an empty store the unchanged size would prove
  // nothing.
  store.set("b.n1", "7");
  load_custom_brush(store, "b", b);
  EXPECT_EQ(b.size, 50);
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{"save brush error", "load brush error"}));
}

TEST(BrushManager, TwelveSetsAreReadAndWrittenUnderTheirNames) {
  temp_program_folder dir("sets");
  test_settings settings;
  settings.set_count = 12;
  fs::create_directories(dir.path("config"));
  // With the text setting off, a set without its binary twin is read from text.
  std::ofstream(dir.path("config/brushset00.cfg"), std::ios::binary) << "name=from text\r\n";
  std::ofstream(dir.path("config/brushset011.cfg"), std::ios::binary) << "name=last\r\n";
  {
    // The block is there to destroy the manager, so that the files checked after it have been
    // written.
    c_brush_mgr mgr;
    mgr.load_all();
    ASSERT_EQ(mgr.brush_sets().size(), 12u);
    EXPECT_EQ(mgr.brush_sets()[0]->name, "from text");
    EXPECT_EQ(mgr.brush_sets()[11]->name, "last");
    EXPECT_TRUE(mgr.sample_sets().empty());
  }
  // The index follows a fixed "0" and is not padded to two digits: 9 gives "09", but 10 gives
  // "010" and 11 gives "011". Changing this to ordinary padding would orphan the files users
  // already have.
  for (const char* n : {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "010", "011"})
    EXPECT_TRUE(fs::exists(dir.path(std::string("config/brushset") + n + ".cfgb"))) << n;
  EXPECT_FALSE(fs::exists(dir.path("config/brushset10.cfgb")));
  // Twelve sets end at index 11, so a file for index 12 would mean one set too many.
  EXPECT_FALSE(fs::exists(dir.path("config/brushset012.cfgb")));
  EXPECT_TRUE(fs::exists(dir.path("config/brush.cfg")));
  {
    settings.as_text = true;
    c_brush_mgr mgr;
    mgr.load_all();  // the binary twins are not read with the text setting on
    EXPECT_EQ(mgr.brush_sets()[0]->name, "from text");
  }
  // No text file existed for this set before; the second manager wrote it on its way out because
  // the text setting was on. The size is 40 brushes of 69 lines, plus name and tool.
  EXPECT_EQ(read_lines(dir.path("config/brushset010.cfg")).size(), 40u * 69 + 2);
}

TEST(BrushManager, SampleSetsAreReadButNeverWritten) {
  temp_program_folder dir("samples");
  test_settings settings;
  fs::create_directories(dir.path("config"));
  fs::create_directories(dir.path("brush_set"));
  std::ofstream(dir.path("config/samplebs00.cfg"), std::ios::binary) << "name=sample\r\n";
  // "b" is created before "a" on purpose: the expected order A, B then shows that the folder is
  // read by file name and not in order of creation. The samplebs file from config comes ahead of
  // both.
  std::ofstream(dir.path("brush_set/b.cfg"), std::ios::binary) << "name=B\r\n";
  std::ofstream(dir.path("brush_set/a.cfg"), std::ios::binary) << "name=A\r\n";
  {
    c_brush_mgr mgr;
    mgr.load_all();
    ASSERT_EQ(mgr.sample_sets().size(), 3u);
    EXPECT_EQ(mgr.sample_sets()[0]->name, "sample");
    EXPECT_EQ(mgr.sample_sets()[1]->name, "A");
    EXPECT_EQ(mgr.sample_sets()[2]->name, "B");
  }
  // With the text setting off, a save would leave a .cfgb file, so that is the name to look for
  // once the manager is gone.
  EXPECT_FALSE(fs::exists(dir.path("config/samplebs00.cfgb")));
  EXPECT_FALSE(fs::exists(dir.path("brush_set/a.cfgb")));
}

TEST(BrushManager, ToolBrushesAndTheirSlots) {
  temp_program_folder dir("tools");
  test_settings settings;
  c_brush_mgr mgr;
  mgr.load_all();  // no brush_bitmap folder: no tips
  ASSERT_EQ(mgr.tool_brushes().size(), 8u);
  for (auto& b : mgr.tool_brushes()) EXPECT_EQ(b->tip, nullptr);
  // The brush of tool 3 is set up apart from a new one: size 20 and not 5, parameter 2 at 50 and
  // not 32, parameter 34 at 0 and not 1, parameter 16 at 1 and not 4.
  c_brush* eraser = mgr.brush_for_tool(3);
  EXPECT_EQ(eraser->size, 20.0);
  EXPECT_EQ(eraser->params[2].value_u32, 50u);
  EXPECT_EQ(eraser->params[34].value_i32, 0);
  EXPECT_EQ(eraser->params[16].value_i32, 1);
  EXPECT_EQ(mgr.current_brush(), mgr.tool_brushes()[0].get());
  EXPECT_EQ(get_current_brush(), mgr.current_brush());
  // Slots follow a fixed list and not the size of the tool number: 33 sits in slot 5, before 15 in
  // slot 6 and 8 in slot 7. As brush.cfg stores tool brushes by slot, reordering them would hand
  // saved settings to other tools.
  struct { int tool, slot; } table[] = {{2, 0}, {3, 1}, {5, 2}, {6, 3}, {13, 4}, {33, 5}, {15, 6}, {8, 7}};
  for (auto& c : table) EXPECT_EQ(mgr.brush_for_tool(c.tool), mgr.tool_brushes()[c.slot].get()) << c.tool;
  EXPECT_EQ(mgr.brush_for_tool(4), nullptr);

  // Two listeners, to show that a switch reaches both and not just the first or the last one
  // added.
  recording_ui ui1, ui2;
  mgr.add_brush_ui(&ui1);
  mgr.add_brush_ui(&ui2);
  c_brush* before = mgr.current_brush();
  mgr.select_tool_brush(4);  // the move tool has no brush
  EXPECT_EQ(mgr.current_brush(), before);
  mgr.select_tool_brush(33);
  c_brush* slot5 = mgr.tool_brushes()[5].get();
  EXPECT_EQ(mgr.current_brush(), slot5);
  for (recording_ui* ui : {&ui1, &ui2}) {
    ASSERT_EQ(ui->switches.size(), 1u);
    // Listeners get the new brush first and the one it replaces second.
    EXPECT_EQ(ui->switches[0], std::make_pair(slot5, before));
  }
  mgr.set_current_brush(slot5, true);  // already current: silent
  // Null is ignored and does not clear the current brush; the set_brush_param call below still
  // lands on slot5.
  mgr.set_current_brush(nullptr, true);
  EXPECT_EQ(ui1.switches.size(), 1u);
  // By id on the current brush.
  set_brush_param(2, 77);
  EXPECT_EQ(get_brush_param(2, 0), 77);
  EXPECT_EQ(slot5->params[2].value_u32, 77u);
  // The listeners are declared after the manager and so are destroyed before it. Removing them
  // first keeps the manager from holding pointers to dead objects.
  mgr.remove_brush_ui(&ui1);
  mgr.remove_brush_ui(&ui2);
}

// The stroke-opacity merge reads the current brush: its "ps opacity", and a
// stroke kernel of its own only for plain multiply and screen.
TEST(BrushManager, TheStrokeBrushIsTheCurrentBrush) {
  // Made before any manager exists and used to the end of the test: it keeps no brush of its own
  // but looks up the current one at each call.
  c_current_stroke_brush stroke;
  EXPECT_EQ(stroke.ps_opacity(), 256);  // no brush: full strength
  EXPECT_EQ(stroke.kernel(), stroke_kernel_normal);
  temp_program_folder dir("stroke");
  test_settings settings;
  c_brush_mgr mgr;
  mgr.load_all();
  c_brush* brush = mgr.current_brush();
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(stroke.ps_opacity(), 256);
  brush->params[bp::ps_opacity].value_u32 = 96;
  EXPECT_EQ(stroke.ps_opacity(), 96);
  struct {
    const char* blend;
    int mix_mode;
    int kernel;
  } cases[] = {
      {"通常", 1, stroke_kernel_normal},   {"乗算", 1, stroke_kernel_multiply},
      {"スクリーン", 1, stroke_kernel_screen}, {"乗算", 5, stroke_kernel_normal},
      {"スクリーン", 5, stroke_kernel_normal}, {"オーバーレイ", 1, stroke_kernel_normal},
  };
  for (auto& c : cases) {
    // The same brush serves every row, so both values have to be set each time; otherwise the mix
    // mode of the row before would still count.
    brush->set_mix_mode(c.mix_mode, false);
    brush->set_blend_mode(c.blend, false);
    EXPECT_EQ(stroke.kernel(), c.kernel) << c.blend << " " << c.mix_mode;
  }
  // Another brush made current answers for itself.
  mgr.select_tool_brush(3);
  // Compared with that brush's own value, since the 96 above was set on the brush that was current
  // before.
  EXPECT_EQ(stroke.ps_opacity(), int(mgr.brush_for_tool(3)->params[bp::ps_opacity].value_u32));
}

TEST(BrushManager, FollowsTheApplicationsCurrentTool) {
  temp_program_folder dir("apptool");
  test_settings settings;
  // Declared outside the inner block so that it outlives the manager, which still has to
  // unregister from the listener list when it is destroyed.
  c_services services;
  // The services own the object; the returned pointer is only borrowed and is valid as long as
  // services lives.
  c_app_listeners* app = services.add(std::make_unique<c_app_listeners>());
  {
    c_brush_mgr mgr;
    app->tool_changed(3);  // not yet registered: load_all does that
    EXPECT_EQ(mgr.current_brush(), nullptr);
    mgr.load_all();
    app->tool_changed(3);
    EXPECT_EQ(mgr.current_brush(), mgr.brush_for_tool(3));
    // Tool 4 has no brush, so the brush of tool 3 stays current.
    app->tool_changed(4);
    EXPECT_EQ(mgr.current_brush(), mgr.brush_for_tool(3));
  }
  app->tool_changed(2);  // the manager is gone and unregistered
}

TEST(BrushManager, BrushCfgRebindsTheKernelsAndTells) {
  temp_program_folder dir("brushcfg");
  test_settings settings;
  fs::create_directories(dir.path("config"));
  std::ofstream(dir.path("config/brush.cfg"), std::ios::binary)
      << "brush[0].n8=乗算\r\nbrush[0].n1=33\r\nbrush[1].n2=7\r\nbrush[0].bitmap_file=nothere\r\n"
         "brush[0].bitmap_folder=kept\r\n";
  struct early_ui : recording_ui {} ui;
  {
    c_brush_mgr mgr;
    // Registered before load_all, because the notifications counted below are raised during
    // loading.
    mgr.add_brush_ui(&ui);
    mgr.load_all();
    c_brush* b0 = mgr.tool_brushes()[0].get();
    EXPECT_EQ(b0->blend_mode, "乗算");
    // The file holds only the name of the blend mode, so loading has to choose the kernel pointers
    // anew. With the default mix mode both become the plain multiply kernel.
    EXPECT_EQ(b0->kernel1, &kernel_multiply);
    EXPECT_EQ(b0->kernel2, &kernel_multiply);
    EXPECT_EQ(b0->size, 33);
    EXPECT_EQ(b0->tip, nullptr);  // no such tip
    EXPECT_EQ(mgr.tool_brushes()[1]->params[2].value_u32, 7u);
    EXPECT_EQ(std::count(ui.codes.begin(), ui.codes.end(), 8), 8);  // one per tool brush
    // Changed without a notification; the value is looked for in the saved file, which shows that
    // saving reads the brushes and does not depend on listeners.
    mgr.tool_brushes()[2]->set_size(44, false);
    mgr.remove_brush_ui(&ui);
  }
  c_config_file saved;
  // The text setting was not switched on in this test, yet brush.cfg is plain text: it does not
  // follow the choice made for the brush sets.
  ASSERT_TRUE(saved.load_text(dir.path("config/brush.cfg")));
  EXPECT_EQ(saved.get_string("brush[2].n1", ""), "44");
  EXPECT_EQ(saved.get_string("brush[0].n8", ""), "乗算");
  // The "?" default tells a key that is absent from one that is present. The name from the file is
  // not kept, because no tip was found for it and the brush has none to name.
  EXPECT_EQ(saved.get_string("brush[0].bitmap_file", "?"), "");
  // save_brush writes no folder keys; those read from the file stay.
  EXPECT_EQ(saved.get_string("brush[0].bitmap_folder", "?"), "kept");
  EXPECT_EQ(saved.find("brush[3].bitmap_folder"), nullptr);
}

TEST(BrushManager, TipsAndTexturesAreFoundByNameThenFolder) {
  // No load_all and no program folder: the entries are added by hand, and their paths need not
  // exist for the lookups to work.
  c_brush_mgr mgr;
  mgr.add_bitmap_source("round", "/x/round.png", "/");
  mgr.add_bitmap_source("round", "/x/soft/round.png", "soft");
  mgr.add_bitmap_source("flat", "/x/soft/flat.png", "soft");
  mgr.add_texture("paper", "/t/paper.png", "/");
  EXPECT_EQ(mgr.find_bitmap_source("round", "soft")->path, "/x/soft/round.png");
  EXPECT_EQ(mgr.find_bitmap_source("round", "")->path, "/x/round.png");
  // Names are compared with case.
  EXPECT_EQ(mgr.find_bitmap_source("Round", ""), nullptr);
  // The folder only chooses between entries of the same name. One that matches nothing falls back
  // to the name alone and does not make the lookup fail.
  EXPECT_EQ(mgr.find_texture("paper", "nope")->path, "/t/paper.png");
  // "soft" was added with two tips but is listed once.
  EXPECT_EQ(mgr.bitmap_folders(), (std::vector<std::string>{"/", "soft"}));
  EXPECT_EQ(mgr.texture_folders(), std::vector<std::string>{"/"});
  c_brush b;
  recording_ui ui;
  mgr.add_brush_ui(&ui);
  b.set_tip_bitmap("flat", "", true);  // file missing: pointer set, no tip loaded
  EXPECT_EQ(b.get_tip_bitmap_name(), "flat");
  EXPECT_EQ(b.tip->tip, nullptr);
  EXPECT_EQ(ui.codes, std::vector<int>{9});
  mgr.remove_brush_ui(&ui);
}

TEST(BrushManager, MovingBrushSetsTellsTheirListeners) {
  temp_program_folder dir("move");
  test_settings settings;
  c_brush_mgr mgr;
  mgr.load_all();
  struct set_ui : c_brush_set_ui {
    int calls = 0;
    void brush_sets_changed() override { calls++; }
  } ui;
  mgr.add_brush_set_ui(&ui);
  // Plain pointers in the starting order. The sets themselves stay where they are in memory while
  // the manager reorders its owning pointers, so s[5] means the same set throughout.
  std::vector<c_brush_set*> s;
  for (auto& p : mgr.brush_sets()) s.push_back(p.get());
  // The order becomes 0 5 1 2 3 4 6 7 8 9 and so on, so set 5 is at index 1 and set 1 at index 2.
  mgr.move_brush_set_before(s[5], s[1]);
  EXPECT_EQ(mgr.brush_sets()[1].get(), s[5]);
  EXPECT_EQ(mgr.brush_sets()[2].get(), s[1]);
  // Taking set 0 from the front moves the others down by one: 5 1 2 3 4 6 7 8 9 0. Set 9 ends at
  // index 8 with set 0 right after it.
  mgr.move_brush_set_after(s[0], s[9]);
  EXPECT_EQ(mgr.brush_sets()[9].get(), s[0]);
  EXPECT_EQ(mgr.brush_sets()[8].get(), s[9]);
  EXPECT_EQ(ui.calls, 2);
  mgr.remove_brush_set_ui(&ui);
}

TEST(BrushManager, BrushFileAndBrushTextRoundTrip) {
  temp_program_folder dir("kvb");
  test_settings settings;
  c_brush_mgr mgr;
  mgr.load_all();
  c_brush* cur = mgr.current_brush();
  cur->set_size(77, false);
  cur->set_blend_mode("加算", false);
  cur->params[31].value_f64 = 45;
  cur->name = "my brush";
  mgr.save_brush_file(dir.path("one.kvb"));
  c_config_file file;
  ASSERT_TRUE(file.load_text(dir.path("one.kvb")));
  // The same 69 keys that a brush has within a set, here under the prefix "b".
  EXPECT_EQ(file.items().size(), 51u + 5 + 3 + 6 + 4);
  EXPECT_EQ(file.get_string("b.n1", ""), "77");
  EXPECT_EQ(file.get_string("b.n8", ""), "加算");
  EXPECT_EQ(file.get_string("b.n31", ""), "45");

  // Another brush is made current before the load, so the values must land on the current brush
  // and not on the one they were saved from.
  mgr.select_tool_brush(3);
  recording_ui ui;
  mgr.add_brush_ui(&ui);
  ASSERT_TRUE(mgr.load_brush_file(dir.path("one.kvb")));
  c_brush* eraser = mgr.current_brush();
  EXPECT_EQ(eraser->size, 77);
  EXPECT_EQ(eraser->kernel2, &kernel_add);
  EXPECT_EQ(eraser->name, "my brush");
  // 999 says that the whole brush was replaced; it is the last code raised, so a listener that
  // reacts to it sees the finished brush.
  EXPECT_EQ(ui.codes.back(), 999);
  EXPECT_FALSE(mgr.load_brush_file(dir.path("missing.kvb")));

  // The brush text: the same store in its compact form, read back by splitting
  // at CR, LF and "|"; a pasted size is kept within its range too.
  std::string text = make_brush_text(*eraser, false);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "b.bitmap_file=");
  c_custom_brush back;
  read_brush_text(text, back);
  EXPECT_EQ(back.size, 77);
  EXPECT_EQ(back.blend_mode, "加算");
  EXPECT_EQ(back.params[31].value_f64, 45);
  EXPECT_EQ(back.name, "my brush");
  // An exponent is accepted as a number, and 1e9 is then cut to 400.
  read_brush_text("b.n1=1e9|b.n2=3", back);
  EXPECT_EQ(back.size, 400);
  EXPECT_EQ(back.params[2].value_u32, 3u);

  // Sample brushes are brush files under sample_brush/.
  fs::create_directories(dir.path("sample_brush"));
  std::ofstream(dir.path("sample_brush/pencil.kvb"), std::ios::binary) << "b.n1=3\r\nb.n100=pencil\r\n";
  ASSERT_TRUE(mgr.load_sample_brush("pencil"));
  // The eraser pointer taken earlier is still good: loading fills the current brush in place and
  // does not swap in a new object.
  EXPECT_EQ(eraser->size, 3);
  EXPECT_EQ(eraser->name, "pencil");
  mgr.remove_brush_ui(&ui);
}

}  // namespace
// The current brush as text and back: a text names what it sets, and every
// setting it leaves out is a new brush's.
TEST(BrushManager, BrushSettingsTextAppliesToTheCurrentBrush) {
  temp_program_folder dir("kvbt");
  test_settings settings;
  c_brush_mgr mgr;
  mgr.load_all();
  c_brush* cur = mgr.current_brush();
  cur->set_size(77, false);
  cur->set_blend_mode("加算", false);
  cur->params[31].value_f64 = 45;
  cur->params[38].value_i32 = 3;
  cur->name = "my brush";
  const std::string text = brush_to_text();
  c_custom_brush fresh;
  const std::string fresh_text = make_brush_text(fresh, false);
  // Guards the rest of the test: if the edited brush gave the same text as a new one, the
  // comparisons below could not fail.
  ASSERT_NE(text, fresh_text);

  brush_from_text(text);
  // Applying a brush's own text must change nothing, or saving and reloading would drift.
  EXPECT_EQ(brush_to_text(), text);
  EXPECT_EQ(cur->name, "my brush");

  // Only the opacity: everything else, the name too, is a new brush's.
  brush_from_text("b.n2=133");
  EXPECT_EQ(cur->params[2].value_u32, 133u);
  EXPECT_EQ(cur->size, fresh.size);
  EXPECT_EQ(cur->blend_mode, fresh.blend_mode);
  EXPECT_EQ(cur->params[31].value_f64, fresh.params[31].value_f64);
  EXPECT_EQ(cur->name, fresh.name);

  // "|" and line breaks of every kind separate items alike.
  brush_from_text("b.n2=133|b.n48=256|b.n1=12");
  const std::string bars = brush_to_text();
  // Between them the two texts use CR LF, a lone LF and a lone CR, and the second also ends with a
  // break, which must not count as another item.
  for (const char* text2 : {"b.n2=133\r\nb.n48=256\r\nb.n1=12", "b.n2=133\nb.n48=256\rb.n1=12\n"}) {
    // Puts the brush back to defaults first; otherwise a text that was not understood would pass
    // on the values left by the one before.
    brush_from_text(fresh_text);
    brush_from_text(text2);
    EXPECT_EQ(brush_to_text(), bars) << text2;
  }
  EXPECT_EQ(cur->size, 12);

  brush_from_text("");
  EXPECT_EQ(brush_to_text(), fresh_text);

  // Shift held while a key binding saves the brush changes nothing.
  brush_from_text(text);
  set_key_down(16, true);
  EXPECT_EQ(brush_to_text(), text);
  // Key state belongs to the process and not to this test, so Shift has to be released for
  // whatever runs next.
  set_key_down(16, false);
}

}  // namespace paint
