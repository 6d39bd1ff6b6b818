/*
 * Checks the path, command-line and file functions against real folders and against tables of
 * strings. The path and wildcard tests work mostly on plain strings, while the fixture's tests
 * create files with the standard library and then reach them through the functions under test.
 * That split lets a path be written in one spelling and looked up in another case or with
 * backslashes. The expectations about case rely on a file system that tells upper from lower case.
 */
#include "platform/core/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/command_line.h"
#include "platform/core/paths.h"
#include "platform/core/test_hooks.h"

namespace fs = std::filesystem;
using namespace paint;

namespace {

// A fresh folder per test, removed afterwards.
class Files : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name together keep test processes running at the same time out
    // of each other's folders.
    dir_ = fs::temp_directory_path() /
           ("kv_files_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same process id may have left, since TearDown would not
    // have run then.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    root = dir_.string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The folder part of rel must exist already: the stream creates no folders, and a failed open is
  // not reported here. The temporary stream closes at the end of the statement, so the text is on
  // disk when write returns.
  void write(const std::string& rel, const std::string& text = "x") {
    std::ofstream(dir_ / rel, std::ios::binary) << text;
  }
  std::string read(const std::string& rel) {
    std::ifstream in(dir_ / rel, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Collects names in the order the search delivers them, so a comparison with a list also checks
  // the sorting. Folders get a trailing "/" to tell them from files; no match gives an empty list.
  std::vector<std::string> list(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFile has already filled fd with the first match, so the body runs before
    // FindNextFile is asked.
    do {
      std::string name = fd.cFileName;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) name += "/";
      names.push_back(name);
    } while (FindNextFile(h, &fd));
    FindClose(h);
    return names;
  }

  std::string root;

private:
  fs::path dir_;
};

}  // namespace

TEST(Paths, NormaliserAndNameParts) {
  // Separators of both kinds collapse into one "/" and inner "." parts vanish, but a leading "./"
  // and any ".." stay.
  const struct { const char* in; const char* out; } norm[] = {
      {"a\\b\\c.txt", "a/b/c.txt"}, {"a//b", "a/b"}, {"a/./b", "a/b"}, {"a\\/\\b", "a/b"},
      {"/./x/././y", "/x/y"}, {"./a", "./a"}, {"a/../b", "a/../b"}, {"a/.b", "a/.b"}, {"", ""},
  };
  for (const auto& c : norm) EXPECT_EQ(normalize_path(c.in), c.out) << c.in;

  EXPECT_EQ(ExtractFileDir("/a/b.c"), "/a");
  // The parts are cut out without normalising, so the backslashes survive.
  EXPECT_EQ(ExtractFileDir("\\a\\b.c"), "\\a");
  EXPECT_EQ(ExtractFileDir("/a"), "/");
  EXPECT_EQ(ExtractFileDir("b.c"), "");
  EXPECT_EQ(ExtractFilePath("/a/b.c"), "/a/");
  EXPECT_EQ(ExtractFileName("dir\\sub/b.c.d"), "b.c.d");
  EXPECT_EQ(ExtractFileExt("dir.d/b.c.D"), ".D");
  // The dot in "dir.d" does not count: an extension is looked for only after the last separator.
  EXPECT_EQ(ExtractFileExt("dir.d/noext"), "");
  // UTF-8 never holds a separator byte inside a character.
  EXPECT_EQ(ExtractFileName("フォルダ/表.png"), "表.png");
}

TEST(Paths, FullPathIsLexical) {
  EXPECT_EQ(GetFullPathName("/a/b/../c/./d"), "/a/c/d");
  // A ".." at the root has nothing left to remove: "a" goes with the first one, the second is
  // dropped, and "/x" remains.
  EXPECT_EQ(GetFullPathName("\\a\\..\\..\\x"), "/x");
  EXPECT_EQ(GetFullPathName("/"), "/");
  EXPECT_EQ(GetFullPathName("/a/b/"), "/a/b/");
  std::string cwd = fs::current_path().string();
  EXPECT_EQ(GetFullPathName("rel\\f.txt"), cwd + "/rel/f.txt");
}

TEST(Paths, ProgramFolderAndCommandLine) {
  std::string dir = get_kv_dir();
  EXPECT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
  EXPECT_EQ(dir, ExtractFileDir(module_file_name()));
  EXPECT_TRUE(FileExists(ParamStr(0)));
  {
    // The inner block ends the override, and the check after it expects the real folder again.
    scoped_test_hooks hooks;
    test_hooks().program_folder = "/opt/kv";
    EXPECT_EQ(get_kv_dir(), "/opt/kv");
  }
  EXPECT_EQ(get_kv_dir(), dir);

  EXPECT_GE(ParamCount(), 0);  // read from /proc until main hands its arguments
  const char* argv[] = {"kv7", "a.kvi", "レイヤー.png"};
  // Of the three arguments the program name is not counted, so ParamCount gives 2 and 2 is the
  // last valid index. ParamStr(0) still gives the module's path, not "kv7".
  set_command_line(3, argv);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(2), "レイヤー.png");
  EXPECT_EQ(ParamStr(3), "");
  EXPECT_EQ(ParamStr(-1), "");
  EXPECT_EQ(ParamStr(0), module_file_name());
}

