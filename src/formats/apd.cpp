/*
 * Writes and reads a layered picture as three parts in a fixed order: header, thumbnail, then the
 * layers, each with a small header and a zlib stream of its pixels. Saving goes through write_apd,
 * which gathers each layer in bands of one tile row and feeds them to one deflater. Loading goes
 * through read_apd, which checks sizes against the bytes that remain before it allocates, then
 * inflates band by band back into tiles. Both sides go from the bottom tile row up, and the header
 * must be read first because it makes the picture and sets the sizes the rest relies on.
 */
#include "formats/apd.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/debug_log.h"
#include "base/files/stream.h"
#include "base/text/text_helpers.h"
#include "codec/cx_image.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/legacy_text.h"
#include "platform/core/text.h"
#include "raster/tiles/tile_bounds.h"
#include "raster/tiles/tile_view.h"

namespace paint {

// A key's position is the blend byte stored in the file, so entries must not be moved. Keys are
// four characters, padded with a blank as in "mul ".
const char* const apd_blend_keys[apd_blend_count] = {"norm", "mul ", "lddg", "sub ", "scrn", "over", "sLit", "hLit",
                                                     "idiv", "div ", "lbrn", "vLit", "lLit", "pLit", "diff"};

namespace {

// Five 16-bit values: width, height, layer count, apd_value and the current layer's index.
constexpr int header_size = 10;
// The 32 name bytes plus one byte each for blend mode, opacity and flags.
constexpr int layer_header_min = 35;
constexpr int name_size = 32;
constexpr int deflate_block = 10000;
constexpr int inflate_input_block = 1 << 16;
// Deflate codes at best 258 repeated bytes in two bits: a layer's stream
// holds at least 1/1032 of the bytes it inflates to.
constexpr int64_t best_deflate_ratio = 1032;

// One zlib deflate stream fed in pieces; the output goes to the stream in
// blocks of 10000 bytes. The bytes equal a single-call deflate of the whole.
class c_deflater {
public:
  explicit c_deflater(c_write_stream* out) : out_(out), block_(deflate_block) {
    std::memset(&z_, 0, sizeof z_);
    if (deflateInit(&z_, Z_DEFAULT_COMPRESSION) != Z_OK) throw_error();
  }
  ~c_deflater() { deflateEnd(&z_); }
  // A copy would share zlib's internal state, and both destructors would free it.
  c_deflater(const c_deflater&) = delete;
  c_deflater& operator=(const c_deflater&) = delete;

  // Feeds one run of bytes; last must be true exactly once, on the final call, as it ends the
  // stream.
  void feed(const uint8_t* data, int64_t size, bool last) {
    const int flush_mode = last ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      // zlib counts input in 32 bits, so long data goes in pieces of at most 1 GiB: 2.5 GiB
      // becomes 1, 1 and 0.5. The flush mode is held back until the piece that uses up size.
      const uInt piece = uInt(std::min<int64_t>(size, 1 << 30));
      z_.next_in = const_cast<Bytef*>(data);
      z_.avail_in = piece;
      const bool final_piece = piece == size;
      do {
        z_.next_out = block_.data();
        z_.avail_out = deflate_block;
        int r = deflate(&z_, final_piece ? flush_mode : Z_NO_FLUSH);
        // Z_BUF_ERROR only says that no progress was possible, as when the previous call filled
        // the block exactly and nothing was left over. It is not a failure here.
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) throw_error();
        int produced = deflate_block - int(z_.avail_out);
        if (produced) out_->write(block_.data(), produced);
        if (r == Z_STREAM_END) return;
      } while (z_.avail_out == 0 || z_.avail_in != 0);
      data += piece;
      size -= piece;
      if (final_piece) {
        if (last) throw_error();  // Z_FINISH must end the stream
        return;
      }
    }
  }

private:
  c_write_stream* out_;
  std::vector<uint8_t> block_;
  z_stream z_;
};

