/*
 * Exercises a key=value settings store in its text, compact text and binary forms, and the tool
 * parameters kept in it. The tests fill a store through its setters or from a file in a temporary
 * folder, then compare the entries, the exact bytes or the typed values that come back. A text
 * load merges into what the store already holds, while a binary load that fails midway keeps the
 * pairs read so far and leaves loaded false. Unreadable numbers fall back to the caller's default
 * and are logged. The last test relies on shared state: the main settings are found only while
 * their services object is alive.
 */
#include "base/settings/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "../support/test_util.h"
#include "base/services.h"
#include "base/files/stream.h"
#include "base/settings/tool_params.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "platform/core/test_hooks.h"

using namespace paint;

namespace {

// Flattens the store in its own iteration order, so a comparison checks the order of the keys as
// well as their values.
std::vector<std::pair<std::string, std::string>> entries(const c_config_file& c) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [k, item] : c.items()) out.emplace_back(k, item.value);
  return out;
}

using kv = std::vector<std::pair<std::string, std::string>>;

}  // namespace

TEST(ConfigFile, ParsesTheTextLineRules) {
  kvtest::temp_dir dir;
  // The key ends at the first '=', so "e==x" gives "=x". Keys are trimmed but values are not: " b
  // = 2 " becomes "b" with " 2 ". A '#' makes a comment only as the very first character, which is
  // why " #f=4" survives as the key "#f". A line without '=' is dropped, an empty key is kept, and
  // a bare \n or the end of the file ends a line too.
  kvtest::write_file(dir.file("a.cfg"),
                     "a=1\r\n b = 2 \r\n#c=3\r\nd\r\ne==x\r\n #f=4\r\n=empty\r\n\tg\t=tab\n\nh=last");
  c_config_file c(7);
  EXPECT_FALSE(c.loaded);
  ASSERT_TRUE(c.load_text(dir.file("a.cfg")));
  EXPECT_TRUE(c.loaded);
  EXPECT_EQ(entries(c), (kv{{"", "empty"}, {"#f", "4"}, {"a", "1"}, {"b", " 2 "}, {"e", "=x"},
                            {"g", "tab"}, {"h", "last"}}));
  EXPECT_EQ(c.tag, 7);
}

TEST(ConfigFile, TextFilesMergeAndMissingFilesLeaveTheStore) {
  kvtest::temp_dir dir;
  kvtest::write_file(dir.file("1.cfg"), "k=first\nonly1=x\n");
  kvtest::write_file(dir.file("2.cfg"), "k=second\n");
  c_config_file c;
  c.set("pre", "kept");
  ASSERT_TRUE(c.load_text(dir.file("1.cfg")));
  ASSERT_TRUE(c.load_text(dir.file("2.cfg")));
  EXPECT_EQ(entries(c), (kv{{"k", "second"}, {"only1", "x"}, {"pre", "kept"}}));
  // A new store is needed here, as the loads above already set loaded in c.
  c_config_file fresh;
  EXPECT_FALSE(fresh.load_text(dir.file("none.cfg")));
  EXPECT_FALSE(fresh.loaded);
}

TEST(ConfigFile, SaveTextWritesByteOrderAndDropsLineBreaksInValues) {
  kvtest::temp_dir dir;
  c_config_file c;
  c.set("b", "2");
  c.set("a", "1");
  c.set("B", "3");
  c.set("\xE3\x81\x82", "ja");  // a multi-byte key sorts after every ASCII one
  // Written as it stands, this value would come back as a second entry named "evil". With the
  // breaks removed it stays on one line, and its inner '=' does no harm because the key ends at
  // the first one.
  c.set("inject", "x\r\nevil=1\ny");
  c.save_text(dir.file("s.cfg"));
  EXPECT_EQ(kvtest::read_file(dir.file("s.cfg")),
            "B=3\r\na=1\r\nb=2\r\ninject=xevil=1y\r\n\xE3\x81\x82=ja\r\n");
  c_config_file back;
  ASSERT_TRUE(back.load_text(dir.file("s.cfg")));
  EXPECT_EQ(back.find("evil"), nullptr);
  EXPECT_EQ(back.get_string("inject", ""), "xevil=1y");
  EXPECT_EQ(back.items().size(), 5u);
  EXPECT_THROW(c.save_text(dir.file("no/dir/s.cfg")), EFCreateError);
}

