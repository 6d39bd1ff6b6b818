// The built-in brush presets, the sample-brush, brush-text and named-colour
// lists: what a row shows and what its click does to the brush or colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "app/services/color_mgr.h"
#include "brush/record/brush_settings_text.h"
#include "brush/record/brush_text.h"
#include "brush/tips/brush_tip.h"
#include "brush/tips/texture_bitmap.h"
#include "brush_ctrl_fixture.h"
#include "panels/widgets/brush_list_rows.h"
#include "panels/widgets/brush_presets.h"
#include "panels/widgets/brush_sample_list.h"
#include "panels/widgets/brush_text_list.h"
#include "panels/widgets/named_color_list.h"
#include "platform/core/debug.h"
#include "support/source_tree.h"
#include "tools/key_state.h"

namespace {

using namespace paint;
namespace fs = std::filesystem;

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The key/value pairs of a brush text.
std::map<std::string, std::string> fields(const std::string& text) {
  // Splits at the bars, then each item at its first equals sign: "b.n1=24" has eq at 4, so the key
  // is "n1" and the value "24". The loop runs while start <= size, so an empty text or a trailing
  // bar still yields one empty item, which fails the prefix check.
  std::map<std::string, std::string> m;
  size_t start = 0;
  while (start <= text.size()) {
    size_t bar = text.find('|', start);
    if (bar == std::string::npos) bar = text.size();
    const std::string item = text.substr(start, bar - start);
    const size_t eq = item.find('=');
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(item.rfind("b.", 0), 0u) << item;
    EXPECT_NE(eq, std::string::npos) << item;
    // emplace refuses a key that is already there, which is how a field given twice is caught.
    EXPECT_TRUE(m.emplace(item.substr(2, eq - 2), item.substr(eq + 1)).second) << "twice: " << item;
    start = bar + 1;
  }
  return m;
}

// Collects the controls that ask for idle time and calls them only when a test says so, which lets
// a test change a colour first and look at the highlight after. The pointers are borrowed, not
// owned.
class idle_host : public kvtest::brush_test_host {
public:
  void add_idle_control(sgui::TWinControl2* c) override { controls.push_back(c); }
  void remove_idle_control(sgui::TWinControl2* c) override { std::erase(controls, c); }
  void idle() {
    // Loops over a copy, since a control may add or remove itself during its own update and that
    // would invalidate the iterators of the member vector.
    for (auto* c : std::vector(controls)) c->IdleUpdate();
  }
  std::vector<sgui::TWinControl2*> controls;
};

class BrushSamples : public kvtest::brush_ctrl_fixture {
protected:
  void SetUp() override {
    brush_ctrl_fixture::SetUp();
    // The host from the base fixture goes first so that lists made in the tests register with
    // idle_host. Both pointers kept below are borrowed from the services.
    services->remove<c_sgui_host>();
    idle = static_cast<idle_host*>(services->add<c_sgui_host>(std::make_unique<idle_host>()));
    colors = static_cast<ColorMgr*>(services->add<c_color_mgr>(std::make_unique<ColorMgr>()));
    fs::create_directories(folder / "config");
    // The key state is global and clicks read it, so it is cleared here and again in TearDown; a
    // test that stops early cannot leave a modifier held for the next one.
    key_state = {};
  }
  void TearDown() override {
    key_state = {};
    brush_ctrl_fixture::TearDown();
  }

  // The tips and textures that ship with the program, as the manager finds
  // them in its folders ("/" for the top folder).
  void add_shipped_images() {
    const fs::path res = fs::path(kvtest::source_dir()) / "resources";
    // Pairs each folder with the manager method that takes its files, so that one loop can
    // register both tips and textures.
    for (auto [sub, add] : {std::pair{"brush_bitmap", &c_brush_mgr::add_bitmap_source},
                            std::pair{"texture", &c_brush_mgr::add_texture}})
      for (const auto& e : fs::recursive_directory_iterator(res / sub)) {
        if (!e.is_regular_file()) continue;
        // A file directly in brush_bitmap gives the relative path ".", which is registered as "/";
        // one in a subfolder is registered under that subfolder's relative path.
        const fs::path rel = e.path().parent_path().lexically_relative(res / sub);
        const std::string f = rel == "." ? "/" : rel.string();
        (mgr.get()->*add)(e.path().stem().string(), e.path().string(), f);
      }
  }