// One zlib inflate stream with output given piece by piece.
class c_inflater {
public:
  c_inflater() {
    std::memset(&z_, 0, sizeof z_);
    if (inflateInit(&z_) != Z_OK) throw_error();
  }
  ~c_inflater() { inflateEnd(&z_); }
  c_inflater(const c_inflater&) = delete;
  c_inflater& operator=(const c_inflater&) = delete;

  z_stream z_;
};

}  // namespace

// ---- helpers --------------------------------------------------------------------

bool inflate_buffer(uint8_t* dst, int64_t dst_size, const uint8_t* src, int64_t src_size) {
  // zlib's counters are 32 bits wide; a larger size would be cut off silently by the casts below.
  if (dst_size < 0 || src_size < 0 || dst_size > UINT32_MAX || src_size > UINT32_MAX) return false;
  c_inflater in;
  in.z_.next_in = const_cast<Bytef*>(src);
  in.z_.avail_in = uInt(src_size);
  in.z_.next_out = dst;
  in.z_.avail_out = uInt(dst_size);
  // True only if the whole stream fitted into dst. A stream that yields fewer bytes than dst_size
  // also succeeds and leaves the rest of dst untouched.
  return inflate(&in.z_, Z_FINISH) == Z_STREAM_END;
}

void write_deflated(c_write_stream* stream, const uint8_t* data, int64_t size) {
  c_deflater d(stream);
  d.feed(data, size, true);
}

// Halves both sides until one is 180 or less: 1000 × 800 goes to 500 × 400, 250 × 200 and 125 ×
// 100. The other side may stay longer; 4000 × 150 is not reduced at all.
void apd_thumbnail_size(int width, int height, int& thumb_width, int& thumb_height) {
  thumb_width = width;
  thumb_height = height;
  while (thumb_width > 180 && thumb_height > 180) {
    thumb_width /= 2;
    thumb_height /= 2;
  }
}

std::string apd_layer_name(const std::string& name) { return cut_bytes(name, name_size - 1); }

int apd_blend_index(Layer* layer) {
  const uint32_t key = layer->blend_key;
  if (key == blend_keys::mul) return 1;
  if (key == blend_keys::lddg) return 2;
  if (key == blend_keys::scrn) return 4;
  if (key == blend_keys::over) return 5;
  // Under qass the mode is told by the key text, compared over its four characters: "vLit" gives
  // 11. The loader fills that text from the same table.
  if (key == blend_keys::qass)
    for (int i = 0; i < apd_blend_count; i++)
      if (std::strncmp(layer->blend_key_text, apd_blend_keys[i], 4) == 0) return i;
  // A mode the format has no entry for is stored as normal.
  return 0;
}

// Copies the part of one tile that lies inside both the picture and the rows the image covers. In
// a picture 100 wide, column 1 covers x from 64 to 99.
void copy_tile_to_apd_image(Layer* layer, apd_image& image, int column, int row) {
  Pic* pic = layer->picture;
  const int x0 = column * 64, x1 = std::min(x0 + 64, std::min(pic->width, image.width));
  const int y0 = std::max(row * 64, image.top);
  const int y1 = std::min({row * 64 + 64, pic->height, image.top + image.rows});
  if (x0 >= x1 || y0 >= y1) return;
  t_tile<64, pixel_bytes>* tile = layer->get_render_tile(column, row);
  if (!tile || !tile->data) {
    // A missing tile is transparent, and its area must be cleared: write_layer reuses one buffer
    // for every band, so pixels of the band before would otherwise remain.
    for (int y = y0; y < y1; y++) std::memset(image.row(y) + size_t(x0) * 4, 0, size_t(x1 - x0) * 4);
    return;
  }
  t_tile_r<64, pixel_bytes> view(tile);
  for (int y = y0; y < y1; y++) {
    // Tiles are 64 pixels wide even at the picture's edge, so the step from row to row is always
    // 64 pixels, whatever the picture's width.
    const uint8_t* in = view.data + ((y - row * 64) * 64) * pixel_bytes;
    uint8_t* out = image.row(y) + size_t(x0) * 4;
    for (int x = x0; x < x1; x++, in += pixel_bytes, out += 4) t_apd_pixel<pixel_bytes>::write(in, out);
  }
}

