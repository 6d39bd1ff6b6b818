// The command catalogue: its default table, names, lookups by shortcut, and
// key names in both directions.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "../support/test_util.h"
#include "base/services.h"
#include "commands/cmd_info_list.h"
#include "commands/config.h"
#include "commands/shortcut.h"
#include "platform/core/test_hooks.h"

namespace {

using namespace paint;

constexpr int ALT = 0x1, SHIFT = 0x100, CTRL = 0x10000;

class CmdInfoTest : public ::testing::Test {
protected:
  void SetUp() override { test_hooks().program_folder = dir.path(); }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

TEST_F(CmdInfoTest, CommandNamesComeFromTheSettingsOwnersCatalogue) {
  // No settings owner yet: no entries, every id its number.
  EXPECT_EQ(find_cmd_info(0x8201), nullptr);
  EXPECT_EQ(get_command_name(0x8201), "33281");
  c_services services;
  c_config* config = add_config_services(services);
  struct name_case {
    int id;
    const char* name;
  };
  for (const name_case& k : {name_case{0, ""}, name_case{0x8201, "新規作成..."}, name_case{0x8207, "33287"},
                             name_case{0x8318, ""}, name_case{0x905A, "ベクター 自動選択解除ON/OFF"},
                             name_case{0x8B48, "カーソルを中心に180°回転"}})
    EXPECT_EQ(get_command_name(k.id), k.name) << std::hex << k.id;
  // A button's hint: the name and the primary shortcut; the name alone
  // without one; nothing for an id the catalogue lacks.
  EXPECT_EQ(command_hint(0x8301), get_command_name(0x8301) + "(Ctrl + Z)");
  EXPECT_EQ(command_hint(0x905A), "ベクター 自動選択解除ON/OFF(Ctrl + Shift + V)");
  find_cmd_info(0x905A)->shortcuts[0] = c_shortcut();
  EXPECT_EQ(command_hint(0x905A), "ベクター 自動選択解除ON/OFF");
  EXPECT_EQ(command_hint(0x8207), "");
  ASSERT_NE(find_cmd_info(0x8B14), nullptr);
  EXPECT_EQ(find_cmd_info(0x8B14)->shortcuts[0], make_shortcut({}, 0x61));  // keypad 1, not the letter A

  struct key_case {
    int key;
    bool ctrl, shift, alt;
    int command;
  };
  for (const key_case& k : {key_case{'Z', true, false, false, 0x8301}, key_case{'Z', true, true, false, 0x8302},
                            key_case{'Z', false, false, false, 0x8000}, key_case{'Z', true, false, true, 0x8000},
                            key_case{0, false, false, false, 0x8000}, key_case{226, false, true, false, 0x8B42},
                            key_case{226, false, false, false, 0x8B40}, key_case{192, true, false, false, 0x9029}})
    EXPECT_EQ(config->get_command_for_key(k.key, k.ctrl, k.shift, k.alt), k.command)
        << k.key << " " << k.ctrl << k.shift << k.alt;
}

TEST_F(CmdInfoTest, FindByShortcutNeedsExactModifiersAndAKey) {
  c_cmd_info_list list;
  ASSERT_NE(list.find_by_shortcut(CTRL, 'Z'), nullptr);
  EXPECT_EQ(list.find_by_shortcut(CTRL, 'Z')->id, 0x8301);
  EXPECT_EQ(list.find_by_shortcut(CTRL | SHIFT, 'Z')->id, 0x8302);
  EXPECT_EQ(list.find_by_shortcut(0x800000, 'Z')->id, 0x8301);  // any non-zero byte counts as set
  EXPECT_EQ(list.find_by_shortcut(0, 'Z'), nullptr);
  // Many entries have empty slots; key 0 still finds nothing.
  EXPECT_EQ(list.find_by_shortcut(0, 0), nullptr);
  // A later slot of an entry is searched too, and the first entry wins.
  list.add_command(0x8220, "終了", list.no_shortcut, list.no_shortcut, make_shortcut(list.alt_mods, 0x73));
  EXPECT_EQ(list.find_by_shortcut(ALT, 0x73)->id, 0x8220);
  list.add_command(0x9999, "later", make_shortcut(list.alt_mods, 0x73));
  EXPECT_EQ(list.find_by_shortcut(ALT, 0x73)->id, 0x8220);
}

TEST_F(CmdInfoTest, AddingAnExistingIdReplacesItInPlace) {
  c_cmd_info_list list;
  const size_t count = list.entries.size();
  const c_shortcut a = parse_key_text("Ctrl + Q"), b = parse_key_text("F9"), c = parse_key_text("Alt + 1");
  list.add_command(0x8202, "Open", a, b, c);
  ASSERT_EQ(list.entries.size(), count);
  EXPECT_EQ(list.entries[1]->id, 0x8202);
  EXPECT_EQ(list.entries[1]->name, "Open");
  EXPECT_EQ(list.entries[1]->shortcuts[0], a);
  EXPECT_EQ(list.entries[1]->shortcuts[1], b);
  EXPECT_EQ(list.entries[1]->shortcuts[2], c);
  list.add_command(0x8202, "", c_shortcut());  // everything goes
  EXPECT_EQ(list.entries[1]->shortcuts[0], c_shortcut());
  EXPECT_EQ(list.entries[1]->shortcuts[2], c_shortcut());
  list.add_command(9999, "new", a);
  ASSERT_EQ(list.entries.size(), count + 1);
  EXPECT_EQ(list.entries.back()->id, 9999);
}

TEST_F(CmdInfoTest, TheDefaultTableHasUniqueIdsAndShortcutsThatReadBackFromTheirText) {
  c_cmd_info_list list;
  ASSERT_EQ(list.entries.size(), 176u);
  EXPECT_EQ(list.entries.front()->id, 0x8201);
  EXPECT_EQ(list.entries.back()->id, 0x905A);
  EXPECT_EQ(list.user_file_path, dir.path() + "/config/key.txt");
  std::set<int> ids;
  std::set<std::tuple<int, int, int, int>> keys;
  for (const auto& e : list.entries) {
    EXPECT_TRUE(ids.insert(e->id).second) << std::hex << e->id;
    const c_shortcut& s = e->shortcuts[0];
    EXPECT_EQ(e->shortcuts[1], c_shortcut());
    EXPECT_EQ(e->shortcuts[2], c_shortcut());
    if (s.key == 0) continue;
    EXPECT_TRUE(keys.insert({s.alt, s.shift, s.ctrl, s.key}).second) << std::hex << e->id;
    const std::string text = shortcut_to_text(s.mods_word(), s.key);
    EXPECT_EQ(parse_key_text(text), s) << text;
  }
  EXPECT_EQ(keys.size(), 78u);
}

TEST(Shortcut, KeyNamesInBothDirections) {
  struct name_case {
    const char* name;
    int code;
  };
  for (const name_case& k : {name_case{"pageup", 0x21}, name_case{"PageUp", 0x21}, name_case{"Page Up", 0},
                             name_case{"x", 0x58}, name_case{"5", 0x35}, name_case{"＼", 226}, name_case{"\\", 220},
                             name_case{"@", 192}, name_case{"^", 222}, name_case{"-", 189}, name_case{"num-", 0x6D},
                             name_case{"NUMPLUS", 0x6B}, name_case{"f12", 0x7B}, name_case{"←", 0x25},
                             name_case{"esc", 0x1B}, name_case{"ctrl", 17}, name_case{"Alt", 18}, name_case{"", 0},
                             name_case{"ｘ", 0}})
    EXPECT_EQ(key_name_to_code(k.name), k.code) << k.name;

  struct text_case {
    int mods, key;
    const char* text;
  };
  for (const text_case& k :
       {text_case{CTRL | ALT | SHIFT, 0x7B, "Ctrl + Alt + Shift + F12"}, text_case{0, 0x61, "num1"},
        text_case{CTRL | SHIFT, 'S', "Ctrl + Shift + S"}, text_case{0, 0x2E, "Delete"}, text_case{SHIFT, 226, "Shift + ＼"},
        text_case{0, 220, "\\"}, text_case{0, 0x6F, "num/"}, text_case{0, '7', "7"}, text_case{CTRL, 0, "Ctrl + "}})
    EXPECT_EQ(shortcut_to_text(k.mods, k.key), k.text) << k.text;
}

TEST(Shortcut, ParsingKeyTexts) {
  struct parse_case {
    const char* text;
    c_shortcut expected;
  };
  const c_key_mods ctrl_shift{0, 1, 1};
  for (const parse_case& k : {parse_case{"Shift + ＼", make_shortcut({0, 1, 0}, 226)},
                              parse_case{"Ctrl + Shift + S", make_shortcut(ctrl_shift, 'S')},
                              parse_case{"shift+ctrl+s", make_shortcut(ctrl_shift, 'S')},
                              parse_case{"CTRL+SHIFT+S", make_shortcut(ctrl_shift, 'S')},
                              parse_case{" \tF5\t ", make_shortcut({}, 0x74)},
                              parse_case{"Ctrl + Shift", make_shortcut(ctrl_shift, 0)},  // modifiers alone: no key
                              parse_case{"A + B", make_shortcut({}, 'B')},               // the later key wins
                              parse_case{"Ctrl + Page Up", make_shortcut({0, 0, 1}, 0)},
                              parse_case{"Alt+num+", make_shortcut({1, 0, 0}, 0)},
                              parse_case{"", c_shortcut()}})
    EXPECT_EQ(parse_key_text(k.text), k.expected) << k.text;

  EXPECT_EQ(c_shortcut('-').key, 189);
  EXPECT_EQ(c_shortcut('[').key, 219);
  EXPECT_EQ(c_shortcut(']').key, 221);
  EXPECT_EQ(c_shortcut('B').key, 0x42);
  const c_key_mods both = c_key_mods::combine({1, 0, 0}, {0, 0, 7});
  EXPECT_EQ(both.word(), ALT | CTRL);
}

// The user shortcut file: read when the catalogue is built, written when it
// goes.
TEST_F(CmdInfoTest, TheUserShortcutFileRenamesRebindsAndAppends) {
  std::filesystem::create_directories(dir.file("config"));
  // Shift-JIS, as older programs wrote it: "513 開く {Ctrl + Q}".
  kvtest::write_file(dir.file("config/key.txt"), std::string("513 \x8a\x4a\x82\xad {Ctrl + Q}\r\n") +
                                                     "514 Open2\r\n"              // no braces: no shortcuts
                                                     "9999 extra {shift} {F2}\r\n"  // appended; {shift} binds nothing
                                                     "\r\n"                         // no number
                                                     "99999999999 huge {F3}\r\n"    // no such id
                                                     "790 {Ctrl + Alt + Y}\r\n"     // 0x8316 has no name
                                                     "  x 517 Save as {Alt + F5} {Ctrl + F6} {Ctrl+Alt+U}\r\n");  // 0x8205 is new too
  {
    c_services services;
    c_config* config = add_config_services(services);
    c_cmd_info_list& list = *config->cmd_info_list;
    EXPECT_EQ(list.find_by_id(0x8201)->name, "開く");
    EXPECT_EQ(config->get_command_for_key('Q', true, false, false), 0x8201);
    EXPECT_EQ(config->get_command_for_key('N', true, false, false), 0x8000);
    EXPECT_EQ(list.find_by_id(0x8202)->name, "Open2");
    EXPECT_EQ(config->get_command_for_key('O', true, false, false), 0x8000);
    const c_cmd_info* extra = list.find_by_id(0x8000 + 9999);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(list.entries[list.entries.size() - 2].get(), extra);  // appended in file order
    EXPECT_EQ(list.entries.back()->id, 0x8205);
    EXPECT_EQ(extra->shortcuts[0].shift, 1);
    EXPECT_EQ(extra->shortcuts[0].key, 0);
    EXPECT_EQ(config->get_command_for_key(0x71, false, false, false), 0x8000 + 9999);
    EXPECT_EQ(config->get_command_for_key(0x72, false, false, false), 0x8000);
    EXPECT_EQ(config->get_command_for_key('Y', true, false, true), 0x8316);
    EXPECT_EQ(list.find_by_id(0x8205)->name, "Save as");
    EXPECT_EQ(config->get_command_for_key(0x74, false, false, true), 0x8205);
    EXPECT_EQ(config->get_command_for_key(0x75, true, false, false), 0x8205);
    EXPECT_EQ(config->get_command_for_key('U', true, false, true), 0x8205);
  }
  // Written back in UTF-8 with CR LF, catalogue order, unnamed entries left out.
  const std::string written = kvtest::read_file(dir.file("config/key.txt"));
  EXPECT_EQ(written.substr(0, written.find("\r\n") + 2), "513 開く {Ctrl + Q} \r\n");
  EXPECT_NE(written.find("\r\n514 Open2\r\n"), std::string::npos);
  EXPECT_NE(written.find("\r\n516 名前を付けて保存... {Ctrl + Shift + S} \r\n"), std::string::npos);
  EXPECT_NE(written.find("\r\n9999 extra {Shift + }  {F2} \r\n517 Save as {Alt + F5}  {Ctrl + F6}  {Ctrl + Alt + U} \r\n"),
            std::string::npos);
  EXPECT_EQ(written.size(), written.find("{Ctrl + Alt + U} \r\n") + 19);
  EXPECT_EQ(written.find("\r\n790 "), std::string::npos);
  EXPECT_EQ(written.find("huge"), std::string::npos);

  // What was written reads back to the same file.
  { c_services services; add_config_services(services); }
  EXPECT_EQ(kvtest::read_file(dir.file("config/key.txt")), written);
}

}  // namespace
