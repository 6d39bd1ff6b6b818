#include "formats/psd_loader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/debug_log.h"
#include "base/files/stream.h"
#include "base/text/text_helpers.h"
#include "picture/blend_funcs.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/layer_mask.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "platform/core/legacy_text.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/blend/blend_key.h"
#include "raster/blend/blend_modes.h"
#include "raster/tiles/tile_bounds.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// The format's limit of channels in a document and in a layer record.
constexpr int max_channels = 56;
// The smallest layer record: rectangle, channel count, blend signature and
// key, opacity, clipping, flags, filler and the extra data length.
constexpr int64_t min_layer_record = 16 + 2 + 4 + 4 + 4 + 4;

// A key with a kernel of its own, a folder's pass-through, or a mode of a
// blend plug-in library.
bool known_blend_key(const std::string& key) {
  return is_builtin_blend_key(make_blend_key(key[0], key[1], key[2], key[3])) || key == "pass" ||
         find_blend_func_by_key(key);
}

// Some writers store the key's bytes in reverse ("mron" for "norm"). A key
// this program does not know whose reverse it does know is that key; any
// other key stays as it is, unknown.
std::string blend_key_as_meant(const std::string& key) {
  if (known_blend_key(key)) return key;
  const std::string reversed(key.rbegin(), key.rend());
  if (!known_blend_key(reversed)) return key;
  dputs("psd: blend key '" + key + "' read reversed as '" + reversed + "'");
  return reversed;
}

bool all_zero(const uint8_t* p, int n) {
  uint8_t any = 0;
  for (int i = 0; i < n; i++) any |= p[i];
  return any == 0;
}

// Most packed runs are a few bytes long, where a call to memset or memcpy
// costs more than the bytes: these write them with overlapping word stores.
inline void fill_run(uint8_t* p, uint8_t v, size_t n) {
  if (n > 16) {
    std::memset(p, v, n);
  } else if (n >= 8) {
    const uint64_t word = 0x0101010101010101ull * v;
    std::memcpy(p, &word, 8);
    std::memcpy(p + n - 8, &word, 8);
  } else if (n >= 4) {
    const uint32_t word = 0x01010101u * v;
    std::memcpy(p, &word, 4);
    std::memcpy(p + n - 4, &word, 4);
  } else {
    for (size_t i = 0; i < n; i++) p[i] = v;
  }
}

inline void copy_run(uint8_t* p, const uint8_t* q, size_t n) {
  if (n > 16) {
    std::memcpy(p, q, n);
  } else if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, q, 8);
    std::memcpy(&b, q + n - 8, 8);
    std::memcpy(p, &a, 8);
    std::memcpy(p + n - 8, &b, 8);
  } else {
    for (size_t i = 0; i < n; i++) p[i] = q[i];
  }
}

// A pixel's four bytes from four planes: out[4i + k] = plane k's byte i, for
// i < n. Plain enough for the compiler to write with vector shuffles, about
// ten times faster than storing each plane's bytes four bytes apart.
inline void interleave4(uint8_t* __restrict out, const uint8_t* __restrict p0, const uint8_t* __restrict p1,
                        const uint8_t* __restrict p2, const uint8_t* __restrict p3, int n) {
  for (int i = 0; i < n; i++) {
    out[4 * i] = p0[i];
    out[4 * i + 1] = p1[i];
    out[4 * i + 2] = p2[i];
    out[4 * i + 3] = p3[i];
  }
}

// Blocks backed with memory by one batch between two questions to the
// progress window: 4 MB of colour tiles, some tens of milliseconds on a
// loaded virtual machine.
constexpr int stock_batch = 256;

// Fills the manager's raw list up to `wanted` blocks with fresh ones, taken
// in batches that are backed with memory before any is written: a layer's
// blocks taken one by one from the heap fault in page by page at their first
// writes, which on a virtual machine cost more than decoding the file. The
// progress window is asked between batches (a canvas of blocks takes seconds).
template <class Mgr>
void stock_raw_blocks(Mgr* mgr, int wanted, PsdForm& progress) {
  const int have = mgr->free_raw.size();
  if (wanted <= have) return;
  for (int from = have; from < wanted;) {
    progress.check_cancel();
    const int to = std::min(wanted, from + stock_batch);
    mgr->free_raw.resize(unsigned(to));
    void** slots = mgr->free_raw.data();
    try {
      kv_alloc_batch(Mgr::raw_alloc, size_t(to - from), slots + from);
    } catch (...) {
      mgr->free_raw.resize(unsigned(from));
      throw;
    }
    from = to;
  }
  // The list is a stack: the first tile takes the first block.
  std::reverse(mgr->free_raw.data() + have, mgr->free_raw.data() + wanted);
}

// The canvas part of a rectangle: [x0, x1) × [y0, y1), empty when x0 ≥ x1 or y0 ≥ y1.
struct clip_rect {
  int x0, y0, x1, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

clip_rect clip_to_canvas(int64_t top, int64_t left, int64_t bottom, int64_t right, int w, int h) {
  clip_rect r;
  r.x0 = int(std::clamp<int64_t>(left, 0, w));
  r.x1 = int(std::clamp<int64_t>(right, 0, w));
  r.y0 = int(std::clamp<int64_t>(top, 0, h));
  r.y1 = int(std::clamp<int64_t>(bottom, 0, h));
  return r;
}

// Layer name tags: "[1bit]" / "[8bit]" set the pixel kind (the name ends
// before the tag), "[#r,g,b]" the kind colour.
void apply_name_tags(Layer* layer, const std::string& text) {
  size_t bit1 = text.find("[1bit]");
  size_t bit8 = text.find("[8bit]");
  Tiles* tiles = layer->image->tiles;
  if (bit1 != std::string::npos) {
    layer->pixel_kind = pixel_kind_1bit;
    layer->kind_color[0] = layer->kind_color[1] = layer->kind_color[2] = 0;
    tiles->set_constant_color(1);
  } else if (bit8 != std::string::npos) {
    layer->pixel_kind = pixel_kind_8bit;
    layer->kind_color[0] = layer->kind_color[1] = layer->kind_color[2] = 0;
    tiles->set_constant_color(2);
  }
  size_t tag = text.find("[#");
  if (tag != std::string::npos) {
    // Three runs of digits separated by commas and blanks; anything else
    // leaves the text as plain name text.
    int values[3];
    size_t p = tag + 2;
    bool ok = true;
    for (int i = 0; i < 3 && ok; i++) {
      if (i > 0)
        while (p < text.size() && (text[p] == ',' || text[p] == ' ')) p++;
      size_t start = p;
      while (p < text.size() && p - start < 9 && text[p] >= '0' && text[p] <= '9') p++;
      if (p == start) ok = false;
      else values[i] = text_to_int(text.substr(start, p - start));
    }
    if (ok) {
      Rgb colour{static_cast<uint8_t>(values[0]), static_cast<uint8_t>(values[1]),
                 static_cast<uint8_t>(values[2])};
      layer->kind_color[0] = colour.r;
      layer->kind_color[1] = colour.g;
      layer->kind_color[2] = colour.b;
      tiles->set_constant_rgb(colour);
    }
  }
  if (bit1 != std::string::npos)
    layer->name = text.substr(0, bit1);
  else if (bit8 != std::string::npos)
    layer->name = text.substr(0, bit8);
  else
    layer->name = text;
}

void add_channel(Layer::c_psd_data& data, Layer::c_psd_channel* channel) {
  data.channels.push_back(channel);
  Layer::c_psd_channel** slot = nullptr;
  const char* warning = nullptr;
  switch (channel->id) {
    case -1: slot = &data.alpha; warning = "warning: multi ach"; break;
    case 0: slot = &data.red; warning = "warning: multi rch"; break;
    case 1: slot = &data.green; warning = "warning: multi gch"; break;
    case 2: slot = &data.blue; warning = "warning: multi bch"; break;
    case -2: slot = &data.mask_channel; warning = "warning: multi mch"; break;
    default: return;
  }
  if (*slot) dputs(warning);
  *slot = channel;
}

}  // namespace

