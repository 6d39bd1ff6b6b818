// A tiny PSD writer for tests: documents described as plain records, written
// byte for byte as the format lays them out, so each test can bend one field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/files/stream.h"
#include "platform/core/streams.h"

namespace psdtest {

inline void be16(std::string& s, int v) {
  s += char((v >> 8) & 0xFF);
  s += char(v & 0xFF);
}
inline void be32(std::string& s, int64_t v) {
  for (int i = 3; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
}

// PackBits of one row: literal runs of up to 128 bytes and repeats of 3 or more.
inline std::string packbits(const std::string& row) {
  std::string out;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i]) run++;
    if (run >= 3) {
      out += char(1 - int(run));
      out += row[i];
      i += run;
      continue;
    }
    size_t start = i, n = 0;
    while (i < row.size() && n < 128) {
      size_t r = 1;
      while (i + r < row.size() && r < 3 && row[i + r] == row[i]) r++;
      if (r >= 3) break;
      i++;
      n++;
    }
    out += char(n - 1);
    out += row.substr(start, n);
  }
  return out;
}

struct channel {
  int id = 0;
  int compression = 1;           // 0 raw, 1 PackBits
  std::vector<std::string> rows; // decoded rows
  // When set, written in place of the encoded rows (and their counts).
  std::string raw_override;
  bool use_override = false;
};

struct mask_record {
  int size = 20;  // 20 or 36 (or anything, for failures)
  int top = 0, left = 0, bottom = 0, right = 0;
  int default_color = 0;
  int flags = 0;
};

struct layer {
  int top = 0, left = 0, bottom = 0, right = 0;
  std::vector<channel> channels;
  std::string key = "norm";
  int opacity = 255;
  int clipping = 0;
  int flags = 0;
  bool has_mask = false;
  mask_record mask;
  std::string blending_ranges;  // the whole block after its length; empty: length 0
  bool custom_blending = false;
  std::string name;
  std::string extra;  // additional layer information blocks
};

struct resource {
  int id;
  std::string data;
};

struct document {
  int channels = 3;
  int width = 4, height = 4;
  int depth = 8;
  int mode = 3;
  std::vector<resource> resources;
  std::vector<layer> layers;
  bool negative_count = false;
  bool layer_section = true;  // write the layer section even with no layers
  int merged_compression = 1;
  std::vector<channel> merged;  // one per document channel
  // A document with layers and no merged channels given gets a packed
  // merged image of zeros, as writers write one; false writes the merged
  // image's compression field alone.
  bool blank_merged = true;
  // Written between the layer records and the channel data, as the older
  // .kv format keeps its layer pixels.
  std::vector<std::string> layer_bodies;
};

// One channel's bytes: compression, then counts and packed rows or raw rows.
inline std::string channel_data(const channel& c) {
  std::string s;
  be16(s, c.compression);
  if (c.use_override) return s + c.raw_override;
  if (c.compression == 1) {
    std::string packed;
    for (const std::string& row : c.rows) {
      std::string p = packbits(row);
      be16(s, int(p.size()));
      packed += p;
    }
    s += packed;
  } else {
    for (const std::string& row : c.rows) s += row;
  }
  return s;
}

inline std::string block(const std::string& sig, const std::string& key, const std::string& data) {
  std::string s = sig + key;
  be32(s, int64_t(data.size()));
  return s + data;
}

inline std::string lsct(int type, const std::string& blend = "") {
  std::string d;
  be32(d, type);
  if (!blend.empty()) d += "8BIM" + blend;
  return block("8BIM", "lsct", d);
}

inline std::string layer_record(const layer& l) {
  std::string s;
  be32(s, l.top);
  be32(s, l.left);
  be32(s, l.bottom);
  be32(s, l.right);
  be16(s, int(l.channels.size()));
  for (const channel& c : l.channels) {
    be16(s, c.id);
    be32(s, int64_t(channel_data(c).size()));
  }
  s += "8BIM";
  s += l.key;
  s += char(l.opacity);
  s += char(l.clipping);
  s += char(l.flags);
  s += char(0);
  std::string extra;
  if (l.has_mask) {
    be32(extra, l.mask.size);
    be32(extra, l.mask.top);
    be32(extra, l.mask.left);
    be32(extra, l.mask.bottom);
    be32(extra, l.mask.right);
    extra += char(l.mask.default_color);
    extra += char(l.mask.flags);
    extra += std::string(size_t(std::max(0, l.mask.size - 18)), '\0');
  } else {
    be32(extra, 0);
  }
  if (l.custom_blending) {
    be32(extra, int64_t(l.blending_ranges.size()));
    extra += l.blending_ranges;
  } else {
    be32(extra, 0);
  }
  std::string name = l.name.substr(0, 255);
  extra += char(name.size());
  extra += name;
  while ((name.size() + 1) % 4) {
    extra += char(0);
    name += ' ';
  }
  extra += l.extra;
  be32(s, int64_t(extra.size()));
  return s + extra;
}