TEST_F(Files, CaseInsensitiveResolution) {
  ASSERT_TRUE(CreateDirectory(root + "/Brush_Bitmap"));
  write("Brush_Bitmap/Tip.BMP", "tip");
  // The exact path, another case, and "\" separators all reach the file.
  EXPECT_TRUE(FileExists(root + "/Brush_Bitmap/Tip.BMP"));
  EXPECT_TRUE(FileExists(root + "\\brush_bitmap\\tip.bmp"));
  EXPECT_TRUE(DirectoryExists(root + "/BRUSH_BITMAP"));
  EXPECT_FALSE(FileExists(root + "/brush_bitmap"));        // a folder is not a file
  EXPECT_FALSE(DirectoryExists(root + "/brush_bitmap/tip.bmp"));
  // The result takes the spelling on disk for every part, and a missing path gives an empty
  // string, unlike resolve_path, which keeps a new last name as typed.
  EXPECT_EQ(GetLongPathName(root + "/brush_bitmap//TIP.bmp"), root + "/Brush_Bitmap/Tip.BMP");
  EXPECT_EQ(GetLongPathName(root + "/missing"), "");
  // A new name inside a folder spelled in another case lands in that folder.
  EXPECT_EQ(resolve_path(root + "/brush_bitmap/new.png"), root + "/Brush_Bitmap/new.png");

  // Two entries that differ only in case: no guess is made.
  write("Dup.txt");
  // An exact spelling still wins, so "Dup.txt" is found, while "dup.txt" fits both entries equally
  // and is reported as missing.
  write("DUP.txt");
  EXPECT_TRUE(FileExists(root + "/Dup.txt"));
  EXPECT_FALSE(FileExists(root + "/dup.txt"));
}

TEST_F(Files, CreateDeleteAndAge) {
  EXPECT_TRUE(CreateDirectory(root + "/a"));
  EXPECT_FALSE(CreateDirectory(root + "/a"));          // exists
  EXPECT_FALSE(CreateDirectory(root + "/x/y"));        // parent missing
  // Creates all three missing levels in one call, where CreateDirectory makes just the last one.
  EXPECT_TRUE(ForceDirectories(root + "\\x\\y\\z\\"));
  EXPECT_TRUE(DirectoryExists(root + "/x/y/z"));
  EXPECT_TRUE(ForceDirectories(root + "/x/y"));        // already there
  EXPECT_FALSE(ForceDirectories(""));

  write("f.txt");
  EXPECT_TRUE(DeleteFile(root + "/F.TXT"));
  EXPECT_FALSE(DeleteFile(root + "/f.txt"));           // missing now
  EXPECT_FALSE(DeleteFile(root + "/a"));               // folders are not deleted

  EXPECT_EQ(FileAge(root + "/none"), -1);
  write("old.txt");
  write("new.txt");
  // Files written back to back could share a timestamp, so one is moved ten seconds into the past.
  // A later change gives the larger FileAge, and -1 is kept for a missing file.
  fs::last_write_time(fs::path(root) / "old.txt",
                      fs::last_write_time(fs::path(root) / "new.txt") - std::chrono::seconds(10));
  EXPECT_LT(FileAge(root + "/old.txt"), FileAge(root + "/new.txt"));
}