// ---- reading primitives -------------------------------------------------------

PsdLoader::PsdLoader(TileMgr* tile_mgr, c_read_stream* stream, PsdForm* window)
    : PsdLoader(tile_mgr, stream, keep_caption, window) {
  progress.set_caption("読み込み中");
}

PsdLoader::PsdLoader(TileMgr* tile_mgr, c_read_stream* stream, keep_caption_t, PsdForm* window)
    : own_progress_(window ? nullptr : std::make_unique<PsdForm>(PsdForm::reading)),
      progress(window ? *window : *own_progress_),
      tile_mgr_(tile_mgr),
      stream_(stream) {
  // Stream positions are 32-bit; a larger file cannot be a valid PSD anyway.
  file_size_ = int64_t(stream_->position()) + stream_->remaining();
  if (file_size_ > INT_MAX) throw_error();
}

PsdLoader::~PsdLoader() = default;

int64_t PsdLoader::position() { return stream_->position(); }
int64_t PsdLoader::remaining() { return stream_->remaining(); }

void PsdLoader::need(int64_t n) {
  if (n < 0 || n > remaining()) throw_error();
}

void PsdLoader::seek_to(int64_t pos) {
  if (pos < 0 || pos > file_size_) throw_error();
  stream_->seek(int(pos));
}

bool PsdLoader::expect_signature(const char* text) {
  char b[4];
  stream_->read(b, 4);
  return std::memcmp(b, text, 4) == 0;
}

std::string PsdLoader::read_key() {
  char b[4];
  stream_->read(b, 4);
  return std::string(b, 4);
}

int PsdLoader::read_i16() { return int16_t(read_u16()); }

int PsdLoader::read_u16() {
  uint8_t b[2];
  stream_->read(b, 2);
  return b[0] << 8 | b[1];
}

