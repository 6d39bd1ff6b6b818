#include "platform/core/legacy_text.h"

#include <iconv.h>

#include <cerrno>

#include "platform/core/debug.h"
#include "platform/core/text.h"

namespace paint {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// CP932 to UTF-8 with iconv; undecodable bytes become U+FFFD, one per byte.
std::string cp932_to_utf8(std::string_view in) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    dputs("legacy text: CP932 conversion unavailable");
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
      int k = char_len(in.data() + i, in.size() - i);
      bool ok = k > 1 || static_cast<unsigned char>(in[i]) < 0x80;
      if (ok) out.append(in.substr(i, static_cast<std::size_t>(k)));
      else out.append(kReplacement);
      i += static_cast<std::size_t>(k);
    }
    return out;
  }
  std::string out;
  out.resize(in.size() * 3 + 16);  // a CP932 byte never yields more than 3 UTF-8 bytes
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  while (src_left > 0) {
    std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == EILSEQ || errno == EINVAL) {
      // An invalid or truncated sequence: replace one byte and go on.
      if (dst_left < kReplacement.size()) break;
      for (char c : kReplacement) *dst++ = c;
      dst_left -= kReplacement.size();
      ++src;
      --src_left;
    } else {
      break;  // E2BIG cannot happen with the bound above
    }
  }
  iconv_close(cd);
  out.resize(out.size() - dst_left);
  return out;
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int k = char_len(bytes.data() + i, bytes.size() - i);
    if (k < 2) return false;
    i += static_cast<std::size_t>(k);
  }
  return true;
}

std::string decode_legacy_text(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (is_utf8(bytes)) return std::string(bytes);
  dputs("legacy text: decoded " + std::to_string(bytes.size()) + " bytes as CP932");
  return cp932_to_utf8(bytes);
}

}  // namespace paint