// Settings are written at exit, where a full disk or a crash must not cost the
// previous file: both forms replace the target only when they are whole.
TEST(ConfigFile, AFailedSaveLeavesThePreviousFile) {
  kvtest::temp_dir dir;
  c_config_file c;
  c.set("a", "new");
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const std::string path = dir.file(binary ? "c.cfgb" : "c.cfg");
    kvtest::write_file(path, "old contents");
    {
      // The disk takes none of the new file.
      scoped_test_hooks hooks;
      // Failing just the write step lets the file be opened first, so the save breaks after its
      // temporary file may exist. The hooks end with this block, which lets the second save below
      // succeed.
      test_hooks().fail_file_step = [](file_step step, std::string_view) { return step == file_step::write; };
      EXPECT_THROW(binary ? c.save_binary(path) : c.save_text(path), EStreamError);
    }
    EXPECT_EQ(kvtest::read_file(path), "old contents");
    EXPECT_EQ(kvtest::save_temp_files(dir.path()), std::vector<std::string>{});
    binary ? c.save_binary(path) : c.save_text(path);
    EXPECT_NE(kvtest::read_file(path), "old contents");
    EXPECT_EQ(kvtest::save_temp_files(dir.path()), std::vector<std::string>{});
  }
}

TEST(ConfigFile, TypedAccessAndBadValuesFallBack) {
  c_config_file c;
  EXPECT_EQ(c.get_int("n1", 5), 5);
  c.set("n1", "12");
  EXPECT_EQ(c.get_int("n1", 5), 12);
  // Leading blanks are accepted in a number, whereas trailing characters, as in "12x" below, make
  // the whole value bad.
  c.set("spaced", " 5");
  EXPECT_EQ(c.get_int("spaced", 0), 5);
  c.set_int("neg", -40);
  EXPECT_EQ(c.get_string("neg", ""), "-40");
  c.set_double("d1", 0.5);
  c.set_double("d2", 1);
  c.set_double("d3", 12.25);
  EXPECT_EQ(c.get_string("d1", ""), "0.5");
  EXPECT_EQ(c.get_string("d2", ""), "1");
  EXPECT_EQ(c.get_string("d3", ""), "12.25");
  EXPECT_EQ(c.get_double("d3", 0), 12.25);

  // The capture has to exist before the bad values are read, since reading them is what writes to
  // the log.
  debug_capture log;
  c.set("bad", "12x");
  c.set("badf", "1,5");
  EXPECT_EQ(c.get_int("bad", 77), 77);
  EXPECT_EQ(c.get_double("badf", 2.5), 2.5);
  EXPECT_TRUE(log.contains("bad"));
  EXPECT_TRUE(log.contains("badf"));

  // One call serves both directions: save_mode false reads the store into the variable, true
  // writes the variable to the store.
  int v = 9;
  c.exchange_int("absent", v);  // load mode, absent key: unchanged
  EXPECT_EQ(v, 9);
  c.exchange_int("n1", v);
  EXPECT_EQ(v, 12);
  c.save_mode = true;
  v = 3;
  c.exchange_int("n2", v);
  EXPECT_EQ(c.get_string("n2", ""), "3");

  EXPECT_EQ(config_get_int(nullptr, "n1", 4), 4);
  EXPECT_EQ(config_get_double(nullptr, "n1", 4.5), 4.5);
  EXPECT_EQ(config_get_string(nullptr, "n1", "d"), "d");
  config_set_int(nullptr, "x", 1);  // nothing happens
  config_set_int(&c, "x", 1);
  config_set_double(&c, "y", 0.25);
  config_set_string(&c, "z", "t");
  EXPECT_EQ(config_get_int(&c, "x", 0), 1);
  EXPECT_EQ(config_get_double(&c, "y", 0), 0.25);
  EXPECT_EQ(config_get_string(&c, "z", ""), "t");
}