void layer_to_apd_image(Layer* layer, apd_image& image) {
  Pic* pic = layer->picture;
  for (int row = 0; row < pic->tile_rows; row++)
    for (int column = 0; column < pic->tile_cols; column++) copy_tile_to_apd_image(layer, image, column, row);
}

// ---- writer ---------------------------------------------------------------------

ApdSaver::~ApdSaver() = default;

// The field order and widths mirror read_header. The size written before the fields lets a reader
// skip header bytes it does not know.
void ApdSaver::write_header() {
  stream->write("AZPDATA", 7);
  stream->write_byte(0);
  stream->write_int(header_size);
  stream->write_short(short(picture->width));
  stream->write_short(short(picture->height));
  stream->write_short(short(picture->get_layer_count()));
  stream->write_short(short(picture->apd_value));
  stream->write_short(short(picture->index_of_layer(picture->get_current_layer())));
}

void ApdSaver::write_thumbnail() {
  int w, h;
  apd_thumbnail_size(picture->width, picture->height, w, h);
  picture->compose_up_to_date();  // the layers as they are now, redrawn or not
  c_dib24* flat = picture->flat_image;
  if (!flat || !flat->bits) throw_error();
  c_dib24 canvas;
  if (!canvas.create(picture->width, picture->height)) throw kv_bad_alloc();
  // The picture starts at column 1, row 1 of the flat image, so it is copied to a bitmap of the
  // exact size before it is scaled.
  for (int y = 0; y < picture->height; y++)
    std::memcpy(canvas.get_ptr(0, y), flat->get_ptr(1, y + 1), size_t(picture->width) * 3);
  std::unique_ptr<c_dib24> small(resize_dib24(&canvas, w, h));
  if (!small || !small->bits) throw_error();
  stream->write_short(short(w));
  stream->write_short(short(h));
  stream->write_int(w * h * 4);
  std::vector<uint8_t> line(size_t(w) * 4);
  // Rows go out bottom first, like the layers' pixels. The loader insists that the size above
  // equals w × h × 4, so exactly h rows of w × 4 bytes must follow.
  for (int y = h - 1; y >= 0; y--) {
    const uint8_t* in = small->get_ptr(0, y);
    for (int x = 0; x < w; x++) t_apd_pixel<pixel_bytes>::write_thumbnail(in + x * 3, &line[size_t(x) * 4]);
    stream->write(line.data(), int(line.size()));
  }
}

void ApdSaver::write_layers() {
  // Written once for all layers; read_layers takes it as the length of every layer header.
  stream->write_int(layer_header_min);
  const int count = picture->get_layer_count();
  progress.set_min(0);
  progress.set_max(count);
  progress.set_position(0);
  for (int i = 0; i < count; i++) {
    Layer* layer = picture->get_layer(i);
    progress.set_label(layer->name);
    progress.repaint();
    write_layer(layer);
    progress.set_position(progress.get_position() + 1);
    progress.repaint_bar();
  }
}