  void write(const fs::path& path, const std::string& bytes) {
    // Binary mode keeps line ends and Shift-JIS bytes exactly as given.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }

  idle_host* idle = nullptr;
  ColorMgr* colors = nullptr;
};

TEST_F(BrushSamples, PresetOneSetsItsSizeBlendAndTheTopFolderTip) {
  // The preset text only names its tip, so the images must be registered before the text is
  // applied.
  add_shipped_images();
  ASSERT_EQ(brush_presets().size(), 58u);
  EXPECT_EQ(brush_presets()[0].name, "ジッター 9_465");
  EXPECT_EQ(brush_presets()[55].name, "筆圧背景色");
  EXPECT_EQ(brush_presets()[57].name, "筆圧消しゴムb");
  // A blend mode other than the preset's, so the later check proves that the preset wrote it.
  brush.blend_mode = "乗算";
  brush_from_text(brush_presets()[0].text);
  EXPECT_DOUBLE_EQ(brush.size, 3.74143657105459);
  EXPECT_EQ(brush.blend_mode, "通常");
  ASSERT_NE(brush.tip, nullptr);
  EXPECT_EQ(brush.tip->name, "円2");
  EXPECT_EQ(brush.tip->folder, "/");
  EXPECT_EQ(brush.name, "");
}

// Every preset and the oil brush: well-formed fields, a tip and texture that
// ship with the program, and the brush takes them.
TEST_F(BrushSamples, EveryPresetAppliesWithItsShippedTipAndTexture) {
  add_shipped_images();
  std::vector<c_brush_preset> all = brush_presets();
  all.push_back(oil_brush_preset());
  // Names must be unique across the presets and the oil brush together.
  std::set<std::string> names;
  for (const c_brush_preset& p : all) {
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(names.insert(p.name).second);
    const auto f = fields(p.text);
    // The checks below read fields with at(), which throws on a missing key; this loop names the
    // missing one first.
    for (const char* key : {"n1", "n2", "n3", "n8", "n10", "bitmap_file", "bitmap_folder", "texture_file"})
      EXPECT_TRUE(f.count(key)) << key;
    // Gives the brush a texture before each preset, so that an empty texture_file is seen to
    // remove it and not merely to leave none.
    brush.set_texture(mgr->textures().front().get(), false);
    debug_capture log;
    brush_from_text(p.text);
    EXPECT_FALSE(log.contains("error"));
    ASSERT_NE(brush.tip, nullptr);
    EXPECT_EQ(brush.tip->name, f.at("bitmap_file"));
    // An empty folder field stands for the top folder, which the tip reports as "/".
    EXPECT_EQ(brush.tip->folder, f.at("bitmap_folder").empty() ? "/" : f.at("bitmap_folder"));
    if (f.at("texture_file").empty()) {
      EXPECT_EQ(brush.texture, nullptr);
    } else {
      ASSERT_NE(brush.texture, nullptr);
      EXPECT_EQ(brush.texture->name, f.at("texture_file"));
    }
    EXPECT_EQ(brush.blend_mode, f.at("n8"));
    EXPECT_NEAR(brush.size, std::stod(f.at("n1")), 1e-9);
  }
  EXPECT_EQ(fields(oil_brush_preset().text).size(), 63u);
  EXPECT_EQ(mgr->get_param(&brush, 22, 0), 10);  // the oil brush, applied last
}

TEST_F(BrushSamples, AnEmptyCurveFieldClearsThatCurve) {
  add_shipped_images();
  // Fills all the curves first, otherwise a cleared curve could not be told from one that was
  // never touched. Curve ids 201 to 205 sit at indices 0 to 4.
  for (std::string& c : brush.curves) c = "0 0 4096 4096";
  brush_from_text(brush_presets()[55].text);  // 201 and 203 empty, 202, 204, 205 given
  EXPECT_EQ(brush.curves[0], "");
  EXPECT_EQ(brush.curves[1], "0 0 1920 1689 4096 4096");
  EXPECT_EQ(brush.curves[2], "");
  EXPECT_EQ(brush.curves[4], "0 1792 1728 1843 2176 1740 3328 0 4096 0");
}

TEST_F(BrushSamples, TheSampleListShowsTheOilBrushTheFilesThenThePresets) {
  TBrushSampleList list(nullptr);
  // One oil brush, three file rows and 58 presets make 62. The presets do not keep their table
  // order: the last three, 55 to 57, come first as rows 4 to 6, then 0 to 54 follow as rows 7 to
  // 61.
  ASSERT_EQ(list.items.size(), 62);
  EXPECT_EQ(list.Height(), 600);
  EXPECT_TRUE(list.vertical_only);
  const char* first[] = {"オイルG", "Gペンもどき境界線", "マジック境界　角", "マジック境界　丸", "筆圧背景色",
                         "筆圧背景色ps", "筆圧消しゴムb", "ジッター 9_465"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(list.Row(i)->caption, first[i]) << i;
  EXPECT_EQ(list.Row(61)->caption, "迷彩 12_725 @@迷彩柄");
  // File rows carry no brush text, because their settings are read from the sample_brush folder
  // when clicked.
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(list.Row(i)->brush_text.empty());
  EXPECT_EQ(list.Row(7)->brush_text, brush_presets()[0].text);
  EXPECT_EQ(list.Row(5)->Hint, "筆圧背景色ps");
  EXPECT_TRUE(list.Row(5)->ShowHint);
  EXPECT_EQ(list.Row(3)->item_y, 54);
  EXPECT_EQ(list.Row(3)->Width(), 130);
}

TEST_F(BrushSamples, AMissingSampleFileChangesNothingAndAPresentOneReplacesEverySetting) {
  add_shipped_images();
  TBrushSampleList list(nullptr);
  brush.size = 42;
  brush.name = "mine";
  {
    debug_capture log;
    // The folder does not exist yet, so the click can only log the path it looked for and must
    // leave the brush as it was.
    list.Row(2)->LButtonDown(1, 1, 0);
    EXPECT_EQ(brush.size, 42);
    EXPECT_EQ(brush.name, "mine");
    EXPECT_TRUE(log.contains("sample_brush/マジック境界　角.kvb"));
  }
  // The files arrive after the list was built, so the second click on the same row works only
  // because the row reads its file at each click.
  fs::create_directories(folder / "sample_brush");
  for (const auto& e : fs::directory_iterator((fs::path(kvtest::source_dir()) / "resources") / "sample_brush"))
    fs::copy_file(e.path(), folder / "sample_brush" / e.path().filename());
  list.Row(2)->LButtonDown(1, 1, 0);
  EXPECT_EQ(brush.size, 24);
  EXPECT_EQ(brush.name, "マジック境界　角");
  EXPECT_EQ(brush.blend_mode, "境界");
  EXPECT_EQ(brush.tip->name, "square");
  list.Row(0)->LButtonDown(1, 1, 0);  // a preset row
  EXPECT_EQ(brush.tip->name, "cig_real_5");
}

// After a hash come six hex digits: fewer or a non-hex character reject the line, and extra digits
// are ignored. After an at sign come three decimal numbers, each kept to its low byte, so 300
// becomes 300 - 256 = 44. A line with both marks takes the hash colour.
TEST_F(BrushSamples, ColourLinesAsATable) {
  struct line_case {
    const char* line;
    bool valid;
    const char* name;
    Rgb color;
  } cases[] = {
      {"red#FF0000", true, "red", {255, 0, 0}},
      {"red@255,0,0", true, "red", {255, 0, 0}},
      {"red @ 255 0 0", false, "", {}},
      {"x@300,0,0", true, "x", {44, 0, 0}},
      {"a#12345", false, "", {}},
      {"a#123456789", true, "a", {0x12, 0x34, 0x56}},
      {"low#a0b0c0", true, "low", {0xA0, 0xB0, 0xC0}},
      {"bad#12x456", false, "", {}},
      {"#000001", true, "", {0, 0, 1}},
      {"no colour here", false, "", {}},
      {"two@1,2", false, "", {}},
      {"gap@1  x 2;;3 tail", true, "gap", {1, 2, 3}},
      {"ァ空色@135,206,235", true, "ァ空色", {135, 206, 235}},
      {"first#010203@4,5,6", true, "first", {1, 2, 3}},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.line);
    // Preset so that the nameless line "#000001" proves the parser writes an empty name over the
    // old one.
    std::string name = "untouched";
    Rgb color;
    ASSERT_EQ(parse_named_color_line(c.line, name, color), c.valid);
    // For a rejected line only the return value is fixed; what happens to name and colour is left
    // open.
    if (!c.valid) continue;
    EXPECT_EQ(name, c.name);
    EXPECT_TRUE(same(color, c.color));
  }
}

// A search for the at sign in the raw bytes would split the first name in its middle, so the text
// has to be decoded before the line is parsed.
TEST_F(BrushSamples, AShiftJisColourFileGivesTheNamesOfItsUtf8Twin) {
  // "ァ" is 0x83 0x40 in Shift-JIS: its second byte is the at sign.
  write(folder / "sjis.txt", "\x83\x40@1,2,3\r\n\x90\xd4#FF0000\r\n");
  write(folder / "utf8.txt", "ァ@1,2,3\r\n赤#FF0000\r\n");
  TNamedColorList a(nullptr), b(nullptr);
  a.LoadFromFile((folder / "sjis.txt").string());
  b.LoadFromFile((folder / "utf8.txt").string());
  ASSERT_EQ(a.items.size(), 2);
  ASSERT_EQ(b.items.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(a.Row(i)->name, b.Row(i)->name);
    EXPECT_TRUE(same(a.Row(i)->color, b.Row(i)->color));
  }
  // Checked against a literal as well, since two lists that were wrong in the same way would still
  // agree with each other.
  EXPECT_EQ(a.Row(0)->name, "ァ");
  TNamedColorList missing(nullptr);
  missing.LoadFromFile((folder / "none.txt").string());
  EXPECT_EQ(missing.items.size(), 0);
  EXPECT_EQ(missing.Height(), 200);
}

TEST_F(BrushSamples, NamedColourClicksByModifierAndTheHighlightAtIdle) {
  // The line without a colour gets no row, so c is row 2 and follows directly on b.
  write(folder / "config" / "col.txt", "a#102030\nb#405060\nbad line\nc#708090\n");
  TNamedColorList list(nullptr);
  list.LoadFromFile((folder / "config" / "col.txt").string());
  ASSERT_EQ(list.items.size(), 3);
  // Each row points to the one after it, the source of the background colour for a shift click.
  // The last row has no partner, so there shift changes the foreground alone.
  EXPECT_EQ(list.Row(0)->pair, list.Row(1));
  EXPECT_EQ(list.Row(2)->pair, nullptr);
  // Differs from every colour in the file, so a side that a click should leave alone can be
  // recognised.
  const Rgb start(9, 9, 9);
  struct click_case {
    const char* what;
    int row;
    c_key_state keys;
    Rgb fore, back;
  } cases[] = {
      {"plain", 0, {}, {0x10, 0x20, 0x30}, start},
      {"shift: this and the next", 0, {.shift = true}, {0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}},
      {"shift on the last row", 2, {.shift = true}, {0x70, 0x80, 0x90}, start},
      {"alt", 1, {.alt = true}, start, {0x40, 0x50, 0x60}},
      {"shift with ctrl is plain", 1, {.shift = true, .ctrl = true}, {0x40, 0x50, 0x60}, start},
  };
  for (const click_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both colours go back to the start value before each case, or an earlier click could pass for
    // this one's result.
    colors->set_select_color(start);
    colors->set_back_rgb(start);
    key_state = c.keys;
    list.Row(c.row)->LButtonDown(2, 2, 0);
    key_state = {};
    EXPECT_TRUE(same(colors->get_select_color(), c.fore));
    EXPECT_TRUE(same(colors->get_back_color(), c.back));
  }
  colors->set_select_color(Rgb(0x40, 0x50, 0x60));
  // The highlight follows the foreground colour only when the idle update runs, so without this
  // call the rows would still show the old state.
  idle->idle();
  EXPECT_EQ(list.Row(0)->selected, 0);
  EXPECT_EQ(list.Row(1)->selected, 1);
  colors->set_select_color(Rgb(0x70, 0x80, 0x90));
  idle->idle();
  // The row that matched before must lose its mark when another row matches.
  EXPECT_EQ(list.Row(1)->selected, 0);
  EXPECT_EQ(list.Row(2)->selected, 1);
}

TEST_F(BrushSamples, AMissingBrushTextFileIsWrittenAndItsLinesSwitchTheBrushType) {
  const fs::path path = folder / "config" / "brushtext.txt";
  TBrushTextList list(nullptr);
  // Loading a missing file writes the default lines and shows them. SetUp has made the config
  // folder, so the write can succeed here.
  list.LoadFromFile(path.string());
  ASSERT_EQ(list.items.size(), 4);
  EXPECT_EQ(list.Row(0)->text, "");
  EXPECT_EQ(list.Row(1)->text, "にゃーん");
  EXPECT_EQ(list.Row(3)->text, "★☆");
  std::ifstream in(path, std::ios::binary);
  // Compares raw bytes: UTF-8 without a byte order mark, CRLF after each line, and an empty first
  // line that becomes the row for switching text off.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\r\nにゃーん\r\n○●◎\r\n★☆\r\n");

  // A row with text sets parameter 22 to 4 and hands its line to the shared brush text; the empty
  // row, clicked below, sets the parameter to 1.
  list.Row(2)->LButtonDown(1, 1, 0);
  EXPECT_EQ(mgr->get_param(&brush, 22, 0), 4);
  ASSERT_NE(get_brush_text_lines(), nullptr);
  EXPECT_EQ(*get_brush_text_lines(), std::vector<std::string>{"○●◎"});
  list.Row(0)->LButtonDown(1, 1, 0);
  EXPECT_EQ(mgr->get_param(&brush, 22, 0), 1);

  // A folder that cannot take the file: the default lines all the same.
  TBrushTextList unwritable(nullptr);
  // The parent folder is missing, so the write fails, and the four rows cannot have come from
  // reading the file back.
  unwritable.LoadFromFile((folder / "no_such_folder" / "brushtext.txt").string());
  EXPECT_EQ(unwritable.items.size(), 4);
}

}  // namespace