TEST_F(Files, MoveRefusesAnExistingTargetReplaceDoesNot) {
  write("doc.kvi.kvtmp", "new");
  write("doc.kvi", "old");
  EXPECT_FALSE(MoveFile(root + "/doc.kvi.kvtmp", root + "/doc.kvi"));
  EXPECT_FALSE(RenameFile(root + "/doc.kvi.kvtmp", root + "/DOC.KVI"));  // same file by case
  EXPECT_EQ(read("doc.kvi"), "old");
  EXPECT_TRUE(MoveFile(root + "/doc.kvi", root + "/doc.kvi.bak"));
  EXPECT_EQ(read("doc.kvi.bak"), "old");
  // The move to the backup name took doc.kvi away; it is written again so that replace_file meets
  // an existing target.
  write("doc.kvi", "old2");
  EXPECT_TRUE(replace_file(root + "/doc.kvi.kvtmp", root + "/doc.kvi"));
  EXPECT_EQ(read("doc.kvi"), "new");
  EXPECT_FALSE(FileExists(root + "/doc.kvi.kvtmp"));
  // A missing source must fail without touching the target, which the next check confirms.
  EXPECT_FALSE(replace_file(root + "/gone", root + "/doc.kvi"));
  EXPECT_EQ(read("doc.kvi"), "new");
}

TEST_F(Files, FindListsSortedAndMatchesIgnoringCase) {
  for (const char* name : {"b.bmp", "A.BMP", "c.png", ".hidden.bmp", "a1.bmpx", "x.Bmp", "レイヤー.bmp"})
    write(name);
  ASSERT_TRUE(CreateDirectory(root + "/Sub.bmp"));
  write("noext");

  // Sorting ignores case, which puts "Sub.bmp" between "b.bmp" and "x.Bmp". "a1.bmpx" is absent
  // because the pattern has to cover the whole name.
  EXPECT_EQ(list(root + "/*.bmp"),
            (std::vector<std::string>{".hidden.bmp", "A.BMP", "b.bmp", "Sub.bmp/", "x.Bmp", "レイヤー.bmp"}));
  EXPECT_EQ(list(root + "\\?.BMP"), (std::vector<std::string>{"A.BMP", "b.bmp", "x.Bmp"}));
  EXPECT_EQ(list(root + "/???.bmp"), (std::vector<std::string>{"Sub.bmp/"}));
  EXPECT_EQ(list(root + "/????.bmp"), (std::vector<std::string>{"レイヤー.bmp"}));  // ? is one character
  // Seven files from the loop, the folder and "noext" make nine; "." and ".." are not listed.
  EXPECT_EQ(list(root + "/*").size(), 9u);
  EXPECT_EQ(list(root + "/*.*").size(), 9u);  // includes "noext", as on Windows
  EXPECT_EQ(list(root + "/NOEXT"), (std::vector<std::string>{"noext"}));
  EXPECT_TRUE(list(root + "/*.jpg").empty());
  EXPECT_TRUE(list(root + "/missing/*").empty());
  // The folder part resolves case-insensitively too.
  write("Sub.bmp/inner.txt");
  EXPECT_EQ(list(root + "/SUB.BMP/*"), (std::vector<std::string>{"inner.txt"}));

  WIN32_FIND_DATA fd;
  write("sized.dat", std::string(70000, 'z'));
  HANDLE h = FindFirstFile(root + "/sized.dat", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.nFileSizeLow, 70000u);
  EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  // A pattern without wildcards names one entry, so the search ends after the first.
  EXPECT_FALSE(FindNextFile(h, &fd));
  EXPECT_TRUE(FindClose(h));
}

TEST(Wildcard, Matching) {
  // "表" takes three bytes in UTF-8 yet matches a single "?". Only the full "*.*" accepts a name
  // without a dot; "x.*" still needs one.
  const struct { const char* pattern; const char* name; bool match; } cases[] = {
      {"*", "", true}, {"*", "abc", true}, {"a*c", "abbbc", true}, {"a*c", "abcd", false},
      {"*.kvb", "brush.KVB", true}, {"*.kvb", "brush.kvb.bak", false}, {"a?c", "abc", true},
      {"a?c", "ac", false}, {"*a*b*", "xxaxxbxx", true}, {"*a*b", "ab_a", false},
      {"?", "表", true}, {"??", "表", false}, {"*.*", "noext", true}, {"x.*", "x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}