void ApdSaver::write_layer(Layer* layer) {
  // Zero-filled, and the name is cut to 31 bytes, so the stored field ends in at least one zero.
  char name[name_size] = {};
  std::string cut = apd_layer_name(layer->name);
  std::memcpy(name, cut.data(), cut.size());
  stream->write(name, name_size);
  stream->write_byte(uint8_t(apd_blend_index(layer)));
  // The byte read from a file is kept in apd_opacity and written back as it was, because the
  // conversion loses precision: 64 loads as 64 * 255 / 128 = 127, which would be saved as 127 *
  // 128 / 255 = 63. The value -1 means there is no such byte.
  stream->write_byte(uint8_t(layer->apd_opacity != -1 ? layer->apd_opacity : layer->opacity * 128 / 255));
  stream->write_byte(uint8_t((layer->visible ? 1 : 0) | (layer->preserve_transparency ? 2 : 0)));
  // The pixels a band of one tile row at a time, bottom band first, so the
  // rows reach the deflater bottom-up as the format stores them.
  c_save_len length(stream);
  c_deflater deflater(stream);
  const int w = picture->width;
  std::vector<uint8_t> band(size_t(w) * 64 * 4);
  for (int row = picture->tile_rows - 1; row >= 0; row--) {
    apd_image image;
    image.data = band.data();
    image.width = w;
    image.top = row * 64;
    image.rows = std::min(64, picture->height - row * 64);
    for (int column = 0; column < picture->tile_cols; column++) copy_tile_to_apd_image(layer, image, column, row);
    // Row 0 is the last band and ends the stream. For a height of 100, the first band holds rows
    // 64 to 99 and the second rows 0 to 63.
    deflater.feed(band.data(), int64_t(w) * image.rows * 4, row == 0);
  }
}

void write_apd(Pic* picture, c_write_stream* stream) {
  ApdSaver saver(picture, stream);
  saver.progress.set_caption("保存中");
  saver.write_header();
  saver.write_thumbnail();
  saver.write_layers();
  stream->flush();
}

// False means the picture is not a Pic or there is no stream; errors while writing leave as
// exceptions.
bool save_apd_picture(CPicture* picture, c_write_stream* stream) {
  Pic* pic = dynamic_cast<Pic*>(picture);
  if (!pic || !stream) return false;
  write_apd(pic, stream);
  return true;
}

// ---- reader ---------------------------------------------------------------------

ApdLoader::ApdLoader(TileMgr* tile_mgr, c_read_stream* stream, PsdForm* window)
    : PsdLoader(tile_mgr, stream, window) {}

ApdLoader::~ApdLoader() = default;

// Puts the value together from bytes, so the result does not depend on the machine's byte order
// and is never negative: 0 to 65535.
int ApdLoader::read_le16() {
  uint8_t b[2];
  stream_->read(b, 2);
  return b[0] | b[1] << 8;
}