// A count, size or index is held to its control's range, and the held key is
// named in the debug log; a value inside, an absent key or no store at all
// give what get_int would (the default held the same way).
TEST(ConfigFile, BoundedIntegersAreHeldToTheirRange) {
  c_config_file c;
  c.set("huge", "20000000");
  c.set("low", "-2147483648");
  c.set("inside", "7");
  c.set("bad", "x");
  debug_capture log;
  struct held_case {
    const c_config_file* store;
    const char* key;
    int def, expected;
    bool logged;
  };
  // The default is held as well: with no store, 30 becomes 20, and nothing is logged because no
  // stored value was changed. "bad" cannot be read, so it yields the default 10, which is already
  // inside 0 to 20.
  for (const held_case& k : {held_case{&c, "huge", 10, 20, true}, held_case{&c, "low", 10, 0, true},
                             held_case{&c, "inside", 10, 7, false}, held_case{&c, "absent", 10, 10, false},
                             held_case{&c, "bad", 10, 10, false}, held_case{nullptr, "huge", 30, 20, false}}) {
    SCOPED_TRACE(k.key);
    log.clear();
    EXPECT_EQ(config_get_int_in(k.store, k.key, k.def, 0, 20), k.expected);
    // The '=' is part of the search so that only the notice about a held value matches, not
    // another message that merely names the key.
    EXPECT_EQ(log.contains(std::string(k.key) + "="), k.logged);
  }
}

TEST(ConfigFile, CompactTextGroupsFiveEntriesALine) {
  c_config_file seven;
  for (int i = 0; i < 7; ++i) seven.set(std::string("k").append(std::to_string(i)), std::string("v").append(std::to_string(i)));
  // The first entry stands alone and the groups of five start after it, so seven entries split 1,
  // 5, 1. Six entries, below, fill the second line exactly and add no empty third one.
  EXPECT_EQ(seven.to_text(), "k0=v0\r\nk1=v1|k2=v2|k3=v3|k4=v4|k5=v5\r\nk6=v6\r\n");
  // In the quoted form the '|' that the line break replaced above is kept at the start of each
  // later line, inside the quotes.
  EXPECT_EQ(seven.to_text(true),
            "\"k0=v0\"\r\n\"|k1=v1|k2=v2|k3=v3|k4=v4|k5=v5\"\r\n\"|k6=v6\"\r\n");
  c_config_file six;
  for (int i = 0; i < 6; ++i) six.set(std::string("k").append(std::to_string(i)), "v");
  EXPECT_EQ(six.to_text(), "k0=v\r\nk1=v|k2=v|k3=v|k4=v|k5=v\r\n");
  c_config_file none;
  EXPECT_EQ(none.to_text(), "");
}

TEST(ConfigFile, BinaryRoundTripAndFailures) {
  kvtest::temp_dir dir;
  c_config_file c;
  c.set("b", "two");
  c.set("a", "");
  c.set("名前", "値=1");
  c.save_binary(dir.file("c.cfgb"));
  std::string bytes = kvtest::read_file(dir.file("c.cfgb"));
  // The header is two little-endian 32-bit integers, the version 1 and the count 3. Each string
  // follows as a 32-bit length and its bytes, so "a" with an empty value takes 4 + 1 + 4 = 9
  // bytes. The explicit lengths keep the zero bytes in the literals.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x01\0\0\0\x03\0\0\0", 8));
  EXPECT_EQ(bytes.substr(8, 9), std::string("\x01\0\0\0a\0\0\0\0", 9));  // keys in order
  c_config_file back;
  ASSERT_TRUE(back.load_binary(dir.file("c.cfgb")));
  EXPECT_TRUE(back.loaded);
  EXPECT_EQ(entries(back), entries(c));

  std::vector<std::string> shown;
  // Each call overwrites the same file and adds any error text to shown, so the size of shown
  // counts the failures reported so far.
  auto load = [&](const std::string& content, c_config_file& into) {
    kvtest::write_file(dir.file("x.cfgb"), content);
    into.on_load_error = [&](const std::string& t) { shown.push_back(t); };
    return into.load_binary(dir.file("x.cfgb"));
  };
  c_config_file v2;
  EXPECT_FALSE(load(std::string("\x02\0\0\0\0\0\0\0", 8), v2));
  ASSERT_EQ(shown.size(), 1u);
  // The version error puts a space before the path; the errors for damaged contents below do not.
  EXPECT_EQ(shown.back(), std::string("読み込みエラー ").append(dir.file("x.cfgb")));
  EXPECT_FALSE(v2.loaded);

  // Truncated in the middle of the second pair: the first pair stays.
  c_config_file cut;
  // 8 bytes of header, 9 for the first pair and 5 for the length and letter of the key "b": the
  // data stops just before that value's length.
  EXPECT_FALSE(load(bytes.substr(0, 8 + 9 + 5), cut));
  EXPECT_EQ(shown.back(), std::string("読み込みエラー").append(dir.file("x.cfgb")));
  EXPECT_EQ(entries(cut), (kv{{"a", ""}}));
  EXPECT_FALSE(cut.loaded);

  // A count far beyond the file and a key length of 2^31 - 1 fail without
  // allocating for them.
  c_config_file huge;
  EXPECT_FALSE(load(std::string("\x01\0\0\0\xFF\xFF\xFF\x7F", 8), huge));
  c_config_file long_key;
  EXPECT_FALSE(load(std::string("\x01\0\0\0\x01\0\0\0\xFF\xFF\xFF\x7F", 12), long_key));
  c_config_file empty_file;
  EXPECT_FALSE(load("", empty_file));
  // Five loads, five reports: an existing but empty file counts as an error, unlike the missing
  // one at the end.
  EXPECT_EQ(shown.size(), 5u);

  // Counts that do not describe the pairs the file holds: below zero, or
  // fewer than there are. Each is told; the pairs read stay.
  const std::string pairs = bytes.substr(8);
  for (const char* count : {"\xFF\xFF\xFF\xFF", "\x01\0\0\0"}) {
    SCOPED_TRACE(int(count[0]));
    c_config_file miscounted;
    EXPECT_FALSE(load(std::string("\x01\0\0\0", 4) + std::string(count, 4) + pairs, miscounted));
    EXPECT_EQ(shown.back(), std::string("読み込みエラー").append(dir.file("x.cfgb")));
    // A count of -1 reads no pair at all; a count of 1 reads "a" and then finds the other two
    // pairs left over.
    EXPECT_EQ(entries(miscounted), (count[0] == 1 ? kv{{"a", ""}} : kv{}));
    EXPECT_FALSE(miscounted.loaded);
  }
  EXPECT_EQ(shown.size(), 7u);

  c_config_file missing;
  EXPECT_FALSE(missing.load_binary(dir.file("none.cfgb")));
  EXPECT_EQ(shown.size(), 7u);  // a missing file is no error
}

