/*
 * Packs a plane of bytes into run and literal items and unpacks it again. Each item opens with a
 * signed control byte: positive n repeats the next byte n times, negative n is followed by that
 * many plain bytes. The stream carries no length, so the reader must be given the same element
 * count as the packer. A stride above 1 handles one channel of interleaved pixels.
 */
#include "raster/tiles/rle.h"

#include <cstring>

#include "platform/core/errors.h"

namespace paint {

// Reads *p unchecked, so p must lie before end. The result is at least 1, which keeps rle_walk
// advancing.
int rle_run_length(const uint8_t* p, const uint8_t* end, int stride) {
  const uint8_t v = *p;
  int n = 1;
  for (const uint8_t* q = p + stride; q < end && *q == v; q += stride) ++n;
  return n;
}

// The count includes the first element of an equal pair, and without a pair it leaves the last
// element to the next run. For 7 8 8 it is 2, for 7 8 it is 1.
int rle_literal_length(const uint8_t* p, const uint8_t* end, int stride) {
  if (p >= end) return 0;
  int k = 1;
  for (const uint8_t* q = p + stride; q < end; q += stride, ++k) {
    if (*q == q[-stride]) return k;
  }
  return k - 1;  // k is now the number of elements from p to end
}

namespace {

// The packer's walk, shared by the size count and the writer so that the two
// can never disagree. Emit(control, src, n): a run item when control > 0 (src
// points at the value), a literal item of n bytes when control < 0.
template <class Emit>
void rle_walk(const uint8_t* plane, int count, int stride, Emit emit) {
  const uint8_t* p = plane;
  const uint8_t* end = plane + static_cast<long>(count) * stride;
  while (p < end) {
    for (int r = rle_run_length(p, end, stride); r > 0;) {
      // Lengths are split at 127 to fit the signed control byte: 300 becomes 127, 127 and 46. As
      // an example of the whole walk, 5 5 5 7 8 8 packs to 3 5, −2 7 8, 1 8, seven bytes.
      const int n = r < 127 ? r : 127;
      emit(n, p, n);
      r -= n;
      p += static_cast<long>(n) * stride;
    }
    for (int l = rle_literal_length(p, end, stride); l > 0;) {
      const int n = l < 127 ? l : 127;
      emit(-n, p, n);
      l -= n;
      p += static_cast<long>(n) * stride;
    }
  }
}

}  // namespace

int rle_packed_size(const uint8_t* plane, int count, int stride) {
  int size = 0;
  rle_walk(plane, count, stride, [&](int control, const uint8_t*, int n) {
    size += control > 0 ? 2 : 1 + n;
  });
  return size;
}

// Nothing checks the room in out, which must hold rle_packed_size bytes for the same arguments.
int rle_pack(uint8_t* out, const uint8_t* plane, int count, int stride) {
  uint8_t* o = out;
  rle_walk(plane, count, stride, [&](int control, const uint8_t* src, int n) {
    *o++ = static_cast<uint8_t>(static_cast<int8_t>(control));
    if (control > 0) {
      *o++ = *src;
    } else {
      for (int i = 0; i < n; ++i) *o++ = src[static_cast<long>(i) * stride];
    }
  });
  return static_cast<int>(o - out);
}

int rle_unpack(uint8_t* out, const uint8_t* packed, int available, int count, int stride) {
  int in = 0;
  int written = 0;
  uint8_t* o = out;
  while (written < count) {
    if (in >= available) throw_error("error");
    const int c = static_cast<int8_t>(packed[in++]);
    if (c < 0) {
      const int n = -c;
      // Both limits are tested before copying, so a damaged item cannot write past count elements
      // or read past available; items already unpacked stay in out.
      if (n > count - written || n > available - in) throw_error("error");
      const uint8_t* src = packed + in;
      if (stride == 1) {
        std::memcpy(o, src, n);
        o += n;
      } else {
        for (int i = 0; i < n; ++i, o += stride) *o = src[i];
      }
      in += n;
      written += n;
    } else {
      if (in >= available || c > count - written) throw_error("error");
      const uint8_t v = packed[in++];
      if (stride == 1) {
        std::memset(o, v, c);
        o += c;
      } else {
        for (int i = 0; i < c; ++i, o += stride) *o = v;
      }
      written += c;
    }
  }
  // The bytes consumed, which may be fewer than available.
  return in;
}

}  // namespace paint
