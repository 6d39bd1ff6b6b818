// The ruler side file: golden bytes, saving beside a document through a
// temporary file, reading back, and damaged or hostile files that must show
// the load message without crashing or losing the rulers read before.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "base/services.h"
#include "doc_fixture.h"
#include "message_log_ui.h"
#include "formats/psd_form.h"
#include "formats/side_file.h"
#include "picture/ports/mode_flags.h"
#include "picture/ruler_set.h"

using namespace paint;
using namespace doctest;

namespace {

// Big-endian, the order used for the version, the ruler count and the section length: be32(1000)
// gives 00 00 03 E8. Negative values come out in two's complement, so be32(-1) is FF FF FF FF.
std::string be32(int64_t v) {
  return {char((v >> 24) & 0xFF), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}
// Strings carry a little-endian length, the reverse of be32: str("ab") gives 02 00 00 00 61 62.
// The length counts bytes, not characters, and there is no terminator.
std::string str(const std::string& s) {
  size_t n = s.size();
  return std::string{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF),
                     char((n >> 24) & 0xFF)} +
         s;
}
// Each ruler takes three strings: its name, its definition and a third that stays empty. With no
// rulers the body is just the four-byte count.
std::string ruler_body(const std::vector<std::pair<std::string, std::string>>& rulers) {
  std::string body = be32(int64_t(rulers.size()));
  for (auto& r : rulers) body += str(r.first) + str(r.second) + str("");
  return body;
}
// The empty string at the end, four zero bytes, is the end mark; a file that stops before it must
// load with the message.
std::string file_of(int version, const std::string& sections) {
  return "kvex" + be32(version) + sections + str("");
}
// The length covers the body alone, not the name or the length field itself, which lets a reader
// step over a section it doesn't know.
std::string section(const std::string& name, const std::string& body) {
  return str(name) + be32(int64_t(body.size())) + body;
}

class SideFileTest : public ::testing::Test {
protected:
  SideFileTest() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    // Messages shown through this service land in the fixture's vector, so a test can tell a
    // silent load from a reported one.
    services.add<c_progress_ui>(std::make_unique<message_log_ui>(&messages));
    pic = std::make_unique<Pic>(get_tile_mgr(), 8, 8);
  }

  void add_ruler(const std::string& name, const std::string& text) {
    pic->rulers.rulers.push_back(new RulerData(name, text));
  }
  std::string document() const { return dir.file("sketch.psd"); }
  std::string side() const { return dir.path() + "/kvdata/sketch.psdex"; }

  // Loads the bytes as the document's side file into a fresh picture.
  std::unique_ptr<Pic> load_bytes(const std::string& bytes) {
    // Only the side file is written; the loader gets the document's path and must derive the side
    // path itself. The fresh picture ensures that the rulers counted afterwards came from these
    // bytes.
    std::filesystem::create_directories(dir.path() + "/kvdata");
    kvtest::write_file(side(), bytes);
    auto fresh = std::make_unique<Pic>(get_tile_mgr(), 8, 8);
    load_side_file(fresh.get(), document());
    return fresh;
  }

  // Copies the texts out so that two pictures compare by value and order, not by ruler pointer.
  static std::vector<std::pair<std::string, std::string>> rulers_of(Pic& p) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < p.rulers.rulers.size(); i++)
      out.emplace_back(p.rulers.rulers[i]->name, p.rulers.rulers[i]->definition);
    return out;
  }

  c_services services;
  std::vector<std::string> messages;
  kvtest::temp_dir dir;
  std::unique_ptr<Pic> pic;
};

TEST_F(SideFileTest, PathsBesideTheDocument) {
  // The extension is kept and gains "ex". Either kind of slash ends the document's folder, and a
  // bare file name gives a relative path.
  EXPECT_EQ(side_file_path("/work/sketch.psd"), "/work/kvdata/sketch.psdex");
  EXPECT_EQ(side_file_folder("C:\\work\\sketch.psd"), "C:\\work\\kvdata/");
  EXPECT_EQ(side_file_path("sketch.psd"), "kvdata/sketch.psdex");
}

TEST_F(SideFileTest, GoldenBytesOfTwoRulersAndTheirRoundTrip) {
  add_ruler("直線1", "1,10,20,30,40");
  add_ruler("", "");  // empty name and text
  std::string expected = file_of(1, section("ruler", ruler_body({{"直線1", "1,10,20,30,40"}, {"", ""}})));
  // A failed ASSERT inside the lambda leaves only the lambda; the comparison below still runs.
  std::string bytes = write_bytes([&](c_write_stream* s) { ASSERT_TRUE(write_side_file(pic.get(), s)); });
  EXPECT_TRUE(same_bytes(bytes, expected));

  // Makes sure that the folder found after the save was made by the save itself.
  ASSERT_FALSE(std::filesystem::exists(dir.path() + "/kvdata"));
  save_side_file(pic.get(), document());
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/kvdata"));
  EXPECT_TRUE(same_bytes(kvtest::read_file(side()), expected));
  EXPECT_EQ(kvtest::save_temp_files(dir.path() + "/kvdata"), std::vector<std::string>{});

  auto back = std::make_unique<Pic>(get_tile_mgr(), 8, 8);
  load_side_file(back.get(), document());
  EXPECT_EQ(rulers_of(*back), rulers_of(*pic));
  EXPECT_TRUE(messages.empty());
}