uint32_t PsdLoader::read_u32() {
  uint8_t b[4];
  stream_->read(b, 4);
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

int32_t PsdLoader::read_i32() { return int32_t(read_u32()); }

std::string PsdLoader::read_prefixed_string() {
  int n = stream_->read_uchar();
  std::string s(size_t(n), '\0');
  if (n) stream_->read(s.data(), n);
  return s;
}

std::string PsdLoader::read_prefixed_string_even() {
  std::string s = read_prefixed_string();
  if (s.size() % 2 == 0) stream_->read_uchar();
  return s;
}

std::string PsdLoader::read_layer_name() {
  std::string s = read_prefixed_string();
  int used = int(s.size()) + 1;
  for (; used % 4; used++) stream_->read_uchar();
  return s;
}

void PsdLoader::read_pen_points(c_pen_points* stroke) {
  int64_t count = read_u32();
  need(count * 32);
  for (int64_t i = 0; i < count; i++) {
    double v[4];
    for (double& d : v) d = stream_->read_double();
    for (ptrvector<c_pen_point>* list : {&stroke->points, &stroke->points2}) {
      auto point = std::make_unique<c_pen_point>(v[0], v[1], v[2], v[3]);
      list->push_back(point.get());
      point.release();
    }
  }
}

// ---- header, colour mode data, image resources ----------------------------------

void PsdLoader::read_header() {
  if (!expect_signature("8BPS")) throw_error();
  if (read_u16() != 1) throw_error();
  char reserved[6];
  stream_->read(reserved, 6);
  channel_count = read_i16();
  height = read_i32();
  width = read_i32();
  depth = read_i16();
  color_mode = read_i16();
  if (depth != 8) throw_error();
  if (channel_count < 1 || channel_count > max_channels) throw_error();
  if (width < min_canvas_side || width > max_canvas_side || height < min_canvas_side ||
      height > max_canvas_side)
    throw_error();
  if (color_mode != 1 && color_mode != 3) {
    show_file_message("対応していないモード", "ファイルオープンエラー");
    throw_error();
  }
  greyscale = color_mode == 1;
  check_sections();
  make_picture();
}

void PsdLoader::make_picture() {
  picture_ = std::make_unique<Pic>(tile_mgr_, width, height, [this] { progress.check_cancel(); });
  row_.assign(size_t(width), 0);
}

// ---- the layout, checked before the picture is made ----------------------------

namespace {

// The fewest bytes a packed row of n bytes takes: runs of 128 repeats (a
// header of -127), two bytes each. (A header of -128 gives no bytes.)
int64_t least_packed_row(int64_t n) { return n > 0 ? 2 * ((n + 127) / 128) : 0; }

}  // namespace

void PsdLoader::check_sections() {
  const int64_t back = position();
  for (int block = 0; block < 2; block++) {  // colour mode data, image resources
    const int64_t length = read_u32();
    need(length);
    seek_to(position() + length);
  }
  check_layer_section();
  seek_to(back);
}

void PsdLoader::check_layer_section() {
  const int64_t back = position();
  const int64_t length = read_u32();
  need(length);
  const int64_t end = position() + length;
  const int count = length > 0 ? check_layer_data(end) : 0;
  seek_to(end);
  check_merged_image(count);
  seek_to(back);
}

void PsdLoader::check_merged_image(int count) {
  // read_merged_image decodes it only when there is no layer or there are
  // alpha channels beyond the transparency. Otherwise nothing of it is read,
  // and a file whose merged image is cut short, missing or of a compression
  // this reader has no decoder for opens with its layers: the canvas it
  // claims costs what a new picture of that size costs, since an opened
  // picture composes only where its layers have pixels.
  const int base = greyscale ? 1 : 3, transparency = count < 0 ? 1 : 0;
  if (count != 0 && channel_count <= base + transparency) return;
  need(2);
  if (read_i16() != 1) throw_error("nop");
  // The counts of every channel's rows, then the packed rows. The rows of a
  // channel that is decoded (an alpha channel, or a colour channel of the
  // layer made when there is none) each take at least what a packed row
  // takes; the others are stepped over by their counts.
  need(int64_t(channel_count) * height * 2);
  int64_t bytes = 0;
  for (int c = 0; c < channel_count; c++) {
    const bool alpha_channel = c >= base && !(transparency && c == base);
    const bool colour = count == 0 && c < base && (pixel_format::colours != 1 || c == 0);
    bytes += check_row_counts(0, height, width, alpha_channel || colour);
  }
  need(bytes);
}

std::vector<PsdLoader::layer_claim> PsdLoader::check_layer_records(int& count) {
  read_u32();  // layer info length
  count = read_i16();
  const int layers = count < 0 ? -count : count;
  need(layers * min_layer_record);
  std::vector<layer_claim> claims(static_cast<size_t>(layers));
  for (layer_claim& l : claims) {
    progress.check_cancel();
    l.top = read_i32();
    l.left = read_i32();
    l.bottom = read_i32();
    l.right = read_i32();
    if (l.bottom < l.top || l.right < l.left) throw_error();
    const int channels = read_i16();
    if (channels < 0 || channels > max_channels) throw_error();
    need(int64_t(channels) * 6);
    l.channels.resize(size_t(channels));
    for (layer_claim::channel_claim& c : l.channels) {
      c.id = read_i16();
      c.data_length = read_i32();
    }
    if (!expect_signature("8BIM")) throw_error();
    seek_to(position() + 8);  // blend key, opacity, clipping, flags, filler
    const int64_t extra = read_u32();
    need(extra);
    const int64_t record_end = position() + extra;
    const int64_t mask_size = read_u32();
    if (mask_size != 0) {
      need(mask_size);
      if (mask_size != 20 && mask_size != 36) throw_error();
      l.mask_top = read_i32();
      l.mask_left = read_i32();
      l.mask_bottom = read_i32();
      l.mask_right = read_i32();
      if (mask_size == 36) throw_error("nop");
      if (l.mask_bottom < l.mask_top || l.mask_right < l.mask_left) throw_error();
      l.mask = true;
    }
    seek_to(record_end);
    // Which channels are decoded, as target_for decides: the last channel of
    // each id holds its slot; the grey edition decodes one colour channel.
    auto holds_slot = [&](size_t i) {
      for (size_t k = i + 1; k < l.channels.size(); k++)
        if (l.channels[k].id == l.channels[i].id) return false;
      return true;
    };
    auto has = [&](int id) {
      return std::any_of(l.channels.begin(), l.channels.end(), [id](const auto& c) { return c.id == id; });
    };
    for (size_t i = 0; i < l.channels.size(); i++) {
      layer_claim::channel_claim& c = l.channels[i];
      if (!holds_slot(i)) continue;
      if (c.id == -1) c.decoded = true;
      else if (c.id == -2) c.decoded = l.mask;
      else if (c.id >= 0 && c.id <= 2)
        c.decoded = pixel_format::colours != 1 || c.id == 0 || (c.id == 1 && !has(0)) || (c.id == 2 && !has(0) && !has(1));
    }
  }
  return claims;
}

int PsdLoader::check_layer_data(int64_t) {
  int count = 0;
  const std::vector<layer_claim> claims = check_layer_records(count);
  for (const layer_claim& l : claims)
    for (const layer_claim::channel_claim& c : l.channels) {
      const int compression = read_i16();
      if (compression != 0 && compression != 1) throw_error("nop");
      check_channel_data(l, c, compression);
    }
  return count;
}

void PsdLoader::check_channel_data(const layer_claim& l, const layer_claim::channel_claim& c, int compression) {
  progress.check_cancel();
  if (c.id == -2 && !l.mask) {
    // Stepped over by its record's length, as the reading does.
    const int64_t skip = c.data_length - 2;
    need(skip);
    seek_to(position() + skip);
    return;
  }
  const bool mask = c.id == -2;
  const int64_t top = mask ? l.mask_top : l.top, left = mask ? l.mask_left : l.left;
  const int64_t bottom = mask ? l.mask_bottom : l.bottom, right = mask ? l.mask_right : l.right;
  const int64_t w = right - left, rows = bottom - top;
  if (compression == 0) {
    if (w <= 0 || rows <= 0) return;
    need(w * rows);
    seek_to(position() + w * rows);
    return;
  }
  const clip_rect r = clip_to_canvas(top, left, bottom, right, width, height);
  const int64_t bytes = check_row_counts(top, rows, w, c.decoded && !r.empty());
  need(bytes);
  seek_to(position() + bytes);
}

int64_t PsdLoader::check_row_counts(int64_t top, int64_t rows, int64_t row_width, bool decoded) {
  if (rows <= 0) return 0;
  need(rows * 2);
  const int64_t least = least_packed_row(row_width);
  int64_t bytes = 0;
  for (int64_t i = 0; i < rows; i++) {
    if (i % 1024 == 0) progress.check_cancel();
    const int count = read_u16();
    const int64_t y = top + i;
    if (decoded && y >= 0 && y < height && count < least) throw_error();
    bytes += count;
  }
  return bytes;
}

void PsdLoader::read_color_mode_data() {
  if (read_u32() != 0) throw_error();
}

void PsdLoader::read_image_resources() {
  int64_t length = read_u32();
  need(length);
  int64_t end = position() + length;
  while (position() < end) {
    if (!expect_signature("8BIM")) {
      dputs_int(int(position()));
      throw_error();
    }
    int id = read_i16();
    read_prefixed_string_even();
    int64_t size = read_u32();
    int64_t data_start = position();
    int64_t data_end = data_start + size;
    if (data_end > end) throw_error();
    if (id == 1005 && size >= 16) {
      picture_->h_res = read_i32();
      picture_->h_res_unit = read_i16();
      picture_->width_unit = read_i16();
      picture_->v_res = read_i32();
      picture_->v_res_unit = read_i16();
      picture_->height_unit = read_i16();
    } else if (id == 1024 && size == 2) {
      target_layer = read_u16();
    } else if (id == 1006) {
      // Names are kept while they lie inside the resource; the rest is left.
      while (position() < data_end) {
        int n = stream_->read_uchar();
        if (position() + n > data_end) break;
        std::string name(size_t(n), '\0');
        if (n) stream_->read(name.data(), n);
        channel_names.push_back(decode_legacy_text(name));
      }
    }
    seek_to(std::min(data_end + (size & 1), end));
  }
  seek_to(end);
}

// ---- layer section ----------------------------------------------------------------

void PsdLoader::read_layer_section() {
  int64_t length = read_u32();
  need(length);
  int64_t end = position() + length;
  if (length > 0) read_layer_and_mask();
  seek_to(end);
}

void PsdLoader::read_layer_records() {
  read_u32();  // layer info length: the records say where they end
  int count = read_i16();
  negative_layer_count = count < 0;
  layer_count = count < 0 ? -count : count;
  need(layer_count * min_layer_record);
  for (int i = 0; i < layer_count; i++) read_layer_record(picture_->layers->new_layer(i));
}

void PsdLoader::read_layer_and_mask() {
  read_layer_records();

  progress.set_min(0);
  progress.set_max(layer_count);
  progress.set_position(0);
  for (int i = 0; i < layer_count; i++) {
    Layer* layer = picture_->get_layer(i);
    progress.set_label(layer->name);
    progress.repaint();
    progress.check_cancel();
    const Layer::c_psd_data& data = layer->psd_data;
    if (!data.alpha && !data.red && !data.green && !data.blue)
      fill_packed_tiles(layer);
    else
      prepare_layer_tiles(layer);
    prepare_mask_tiles(layer);
    read_layer_channel_data(layer);
    uint32_t start = timeGetTime();
    read_layer_channels(layer);
    convert_ms_ += timeGetTime() - start;
    progress.set_position(progress.get_position() + 1);
    progress.repaint_bar();
  }
  if (layer_count > 0) dputs_int(int(convert_ms_));
}

void PsdLoader::read_layer_record(Layer* layer) {
  Layer::c_psd_data& data = layer->psd_data;
  data.top = read_i32();
  data.left = read_i32();
  data.bottom = read_i32();
  data.right = read_i32();
  if (data.bottom < data.top || data.right < data.left) throw_error();
  int channels = read_i16();
  if (channels < 0 || channels > max_channels) throw_error();
  need(int64_t(channels) * 6);
  for (int c = 0; c < channels; c++) {
    auto* channel = new Layer::c_psd_channel;
    channel->layer = layer;
    try {
      channel->id = read_i16();
      channel->data_length = read_i32();
    } catch (...) {
      delete channel;
      throw;
    }
    add_channel(data, channel);
  }
  if (!expect_signature("8BIM")) throw_error();
  char bytes[4];
  stream_->read(bytes, 4);
  if (bytes[3] == 0) bytes[3] = ' ';
  const std::string key = blend_key_as_meant(std::string(bytes, 4));
  std::memcpy(layer->blend_key_text, key.data(), 4);
  layer->blend_key_text[4] = 0;
  layer->set_blend_key(key);
  data.opacity = stream_->read_uchar();
  layer->opacity = data.opacity;
  layer->update_opacity_table();
  layer->group_prev = stream_->read_uchar() != 0;
  data.flags = stream_->read_uchar();
  layer->preserve_transparency = data.flags & 1;
  layer->visible = (data.flags & 2) == 0;
  stream_->read_uchar();  // filler
  int64_t extra_length = read_u32();
  need(extra_length);
  int64_t record_end = position() + extra_length;
  read_layer_mask_data(layer);
  read_blending_ranges(layer);
  std::string name = decode_legacy_text(read_layer_name());
  if (position() > record_end) throw_error();
  apply_name_tags(layer, name);
  read_additional_layer_info(layer, record_end);
  seek_to(record_end);
}

void PsdLoader::read_layer_mask_data(Layer* layer) {
  int64_t size = read_u32();
  if (size == 0) return;
  need(size);
  int64_t start = position();
  auto* mask = new Layer::c_psd_layer_mask;
  layer->psd_data.mask = mask;
  mask->size = int32_t(size);
  mask->top = read_i32();
  mask->left = read_i32();
  mask->bottom = read_i32();
  mask->right = read_i32();
  mask->default_color = stream_->read_uchar();
  mask->flags = stream_->read_uchar();
  if (size == 20) {
    read_u16();
  } else if (size == 36) {
    stream_->read_uchar();  // real flags
    stream_->read_uchar();  // real background
    for (int i = 0; i < 4; i++) read_i32();
    throw_error("nop");
  } else {
    throw_error();
  }
  if (position() != start + size) throw_error();
  if (mask->bottom < mask->top || mask->right < mask->left) throw_error();
}

void PsdLoader::read_blending_ranges(Layer* layer) {
  int64_t length = read_u32();
  if (length < 1) return;
  need(length);
  int64_t start = position();
  Layer::c_psd_data& data = layer->psd_data;
  int64_t channels = data.channels.size();
  int64_t n = std::min(length / 8 - 1, channels);
  for (int64_t i = 0; i <= n; i++) {  // the composite range, then one per channel
    int32_t source = read_i32();
    int32_t dest = read_i32();
    if (i == 0) {
      data.blend_source = source;
      data.blend_dest = dest;
    } else {
      data.channels[int(i - 1)]->blend_source = source;
      data.channels[int(i - 1)]->blend_dest = dest;
    }
  }
  if (channels * 8 + 8 < length) {
    dputs("LoadLayerBlendingRanges Error?");
    seek_to(position() + (length - (n + 1) * 8));
  }
  if (position() != start + length) throw_error();
}

void PsdLoader::read_additional_layer_info(Layer* layer, int64_t record_end) {
  while (position() + 12 <= record_end) {
    read_key();  // signature: "8BIM" or "8B64", not compared
    std::string key = read_key();
    int64_t length = read_u32();
    int64_t data_start = position();
    if (data_start + length > record_end) throw_error();
    if (key == "lsct" && length >= 4) {
      int32_t type = read_i32();
      // Anything but the four known kinds is an ordinary layer.
      layer->kind = type >= layer_kind_layer && type <= layer_kind_folder_end ? type : layer_kind_layer;
      if (length == 12) {
        read_key();
        if (read_key() == "pass") layer->set_blend_key("pass");
      }
    }
    seek_to(data_start + length);
  }
}

// ---- channel data -----------------------------------------------------------------

void PsdLoader::prepare_layer_tiles(Layer* layer) {
  const Layer::c_psd_data& data = layer->psd_data;
  clip_rect r = clip_to_canvas(data.top, data.left, data.bottom, data.right, width, height);
  if (r.empty()) return;
  bool opaque = data.alpha == nullptr;
  // When the channels write every byte of a pixel (alpha and all colours;
  // every row decodes whole or the file is refused), the tiles the bounds
  // cover entirely are not cleared: the channels fill them.
  const bool every_byte_written = !opaque && (pixel_format::colours == 1
                                                  ? (data.red || data.green || data.blue)
                                                  : (data.red && (greyscale || (data.green && data.blue))));
  uncleared_ = {0, 0, 0, 0};
  if (every_byte_written) uncleared_ = {(r.x0 + 63) / 64, (r.y0 + 63) / 64, r.x1 / 64, r.y1 / 64};
  int wanted = 0;
  for (int row = r.y0 / 64; row <= (r.y1 - 1) / 64; row++)
    for (int col = r.x0 / 64; col <= (r.x1 - 1) / 64; col++) {
      const t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      wanted += tile && !tile->data;
    }
  stock_raw_blocks(tile_mgr_, wanted, progress);
  for (int row = r.y0 / 64; row <= (r.y1 - 1) / 64; row++) {
    progress.check_cancel();
    for (int col = r.x0 / 64; col <= (r.x1 - 1) / 64; col++) {
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      if (!tile || tile->data) continue;
      if (tile->state != tile_raw) dputs("!");
      // Decoding writes full pixels; one-bit and eight-bit layers take their
      // form when the layer is finished.
      tile->kind = tile_kind_full;
      tile_mgr_->alloc_tile(tile);
      if (tile->state != tile_raw) dputs("!");
      if (in_uncleared(col, row)) continue;
      t_tile_w<64, pixel_bytes> view(tile);
      std::memset(view.data, 0, size_t(t_tile<64, pixel_bytes>::raw_size));
      if (opaque) {
        int y0 = std::max(r.y0, row * 64), y1 = std::min(r.y1, row * 64 + 64);
        int x0 = std::max(r.x0, col * 64), x1 = std::min(r.x1, col * 64 + 64);
        for (int y = y0; y < y1; y++)
          for (int x = x0; x < x1; x++)
            view.data[((y - row * 64) * 64 + x - col * 64) * pixel_bytes + pixel_format::alpha] = 255;
      }
    }
  }
}

void PsdLoader::fill_packed_tiles(Layer* layer) {
  const Layer::c_psd_data& data = layer->psd_data;
  const clip_rect r = clip_to_canvas(data.top, data.left, data.bottom, data.right, width, height);
  if (r.empty()) return;
  const int x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
  // Opaque black over the rectangle, transparent black around it; the tiles
  // it covers whole are copies of one.
  alignas(16) uint8_t pixels[t_tile<64, pixel_bytes>::raw_size] = {};
  for (int i = 0; i < 64 * 64; i++) pixels[i * pixel_bytes + pixel_format::alpha] = 255;
  t_tile<64, pixel_bytes> covered;
  covered.store_packed(pixels);
  for (int row = y0 / 64; row <= (y1 - 1) / 64; row++) {
    if (row % 64 == 0) progress.check_cancel();
    const int top = std::max(y0, row * 64), bottom = std::min(y1, row * 64 + 64);
    for (int col = x0 / 64; col <= (x1 - 1) / 64; col++) {
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      if (!tile || tile->data) continue;
      tile->kind = tile_kind_full;
      const int left = std::max(x0, col * 64), right = std::min(x1, col * 64 + 64);
      if (bottom - top == 64 && right - left == 64) {
        tile->store_copy(covered);
        continue;
      }
      std::memset(pixels, 0, sizeof pixels);
      for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++)
          pixels[((y - row * 64) * 64 + x - col * 64) * pixel_bytes + pixel_format::alpha] = 255;
      tile->store_packed(pixels);
    }
  }
}

