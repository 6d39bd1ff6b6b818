// Decoding text that comes from outside: files, the clipboard, plug-ins.
//
// Older files hold Shift-JIS (code page 932) text. Each outside text is decoded
// once where it enters: bytes that are valid UTF-8 stay as they are (a leading
// UTF-8 byte-order mark is dropped), anything else is converted from CP932. A
// short CP932 text can happen to be valid UTF-8 too; that is rare for Japanese,
// and every conversion is written to the debug log so a wrong guess shows.
// Everything the program writes is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace paint {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF). The empty text is.
bool is_utf8(std::string_view bytes);

// The bytes as UTF-8 text, following the rule above. A byte sequence that is
// not CP932 either becomes U+FFFD, so the result is always valid UTF-8.
std::string decode_legacy_text(std::string_view bytes);

}  // namespace paint
