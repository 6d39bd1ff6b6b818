// The printable shortcut list: its rows, its cells and the page it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/test_util.h"
#include "base/text/string_list.h"
#include "commands/cmd_info_list.h"
#include "commands/shortcut.h"
#include "commands/shortcut_list.h"
#include "platform/core/errors.h"
#include "platform/core/test_hooks.h"

namespace {

using namespace paint;

// Checks the shortcut table from the inside out: single cells, the eight-cell row of one key, the
// whole page, and then the exported file. Each test makes its own command catalogue, adding
// commands where it needs a binding the default one lacks. Modifiers are separate bits joined with
// OR, so CTRL | ALT is 0x10001, and a cell belongs to one exact combination.
constexpr int ALT = 0x1, SHIFT = 0x100, CTRL = 0x10000;

// The eight cells of a row, as "<td>shortcut</td><td>name</td>" pieces.
std::vector<std::string> row_cells(const std::string& row) {
  std::vector<std::string> cells;
  // These checks do not stop the test, since a fatal assertion cannot be used in a function that
  // returns a value.
  EXPECT_EQ(row.rfind("<tr>", 0), 0u) << row;
  EXPECT_EQ(row.substr(row.size() - 5), "</tr>") << row;
  size_t at = 4;
  while (at < row.size() - 5) {
    // A cell is two td elements, so the inner search passes the first closing tag and the outer
    // one finds the second. In a row starting "<tr><td>Z</td><td></td>" the closing tags are at 9
    // and 18, so the piece runs from 4 to 23.
    size_t end = row.find("</td>", row.find("</td>", at) + 5) + 5;
    cells.push_back(row.substr(at, end - at));
    at = end;
  }
  return cells;
}

class ShortcutListTest : public ::testing::Test {
protected:
  // The export writes key.html into the program folder, so each test gets a temporary one.
  void SetUp() override { test_hooks().program_folder = dir.path(); }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

TEST_F(ShortcutListTest, RowsOfTheDefaultCatalogue) {
  c_cmd_info_list list;
  // The cell order is fixed: plain, the three single modifiers, the three pairs, then all three.
  // An unbound combination keeps its cell with an empty name, so the columns of all rows line up.
  EXPECT_EQ(row_cells(shortcut_table_row(list, 'Z')),
            (std::vector<std::string>{"<td>Z</td><td></td>", "<td>Ctrl + Z</td><td>取り消し</td>",
                                      "<td>Shift + Z</td><td></td>", "<td>Alt + Z</td><td></td>",
                                      "<td>Ctrl + Shift + Z</td><td>やり直し</td>", "<td>Ctrl + Alt + Z</td><td></td>",
                                      "<td>Alt + Shift + Z</td><td></td>", "<td>Ctrl + Alt + Shift + Z</td><td></td>"}));
  const std::vector<std::string> at = row_cells(shortcut_table_row_named(list, "@"));
  ASSERT_EQ(at.size(), 8u);
  EXPECT_EQ(at[0], "<td>@</td><td>スポイト スクリーン</td>");
  EXPECT_EQ(at[1], "<td>Ctrl + @</td><td>スポイト アクティブレイヤ</td>");
  EXPECT_EQ(row_cells(shortcut_table_row(list, 'A')).back(), "<td>Ctrl + Alt + Shift + A</td><td></td>");
}

TEST_F(ShortcutListTest, ThePageListsEightyFiveKeysInOrder) {
  c_cmd_info_list list;
  c_string_list lines;
  shortcut_list_lines(list, lines);
  ASSERT_EQ(lines.count(), 88);
  EXPECT_EQ(lines.get(0), "<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">");
  EXPECT_EQ(lines.get(1), "<table border=\"1\" bordercolor=\"#333333\" cellspacing=\"0\" cellpadding=\"5\">");
  EXPECT_EQ(lines.get(87), "</table>");
  // The key of each row, read from its first cell, at the turns of the list.
  auto key_of = [&](int row) {
    const std::string& line = lines.get(row + 2);
    // Skips the eight characters of "<tr><td>". The first cell has no modifier, so what is left up
    // to the closing tag is the bare key name.
    return line.substr(8, line.find("</td>") - 8);
  };
  // Mostly the ends of each run of keys, where a missing or doubled key would shift the rest. The
  // two digit runs differ: 0 leads the main digits but follows 9 on the number pad.
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "A"},     {25, "Z"},        {26, "F1"},    {37, "F12"},  {38, "0"},       {47, "9"},
      {48, "↑"},    {51, "→"},        {52, "PageUp"}, {55, "End"}, {56, "Backspace"}, {57, "Delete"},
      {58, "num1"}, {66, "num9"},     {67, "num0"},  {68, "numplus"}, {73, "@"},    {83, "＼"},
      {84, "\\"}};
  for (const auto& [row, name] : expected) EXPECT_EQ(key_of(row), name) << row;
}

TEST_F(ShortcutListTest, LaterSlotsCountAndNamesAreEscaped) {
  c_cmd_info_list list;
  // Bound only in a second and a third slot, on keys nothing else uses.
  list.add_command(0x8FF0, "<b>&\"x\"", c_shortcut{}, make_shortcut(c_key_mods::from_word(CTRL | ALT), 'Q'),
                   make_shortcut(c_key_mods::from_word(SHIFT), 0x7B));
  // Each special character is escaped once: an ampersand replaced after the angle brackets would
  // turn &lt; into &amp;lt;.
  EXPECT_EQ(shortcut_table_cell(list, CTRL | ALT, 'Q'), "<td>Ctrl + Alt + Q</td><td>&lt;b&gt;&amp;&quot;x&quot;</td>");
  EXPECT_EQ(shortcut_table_cell(list, SHIFT, 0x7B), "<td>Shift + F12</td><td>&lt;b&gt;&amp;&quot;x&quot;</td>");
  // Q is bound with Ctrl and Alt together, and that must not show under Alt alone.
  EXPECT_EQ(shortcut_table_cell(list, ALT, 'Q'), "<td>Alt + Q</td><td></td>");
}

TEST_F(ShortcutListTest, KeysOutsideTheListDoNotAppear) {
  c_cmd_info_list list;
  list.add_command(0x8FF1, "タブの命令", make_shortcut(c_key_mods{}, 0x09));
  c_string_list lines;
  shortcut_list_lines(list, lines);
  // Searches the whole page for both the command name and the key name, so neither a row nor a
  // stray cell can slip through.
  EXPECT_EQ(lines.get_text().find("タブの命令"), std::string::npos);
  EXPECT_EQ(lines.get_text().find(">Tab<"), std::string::npos);
}

TEST_F(ShortcutListTest, TheExportWritesKeyHtmlAndOpensIt) {
  std::vector<std::pair<std::string, std::string>> opened;
  // Records the request instead of starting a browser.
  test_hooks().shell_execute = [&](const std::string& op, const std::string& file) { opened.emplace_back(op, file); };
  c_cmd_info_list list;
  export_shortcut_list(list);
  const std::string page = kvtest::read_file(dir.file("key.html"));
  // With a start position of 0, rfind matches only at the beginning, so this is a prefix test.
  EXPECT_EQ(page.rfind("<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">\r\n<table", 0), 0u);
  EXPECT_NE(page.find("<td>Ctrl + Z</td><td>取り消し</td>"), std::string::npos);
  // Eight characters of closing tag and two of line break: the last line is ended too.
  EXPECT_EQ(page.substr(page.size() - 10), "</table>\r\n");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], std::make_pair(std::string("open"), dir.file("key.html")));

  // A program folder that cannot take the file raises the file error and
  // opens nothing.
  test_hooks().program_folder = dir.file("missing");
  EXPECT_THROW(export_shortcut_list(list), EFCreateError);
  // Still the one request from the first export, so the error came before anything was opened.
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