TEST_F(SideFileTest, WrittenOnlyWhenNeeded) {
  EXPECT_FALSE(side_file_needed(nullptr, document()));
  save_side_file(pic.get(), document());  // no rulers, no earlier file
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/kvdata"));

  add_ruler("a", "b");
  save_side_file(pic.get(), document());
  // All rulers deleted: the existing file is rewritten with a count of 0.
  while (pic->rulers.rulers.size()) {
    // The pointer is taken first because remove_ruler only unlinks the ruler; the test must delete
    // it.
    RulerData* r = pic->rulers.rulers[0];
    pic->rulers.remove_ruler(r);
    delete r;
  }
  // An existing side file makes a save necessary even with no rulers; otherwise the deleted ruler
  // "a" would return on the next load.
  EXPECT_TRUE(side_file_needed(pic.get(), document()));
  save_side_file(pic.get(), document());
  EXPECT_TRUE(same_bytes(kvtest::read_file(side()), file_of(1, section("ruler", ruler_body({})))));
  EXPECT_TRUE(messages.empty());
}

TEST_F(SideFileTest, ReadingCases) {
  std::string two = section("ruler", ruler_body({{"a", "1,2"}, {"b", "3,4"}}));
  struct read_case {
    const char* what;
    std::string bytes;
    size_t rulers;
    bool message;
  };
  // In the cut case, the substr terms add up to 52 of 54 bytes. The first 50 end after the second
  // ruler's name "lo"; the other two come from the end mark and stand as half of its definition
  // length. That ruler is thus incomplete and only "kept" remains. The oversized string claims
  // 0x0FFFFFFF bytes with two present, and the negative one claims -2.
  const read_case cases[] = {
      {"version 2 loads nothing, silently", file_of(2, two), 0, false},
      {"a section before the ruler section is passed over",
       file_of(1, section("future", std::string(7, 'x')) + two), 2, false},
      {"version 0 reads as 1", file_of(0, two), 2, false},
      {"a huge count", file_of(1, section("ruler", be32(0x7FFFFFFF))), 0, true},
      {"a negative count", file_of(1, section("ruler", be32(-1))), 0, true},
      {"a string longer than the file",
       file_of(1, section("ruler", be32(1) + str("a") + "\xff\xff\xff\x0f" "zz")), 0, true},
      {"a negative string length",
       file_of(1, section("ruler", be32(1) + "\xfe\xff\xff\xff")), 0, true},
      {"a section length past the end", "kvex" + be32(1) + str("other") + be32(1000), 0, true},
      {"a negative section length", "kvex" + be32(1) + str("other") + be32(-8), 0, true},
      {"the second ruler cut: the first stays",
       file_of(1, section("ruler", be32(2) + str("kept") + str("1,2") + str("") + str("lo")))
           .substr(0, 4 + 4 + 9 + 4 + 4 + 8 + 7 + 4 + 6 + 2),
       1, true},
      {"no end mark", "kvex" + be32(1) + two, 2, true},
      {"empty file", "", 0, true},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    auto back = load_bytes(c.bytes);
    EXPECT_EQ(size_t(back->rulers.rulers.size()), c.rulers);
    if (c.message) {
      // Comparing the whole vector also requires that the error is reported exactly once.
      EXPECT_EQ(messages, std::vector<std::string>{"追加データ読み込みエラー"});
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST_F(SideFileTest, EveryTruncationShowsTheMessageAndKeepsWhatWasRead) {
  add_ruler("first", "1,0,0,5,5");
  add_ruler("second", "2,0,0,9,9");
  std::string f = write_bytes([&](c_write_stream* s) { write_side_file(pic.get(), s); });
  // Stops short of the full size, since the complete file loads without a message. The prefixes
  // run from 0 to 81 bytes of 82, including cuts inside the end mark after both rulers are
  // complete.
  for (size_t n = 0; n < f.size(); n++) {
    messages.clear();
    auto back = load_bytes(f.substr(0, n));
    ASSERT_EQ(messages.size(), 1u) << n;
    // Must come before the loop, which indexes the original's two rulers by the loaded count.
    ASSERT_LE(back->rulers.rulers.size(), 2) << n;
    for (int i = 0; i < back->rulers.rulers.size(); i++)
      EXPECT_EQ(back->rulers.rulers[i]->name, pic->rulers.rulers[i]->name);
  }
}

TEST_F(SideFileTest, FailuresToSaveShowTheMessageAndLeaveTheOldFile) {
  add_ruler("a", "b");
  // The kvdata name is taken by a file: the folder cannot be made.
  kvtest::write_file(dir.path() + "/kvdata", "not a folder");
  save_side_file(pic.get(), document());
  EXPECT_EQ(messages, std::vector<std::string>{"追加データ保存エラー"});
  // Clears the way for the second half, which needs kvdata to be a real folder.
  std::filesystem::remove(dir.path() + "/kvdata");

  // The side file's name is taken by a folder: the rename fails, the folder
  // stays and no temporary file is left.
  messages.clear();
  // Creates sketch.psdex as a folder with something in it, so a file can't be renamed over it.
  std::filesystem::create_directories(side() + "/inside");
  save_side_file(pic.get(), document());
  EXPECT_EQ(messages, std::vector<std::string>{"追加データ保存エラー"});
  EXPECT_TRUE(std::filesystem::is_directory(side() + "/inside"));
  EXPECT_EQ(kvtest::save_temp_files(dir.path() + "/kvdata"), std::vector<std::string>{});
}

}  // namespace
