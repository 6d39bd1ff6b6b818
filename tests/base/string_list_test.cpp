/*
 * Checks c_string_list and list_folder by turning the filled lists into vectors and comparing them
 * whole, so order and count matter as well as content. File cases work in a temporary folder.
 */
#include "base/text/string_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../support/test_util.h"
#include "platform/core/errors.h"

using namespace paint;

namespace {

std::vector<std::string> lines(const c_string_list& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.count(); ++i) out.push_back(l.get(i));
  return out;
}

}  // namespace

TEST(CStringList, AddSplitKeepsInnerEmptyPiecesOnly) {
  struct split_case {
    std::string text;
    char sep;
    std::vector<std::string> pieces;
  };
  // A separator ends a piece, and text after the last one forms a further piece only if it is not
  // empty. So "," gives one empty piece and "" gives none.
  const split_case cases[] = {
      {"a,,b,", ',', {"a", "", "b"}},
      {"a,b", ',', {"a", "b"}},
      {",a", ',', {"", "a"}},
      {"", ',', {}},
      {",", ',', {""}},
      {"表\\示|x", '|', {"表\\示", "x"}},  // a multi-byte character is never split
  };
  for (const auto& c : cases) {
    c_string_list l;
    l.add_split(c.text, c.sep);
    EXPECT_EQ(lines(l), c.pieces) << c.text;
  }
}

TEST(CStringList, TextFilesAndLookup) {
  kvtest::temp_dir dir;
  c_string_list l;
  l.add("one");
  l.add("Two");
  // The last line gets its line end too.
  EXPECT_EQ(l.get_text(), "one\r\nTwo\r\n");
  EXPECT_EQ(l.index_of("two"), 1);
  EXPECT_EQ(l.index_of("three"), -1);
  l.save_to_file(dir.file("a.txt"));
  c_string_list m;
  m.load_from_file(dir.file("a.txt"));
  EXPECT_EQ(lines(m), lines(l));
  // The list holds two lines, so 2 is the first index out of range.
  EXPECT_THROW(m.get(2), EListError);
  EXPECT_THROW(m.load_from_file(dir.file("missing.txt")), EFOpenError);
  EXPECT_THROW(l.save_to_file(dir.file("no/dir/a.txt")), EFCreateError);
}

TEST(CStringList, ListFolderSplitsFoldersFromFiles) {
  kvtest::temp_dir dir;
  std::filesystem::create_directory(dir.file("sub"));
  // A folder with .png in its name must still be listed as a folder.
  std::filesystem::create_directory(dir.file("Tex.png.d"));
  kvtest::write_file(dir.file("b.PNG"), "x");
  kvtest::write_file(dir.file("a.png"), "x");
  kvtest::write_file(dir.file("c.bmp"), "x");
  c_string_list folders, files;
  list_folder(dir.path() + "/*.*", &folders, &files);
  // The order ignores case: by byte value "Tex.png.d" would come before "sub".
  EXPECT_EQ(lines(folders), (std::vector<std::string>{"sub", "Tex.png.d"}));
  EXPECT_EQ(lines(files), (std::vector<std::string>{"a.png", "b.PNG", "c.bmp"}));
  c_string_list png;
  // A null list leaves that kind out, and the pattern matches b.PNG whatever its case.
  list_folder(dir.path() + "/*.png", nullptr, &png);
  EXPECT_EQ(lines(png), (std::vector<std::string>{"a.png", "b.PNG"}));
  c_string_list none;
  list_folder(dir.path() + "/missing/*.*", &none, &none);
  EXPECT_EQ(none.count(), 0);
}
