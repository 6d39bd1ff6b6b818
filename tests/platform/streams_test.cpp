/*
 * Exercises file and memory streams and the string list that loads and saves text. Both kinds of
 * stream keep a position that reads and writes advance and seeks move; a short read returns a
 * smaller count, while ReadBuffer throws when it cannot deliver all the bytes. The list splits
 * text at any line end, writes CR LF, and calls OnChange when its content changes. Writing streams
 * sit in their own scopes, so that the file is closed before it is opened again.
 */
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "../support/pipe_watchdog.h"
#include "../support/test_util.h"
#include "platform/core/errors.h"
#include "platform/core/string_list.h"

TEST(FileStream, CreateWriteReadSeekAndSize) {
  kvtest::temp_dir dir;
  std::string path = dir.file("f.bin");
  {
    TFileStream f(path, fmCreate);
    EXPECT_EQ(f.Write("abcdef", 6), 6);
    EXPECT_EQ(f.Position(), 6);
    EXPECT_EQ(f.Size(), 6);
  }
  {
    TFileStream f(path, fmCreate);  // truncates
    EXPECT_EQ(f.Size(), 0);
    f.WriteBuffer("xyz", 3);
  }
  TFileStream f(path, fmOpenRead);
  char buf[8] = {};
  EXPECT_EQ(f.Read(buf, 8), 3);  // fewer at the end, no error
  EXPECT_STREQ(buf, "xyz");
  EXPECT_EQ(f.Read(buf, 8), 0);
  // Two back from the end of 3 bytes is position 1, the y.
  EXPECT_EQ(f.Seek(-2, soFromEnd), 1);
  EXPECT_EQ(f.Read(buf, 1), 1);
  EXPECT_EQ(buf[0], 'y');
  // Only the z is left, fewer than the 5 bytes asked for.
  EXPECT_THROW(f.ReadBuffer(buf, 5), EReadError);
  EXPECT_EQ(f.Write("q", 1), 0);  // opened for reading only
}

TEST(FileStream, OpenAndCreateFailuresCarryThePath) {
  kvtest::temp_dir dir;
  std::string missing = dir.file("missing.cfg");
  try {
    TFileStream f(missing, fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find(missing), std::string::npos);
  }
  std::string bad = dir.file("no/such/dir/x.bin");
  try {
    TFileStream f(bad, fmCreate);
    FAIL() << "created in a missing folder";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find(bad), std::string::npos);
  }
  EXPECT_THROW(TFileStream(dir.path(), fmOpenRead), EFOpenError);  // a folder is no file
}