uint32_t ApdLoader::read_le32() {
  uint8_t b[4];
  stream_->read(b, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void ApdLoader::read_header() {
  char magic[7];
  stream_->read(magic, 7);
  if (std::memcmp(magic, "AZPDATA", 7) != 0) throw_error();
  stream_->read_uchar();
  // Held in 64 bits so that a size with its top bit set stays a large number and does not turn
  // negative.
  const int64_t h_size = read_le32();
  if (h_size < header_size) throw_error();
  width = read_le16();
  height = read_le16();
  if (width < min_canvas_side || width > max_canvas_side || height < min_canvas_side || height > max_canvas_side)
    throw_error();
  apd_layer_count = read_le16();
  const int value = read_le16();
  current_index = read_le16();
  need(h_size - header_size);
  // Every layer is a header, a size and a stream of width × height × 4 bytes:
  // a file too small for that many is refused before the picture is made.
  const int64_t least_stream = (int64_t(width) * height * 4) / best_deflate_ratio;
  if (int64_t(apd_layer_count) * (layer_header_min + 4 + least_stream) > remaining() - (h_size - header_size))
    throw_error();
  picture_ = std::make_unique<Pic>(tile_mgr_, width, height);
  picture_->apd_value = uint16_t(value);
  stream_->skip(int(h_size - header_size));
}

void ApdLoader::skip_thumbnail() {
  const int64_t w = read_le16(), h = read_le16();
  const int64_t size = read_le32();
  // The product is formed in 64 bits, so two sides of 65535 cannot overflow it and match a small
  // size by accident.
  if (size != w * h * 4) throw_error();
  need(size);
  stream_->skip(int(size));
}

void ApdLoader::read_layers() {
  const int64_t s = read_le32();
  // A longer layer header is accepted, and read_layer skips the extra bytes; a shorter one could
  // not hold the fixed fields.
  if (s < layer_header_min) throw_error();
  layer_header_size = int(std::min<int64_t>(s, INT32_MAX));
  // Every layer needs at least its header and its data size.
  if (int64_t(apd_layer_count) * (s + 4) > remaining()) throw_error();
  progress.set_min(0);
  progress.set_max(apd_layer_count);
  progress.set_position(0);
  for (int i = 0; i < apd_layer_count; i++) {
    Layer* layer = picture_->layers->new_layer(i);
    progress.repaint();
    read_layer(layer);
    progress.set_position(progress.get_position() + 1);
    progress.repaint_bar();
  }
}

void ApdLoader::read_layer(Layer* layer) {
  char name[name_size];
  stream_->read(name, name_size);
  // A name that fills all 32 bytes has no zero; find then returns the end, and the length is 32.
  const size_t length = size_t(std::find(name, name + name_size, '\0') - name);
  layer->name = decode_legacy_text(std::string_view(name, length));
  progress.set_label(layer->name);
  progress.repaint_label();
  const int index = stream_->read_uchar();
  const int a = stream_->read_uchar();
  layer->apd_opacity = a;
  // 128 in the file is full opacity, 128 * 255 / 128 = 255; larger bytes are held at 255 so that
  // the cast does not wrap.
  layer->opacity = uint8_t(std::min(255, a * 255 / 128));
  layer->update_opacity_table();
  const int flags = stream_->read_uchar();
  layer->visible = flags & 1;
  layer->preserve_transparency = (flags >> 1) & 1;
  need(int64_t(layer_header_size) - layer_header_min);
  stream_->skip(layer_header_size - layer_header_min);
  const int64_t data_size = read_le32();
  need(data_size);
  // Refuses a stream too short to give the layer's pixels before tiles are allocated: for 1000 ×
  // 1000, 3876 bytes pass and 3875 do not.
  if (data_size * best_deflate_ratio < int64_t(width) * height * 4) throw_error();
  read_layer_pixels(layer, data_size);
  // An index past the table reads as normal.
  const char* key = index < apd_blend_count ? apd_blend_keys[index] : apd_blend_keys[0];
  std::memcpy(layer->blend_key_text, key, 4);
  layer->blend_key_text[4] = 0;
  layer->set_blend_key(key);
  picture_->refresh_layer_tiles(layer);
}

// Moves one inflated band into the layer's tiles of that row. Tiles without data get memory first,
// and those that turn out fully transparent give it back, so empty areas take no pixel memory.
void ApdLoader::band_to_tiles(Layer* layer, const apd_image& band, int row) {
  Tiles* tiles = layer->image->tiles;
  for (int column = 0; column < tiles->columns; column++) {
    t_tile<64, pixel_bytes>* tile = tiles->tile_at(column, row);
    if (!tile) continue;
    if (!tile->data) {
      tile->kind = tile_kind_full;
      tile->state = tile_raw;
      tile_mgr_->alloc_tile(tile);
    }
    // At the right and bottom edges the band covers only part of a tile; the clearing keeps the
    // rest from holding stray bytes.
    std::memset(tile->data, 0, t_tile<64, pixel_bytes>::raw_size);
    const int x0 = column * 64, x1 = std::min(x0 + 64, width);
    for (int y = band.top; y < band.top + band.rows; y++) {
      const uint8_t* in = band.row(y) + size_t(x0) * 4;
      uint8_t* out = tile->data + (y - row * 64) * 64 * pixel_bytes;
      for (int x = x0; x < x1; x++, in += 4, out += pixel_bytes) t_apd_pixel<pixel_bytes>::read(in, out);
    }
    if (tile_is_transparent(tile)) tile_mgr_->release_tile(tile);
  }
}

// Inflates one stream of exactly width × height × 4 bytes, taking input in blocks and output in
// bands. A stream that is shorter, longer or damaged throws.
void ApdLoader::read_layer_pixels(Layer* layer, int64_t data_size) {
  c_inflater in;
  std::vector<uint8_t> input(size_t(std::min<int64_t>(data_size, inflate_input_block)));
  const size_t row_bytes = size_t(width) * 4;
  std::vector<uint8_t> band_data(row_bytes * 64);
  int64_t left = data_size;
  bool ended = false;
  // Refills only when zlib has used up the block, since next_in still points into the buffer until
  // then, and takes no more than the layer's own data from the file.
  auto more_input = [&] {
    if (in.z_.avail_in == 0 && left > 0) {
      const int n = int(std::min<int64_t>(left, int64_t(input.size())));
      stream_->read(input.data(), n);
      left -= n;
      in.z_.next_in = input.data();
      in.z_.avail_in = uInt(n);
    }
  };
  // The file holds the bottom row first: fill the bands from the last tile row up.
  for (int row = (height - 1) / 64; row >= 0; row--) {
    progress.check_cancel();
    apd_image band;
    band.data = band_data.data();
    band.width = width;
    band.top = row * 64;
    band.rows = std::min(64, height - row * 64);
    in.z_.next_out = band.data;
    // The band in the bottom tile row may be lower than 64 rows: at height 100 it asks for 36.
    in.z_.avail_out = uInt(row_bytes * size_t(band.rows));
    while (in.z_.avail_out > 0) {
      // ended is set when zlib reports the end, which may happen in the same call that fills the
      // band. It is an error only if more output is still wanted.
      if (ended) throw_error();  // the stream ended short
      more_input();
      if (in.z_.avail_in == 0) throw_error();  // data used up
      int r = inflate(&in.z_, Z_NO_FLUSH);
      if (r == Z_STREAM_END) ended = true;
      else if (r != Z_OK) throw_error();
    }
    band_to_tiles(layer, band, row);
  }
  // The stream must end here, with nothing more to give.
  uint8_t extra;
  // Filling the last band can stop zlib before it has read the end mark and checksum, so it is run
  // on with one spare byte of output. If that byte is filled, the stream holds too much.
  while (!ended) {
    more_input();
    in.z_.next_out = &extra;
    in.z_.avail_out = 1;
    int r = inflate(&in.z_, Z_NO_FLUSH);
    if (in.z_.avail_out == 0) throw_error();  // more than width × height × 4 bytes
    if (r == Z_STREAM_END) ended = true;
    else if (r != Z_OK || (in.z_.avail_in == 0 && left == 0)) throw_error();
  }
  // Bytes of the data block after the end of the stream are skipped.
  if (left > 0) stream_->skip(int(left));
}

Pic* ApdLoader::release_apd_picture() {
  // The index is read unsigned, so a stored -1 arrives as 65535. Any index past the last layer
  // selects layer 0.
  target_layer = current_index < apd_layer_count ? current_index : 0;
  return release_picture();
}

namespace {

// The parts follow each other without offsets, so these calls must keep the file's order. An
// exception in any step leaves through the loader, which holds the unfinished picture until
// release_apd_picture.
Pic* read_apd(TileMgr* tile_mgr, c_read_stream* stream, PsdForm* window) {
  ApdLoader loader(tile_mgr, stream, window);
  loader.read_header();
  loader.skip_thumbnail();
  loader.read_layers();
  return loader.release_apd_picture();
}

}  // namespace

Pic* load_apd_picture(TileMgr* tile_mgr, c_read_stream* stream) { return read_apd(tile_mgr, stream, nullptr); }

Pic* load_apd_picture_with(TileMgr* tile_mgr, c_read_stream* stream, PsdForm& window) {
  return read_apd(tile_mgr, stream, &window);
}

}  // namespace paint
