/*
 * Converts integers and floating-point numbers to and from text without consulting the locale. The
 * Try functions do the parsing and write their output only once the whole text is accepted;
 * StrToInt and StrToFloat call them and turn false into an EConvertError that quotes the text.
 * Floating-point text is checked by hand before std::from_chars computes the value, and FloatToStr
 * lays out digits that std::to_chars has already rounded.
 */
#include "platform/core/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/core/errors.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

AnsiString IntToStr(int value) { return std::to_string(value); }
AnsiString IntToStr(std::int64_t value) { return std::to_string(value); }

bool TryStrToInt(std::string_view s, int& value) {
  std::size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Text that ends before its first digit, such as "", "-" or "$", is rejected here.
  if (i == s.size()) return false;
  std::uint64_t v = 0;
  // The negative decimal limit is one larger so that -2147483648 parses. Testing it after each
  // digit keeps v within 32 bits, so the next multiplication cannot overflow 64.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  for (; i < s.size(); ++i) {
    int d = hex ? hex_value(s[i]) : (is_digit(s[i]) ? s[i] - '0' : -1);
    if (d < 0) return false;
    v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
    if (v > limit) return false;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(v);
  // Unsigned negation has no overflow: "-2147483648" gives 0x80000000, which negates to itself.
  // The sign applies to hexadecimal too, so "-$1" is -1.
  if (negative) bits = 0u - bits;
  value = static_cast<int>(bits);
  return true;
}

int StrToInt(std::string_view text) {
  int v;
  if (!TryStrToInt(text, v))
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return v;
}

bool TryStrToFloat(std::string_view s, double& value) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  std::string_view t = s.substr(b, e - b);

  // Check the form by hand: from_chars alone would accept "inf", "nan" and
  // hexadecimal, and would stop quietly at a second ".".
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::size_t mantissa_begin = i;
  int digits = 0;
  int int_order = -1;  // decimal exponent of the leading non-zero digit
  bool seen_point = false, seen_nonzero = false;
  int frac_pos = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (is_digit(c)) {
      ++digits;
      if (seen_point) ++frac_pos;
      if (c != '0' && !seen_nonzero) {
        seen_nonzero = true;
        // "123" ends with order 2 and "0.005" with -3; the order is needed only if from_chars
        // reports a range error.
        int_order = seen_point ? -frac_pos : 0;
      } else if (seen_nonzero && !seen_point) {
        ++int_order;
      }
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) exp_negative = t[i++] == '-';
    std::size_t exp_begin = i;
    // Every digit is consumed, but the value stops growing once it reaches 100000, so a long
    // exponent cannot overflow.
    for (; i < t.size() && is_digit(t[i]); ++i)
      if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
    if (i == exp_begin) return false;
    if (exp_negative) exponent = -exponent;
  }
  if (i != t.size()) return false;

  // from_chars accepts no leading "+", so the sign is left out here and applied at the end.
  std::string_view number = t.substr(mantissa_begin);
  double v = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v,
                                   std::chars_format::general);
  // Overflow and underflow share this error code, so the decimal order tells them apart: "1e400"
  // gives 0 + 400 and fails, "1e-400" gives -400 and becomes 0.
  if (ec == std::errc::result_out_of_range) {
    // Too large is an error; too small is zero.
    if (seen_nonzero && int_order + exponent > 0) return false;
    v = 0;
  } else if (ec != std::errc() || end != number.data() + number.size()) {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

double StrToFloat(std::string_view text) {
  double v;
  if (!TryStrToFloat(text, v))
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return v;
}

AnsiString FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";

  // 15 significant digits in scientific form: "d.dddddddddddddde±xx".
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::scientific, 14);
  (void)ec;
  std::string sci(buf, end);
  std::size_t epos = sci.find('e');
  std::string digits = sci.substr(0, 1) + sci.substr(2, epos - 2);  // 15 digits
  // The exponent is read after rounding, so 999999999999999.9 has 15 here and prints as "1E15".
  int exponent = std::atoi(sci.c_str() + epos + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = value < 0 ? "-" : "";
  if (exponent >= -5 && exponent <= 14) {
    if (exponent < 0) {
      out += "0.";
      // 2.5e-5 has digits "25" and exponent -5: four zeros follow the point, giving "0.000025".
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      // 1234.5 has exponent 3, so four digits precede the point; 1200 keeps only "12" and is
      // padded with two zeros.
      std::size_t int_digits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= int_digits) {
        out += digits;
        out.append(int_digits - digits.size(), '0');
      } else {
        out += digits.substr(0, int_digits);
        out += '.';
        out += digits.substr(int_digits);
      }
    }
  } else {
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}