TEST(ConfigFile, LegacyShiftJisValuesAreDecoded) {
  kvtest::temp_dir dir;
  // "name=レイヤー1" with the value in Shift-JIS bytes.
  kvtest::write_file(dir.file("sj.cfg"), "name=\x83\x8C\x83\x43\x83\x84\x81\x5B\x31\r\n");
  c_config_file c;
  ASSERT_TRUE(c.load_text(dir.file("sj.cfg")));
  EXPECT_EQ(c.get_string("name", ""), "レイヤー1");
  {
    // Builds the binary file by hand, version 1 and one pair, because the value must hold raw
    // Shift-JIS bytes. The block closes the stream before the file is loaded.
    c_write_stream w(new TFileStream(dir.file("sj.cfgb"), fmCreate));
    w.write_int(1);
    w.write_int(1);
    w.write_string("name");
    w.write_string("\x83\x8C\x83\x43\x83\x84\x81\x5B\x31");
  }
  c_config_file b;
  ASSERT_TRUE(b.load_binary(dir.file("sj.cfgb")));
  EXPECT_EQ(b.get_string("name", ""), "レイヤー1");
}

TEST(ToolParams, LiveInTheMainSettingsUnderNKeys) {
  // Must run with no main settings registered: reads then give the default and writes are dropped.
  EXPECT_EQ(get_config_file(), nullptr);
  EXPECT_EQ(get_tool_param_text(30600, "4"), "4");
  set_tool_param_text(30600, "2");  // no settings: nothing happens
  EXPECT_EQ(find_tool_param(30600), nullptr);
  {
    c_services services;
    // Registering the store is what makes get_config_file find it; the end of this block destroys
    // it and the lookup gives null again.
    c_config_file* main = services.add(std::make_unique<c_main_config>(1));
    ASSERT_EQ(get_config_file(), main);
    // The value set before the store existed was not kept for later, so the default still comes
    // back.
    EXPECT_EQ(get_tool_param_text(30600, "4"), "4");
    set_tool_param_text(30600, "3");
    EXPECT_EQ(main->get_string("n30600", ""), "3");
    ASSERT_NE(find_tool_param(30600), nullptr);
    EXPECT_EQ(find_tool_param(30600)->value, "3");
    EXPECT_EQ(get_tool_param_text(30600, "4"), "3");
    EXPECT_EQ(tool_param_key(5), "n5");
  }
  EXPECT_EQ(get_config_file(), nullptr);
}
