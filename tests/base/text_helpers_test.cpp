/*
 * Checks the debug log, the text conversions and the file name helpers against exact expected
 * results. The log test reads its lines back through a capture object and clears it between steps,
 * so each comparison sees only the newest output. Most name checks need just a string, while the
 * last test builds a small folder tree on disk, looks paths up in the wrong case and deletes the
 * tree.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/debug_log.h"
#include "base/files/file_names.h"
#include "base/text/text_helpers.h"
#include "platform/core/errors.h"
#include "platform/core/legacy_text.h"

using namespace paint;

TEST(DebugLog, LinesAndInstanceCounts) {
  debug_capture log;
  dputs("proximity");
  dputs_int(-12);
  dputs_nop("switched off");
  get_dprinter().puts("printer");
  dump_instance_counts();  // nothing registered: nothing written
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"proximity", "-12", "printer"}));

  log.clear();
  {
    c_instance_count layers("Layer"), tiles("Tile");
    // Tile stays at 0 and gets no line in the dump, though it is registered too.
    layers.count = 2;
    dump_instance_counts();
  }
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Layer count: 2"}));
  log.clear();
  dump_instance_counts();  // both unregistered again
  EXPECT_TRUE(log.lines().empty());
}

TEST(TextHelpers, NumbersAndText) {
  EXPECT_EQ(int_to_text(-5), "-5");
  EXPECT_EQ(color_value_to_text(255), "255");
  EXPECT_EQ(double_to_text(0.5), "0.5");
  EXPECT_EQ(double_to_text(2), "2");
  EXPECT_EQ(text_to_double("0.5"), 0.5);
  EXPECT_EQ(text_to_int("12"), 12);
  // Trailing text fails the whole conversion instead of yielding 12.
  EXPECT_THROW(text_to_int("12x"), EConvertError);
  EXPECT_THROW(text_to_double(""), EConvertError);

  EXPECT_TRUE(text_contains("レイヤー1", "ヤー"));
  EXPECT_FALSE(text_contains("レイヤー1", "x"));
  // An empty search text counts as not found, unlike std::string::find, which returns position 0.
  EXPECT_FALSE(text_contains("abc", ""));
  // Only ASCII letters change case; the full-width letters keep their bytes.
  EXPECT_EQ(to_lower("Brush.PNG ＰＮＧ"), "brush.png ＰＮＧ");
  EXPECT_EQ(to_upper("kvb ä"), "KVB ä");
  EXPECT_EQ(last_char(""), '\0');
  EXPECT_EQ(last_char("ab"), 'b');
  EXPECT_EQ(add_trailing_char("C:\\", '\\'), "C:\\");
  EXPECT_EQ(add_trailing_char("C:\\dir", '\\'), "C:\\dir\\");
  EXPECT_EQ(add_trailing_char("", '/'), "/");
}

TEST(FileNames, TitlesAndSaveNames) {
  // The title ends at the first dot of the name, so b.c.d gives b; dots in folder names do not
  // count.
  EXPECT_EQ(get_file_title("C:\\a\\b.c.d"), "b");
  EXPECT_EQ(get_file_title("noext"), "noext");
  EXPECT_EQ(get_file_title("C:\\dir.d\\file"), "file");
  EXPECT_EQ(get_file_title("/home/u/pics/page.kvi"), "page");
  // In Shift-JIS the trail byte of 表 is a backslash; decoded to UTF-8 the name
  // is no longer cut there.
  EXPECT_EQ(get_file_title(decode_legacy_text("dir\\\x95\x5C" "1.png")), "表1");
  EXPECT_EQ(temp_file_name("a.kvi"), "a.kvi.kvtmp");
  // Each write of a file has a temporary name of its own, of the process's id
  // and a count.
  const std::string first = unique_temp_file_name("/d/a.kvi"), second = unique_temp_file_name("/d/a.kvi");
  const std::string tag = "/d/a.kvi." + std::to_string(getpid()) + "-";
  // The count depends on earlier calls in this process, so only the parts around it are compared.
  EXPECT_EQ(first.substr(0, tag.size()), tag) << first;
  EXPECT_EQ(first.substr(first.size() - 6), ".kvtmp") << first;
  EXPECT_NE(first, second);
  EXPECT_EQ(backup_file_name("a.kvi"), "a.kvi.bak");
  EXPECT_EQ(get_full_path("/x/./y/../z.kvi"), "/x/z.kvi");
}

TEST(FileNames, LongPathTakesTheCaseOnDisk) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("kv_long_" + std::to_string(getpid()));
  fs::create_directories(dir / "Pics" / "Sub");
  std::ofstream(dir / "Pics" / "Sub" / "Page.KVI") << "x";
  std::string root = dir.string();
  EXPECT_EQ(get_long_path(root + "\\pics\\SUB\\page.kvi"), root + "/Pics/Sub/Page.KVI");
  EXPECT_EQ(get_long_path(root + "/Pics/"), root + "/Pics/");
  EXPECT_EQ(get_long_path("/"), "/");
  // A missing last component keeps its spelling; the folders still take theirs.
  EXPECT_EQ(get_long_path(root + "/pics/new.kvi"), root + "/Pics/new.kvi");
  fs::remove_all(dir);
}