void PsdLoader::prepare_mask_tiles(Layer* layer) {
  const Layer::c_psd_data& data = layer->psd_data;
  // A mask channel without its mask record has no place; it is skipped.
  if (!data.mask_channel || !data.mask) return;
  layer->mask = new LayerMask(layer);
  layer->mask->fill_value = data.mask->default_color;
  clip_rect r = clip_to_canvas(data.mask->top, data.mask->left, data.mask->bottom,
                               data.mask->right, width, height);
  if (r.empty()) return;
  ScTiles* tiles = layer->mask->tiles;
  // The mask channel writes every row of its bounds (or the file is refused),
  // so the tiles the bounds cover entirely take no default first.
  const int whole_x0 = (r.x0 + 63) / 64, whole_y0 = (r.y0 + 63) / 64, whole_x1 = r.x1 / 64,
            whole_y1 = r.y1 / 64;
  int wanted = 0;
  for (int row = r.y0 / 64; row <= (r.y1 - 1) / 64; row++)
    for (int col = r.x0 / 64; col <= (r.x1 - 1) / 64; col++) {
      const t_tile<64, 1>* tile = tiles->tile_at(col, row);
      wanted += tile && !tile->data;
    }
  stock_raw_blocks(tiles->mgr, wanted, progress);
  for (int row = r.y0 / 64; row <= (r.y1 - 1) / 64; row++) {
    progress.check_cancel();
    for (int col = r.x0 / 64; col <= (r.x1 - 1) / 64; col++) {
      t_tile<64, 1>* tile = tiles->tile_at(col, row);
      if (!tile || tile->data) continue;
      tiles->mgr->alloc_tile(tile);
      if (col >= whole_x0 && col < whole_x1 && row >= whole_y0 && row < whole_y1) continue;
      fill_mask_tile(tile, data.mask->default_color);
    }
  }
}

