/*
 * Pins the text forms that numbers are read from and written in: decimal and prefixed hexadecimal
 * integers, floating point values of up to 15 significant digits, and the exact message of the
 * EConvertError thrown for refused text. Tables of accepted and refused strings drive most tests.
 * The last test repeats a few conversions under a locale with a decimal comma, since the C
 * library's own formatting and parsing follow the locale and these functions must not.
 */
#include "platform/core/numtext.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "platform/core/errors.h"

extern char** environ;

TEST(NumText, IntToStr) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(std::numeric_limits<int>::min()), "-2147483648");
  EXPECT_EQ(IntToStr(std::int64_t{1} << 40), "1099511627776");
}

TEST(NumText, StrToIntAcceptedForms) {
  // Hexadecimal text fills the 32-bit pattern, so $FFFFFFFF is -1, while decimal text must fit the
  // signed range. The lowest value is spelt as a subtraction because 2147483648 does not fit an
  // int.
  const struct { const char* text; int value; } ok[] = {
      {"0", 0}, {"42", 42}, {"-42", -42}, {"+7", 7}, {" 5", 5}, {"\t 5", 5},
      {"007", 7}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"$1F", 31}, {"0x1f", 31}, {"0X1F", 31}, {"-$10", -16}, {"$FFFFFFFF", -1},
      {"0xFF000000", static_cast<int>(0xFF000000u)},
  };
  for (const auto& c : ok) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;

  const char* bad[] = {"", " ", "5 ", "1.5", "1e3", "2147483648", "-2147483649",
                       "$", "0x", "$100000000", "12a", "- 5", "+-5", "٣", "five"};
  for (const char* text : bad) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid integer value");
    }
  }
  int v = 9;
  EXPECT_FALSE(TryStrToInt("x", v));
  // A failed try leaves the caller's value alone.
  EXPECT_EQ(v, 9);
}

TEST(NumText, StrToFloatAcceptedForms) {
  // Too small a value becomes 0 (1e-400), while too large a one is refused (1e999 below).
  const struct { const char* text; double value; } ok[] = {
      {"0.5", 0.5}, {"2", 2}, {"-1.25", -1.25}, {"+3", 3}, {" 1.5 ", 1.5}, {"\t1.5\t", 1.5},
      {"1.", 1}, {".5", 0.5}, {"1E20", 1e20}, {"1e+20", 1e20}, {"1.5E-7", 1.5e-7},
      {"-0", -0.0}, {"1e-400", 0}, {"00012.50", 12.5},
  };
  for (const auto& c : ok) EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;

  const char* bad[] = {"", " ", "1,5", "1.2.3", "inf", "INF", "nan", "NAN", "0x1p3",
                       ".", "-", "e5", "1e", "1e+", "1e999", "-1e999", "1 5", "--1", "1.5x"};
  for (const char* text : bad) {
    try {
      StrToFloat(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid floating point value");
    }
  }
}

TEST(NumText, FloatToStrGeneralForm) {
  // Fifteen significant digits are kept: the 16 digits of 1234567890123456 round to
  // 1.23456789012346E15, and 999999999999999.9 rounds up to 1E15. Small values turn to exponent
  // form between 0.00001 and 0.000001.
  const struct { double value; const char* text; } cases[] = {
      {0.5, "0.5"}, {2, "2"}, {0.1 + 0.2, "0.3"}, {1e20, "1E20"}, {1.5e-7, "1.5E-7"},
      {0, "0"}, {-0.0, "0"}, {-2.5, "-2.5"}, {0.00001, "0.00001"}, {0.000001, "1E-6"},
      {123456789012345.0, "123456789012345"}, {1234567890123456.0, "1.23456789012346E15"},
      {999999999999999.9, "1E15"}, {1.0 / 3, "0.333333333333333"}, {100, "100"},
      {-1e-300, "-1E-300"}, {1.7976931348623157e308, "1.79769313486232E308"},
      {std::nan(""), "NAN"}, {INFINITY, "INF"}, {-INFINITY, "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
}

TEST(NumText, FloatTextRoundTripsTo15Digits) {
  const double values[] = {0.1, 1.0 / 7, 6.02214076e23, -9.1093837e-31, 4096, 1e-5, 12345.678};
  for (double v : values) {
    double back = StrToFloat(FloatToStr(v));
    // Rounding to 15 digits moves a value by at most 5 parts in 10^15, which is within this bound.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
  }
}

namespace {

// Makes a comma-decimal locale available: the installed one, or one compiled
// into a temporary folder (about a second) when the system has the sources.
// made_dir receives the temporary folder to remove afterwards, if one was made.
bool use_comma_locale(std::filesystem::path& made_dir) {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kv_locale_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string out = (dir / "de_DE.UTF-8").string();
  const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
  pid_t pid;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // Without a started child pid is unset, so only a successful spawn is waited for.
  if (rc == 0) waitpid(pid, &status, 0);
  bool ok = false;
  // The exit code need not be 0: localedef can report warnings that way and still write the
  // locale, so the file decides.
  if (rc == 0 && WIFEXITED(status) && fs::exists(out + "/LC_NUMERIC")) {
    // glibc searches LOCPATH for locales, so the name resolves in the new folder.
    setenv("LOCPATH", dir.c_str(), 1);
    ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  if (ok) made_dir = dir;
  else fs::remove_all(dir);
  return ok;
}

}  // namespace

TEST(NumText, SameRulesUnderACommaDecimalLocale) {
  std::filesystem::path made_dir;
  if (!use_comma_locale(made_dir)) GTEST_SKIP() << "no comma-decimal locale";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");  // the C library now writes a comma
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  EXPECT_EQ(FloatToStr(1.5e-7), "1.5E-7");
  EXPECT_EQ(StrToFloat("1.5"), 1.5);
  EXPECT_THROW(StrToFloat("1,5"), EConvertError);
  EXPECT_EQ(StrToInt("1234"), 1234);
  // The locale belongs to the whole process, so later tests need it put back.
  std::setlocale(LC_ALL, "C");
  if (!made_dir.empty()) {
    unsetenv("LOCPATH");
    std::filesystem::remove_all(made_dir);
  }
}
