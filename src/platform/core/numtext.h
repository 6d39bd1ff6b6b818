// Numbers to text and back: one set of exact rules, the same in every locale.
//
// IntToStr: decimal, "-" for negatives.
//
// StrToInt accepts, in this order:
//   leading blanks (space or tab); an optional "+" or "-"; then decimal digits,
//   or hexadecimal digits after "$", "0x" or "0X"; and nothing after them (a
//   trailing blank is an error). A decimal value must fit a signed 32-bit int;
//   a hexadecimal one may use all 32 bits and is taken as their two's-complement
//   value ("$FFFFFFFF" is -1), so colour words read back as written.
//   Anything else raises EConvertError "'<text>' is not a valid integer value".
//
// StrToFloat accepts:
//   leading and trailing blanks; an optional sign; digits with an optional "."
//   ("1.", ".5" and "1.5"; the locale's separator is never used); an optional
//   exponent "e" or "E" with an optional sign and at least one digit. A value
//   too large for a double is an error; one too small becomes 0.
//   "", " ", "1,5", "1.2.3", "inf", "nan" and hexadecimal raise EConvertError
//   "'<text>' is not a valid floating point value".
//
// FloatToStr: 15 significant digits, rounded, trailing zeros dropped, "."
//   always. Fixed notation when the rounded value is 0 or its decimal exponent
//   lies in -5 … 14 (|x| ≥ 0.00001 and at most 15 integer digits), otherwise
//   "d.dddE±n" with no "+" and no leading zeros in the exponent: 0.5 → "0.5",
//   2 → "2", 0.1 + 0.2 → "0.3", 1e20 → "1E20", 1.5e-7 → "1.5E-7". NaN → "NAN",
//   ±∞ → "INF" / "-INF"; −0 → "0".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using AnsiString = std::string;

AnsiString IntToStr(int value);
AnsiString IntToStr(std::int64_t value);

int StrToInt(std::string_view text);
double StrToFloat(std::string_view text);
AnsiString FloatToStr(double value);

// The same rules without the exception: false leaves value unchanged.
bool TryStrToInt(std::string_view text, int& value);
bool TryStrToFloat(std::string_view text, double& value);