PsdLoader::row_target PsdLoader::target_for(Layer* layer, const Layer::c_psd_channel* channel) {
  row_target t;
  const Layer::c_psd_data& data = layer->psd_data;
  t.layer = layer;
  if (channel->id == -2) {
    if (layer->mask && data.mask_channel == channel) t.kind = row_target::layer_mask;
    return t;
  }
  // Only the channel that holds its id's slot is drawn; earlier ones of the
  // same id are decoded and dropped.
  if (channel->id == -1 && data.alpha == channel) {
    t.offsets[t.offset_count++] = pixel_format::alpha;
  } else if (pixel_format::colours == 1) {
    // The grey: channel 0 (red, or a Grayscale file's grey), else 1, else 2.
    const bool grey_source = (channel->id == 0 && data.red == channel) ||
                             (channel->id == 1 && data.green == channel && !data.red) ||
                             (channel->id == 2 && data.blue == channel && !data.red && !data.green);
    if (grey_source) t.offsets[t.offset_count++] = 0;
  } else if (channel->id == 0 && data.red == channel) {
    t.offsets[t.offset_count++] = 2;
    if (greyscale) {
      t.offsets[t.offset_count++] = 1;
      t.offsets[t.offset_count++] = 0;
    }
  } else if (channel->id == 1 && data.green == channel && !greyscale) {
    t.offsets[t.offset_count++] = 1;
  } else if (channel->id == 2 && data.blue == channel && !greyscale) {
    t.offsets[t.offset_count++] = 0;
  }
  if (t.offset_count) t.kind = row_target::layer_color;
  return t;
}