inline std::string emit(const document& d) {
  std::string s = "8BPS";
  be16(s, 1);
  s += std::string(6, '\0');
  be16(s, d.channels);
  be32(s, d.height);
  be32(s, d.width);
  be16(s, d.depth);
  be16(s, d.mode);
  be32(s, 0);  // colour mode data
  std::string res;
  for (const resource& r : d.resources) {
    res += "8BIM";
    be16(res, r.id);
    res += std::string("\0\0", 2);  // empty name, padded
    be32(res, int64_t(r.data.size()));
    res += r.data;
    if (r.data.size() % 2) res += char(0);
  }
  be32(s, int64_t(res.size()));
  s += res;
  std::string info;
  if (!d.layers.empty()) {
    std::string li;
    int n = int(d.layers.size());
    be16(li, d.negative_count ? -n : n);
    for (const layer& l : d.layers) li += layer_record(l);
    for (const std::string& body : d.layer_bodies) li += body;
    for (const layer& l : d.layers)
      for (const channel& c : l.channels) li += channel_data(c);
    if (li.size() % 2) li += char(0);
    be32(info, int64_t(li.size()));
    info += li;
    be32(info, 0);  // global mask info
  }
  be32(s, int64_t(info.size()));
  s += info;
  be16(s, d.merged_compression);
  if (d.merged.empty() && !d.layers.empty() && d.blank_merged && d.merged_compression == 1) {
    const std::string row = packbits(std::string(size_t(d.width), '\0'));
    const size_t rows = size_t(d.channels) * size_t(d.height);
    s.reserve(s.size() + rows * (2 + row.size()));
    for (size_t i = 0; i < rows; i++) be16(s, int(row.size()));
    for (size_t i = 0; i < rows; i++) s += row;
  } else if (d.merged_compression == 1) {
    std::string packed;
    for (const channel& c : d.merged)
      for (const std::string& row : c.rows) {
        std::string p = packbits(row);
        be16(s, int(p.size()));
        packed += p;
      }
    s += packed;
  } else {
    for (const channel& c : d.merged)
      for (const std::string& row : c.rows) s += row;
  }
  return s;
}

// A channel of w × h bytes where f (x, y) gives each byte.
template <class F>
channel make_channel(int id, int w, int h, F f, int compression = 1) {
  channel c;
  c.id = id;
  c.compression = compression;
  for (int y = 0; y < h; y++) {
    std::string row;
    for (int x = 0; x < w; x++) row += char(f(x, y));
    c.rows.push_back(row);
  }
  return c;
}

inline channel flat_channel(int id, int w, int h, int value, int compression = 1) {
  return make_channel(id, w, h, [value](int, int) { return value; }, compression);
}

// The document (its merged channels left empty) with a merged image that
// holds what the header claims: white rows of the fewest bytes PackBits
// takes, as a large canvas of small layers is saved.
inline std::string emit_with_white_merged_image(document d) {
  d.merged.clear();
  d.merged_compression = 1;
  std::string s = emit(d);  // ends with the compression field alone
  std::string row;
  for (int left = d.width; left > 0; left -= 128) {
    const int n = left < 128 ? left : 128;
    row += n == 1 ? '\0' : char(1 - n);
    row += '\xff';
  }
  const size_t rows = size_t(d.channels) * size_t(d.height);
  s.reserve(s.size() + rows * (2 + row.size()));
  for (size_t i = 0; i < rows; i++) be16(s, int(row.size()));
  for (size_t i = 0; i < rows; i++) s += row;
  return s;
}

// A read stream over the bytes.
inline std::unique_ptr<paint::c_read_stream> stream_of(const std::string& bytes) {
  auto* m = new TMemoryStream;
  m->Write(bytes.data(), int(bytes.size()));
  m->Seek(0, soFromBeginning);
  return std::make_unique<paint::c_read_stream>(m);
}

}  // namespace psdtest
