// A dialog's whole-number field read on OK. What the user typed wrongly is
// told in words the user reads, naming the field by its caption, instead of
// the class library's conversion text.
#pragma once

#include <string>

namespace sgui {

// The whole number in text; anything else raises EConvertError whose message
// asks for a whole number in the field captioned caption
// ("「拡張量」には整数を入力してください。", in English in the English
// interface).
int field_int(const std::string& text, const std::string& caption);

}  // namespace sgui