void PsdLoader::set_channel_bounds(Layer* layer, Layer::c_psd_channel* channel) {
  const Layer::c_psd_data& data = layer->psd_data;
  if (channel->id == -2) {
    channel->top = data.mask->top;
    channel->left = data.mask->left;
    channel->bottom = data.mask->bottom;
    channel->right = data.mask->right;
  } else {
    channel->top = data.top;
    channel->left = data.left;
    channel->bottom = data.bottom;
    channel->right = data.right;
  }
  channel->row_length = int32_t(int64_t(channel->right) - channel->left);  // may wrap; unused
}

void PsdLoader::read_layer_channel_data(Layer* layer) {
  const Layer::c_psd_data& data = layer->psd_data;
  // A colour or alpha channel whose rows are decoded later, by bands.
  struct banded_channel {
    row_target target;
    bool packed;
    std::vector<uint16_t> counts;  // packed: one per row
    int64_t at;                    // where its next band's bytes start
  };
  std::vector<banded_channel> banded;
  for (int c = 0; c < data.channels.size(); c++) {
    Layer::c_psd_channel* channel = data.channels[c];
    const int compression = read_i16();
    const row_target target = target_for(layer, channel);
    if (target.kind != row_target::layer_color || (compression != 0 && compression != 1)) {
      // Masks, dropped channels and unknown compressions go as they come.
      read_layer_channel(layer, channel, compression);
      continue;
    }
    set_channel_bounds(layer, channel);
    const int64_t w = int64_t(data.right) - data.left, rows = int64_t(data.bottom) - data.top;
    banded_channel b{target, compression == 1, {}, 0};
    int64_t length = w > 0 && rows > 0 ? w * rows : 0;
    if (b.packed) {
      b.counts = read_row_counts(rows);
      length = 0;
      for (uint16_t n : b.counts) length += n;
    }
    need(length);
    b.at = position();
    seek_to(b.at + length);
    banded.push_back(std::move(b));
  }
  const int64_t end = position();
  // The channels fill the same pixels byte by byte: decoded one after the
  // other over the whole layer they would each pass over all of its tiles,
  // so they take turns by bands of one tile row, whose tiles stay in cache.
  const clip_rect r = clip_to_canvas(data.top, data.left, data.bottom, data.right, width, height);
  // Blue, green, red and alpha once each: the band's rows of every channel
  // are kept and the tiles written a whole pixel at a time.
  const uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
  bool whole_pixels = pixel_bytes == 4 && banded.size() == 4, seen[4] = {false, false, false, false};
  for (size_t c = 0; whole_pixels && c < banded.size(); c++) {
    const row_target& t = banded[c].target;
    whole_pixels = t.offset_count == 1 && t.offsets[0] >= 0 && t.offsets[0] < 4 && !seen[t.offsets[0]];
    if (whole_pixels) seen[t.offsets[0]] = true;
  }
  if (whole_pixels && !r.empty()) {
    const size_t plane = size_t(64) * size_t(width);
    band_.resize(4 * plane);
    for (size_t c = 0; c < banded.size(); c++) {
      row_target& t = banded[c].target;
      t.kind = row_target::band_rows;
      t.rows = band_.data() + c * plane;
      planes[t.offsets[0]] = t.rows;
    }
  }
  if (!r.empty() && !banded.empty()) {
    for (banded_channel& b : banded) {
      const int64_t above = r.y0 - int64_t(data.top);
      if (!b.packed) {
        b.at += above * (int64_t(data.right) - data.left);
      } else {
        for (int64_t i = 0; i < above; i++) b.at += b.counts[size_t(i)];
      }
    }
    for (int y0 = r.y0, y1; y0 < r.y1; y0 = y1) {
      progress.check_cancel();
      y1 = std::min(r.y1, (y0 / 64 + 1) * 64);
      for (banded_channel& b : banded) {
        seek_to(b.at);
        b.target.top = y0;
        if (b.packed)
          read_rle_channel(b.target, y0, data.left, y1, data.right, b.counts.data() + (y0 - int64_t(data.top)));
        else
          read_raw_channel(b.target, y0, data.left, y1, data.right);
        b.at = position();
      }
      if (whole_pixels) store_band(layer, planes, y0, y1, r.x0, r.x1);
    }
  }
  seek_to(end);
}

