// A pixel bitmap with a one-pixel border on every side, so that code reading
// a neighbour of an edge pixel stays inside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace paint {

// C bytes a pixel: 4 for B, G, R, A; 2 for grey and alpha.
template <class T, int C>
class c_bitmap2;

template <int C>
class c_bitmap2<unsigned char, C> {
public:
  // All bytes 0, border included. Negative sizes throw "error", memory that
  // cannot be had kv_bad_alloc.
  c_bitmap2(int width, int height);
  virtual ~c_bitmap2();
  c_bitmap2(const c_bitmap2&) = delete;
  c_bitmap2& operator=(const c_bitmap2&) = delete;

  // Pixel (x, y); −1 and width (height) reach the border. Not checked.
  unsigned char* pixel(int x, int y) const { return origin + std::ptrdiff_t(y) * stride + C * x; }

  unsigned char* buffer = nullptr;  // (width + 2) × (height + 2) × C bytes, owned
  unsigned char* origin = nullptr;  // pixel (0, 0) = buffer + stride + C
  int32_t width = 0, height = 0;
  std::size_t length = 0;           // bytes of the buffer
  int32_t channels = C;
  std::ptrdiff_t stride = 0;        // (width + 2) × C
};

extern template class c_bitmap2<unsigned char, 4>;
extern template class c_bitmap2<unsigned char, 2>;

}  // namespace paint
