/*
 * Resizes an image one plane at a time, three colour channels and then alpha if the source has it.
 * Both entry points turn down a non-positive size or an empty source, copy at equal size, and
 * otherwise allocate the destination before handing it to area_average or bilinear. They differ in
 * the filter used when one axis shrinks and the other does not, and in what lies beyond the image
 * edge. The filters read through plane_reader and write through put, neither of which checks
 * bounds.
 */
#include "codec/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace paint {

namespace {

// Reads one channel plane of an image: colour channels 0..2, alpha 3.
struct plane_reader {
  const c_image_data& img;
  int channel;
  // Colour is three interleaved bytes per pixel, alpha a separate row of one byte per pixel. The
  // caller keeps x and y inside the image.
  uint8_t at(int x, int y) const {
    return channel < 3 ? img.row(y)[3 * x + channel] : img.alpha_row(y)[x];
  }
};

// Rounds halves up, then limits to the byte range: 63.75 gives 64, 254.5 gives 255.
uint8_t clamp_byte(double v) {
  v = std::floor(v + 0.5);
  return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

void put(c_image_data& dst, int channel, int x, int y, uint8_t v) {
  if (channel < 3)
    dst.row(y)[3 * x + channel] = v;
  else
    dst.alpha_row(y)[x] = v;
}

// Per destination index: the source pixels its interval [d * s, (d + 1) * s)
// covers, each with the covered share of the interval.
struct area_axis {
  std::vector<int> first, count;
  std::vector<double> weight;  // concatenated
  std::vector<size_t> offset;

  // Shrinking 5 to 2 has scale 2.5: index 0 covers pixels 0, 1, 2 with weights 0.4, 0.4, 0.2, and
  // index 1 covers 2, 3, 4 with 0.2, 0.4, 0.4.
  area_axis(int src_len, int dst_len) {
    double scale = double(src_len) / dst_len;
    for (int d = 0; d < dst_len; ++d) {
      double a = d * scale, b = (d + 1) * scale;
      int i0 = int(std::floor(a)), i1 = int(std::ceil(b));
      // Rounding can leave b a hair above src_len, and ceil would then name a pixel past the end.
      if (i1 > src_len) i1 = src_len;
      first.push_back(i0);
      offset.push_back(weight.size());
      int n = 0;
      for (int i = i0; i < i1; ++i, ++n) {
        double lo = std::max(a, double(i)), hi = std::min(b, double(i + 1));
        // Dividing by the interval's length makes the weights sum to 1, so a flat area keeps its
        // value.
        weight.push_back((hi - lo) / scale);
      }
      count.push_back(n);
    }
  }
};

void area_average(const c_image_data& src, c_image_data& dst, int channels) {
  area_axis ax(src.width, dst.width), ay(src.height, dst.height);
  // Horizontal pass into a float buffer of dst.width x src.height, then vertical.
  std::vector<float> mid(size_t(dst.width) * size_t(src.height));
  // The buffer is shared by the channels: the horizontal pass overwrites all of it before the
  // vertical pass reads it.
  for (int c = 0; c < channels; ++c) {
    plane_reader in{src, c};
    for (int y = 0; y < src.height; ++y)
      for (int x = 0; x < dst.width; ++x) {
        double sum = 0;
        for (int k = 0; k < ax.count[size_t(x)]; ++k)
          sum += ax.weight[ax.offset[size_t(x)] + size_t(k)] * in.at(ax.first[size_t(x)] + k, y);
        // Stays unrounded here, so rounding to a byte happens once, in put's argument.
        mid[size_t(y) * size_t(dst.width) + size_t(x)] = float(sum);
      }
    for (int y = 0; y < dst.height; ++y)
      for (int x = 0; x < dst.width; ++x) {
        double sum = 0;
        for (int k = 0; k < ay.count[size_t(y)]; ++k)
          sum += ay.weight[ay.offset[size_t(y)] + size_t(k)] *
                 mid[size_t(ay.first[size_t(y)] + k) * size_t(dst.width) + size_t(x)];
        put(dst, c, x, y, clamp_byte(sum));
      }
  }
}

// Bilinear sampling at ((d + 0.5) * s - 0.5). Outside the image a sample is the
// edge pixel (edge_repeat) or white with alpha 0.
void bilinear(const c_image_data& src, c_image_data& dst, int channels, bool edge_repeat) {
  double sx = double(src.width) / dst.width, sy = double(src.height) / dst.height;
  for (int c = 0; c < channels; ++c) {
    plane_reader in{src, c};
    uint8_t outside = c < 3 ? 255 : 0;
    auto sample = [&](int x, int y) -> double {
      if (edge_repeat) {
        x = x < 0 ? 0 : x >= src.width ? src.width - 1 : x;
        y = y < 0 ? 0 : y >= src.height ? src.height - 1 : y;
      } else if (x < 0 || y < 0 || x >= src.width || y >= src.height) {
        return outside;
      }
      return in.at(x, y);
    };
    for (int y = 0; y < dst.height; ++y) {
      // Pixel centres are aligned. Growing 2 to 4, index 0 lands at 0.5 * 0.5 - 0.5 = -0.25, so
      // floor gives -1 and the fraction 0.75: a quarter comes from outside the image, three
      // quarters from pixel 0.
      double fy = (y + 0.5) * sy - 0.5;
      int y0 = int(std::floor(fy));
      double ty = fy - y0;
      for (int x = 0; x < dst.width; ++x) {
        double fx = (x + 0.5) * sx - 0.5;
        int x0 = int(std::floor(fx));
        double tx = fx - x0;
        double top = sample(x0, y0) * (1 - tx) + sample(x0 + 1, y0) * tx;
        double bottom = sample(x0, y0 + 1) * (1 - tx) + sample(x0 + 1, y0 + 1) * tx;
        put(dst, c, x, y, clamp_byte(top * (1 - ty) + bottom * ty));
      }
    }
  }
}

bool copy_image(const c_image_data& src, c_image_data& dst) {
  if (!dst.allocate(src.width, src.height, src.alpha != nullptr)) return false;
  // Copies whole rows, padding included, which relies on allocate giving the same stride for the
  // same width.
  std::memcpy(dst.bits.get(), src.bits.get(), size_t(src.stride) * size_t(src.height));
  if (src.alpha) std::memcpy(dst.alpha.get(), src.alpha.get(), size_t(src.width) * size_t(src.height));
  return true;
}

}  // namespace

bool resample_plain(const c_image_data& src, int w, int h, c_image_data& dst) {
  if (w <= 0 || h <= 0 || src.empty()) return false;
  if (w == src.width && h == src.height) return copy_image(src, dst);
  if (!dst.allocate(w, h, src.alpha != nullptr)) return false;
  int channels = src.alpha ? 4 : 3;
  // Both axes must shrink strictly: 100x100 to 50x100 goes to bilinear here, but to area_average
  // in resample_bilinear.
  if (w < src.width && h < src.height)
    area_average(src, dst, channels);
  else
    bilinear(src, dst, channels, true);
  return true;
}

bool resample_bilinear(const c_image_data& src, int w, int h, c_image_data& dst) {
  if (w <= 0 || h <= 0 || src.empty()) return false;
  if (w == src.width && h == src.height) return copy_image(src, dst);
  if (!dst.allocate(w, h, src.alpha != nullptr)) return false;
  int channels = src.alpha ? 4 : 3;
  if (w >= src.width && h >= src.height)
    bilinear(src, dst, channels, false);
  else
    area_average(src, dst, channels);
  return true;
}

}  // namespace paint