void PsdLoader::read_layer_channel(Layer* layer, Layer::c_psd_channel* channel, int compression) {
  const Layer::c_psd_data& data = layer->psd_data;
  if (compression != 0 && compression != 1) throw_error("nop");
  if (channel->id == -2 && !data.mask) {
    // Nowhere to place it: step over its data as the record gave its length
    // (which counts the compression field already read).
    int64_t skip = int64_t(channel->data_length) - 2;
    need(skip);
    seek_to(position() + skip);
    return;
  }
  set_channel_bounds(layer, channel);
  row_target target = target_for(layer, channel);
  if (compression == 0) {
    read_raw_channel(target, channel->top, channel->left, channel->bottom, channel->right);
  } else {
    std::vector<uint16_t> counts = read_row_counts(int64_t(channel->bottom) - channel->top);
    read_rle_channel(target, channel->top, channel->left, channel->bottom, channel->right,
                     counts.data());
  }
}

std::vector<uint16_t> PsdLoader::read_row_counts(int64_t rows) {
  need(rows * 2);
  std::vector<uint16_t> counts(static_cast<size_t>(rows));
  for (int64_t i = 0; i < rows; i++) counts[size_t(i)] = uint16_t(read_u16());
  return counts;
}

uint8_t* PsdLoader::row_for(const row_target& target, int y) {
  if (target.kind == row_target::band_rows) return target.rows + size_t(y - target.top) * size_t(width);
  return row_.data();
}

void PsdLoader::store_band(Layer* layer, const uint8_t* const planes[4], int y0, int y1, int x0, int x1) {
  if constexpr (pixel_bytes != 4) return;  // four channels make a pixel in colour only
  const int row = y0 / 64;
  for (int col = x0 / 64; col <= (x1 - 1) / 64; col++) {
    t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
    if (!tile || !tile->data) continue;
    const int a = std::max(x0, col * 64), n = std::min(x1, col * 64 + 64) - a;
    const bool cleared = !in_uncleared(col, row);
    for (int y = y0; y < y1; y++) {
      const size_t at = size_t(y - y0) * size_t(width) + size_t(a);
      const uint8_t *p0 = planes[0] + at, *p1 = planes[1] + at, *p2 = planes[2] + at, *p3 = planes[3] + at;
      // Over a cleared block, transparent black needs no stores.
      if (cleared && all_zero(p0, n) && all_zero(p1, n) && all_zero(p2, n) && all_zero(p3, n)) continue;
      interleave4(tile->data + ((y - row * 64) * 64 + (a - col * 64)) * pixel_bytes, p0, p1, p2, p3, n);
    }
  }
}

void PsdLoader::store_row(const row_target& target, int y, int x0, int x1) {
  if (target.kind == row_target::none || target.kind == row_target::band_rows || x0 >= x1) return;
  const uint8_t* src = row_.data();
  int row = y / 64, ty = y % 64;
  for (int col = x0 / 64; col <= (x1 - 1) / 64; col++) {
    int a = std::max(x0, col * 64), b = std::min(x1, col * 64 + 64);
    if (target.kind == row_target::layer_color) {
      // Each colour byte is written by one channel only, so over a cleared
      // block runs of zeros (the transparent parts) need no stores.
      if (!in_uncleared(col, row) && all_zero(src + a, b - a)) continue;
      t_tile<64, pixel_bytes>* tile = target.layer->get_tile(col, row);
      if (!tile || !tile->data) continue;
      uint8_t* p = tile->data + (ty * 64 + (a - col * 64)) * pixel_bytes;
      if (target.offset_count == 1) {
        uint8_t* q = p + target.offsets[0];
        for (int x = a; x < b; x++, q += pixel_bytes) *q = src[x];
      } else {  // a grey channel fills the three colour bytes
        for (int x = a; x < b; x++, p += pixel_bytes) p[0] = p[1] = p[2] = src[x];
      }
    } else {
      ScTiles* tiles =
          target.kind == row_target::layer_mask ? target.layer->mask->tiles : target.channel->tiles.get();
      t_tile<64, 1>* tile = tiles->tile_at(col, row);
      if (!tile || !tile->data) continue;
      std::memcpy(tile->data + ty * 64 + (a - col * 64), src + a, size_t(b - a));
    }
  }
}

void PsdLoader::read_raw_channel(const row_target& target, int64_t top, int64_t left,
                                 int64_t bottom, int64_t right) {
  int64_t w = right - left, rows = bottom - top;
  if (w <= 0 || rows <= 0) return;
  need(w * rows);
  int64_t start = position();
  clip_rect r = clip_to_canvas(top, left, bottom, right, width, height);
  if (!r.empty() && target.kind != row_target::none) {
    for (int y = r.y0; y < r.y1; y++) {
      if (y % 64 == 0) progress.check_cancel();
      seek_to(start + (y - top) * w + (r.x0 - left));
      stream_->read(row_for(target, y) + r.x0, r.x1 - r.x0);
      store_row(target, y, r.x0, r.x1);
    }
  }
  seek_to(start + w * rows);
}

void PsdLoader::read_rle_channel(const row_target& target, int64_t top, int64_t left,
                                 int64_t bottom, int64_t right, const uint16_t* counts) {
  int64_t w = right - left, rows = bottom - top;
  if (rows <= 0) return;
  clip_rect r = clip_to_canvas(top, left, bottom, right, width, height);
  // Rows above and below the canvas are stepped over by their counts.
  int64_t skip = 0;
  for (int64_t i = 0; i < rows; i++) {
    int64_t y = top + i;
    if (r.empty() || target.kind == row_target::none || y < r.y0 || y >= r.y1) {
      skip += counts[i];
      continue;
    }
    if (skip) {
      need(skip);
      seek_to(position() + skip);
      skip = 0;
    }
    if (y % 64 == 0) progress.check_cancel();
    read_rle_row(counts[i], left, w, row_for(target, int(y)));
    store_row(target, int(y), r.x0, r.x1);
  }
  if (skip) {
    need(skip);
    seek_to(position() + skip);
  }
}

