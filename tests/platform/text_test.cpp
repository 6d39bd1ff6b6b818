#include "platform/core/legacy_text.h"
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include "platform/core/debug.h"

using namespace paint;

TEST(Text, CaseMappingFoldsAsciiOnly) {
  // Full-width "Ａ" and "ａ" and the Japanese text stay as they are.
  EXPECT_EQ(AnsiUpperCase("abc.Bmp ａＡ日本"), "ABC.BMP ａＡ日本");
  EXPECT_EQ(AnsiLowerCase("ABC.bMP ＡＢ"), "abc.bmp ＡＢ");
  EXPECT_TRUE(SameText("Layer.PNG", "layer.png"));
  EXPECT_FALSE(SameText("ａ", "Ａ"));
  EXPECT_LT(AnsiCompareText("abc", "ABD"), 0);
  EXPECT_LT(AnsiCompareText("ab", "AB c"), 0);
  EXPECT_GT(AnsiCompareText("\xC3\xA9", "z"), 0);  // bytes compare unsigned
  EXPECT_EQ(AnsiPos("イヤ", "レイヤー1"), 4);
  EXPECT_EQ(AnsiPos("x", "abc"), 0);
  EXPECT_EQ(AnsiPos("", "abc"), 0);
}

TEST(Text, BytesKeepEmbeddedNuls) {
  const char raw[] = {'a', '\0', 'b'};
  EXPECT_EQ(text_of_bytes(raw, 3), std::string("a\0b", 3));
  EXPECT_EQ(text_of_bytes(raw, 0), "");
  EXPECT_EQ(text_of_bytes(raw, -1), "");
  EXPECT_EQ(text_of_bytes(nullptr, 5), "");
}

TEST(Text, CharLenStepsOverWholeCharacters) {
  struct Case { const char* text; int len; };
  const Case cases[] = {
      {"a", 1},
      {"\xC3\xA9", 2},              // é
      {"\xE3\x83\xAC", 3},          // レ
      {"\xF0\x9F\x8E\xA8", 4},      // U+1F3A8
      {"\xE3\x83", 1},              // truncated at the terminator
      {"\x83\x8C", 1},              // CP932 bytes: a stray continuation byte
      {"\xC0\x80", 1},              // overlong NUL
      {"\xED\xA0\x80", 1},          // surrogate
      {"\xF4\x90\x80\x80", 1},      // above U+10FFFF
      {"\xFF", 1},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(char_len(c.text), c.len) << c.text;
  // A bounded look never reads past avail.
  EXPECT_EQ(char_len("\xE3\x83\xAC", 2), 1);
  EXPECT_EQ(char_len("\xE3\x83\xAC", 0), 0);

  const char* s = "aレ\xFF" "é";
  std::vector<int> steps;
  for (const char* p = s; *p; p = next_char(p)) steps.push_back(char_len(p));
  EXPECT_EQ(steps, (std::vector<int>{1, 3, 1, 2}));
}

TEST(Text, CutBytesNeverSplitsACharacter) {
  const std::string s = "aレイヤー";  // 1 + 4 × 3 bytes
  const struct { std::size_t n; const char* want; } cases[] = {
      {0, ""}, {1, "a"}, {2, "a"}, {3, "a"}, {4, "aレ"}, {6, "aレ"}, {7, "aレイ"}, {13, "aレイヤー"},
      {100, "aレイヤー"},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_bytes(s, c.n), c.want) << c.n;
  // Every cut of a mixed text is valid UTF-8 and as long as it can be.
  const std::string mixed = "x\xF0\x9F\x8E\xA8é日本語b";
  for (std::size_t n = 0; n <= mixed.size(); ++n) {
    std::string cut = cut_bytes(mixed, n);
    EXPECT_TRUE(is_utf8(cut)) << n;
    EXPECT_LE(cut.size(), n);
    EXPECT_GT(cut.size() + 4, n);
  }
}

TEST(LegacyText, Utf8Validation) {
  EXPECT_TRUE(is_utf8(""));
  EXPECT_TRUE(is_utf8("plain ascii"));
  EXPECT_TRUE(is_utf8("レイヤー1"));
  EXPECT_TRUE(is_utf8(std::string("a\0b", 3)));
  EXPECT_FALSE(is_utf8("\x83\x8C\x83\x43"));
  EXPECT_FALSE(is_utf8("\xE3\x83"));          // truncated at the end
  EXPECT_FALSE(is_utf8("\xC0\xAF"));          // overlong "/"
}

TEST(LegacyText, Cp932BytesDecodeToTheSameText) {
  // "レイヤー1" as Shift-JIS bytes.
  const std::string sjis = "\x83\x8C\x83\x43\x83\x84\x81\x5B\x31";
  debug_capture log;
  EXPECT_EQ(decode_legacy_text(sjis), "レイヤー1");
  EXPECT_TRUE(log.contains("CP932"));  // each conversion is logged
  // A Shift-JIS trail byte may be 0x5C ("表" is 95 5C); it must not survive as
  // a separate backslash.
  EXPECT_EQ(decode_legacy_text("\x95\x5C.txt"), "表.txt");
}

TEST(LegacyText, Utf8StaysAndBadBytesAreReplaced) {
  debug_capture log;
  EXPECT_EQ(decode_legacy_text("レイヤー1"), "レイヤー1");
  EXPECT_EQ(decode_legacy_text("\xEF\xBB\xBFlayer"), "layer");  // BOM dropped
  EXPECT_EQ(decode_legacy_text(""), "");
  EXPECT_TRUE(log.lines().empty());
  // 0xA0 and 0xFD are no CP932 character; a lone lead byte at the end is cut.
  std::string out = decode_legacy_text("a\xFD" "b\x83");
  EXPECT_TRUE(is_utf8(out));
  EXPECT_EQ(out, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}