// Only a regular file opens, in any mode, and what is not one is refused at
// once: a named pipe would hold the open until its other end came, a device
// would never end. A link to a regular file opens it.
TEST(FileStream, OnlyARegularFileOpensAndNothingElseMakesTheOpenWait) {
  kvtest::temp_dir dir;
  const std::string pipe = dir.file("pipe.psd");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", dir.file("device.kvi"));
  std::filesystem::create_symlink(pipe, dir.file("link to pipe.kv"));
  kvtest::write_file(dir.file("file.apd"), "abc");
  std::filesystem::create_symlink(dir.file("file.apd"), dir.file("link to file.apd"));
  for (uint16_t mode : {fmOpenRead, fmOpenWrite, fmOpenReadWrite}) {
    SCOPED_TRACE(mode);
    for (const char* name : {"pipe.psd", "device.kvi", "link to pipe.kv"}) {
      SCOPED_TRACE(name);
      // Set up before the open, because stop() reports whether that open waited.
      kvtest::pipe_watchdog watch(pipe);
      EXPECT_THROW(TFileStream(dir.file(name), mode), EFOpenError);
      EXPECT_FALSE(watch.stop()) << "the open waited for the pipe's other end";
    }
    TFileStream f(dir.file("link to file.apd"), mode);
    // Still 3 bytes in the writing modes too: these opens do not truncate, unlike fmCreate.
    EXPECT_EQ(f.Size(), 3);
  }
  TFileStream f(dir.file("link to file.apd"), fmOpenRead);
  char buf[3];
  EXPECT_EQ(f.Read(buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST(MemoryStream, GrowsSeeksAndResizes) {
  TMemoryStream m;
  EXPECT_EQ(m.Size(), 0);
  char b[4];
  EXPECT_EQ(m.Read(b, 4), 0);
  m.Write("hello", 5);
  // Position 8 lies past the 5 bytes held; the write there leaves zeros at offsets 5 to 7 and
  // makes the size 9.
  m.Seek(8, soFromBeginning);
  m.Write("!", 1);  // the gap is zero-filled
  EXPECT_EQ(m.Size(), 9);
  EXPECT_EQ(std::memcmp(m.Memory(), "hello\0\0\0!", 9), 0);
  m.SetPosition(3);
  EXPECT_EQ(m.Read(b, 4), 4);
  EXPECT_EQ(std::memcmp(b, "lo\0\0", 4), 0);
  // The read left the position at 7, beyond the new size, so it is pulled back to 2.
  m.SetSize(2);
  EXPECT_EQ(m.Position(), 2);
  EXPECT_EQ(m.Size(), 2);
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
  EXPECT_EQ(m.Position(), 0);

  kvtest::temp_dir dir;
  m.Write("data", 4);
  m.SaveToFile(dir.file("m.bin"));
  TMemoryStream n;
  n.LoadFromFile(dir.file("m.bin"));
  EXPECT_EQ(n.Size(), 4);
  EXPECT_EQ(std::memcmp(n.Memory(), "data", 4), 0);
}

TEST(StringList, AccessInsertDeleteAndIndexErrors) {
  TStringList l;
  l.Add("b");
  l.Insert(0, "a");
  l.Add("Cat");
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Strings(0), "a");
  EXPECT_EQ(l[2], "Cat");
  EXPECT_EQ(l.IndexOf("cAT"), 2);  // ASCII case folded
  EXPECT_EQ(l.IndexOf("dog"), -1);
  // Later items move down: Cat goes from index 2 to 1.
  l.Delete(1);
  EXPECT_EQ(l.Strings(1), "Cat");
  try {
    l.Strings(2);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (2)");
  }
  EXPECT_THROW(l.Strings(-1), EListError);
  EXPECT_THROW(l.Delete(5), EListError);
}

// The owner of a list (a memo, a combo box) hears of each call that changes it.
TEST(StringList, EveryChangeTellsTheOwnerOnce) {
  TStringList l;
  int changes = 0;
  l.OnChange = [&] { ++changes; };
  l.Clear();  // nothing to clear
  l.Add("a");
  l.Insert(0, "b");
  l.SetStrings(1, "c");
  l.SetText("x\r\ny\r\n");
  l.Assign({"p", "q", "r"});
  l.Delete(0);
  // Add, Insert, SetStrings, SetText, Assign and Delete count once each, however many lines they
  // bring in; the Clear of an empty list does not count.
  EXPECT_EQ(changes, 6);
  // A call that throws stays silent, so the Clear after it brings the count only to 7.
  EXPECT_THROW(l.Delete(9), EListError);
  l.Clear();
  EXPECT_EQ(changes, 7);
  // A handler may drop itself while it runs.
  l.OnChange = [&] {
    // Counted before the handler is dropped, because clearing OnChange can destroy the lambda and
    // its captures.
    ++changes;
    l.OnChange = nullptr;
  };
  l.Add("z");
  l.Add("w");
  // Only the first Add is heard: 7 becomes 8.
  EXPECT_EQ(changes, 8);
}

TEST(StringList, TextSplitsAtEveryLineEnd) {
  struct split_case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A line end closes a line, and a final one opens no empty line after it, so a lone CR LF holds
  // one empty line and empty text holds none.
  const split_case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\r", {"a", ""}},  // LF then a lone CR: two breaks
      {"", {}},
      {"\r\n", {""}},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetText(c.text);
    std::vector<std::string> got;
    for (int i = 0; i < l.Count(); ++i) got.push_back(l[i]);
    EXPECT_EQ(got, c.lines) << c.text;
  }
  TStringList l;
  l.Add("x");
  l.Add("");
  // The last line gets its CR LF too, so a trailing empty item survives a trip through SetText.
  EXPECT_EQ(l.Text(), "x\r\n\r\n");
}

TEST(StringList, FilesWriteCrLfAndReadAnyLineEnd) {
  kvtest::temp_dir dir;
  TStringList l;
  l.Add("first");
  l.Add("レイヤー");
  l.SaveToFile(dir.file("l.txt"));
  EXPECT_EQ(kvtest::read_file(dir.file("l.txt")), "first\r\nレイヤー\r\n");
  kvtest::write_file(dir.file("m.txt"), "one\ntwo\rthree\r\n");
  TStringList m;
  m.LoadFromFile(dir.file("m.txt"));
  ASSERT_EQ(m.Count(), 3);
  EXPECT_EQ(m[2], "three");
  EXPECT_THROW(m.LoadFromFile(dir.file("none.txt")), EFOpenError);
}

TEST(StringList, LoadFromFileDecodesLegacyText) {
  kvtest::temp_dir dir;
  // "レイヤー1" in Shift-JIS bytes, CR LF ended.
  kvtest::write_file(dir.file("sjis.txt"), "\x83\x8C\x83\x43\x83\x84\x81\x5B\x31\r\nok\r\n");
  TStringList l;
  l.LoadFromFile(dir.file("sjis.txt"));
  // In Shift-JIS the second byte of a pair can equal an ASCII character, here 0x43 and 0x5B, so
  // the bytes must be decoded as pairs to give the right text.
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l[0], "レイヤー1");
  EXPECT_EQ(l[1], "ok");
}
