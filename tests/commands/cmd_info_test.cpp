// The command catalogue: its default table, names, lookups by shortcut, and
// key names in both directions.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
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

// A modifier word gives each modifier a byte of its own: Alt the lowest, Shift the next, Ctrl the
// third. `find_by_shortcut` and `shortcut_to_text` take this form, so a test can join modifiers
// with `|`.
constexpr int ALT = 0x1, SHIFT = 0x100, CTRL = 0x10000;

// Points the program folder at a temporary directory, so the catalogue looks for `config/key.txt`
// there and not in a real installation. Objects local to a test body are destroyed before the
// fixture's members, so a catalogue that saves its file as it goes still finds `dir` in place.
class CmdInfoTest : public ::testing::Test {
protected:
  void SetUp() override { test_hooks().program_folder = dir.path(); }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

TEST_F(CmdInfoTest, CommandNamesComeFromTheSettingsOwnersCatalogue) {
  // No settings owner yet: no entries, every id its number.
  EXPECT_EQ(find_cmd_info(0x8201), nullptr);
  // Without a catalogue the name is the whole id in decimal, 0x8201 = 33281, not the shorter
  // number used in the key file, where the same command is 513.
  EXPECT_EQ(get_command_name(0x8201), "33281");
  c_services services;
  // The free functions `find_cmd_info`, `get_command_name` and `command_hint` take no services
  // argument; adding the config to a live `c_services` is what gives them entries to find.
  c_config* config = add_config_services(services);
  struct name_case {
    int id;
    const char* name;
  };
  // A missing entry and an unnamed one differ: 0x8207 is not in the catalogue and yields its
  // number, while 0x8318 is there with an empty name and yields the empty string. Id 0 also yields
  // the empty string, not "0".
  for (const name_case& k : {name_case{0, ""}, name_case{0x8201, "新規作成..."}, name_case{0x8207, "33287"},
                             name_case{0x8318, ""}, name_case{0x905A, "ベクター 自動選択解除ON/OFF"},
                             name_case{0x8B48, "カーソルを中心に180°回転"}})
    EXPECT_EQ(get_command_name(k.id), k.name) << std::hex << k.id;
  // A button's hint: the name and the primary shortcut; the name alone
  // without one; nothing for an id the catalogue lacks.
  EXPECT_EQ(command_hint(0x8301), get_command_name(0x8301) + "(Ctrl + Z)");
  EXPECT_EQ(command_hint(0x905A), "ベクター 自動選択解除ON/OFF(Ctrl + Shift + V)");
  // `find_cmd_info` hands out the live entry, so emptying its first slot shows in the very next
  // hint. The brackets go along with the shortcut text.
  find_cmd_info(0x905A)->shortcuts[0] = c_shortcut();
  EXPECT_EQ(command_hint(0x905A), "ベクター 自動選択解除ON/OFF");
  // The hint doesn't fall back to the number as `get_command_name` does: for this id that function
  // returns "33287".
  EXPECT_EQ(command_hint(0x8207), "");
  ASSERT_NE(find_cmd_info(0x8B14), nullptr);
  EXPECT_EQ(find_cmd_info(0x8B14)->shortcuts[0], make_shortcut({}, 0x61));  // keypad 1, not the letter A

  // The flags follow the argument order of `get_command_for_key`, which is Ctrl, Shift, Alt.
  // `c_key_mods` is initialised the other way round, as Alt, Shift, Ctrl, so values can't be
  // copied across unchanged.
  struct key_case {
    int key;
    bool ctrl, shift, alt;
    int command;
  };
  // 0x8000 is the answer for no match. Modifiers must match exactly: Ctrl + Z finds 0x8301, but
  // adding Alt finds nothing instead of falling back to Ctrl + Z. Codes 226 and 192 are the keys
  // the table writes as ＼ and @.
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
  // 0x800000 lies in the third byte, the Ctrl one, though it isn't the usual 0x10000. The lookup
  // has to reduce each byte to set or not set before comparing; a plain comparison of words would
  // miss Ctrl + Z.
  EXPECT_EQ(list.find_by_shortcut(0x800000, 'Z')->id, 0x8301);  // any non-zero byte counts as set
  EXPECT_EQ(list.find_by_shortcut(0, 'Z'), nullptr);
  // Many entries have empty slots; key 0 still finds nothing.
  EXPECT_EQ(list.find_by_shortcut(0, 0), nullptr);
  // A later slot of an entry is searched too, and the first entry wins.
  list.add_command(0x8220, "終了", list.no_shortcut, list.no_shortcut, make_shortcut(list.alt_mods, 0x73));
  // 0x8220 is in the default table without a key, so the call above fills its third slot in place.
  // 0x73 is F4, and the two empty slots before it must not end the search.
  EXPECT_EQ(list.find_by_shortcut(ALT, 0x73)->id, 0x8220);
  list.add_command(0x9999, "later", make_shortcut(list.alt_mods, 0x73));
  // 0x9999 is new and goes to the end. It holds Alt + F4 in its first slot, yet 0x8220 wins with
  // its third: the search goes entry by entry, not through all first slots and then all second
  // ones.
  EXPECT_EQ(list.find_by_shortcut(ALT, 0x73)->id, 0x8220);
}

TEST_F(CmdInfoTest, AddingAnExistingIdReplacesItInPlace) {
  c_cmd_info_list list;
  // Taken from the list itself, so the test holds for a default table of another length; it does
  // rely on 0x8202 being the second entry.
  const size_t count = list.entries.size();
  const c_shortcut a = parse_key_text("Ctrl + Q"), b = parse_key_text("F9"), c = parse_key_text("Alt + 1");
  list.add_command(0x8202, "Open", a, b, c);
  ASSERT_EQ(list.entries.size(), count);
  EXPECT_EQ(list.entries[1]->id, 0x8202);
  EXPECT_EQ(list.entries[1]->name, "Open");
  EXPECT_EQ(list.entries[1]->shortcuts[0], a);
  EXPECT_EQ(list.entries[1]->shortcuts[1], b);
  EXPECT_EQ(list.entries[1]->shortcuts[2], c);
  // Replacing is not merging: the empty name and the empty shortcut overwrite what was there, and
  // slots left out of the call are emptied too, so `c` disappears from the third slot.
  list.add_command(0x8202, "", c_shortcut());  // everything goes
  EXPECT_EQ(list.entries[1]->shortcuts[0], c_shortcut());
  EXPECT_EQ(list.entries[1]->shortcuts[2], c_shortcut());
  // This is decimal 9999, stored as given. `add_command` adds no 0x8000 to the id, unlike the
  // reading of the key file, where the number 9999 becomes 0x8000 + 9999.
  list.add_command(9999, "new", a);
  ASSERT_EQ(list.entries.size(), count + 1);
  EXPECT_EQ(list.entries.back()->id, 9999);
}

TEST_F(CmdInfoTest, TheDefaultTableHasUniqueIdsAndShortcutsThatReadBackFromTheirText) {
  c_cmd_info_list list;
  // The temporary folder holds no key file here, so these entries are the built-in table alone.
  ASSERT_EQ(list.entries.size(), 176u);
  EXPECT_EQ(list.entries.front()->id, 0x8201);
  EXPECT_EQ(list.entries.back()->id, 0x905A);
  EXPECT_EQ(list.user_file_path, dir.path() + "/config/key.txt");
  std::set<int> ids;
  // The modifiers are part of the tuple, since one key may serve several commands: Z is bound with
  // Ctrl and again with Ctrl + Shift.
  std::set<std::tuple<int, int, int, int>> keys;
  for (const auto& e : list.entries) {
    EXPECT_TRUE(ids.insert(e->id).second) << std::hex << e->id;
    const c_shortcut& s = e->shortcuts[0];
    EXPECT_EQ(e->shortcuts[1], c_shortcut());
    EXPECT_EQ(e->shortcuts[2], c_shortcut());
    // Entries without a key all share the same empty shortcut and would be reported as duplicates
    // of each other.
    if (s.key == 0) continue;
    EXPECT_TRUE(keys.insert({s.alt, s.shift, s.ctrl, s.key}).second) << std::hex << e->id;
    // Text is the form in which shortcuts are stored in the key file, so a default that didn't
    // survive this round trip would change after one save and load.
    const std::string text = shortcut_to_text(s.mods_word(), s.key);
    EXPECT_EQ(parse_key_text(text), s) << text;
  }
  // Counts the distinct bound shortcuts, so a default binding that gets lost is noticed even
  // though entries without a key are skipped above. The other 98 entries start unbound.
  EXPECT_EQ(keys.size(), 78u);
}

// The whole default table, written out once: its order decides which command a
// shared shortcut runs and the order of config/key.txt, and its names and keys
// are what users have bound against.
TEST_F(CmdInfoTest, TheDefaultTableIsTheseEntriesInThisOrder) {
  // Keys are written as text, with "" for an unbound entry, and are compared through
  // `shortcut_to_text`.
  struct row {
    int id;
    const char* name;
    const char* key;
  };
  // Rows with a key but no name, such as 0x8318, are real entries: their shortcuts work, but they
  // are left out when the key file is written.
  const row expected[] = {
      {0x8201, "新規作成...", "Ctrl + N"},
      {0x8202, "開く...", "Ctrl + O"},
      {0x8203, "保存", "Ctrl + S"},
      {0x8204, "名前を付けて保存...", "Ctrl + Shift + S"},
      {0x8212, "次のページ", "Ctrl + PageDown"},
      {0x8213, "前のページ", "Ctrl + PageUp"},
      {0x8D80, "スタート", ""},
      {0x8D81, "レイアウト", ""},
      {0x8211, "環境設定", "Ctrl + K"},
      {0x8208, "閉じる", "Ctrl + W"},
      {0x8220, "終了", ""},
      {0x8301, "取り消し", "Ctrl + Z"},
      {0x8302, "やり直し", "Ctrl + Shift + Z"},
      {0x8312, "切り取り", "Ctrl + X"},
      {0x8311, "コピー", "Ctrl + C"},
      {0x8326, "コピー 透明度付き", ""},
      {0x8313, "貼り付け", "Ctrl + V"},
      {0x8325, "貼り付け 透明度付き", ""},
      {0x8314, "消去", "Delete"},
      {0x8324, "変形 拡大縮小回転", ""},
      {0x8601, "すべて選択", "Ctrl + A"},
      {0x8602, "選択解除", "Ctrl + D"},
      {0x8603, "選択範囲を反転", "Ctrl + Shift + I"},
      {0x830A, "塗りつぶし", "Ctrl + F"},
      {0x8613, "選択範囲表示", "Ctrl + H"},
      {0x8610, "選択範囲を拡張", ""},
      {0x8611, "選択範囲を縮小", ""},
      {0x8630, "選択範囲を拡張1pixel", ""},
      {0x8631, "選択範囲を縮小1pixel", ""},
      {0x9012, "ブラシサイズ 縮小", "["},
      {0x9011, "ブラシサイズ 拡大", "]"},
      {0x9022, "スポイト スクリーン", "@"},
      {0x9029, "スポイト アクティブレイヤ", "Ctrl + @"},
      {0x9018, "スポイト 背景色 スクリーン", ""},
      {0x9019, "スポイト 背景色 アクティブレイヤ", ""},
      {0x8402, "色調補正 トーンカーブ", "Ctrl + M"},
      {0x8403, "色調補正 トーンカーブ HSV", ""},
      {0x8D07, "ブラシセット表示切り替え", "F4"},
      {0x8D01, "ブラシ表示切り替え", "F5"},
      {0x8D03, "色表示切り替え", "F6"},
      {0x8D02, "レイヤー表示切り替え", "F7"},
      {0x8D04, "ナビゲーター表示切り替え", "F8"},
      {0x8D06, "ツールパネル表示切り替え", "Tab"},
      {0x8D11, "custom1表示切り替え", ""},
      {0x8D12, "custom2表示切り替え", ""},
      {0x8D13, "custom3表示切り替え", ""},
      {0x8D14, "custom4表示切り替え", ""},
      {0x8D21, "key設定表示", ""},
      {0x8D31, "レイアウト保存1", ""},
      {0x8D32, "レイアウト保存2", ""},
      {0x8D33, "レイアウト保存3", ""},
      {0x8D34, "レイアウト保存4", ""},
      {0x8D35, "レイアウト保存5", ""},
      {0x8D36, "レイアウト保存6", ""},
      {0x8D41, "レイアウト読み込み1", ""},
      {0x8D42, "レイアウト読み込み2", ""},
      {0x8D43, "レイアウト読み込み3", ""},
      {0x8D44, "レイアウト読み込み4", ""},
      {0x8D45, "レイアウト読み込み5", ""},
      {0x8D46, "レイアウト読み込み6", ""},
      {0x8B03, "新規タブ", ""},
      {0x8B05, "新規タブ2", ""},
      {0x8B30, "スクロール ←", "←"},
      {0x8B31, "スクロール →", "→"},
      {0x8B32, "スクロール ↑", "↑"},
      {0x8B33, "スクロール ↓", "↓"},
      {0x8318, "", "Ctrl + ←"},
      {0x8319, "", "Ctrl + →"},
      {0x8316, "", "Ctrl + ↑"},
      {0x8317, "", "Ctrl + ↓"},
      {0x8B12, "ズームイン", "PageUp"},
      {0x8B13, "ズームアウト", "PageDown"},
      {0x8B18, "カーソルを中心にズームイン", ""},
      {0x8B19, "カーソルを中心にズームアウト", ""},
      {0x8B28, "カーソルを中心に左右反転", ""},
      {0x8B29, "カーソルを中心に上下反転", ""},
      {0x8B48, "カーソルを中心に180°回転", ""},
      {0x8B14, "等倍", "num1"},
      {0x8B41, "回転 CCW", "/"},
      {0x8B40, "回転 CW", "＼"},
      {0x8B43, "回転 大 CCW", "Shift + /"},
      {0x8B42, "回転 大 CW", "Shift + ＼"},
      {0x8B45, "カーソルを中心に回転 CCW", ""},
      {0x8B44, "カーソルを中心に回転 CW", ""},
      {0x8B47, "カーソルを中心に回転 大 CCW", ""},
      {0x8B46, "カーソルを中心に回転 大 CW", ""},
      {0x8B15, "全体表示", "Shift + Home"},
      {0x8B16, "全体表示 0°", "Home"},
      {0x8B17, "回転リセット", ""},
      {0x8B24, "定規", "Ctrl + R"},
      {0x8B25, "定規 軸変更", "S"},
      {0x8B71, "保存 消失点1", ""},
      {0x8B72, "保存 消失点2", ""},
      {0x8B73, "保存 消失点3", ""},
      {0x8B74, "保存 消失点4", ""},
      {0x8B75, "保存 消失点5", ""},
      {0x8B76, "保存 消失点6", ""},
      {0x8B61, "読み込み 消失点1", ""},
      {0x8B62, "読み込み 消失点2", ""},
      {0x8B63, "読み込み 消失点3", ""},
      {0x8B64, "読み込み 消失点4", ""},
      {0x8B65, "読み込み 消失点5", ""},
      {0x8B66, "読み込み 消失点6", ""},
      {0x8501, "新規レイヤー", "Ctrl + Shift + N"},
      {0x8513, "新規レイヤー(1bit)", ""},
      {0x8514, "新規レイヤー(8bit)", ""},
      {0x8503, "レイヤーを削除", ""},
      {0x8516, "レイヤー色変更", ""},
      {0x8520, "下のレイヤーとグループ化", "Ctrl + G"},
      {0x8521, "グループ解除", "Ctrl + Shift + G"},
      {0x8504, "下のレイヤーと結合", "Ctrl + E"},
      {0x8552, "乾燥", "A"},
      {0x8502, "レイヤーを複製", "Ctrl + J"},
      {0x8517, "フォルダを複製", ""},
      {0x8518, "フォルダを複製(表示レイヤーのみ)", ""},
      {0x8538, "現在のレイヤーのみ表示", "N"},
      {0x8570, "編集 レイヤーマスク", ""},
      {0x8571, "レイヤーマスクを選択範囲にコピー", ""},
      {0x8572, "選択範囲をレイヤーマスクにコピー", ""},
      {0x8573, "レイヤーマスクを選択範囲に追加", ""},
      {0x8574, "レイヤーマスクを選択範囲から削除", ""},
      {0x8575, "選択範囲をレイヤーマスクに追加", ""},
      {0x8576, "選択範囲をレイヤーマスクから削除", ""},
      {0x8553, "レイヤーを上に移動", ""},
      {0x8554, "レイヤーを下に移動", ""},
      {0x8551, "上のレイヤー", ""},
      {0x8550, "下のレイヤー", ""},
      {0x853C, "レイヤー透明度保護ON/OFF", ""},
      {0x850A, "レイヤー消去", "Backspace"},
      {0x8C01, "ブラシツール", "B"},
      {0x8C02, "消しゴムツール", "E"},
      {0x8C03, "選択ブラシツール", "C"},
      {0x8C04, "選択消しゴムツール", "Q"},
      {0x8C10, "スポイトツール", "I"},
      {0x8C20, "バケツツール", "K"},
      {0x8C21, "自動選択ツール", "W"},
      {0x8C22, "投げ縄ツール", "L"},
      {0x8C25, "投げ縄塗りつぶしツール", ""},
      {0x8C24, "グラデーションツール", ""},
      {0x8C23, "矩形選択ツール", "M"},
      {0x8CA1, "ブラシ フリーハンド", "Shift + F"},
      {0x8CA2, "ブラシ 直線", "Shift + L"},
      {0x8CA3, "ブラシ 連続直線", ""},
      {0x8CA4, "ブラシ 曲線", "Shift + C"},
      {0x8CA5, "ブラシ 楕円", "Shift + E"},
      {0x8CA6, "ブラシ 矩形", "Shift + R"},
      {0x8C30, "手のひらツール", ""},
      {0x8C31, "ズームツール", ""},
      {0x8C32, "回転ツール", "R"},
      {0x8C40, "移動ツール", ""},
      {0x8C60, "コマ割りガイドツール", ""},
      {0x9021, "描画色・背景色切り替え", "X"},
      {0x9023, "描画色を黒・背景色を白に変更", "D"},
      {0x9050, "透明色切り替え", ""},
      {0x9051, "前景色 背景色 リンク", ""},
      {0x8B20, "左右反転", "H"},
      {0x8B21, "上下反転", "V"},
      {0x8B22, "キャンバス アンチエイリアス ON/OFF", "Shift + A"},
      {0x8B26, "キャンバス 高画質 ON/OFF", ""},
      {0x8B27, "キャンバス 高画質2 ON/OFF", ""},
      {0x8B23, "次のビュー", ""},
      {0x8B50, "回転対称 中心", ""},
      {0x8B51, "左右対称 軸", ""},
      {0x8B52, "カーソルの位置を回転対称の中心に設定", ""},
      {0x8B53, "カーソルの位置を左右対称の軸に設定", ""},
      {0x9031, "ブラシ濃度10%", ""},
      {0x9032, "ブラシ濃度20%", ""},
      {0x9033, "ブラシ濃度30%", ""},
      {0x9034, "ブラシ濃度40%", ""},
      {0x9035, "ブラシ濃度50%", ""},
      {0x9036, "ブラシ濃度60%", ""},
      {0x9037, "ブラシ濃度70%", ""},
      {0x9038, "ブラシ濃度80%", ""},
      {0x9039, "ブラシ濃度90%", ""},
      {0x9040, "ブラシ濃度100%", ""},
      {0x905A, "ベクター 自動選択解除ON/OFF", "Ctrl + Shift + V"},
  };
  c_cmd_info_list list;
  // Has to stop the test on a mismatch, because the loop below indexes `list.entries` by the
  // length of `expected`.
  ASSERT_EQ(list.entries.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const c_cmd_info& e = *list.entries[i];
    const c_shortcut& s = e.shortcuts[0];
    EXPECT_EQ(e.id, expected[i].id) << i;
    EXPECT_EQ(e.name, expected[i].name) << std::hex << e.id;
    EXPECT_EQ(shortcut_to_text(s.mods_word(), s.key), expected[i].key) << std::hex << e.id;
  }
}

TEST(Shortcut, KeyNamesInBothDirections) {
  struct name_case {
    const char* name;
    int code;
  };
  // Case is ignored, but spelling is not: "PageUp" is known and "Page Up" gives 0, the code for no
  // key. Full-width ＼ (226) and ASCII backslash (220) are separate keys, as are "-" and "num-".
  // The modifiers have codes of their own here as well.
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
  // Modifiers come out in the fixed order Ctrl, Alt, Shift, whatever their order in the word. With
  // key 0 the separator stays at the end, "Ctrl + ", and that form also reaches the key file.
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
  // Aggregate order is Alt, Shift, Ctrl, so this sets Shift and Ctrl.
  const c_key_mods ctrl_shift{0, 1, 1};
  // The text is split at "+", with blanks and tabs around each part dropped, and modifiers may
  // come in any order. An unknown key name leaves key 0 but keeps the modifiers, as in "Ctrl +
  // Page Up". Because "+" separates, "num+" can't be read as a key; the name for it is "numplus".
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

  // The character constructor translates punctuation to key codes: '-' is 45 as a character but
  // 189 as a key. Letters need no change, as 'B' is 0x42 in both.
  EXPECT_EQ(c_shortcut('-').key, 189);
  EXPECT_EQ(c_shortcut('[').key, 219);
  EXPECT_EQ(c_shortcut(']').key, 221);
  EXPECT_EQ(c_shortcut('B').key, 0x42);
  // Combining sets a modifier if either side has it. The 7 counts merely as set, so the word is
  // 0x10001 and not 0x70001.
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
    // The inner block ends the life of the services, and with it the catalogue, which writes the
    // file that is read back below. `config`, `list` and `extra` must not be used after it.
    c_services services;
    c_config* config = add_config_services(services);
    c_cmd_info_list& list = *config->cmd_info_list;
    // File numbers are ids less 0x8000: 513 is 0x201 and so means 0x8201. The Shift-JIS bytes of
    // the name have become UTF-8 in memory.
    EXPECT_EQ(list.find_by_id(0x8201)->name, "開く");
    EXPECT_EQ(config->get_command_for_key('Q', true, false, false), 0x8201);
    // A line in the file replaces all of the entry's shortcuts, so the default Ctrl + N is gone
    // once Ctrl + Q is given. The line for 514 has no braces and in the same way removes Ctrl + O.
    EXPECT_EQ(config->get_command_for_key('N', true, false, false), 0x8000);
    EXPECT_EQ(list.find_by_id(0x8202)->name, "Open2");
    EXPECT_EQ(config->get_command_for_key('O', true, false, false), 0x8000);
    const c_cmd_info* extra = list.find_by_id(0x8000 + 9999);
    ASSERT_NE(extra, nullptr);
    // Second from the end, since of the lines after it only 517 adds an entry: 790 changes an
    // existing one, and the blank and oversized lines add none.
    EXPECT_EQ(list.entries[list.entries.size() - 2].get(), extra);  // appended in file order
    EXPECT_EQ(list.entries.back()->id, 0x8205);
    // `{shift}` still takes up the first slot, with a modifier and no key. F2 therefore lands in
    // the second slot, where the lookup below finds it.
    EXPECT_EQ(extra->shortcuts[0].shift, 1);
    EXPECT_EQ(extra->shortcuts[0].key, 0);
    EXPECT_EQ(config->get_command_for_key(0x71, false, false, false), 0x8000 + 9999);
    // F3 stays unbound because 99999999999 does not fit a 32-bit id, and the whole line is dropped
    // with its shortcut.
    EXPECT_EQ(config->get_command_for_key(0x72, false, false, false), 0x8000);
    EXPECT_EQ(config->get_command_for_key('Y', true, false, true), 0x8316);
    // Text before the number is skipped, and the name runs from the number to the first brace
    // without the blanks around it. The three braces that follow fill the three slots in order.
    EXPECT_EQ(list.find_by_id(0x8205)->name, "Save as");
    EXPECT_EQ(config->get_command_for_key(0x74, false, false, true), 0x8205);
    EXPECT_EQ(config->get_command_for_key(0x75, true, false, false), 0x8205);
    EXPECT_EQ(config->get_command_for_key('U', true, false, true), 0x8205);
  }
  // Written back in UTF-8 with CR LF, catalogue order, unnamed entries left out.
  const std::string written = kvtest::read_file(dir.file("config/key.txt"));
  // Comparing from offset 0 also shows that the file starts with the number, with no byte order
  // mark. The shortcut group is followed by a space, even at the end of the line.
  EXPECT_EQ(written.substr(0, written.find("\r\n") + 2), "513 開く {Ctrl + Q} \r\n");
  EXPECT_NE(written.find("\r\n514 Open2\r\n"), std::string::npos);
  // Entries the user's file never mentioned are written too, so the saved file holds the named
  // catalogue and not just the changes.
  EXPECT_NE(written.find("\r\n516 名前を付けて保存... {Ctrl + Shift + S} \r\n"), std::string::npos);
  // Each group brings its own space before and after, hence two between neighbours. The
  // modifier-only slot is kept as `{Shift + }`, and spelling is normalised: `{Ctrl+Alt+U}` gains
  // its blanks.
  EXPECT_NE(written.find("\r\n9999 extra {Shift + }  {F2} \r\n517 Save as {Alt + F5}  {Ctrl + F6}  {Ctrl + Alt + U} \r\n"),
            std::string::npos);
  // The searched text is 19 bytes long, 16 for the braces and their content, one space, and CR LF,
  // so the sum equals the size only if nothing follows the last appended entry.
  EXPECT_EQ(written.size(), written.find("{Ctrl + Alt + U} \r\n") + 19);
  EXPECT_EQ(written.find("\r\n790 "), std::string::npos);
  EXPECT_EQ(written.find("huge"), std::string::npos);

  // What was written reads back to the same file.
  { c_services services; add_config_services(services); }
  // The same reader has now taken a Shift-JIS file and a UTF-8 one from the same path, so it has
  // to tell the encodings apart. Any drift in spacing, slot positions or order would show up here
  // as a difference.
  EXPECT_EQ(kvtest::read_file(dir.file("config/key.txt")), written);
}

}  // namespace