void PsdLoader::read_rle_row(int count, int64_t left, int64_t w, uint8_t* row) {
  // The row's packed bytes come in one read and are decoded from memory: a
  // stream call per run cost more than the decoding itself.
  packed_.resize(size_t(count));
  const int64_t start = position();
  if (count > remaining()) throw_error();
  stream_->read(packed_.data(), count);
  const int8_t* in = reinterpret_cast<const int8_t*>(packed_.data());
  int64_t consumed = 0, out = 0;
  // Runs wholly inside the canvas need no clipping.
  const bool inside = left >= 0 && left + w <= width;
  while (consumed < count) {
    const int h = in[consumed];
    if (h == -128) {  // no run at all: some writers pad rows with it
      consumed++;
      continue;
    }
    const int64_t n = h >= 0 ? h + 1 : 1 - h;
    const int64_t used = h >= 0 ? n + 1 : 2;
    if (out + n > w || consumed + used > count) break;
    const uint8_t* data = packed_.data() + consumed + 1;
    if (inside) {
      if (h >= 0)
        copy_run(row + left + out, data, size_t(n));
      else
        fill_run(row + left + out, *data, size_t(n));
    } else {
      // The canvas columns this run covers.
      const int64_t a = std::max<int64_t>(left + out, 0), b = std::min<int64_t>(left + out + n, width);
      if (a < b) {
        if (h >= 0)
          std::memcpy(row + a, data + (a - left - out), size_t(b - a));
        else
          std::memset(row + a, *data, size_t(b - a));
      }
    }
    consumed += used;
    out += n;
  }
  if (consumed != count || out != w) {
    seek_to(start + consumed);
    throw_error();
  }
}

void PsdLoader::read_layer_channels(Layer* layer) {
  if (!layer->picture) throw_error();
  Tiles* tiles = layer->image->tiles;
  uint8_t kind = layer->pixel_kind == pixel_kind_1bit   ? tile_kind_bits
                 : layer->pixel_kind == pixel_kind_8bit ? tile_kind_alpha
                                                        : tile_kind_full;
  for (int i = 0; i < tiles->columns * tiles->rows; i++) {
    if (i % 256 == 0) progress.check_cancel();
    t_tile<64, pixel_bytes>* tile = &tiles->tiles[i];
    if (!tile->data || tile->kind != tile_kind_full) continue;
    if (tile_is_transparent(tile)) {
      tile_mgr_->release_tile(tile);
      tile->kind = kind;
    } else if (kind != tile_kind_full) {
      alignas(16) uint8_t pixels[t_tile<64, pixel_bytes>::raw_size];
      std::memcpy(pixels, t_tile_r<64, pixel_bytes>(tile).data, sizeof pixels);
      tile_mgr_->release_tile(tile);
      tile->kind = kind;
      tile_mgr_->alloc_tile(tile);
      if (kind == tile_kind_bits)
        tile->pack_bits(pixels);
      else
        tile->pack_alpha(pixels);
    }
  }
  if (LayerMask* mask = layer->mask) {
    ScTiles* m = mask->tiles;
    for (int i = 0; i < m->columns * m->rows; i++) {
      if (i % 1024 == 0) progress.check_cancel();
      t_tile<64, 1>* tile = &m->tiles[i];
      if (tile->data && mask_tile_is_uniform(tile, mask->fill_value)) m->mgr->release_tile(tile);
    }
  }
  for (int i = 0; i < layer->psd_data.channels.size(); i++) {
    Layer::c_psd_channel* channel = layer->psd_data.channels[i];
    delete[] channel->data;
    channel->data = nullptr;
  }
  picture_->refresh_layer_tiles(layer);
}

// ---- merged image -----------------------------------------------------------------

void PsdLoader::read_merged_image() {
  int base = greyscale ? 1 : 3;
  int layers = picture_->get_layer_count();
  // A negative layer count says the merged image's first extra channel is its
  // transparency, not a saved selection.
  int transparency = negative_layer_count ? 1 : 0;
  if (layers > 0 && channel_count <= base + transparency) return;
  Layer* layer = nullptr;
  if (layers == 0) {
    layer = picture_->layers->new_layer(0);
    layer->psd_data.bottom = height;
    layer->psd_data.right = width;
  }
  if (read_i16() != 1) throw_error("nop");
  std::vector<uint16_t> counts = read_row_counts(int64_t(channel_count) * height);
  if (layer) prepare_layer_tiles(layer);
  for (int i = 0; i < channel_count; i++) {
    row_target target;
    if (layer) {
      auto* channel = new Layer::c_psd_channel;
      channel->layer = layer;
      channel->id = i;
      channel->bottom = height;
      channel->right = width;
      channel->row_length = width;
      add_channel(layer->psd_data, channel);
      target = target_for(layer, channel);
    }
    if (i >= base && !(transparency && i == base)) {
      auto* alpha = new AlphaChannel(picture_.get(), picture_->mask_tile_mgr, picture_->tile_cols,
                                     picture_->tile_rows);
      picture_->channels.push_back(alpha);
      ScTiles* tiles = alpha->tiles.get();
      for (int t = 0; t < tiles->columns * tiles->rows; t++) {
        if (t % 1024 == 0) progress.check_cancel();
        tiles->mgr->alloc_tile(&tiles->tiles[t]);
        fill_mask_tile(&tiles->tiles[t], 0);
      }
      target = row_target();
      target.kind = row_target::alpha_channel;
      target.channel = alpha;
    }
    read_rle_channel(target, 0, 0, height, width, counts.data() + size_t(i) * size_t(height));
  }
  if (layer) read_layer_channels(layer);
  int named = std::min<int>(picture_->channels.size(), int(channel_names.size()));
  for (int i = 0; i < named; i++) picture_->channels[i]->name = channel_names[size_t(i)];
}

Pic* PsdLoader::release_picture() {
  picture_->rebuild_layer_tree();
  return hand_over_picture();
}

Pic* PsdLoader::hand_over_picture() {
  Pic* pic = picture_.get();
  if (target_layer >= 0 && target_layer < pic->get_layer_count())
    pic->set_current_layer(pic->get_layer(target_layer));
  else if (pic->get_layer_count() > 0)
    pic->set_current_layer(pic->get_layer(0));
  return picture_.release();
}

namespace {

Pic* read_psd(TileMgr* tile_mgr, c_read_stream* stream, PsdForm* window) {
  uint32_t start = timeGetTime();
  PsdLoader loader(tile_mgr, stream, window);
  loader.read_header();
  loader.read_color_mode_data();
  loader.read_image_resources();
  loader.read_layer_section();
  loader.read_merged_image();
  Pic* pic = loader.release_picture();
  dputs("time:" + int_to_text(int(timeGetTime() - start)));
  return pic;
}

}  // namespace

Pic* load_psd_picture(TileMgr* tile_mgr, c_read_stream* stream) { return read_psd(tile_mgr, stream, nullptr); }

Pic* load_psd_picture_with(TileMgr* tile_mgr, c_read_stream* stream, PsdForm& window) {
  return read_psd(tile_mgr, stream, &window);
}

}  // namespace paint
