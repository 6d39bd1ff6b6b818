// Packed DIBs on the clipboard as other programs exchange images: a block
// made from a header's fields, put there with no window of ours owning it,
// and what the clipboard holds as one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/vcl/clipboard.h"
#include "platform/gui/vcl/draw_helpers.h"

namespace kvtest {

// A packed DIB: the header (size header_size, the fields not given zero),
// then the bytes.
inline std::vector<uint8_t> dib_block(uint32_t header_size, int32_t width, int32_t height, int bits,
                                      uint32_t compression, uint32_t colours_used, const std::vector<uint8_t>& rest) {
  std::vector<uint8_t> b(header_size, 0);
  auto put32 = [&b](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put32(0, header_size);
  put32(4, uint32_t(width));
  put32(8, uint32_t(height));
  b[12] = 1;
  b[14] = uint8_t(bits);
  put32(16, compression);
  put32(32, colours_used);
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

// Puts the block on the clipboard as another program would (no window of ours
// owns it).
inline void put_foreign_dib(const std::vector<uint8_t>& block) {
  paint::c_clipboard cb;
  ASSERT_TRUE(cb.open(nullptr));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, block.size());
  std::memcpy(GlobalLock(h), block.data(), block.size());
  GlobalUnlock(h);
  SetClipboardData(CF_DIB, h);
}

// The DIB on the clipboard, as another program reads it; empty without one.
inline std::vector<uint8_t> clipboard_dib() {
  paint::c_clipboard cb;
  const bool opened = cb.open(nullptr);
  EXPECT_TRUE(opened) << "the clipboard opens";
  if (!opened) return {};
  HANDLE h = GetClipboardData(CF_DIB);
  if (!h) return {};
  paint::c_global_lock lock(h);
  const auto* p = static_cast<const uint8_t*>(lock.ptr());
  return std::vector<uint8_t>(p, p + GlobalSize(h));
}

}  // namespace kvtest
