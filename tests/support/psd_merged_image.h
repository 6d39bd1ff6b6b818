// The merged image of a PSD file's bytes, read without the program's reader:
// the header's size and channel count, the lengths of the image resources and
// of the layer section stepped over, then the PackBits rows of every channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

struct psd_merged_image {
  int width = 0, height = 0;
  // channel after channel, each height rows of width bytes
  std::vector<std::vector<uint8_t>> channels;

  uint8_t at(int channel, int x, int y) const {
    return channels[size_t(channel)][size_t(y) * size_t(width) + size_t(x)];
  }
};

// Empty (no channels) for bytes that are no whole PSD with a PackBits merged
// image.
inline psd_merged_image read_psd_merged_image(const std::string& f) {
  psd_merged_image out;
  size_t p = 0;
  auto have = [&](size_t n) { return p + n <= f.size(); };
  auto u16 = [&] {
    const int v = uint8_t(f[p]) << 8 | uint8_t(f[p + 1]);
    p += 2;
    return v;
  };
  auto u32 = [&] {
    const uint32_t v = uint32_t(uint8_t(f[p])) << 24 | uint32_t(uint8_t(f[p + 1])) << 16 |
                       uint32_t(uint8_t(f[p + 2])) << 8 | uint8_t(f[p + 3]);
    p += 4;
    return v;
  };
  if (!have(26) || f.compare(0, 4, "8BPS") != 0) return out;
  p = 12;
  const int channels = u16();
  const int height = int(u32()), width = int(u32());
  p = 26;
  for (int block = 0; block < 3; block++) {  // colour mode data, resources, layers
    if (!have(4)) return out;
    p += u32();
  }
  if (!have(2) || u16() != 1) return out;
  const size_t rows = size_t(channels) * size_t(height);
  if (!have(rows * 2)) return out;
  std::vector<size_t> counts(rows);
  for (size_t& c : counts) c = size_t(u16());
  std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(channels));
  for (size_t r = 0; r < rows; r++) {
    std::vector<uint8_t>& plane = planes[r / size_t(height)];
    const size_t end = p + counts[r], start = plane.size();
    if (end > f.size()) return out;
    while (p < end) {
      const int h = int8_t(f[p++]);
      if (h >= 0) {
        if (p + size_t(h) + 1 > end) return out;
        plane.insert(plane.end(), f.begin() + long(p), f.begin() + long(p) + h + 1);
        p += size_t(h) + 1;
      } else if (h != -128) {
        if (p >= end) return out;
        plane.insert(plane.end(), size_t(1 - h), uint8_t(f[p++]));
      }
    }
    if (plane.size() - start != size_t(width)) return out;
  }
  out.width = width;
  out.height = height;
  out.channels = std::move(planes);
  return out;
}

}  // namespace kvtest
