#include "formats/psd_saver.h"

#include <climits>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <vector>

#include "base/debug_log.h"
#include "base/dib/dib.h"
#include "base/files/stream.h"
#include "base/text/text_helpers.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_mask.h"
#include "picture/layer_node.h"
#include "picture/pic.h"
#include "picture/selection/dropped_float.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/text.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/blend/blend_func_data.h"
#include "raster/bitmap/bitmap.h"
#include "raster/pixel_format.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

using layout = t_psd_layout<pixel_bytes>;

// The first 4 bytes of a blend key held in 32 bits, first character lowest.
void put_key_bytes(char* out, uint32_t key) {
  for (int i = 0; i < 4; i++) out[i] = char((key >> (8 * i)) & 0xFF);
}

// A tile extent: rows top to bottom and columns left to right, the ends one
// past the last; all -1 for no tiles.
struct tile_extent {
  int top = -1, left = -1, bottom = -1, right = -1;
};

// The extent of the tiles (col, row) of a columns × rows grid for which
// keep(col, row) holds, visited row by row from the top.
template <class Keep>
tile_extent extent_of(int columns, int rows, Keep keep) {
  tile_extent e;
  for (int row = 0; row < rows; row++)
    for (int col = 0; col < columns; col++) {
      if (!keep(col, row)) continue;
      if (e.top < 0) {
        e = {row, col, row + 1, col + 1};
      } else {
        e.left = std::min(e.left, col);
        e.right = std::max(e.right, col + 1);
        e.bottom = row + 1;
      }
    }
  return e;
}

// Tile extent of a one-channel grid's tiles with blocks.
tile_extent mask_extent(const ScTiles& grid) {
  return extent_of(grid.columns, grid.rows,
                   [&grid](int col, int row) { return grid.tile_at(col, row)->data != nullptr; });
}

// Writes every row's PackBits length, then every packed row.
void write_row_counts(c_write_stream* s, const c_bitmap<unsigned char>& bitmap) {
  for (int y = 0; y < bitmap.height; y++)
    s->write_ushort_be(uint16_t(packbits_size(bitmap.row(y), bitmap.width)));
}

void write_packed_rows(c_write_stream* s, const c_bitmap<unsigned char>& bitmap) {
  for (int y = 0; y < bitmap.height; y++) s->write_packbits(bitmap.row(y), bitmap.width);
}

// One byte of every pixel of the tile into the bitmap's 64 × 64 square at (x, y).
template <int BPP>
void copy_tile_byte(c_bitmap<unsigned char>& bitmap, int x, int y, const t_tile<64, BPP>* tile,
                    int byte) {
  t_tile_r<64, BPP> view(tile);
  for (int ty = 0; ty < 64; ty++) {
    unsigned char* out = bitmap.row(y + ty) + x;
    if (!view.data) {
      std::memset(out, 0, 64);
      continue;
    }
    const uint8_t* in = view.data + ty * 64 * BPP + byte;
    for (int tx = 0; tx < 64; tx++) out[tx] = in[tx * BPP];
  }
}

int layout_byte(int id) {
  for (size_t i = 0; i < std::size(layout::ids); i++)
    if (layout::ids[i] == id) return layout::bytes[i];
  throw_error();
}

// A layer with vector objects is written as it shows: its objects would have
// to be drawn again under paint the drop moved.
bool takes_dropped_tiles(const c_dropped_float* dropped, const Layer* layer) {
  return dropped && layer->image->objects.empty() && dropped->changes(layer);
}

// The tile written for the layer at (col, row): what dropping a floating
// selection leaves there, or the layer's own as it shows.
const t_tile<64, pixel_bytes>* written_tile(const c_dropped_float* dropped, Layer* layer, int col, int row) {
  if (takes_dropped_tiles(dropped, layer))
    if (const t_tile<64, pixel_bytes>* tile = dropped->tile_at(layer, col, row)) return tile;
  return layer->get_render_tile(col, row);
}

// Tile extent of the layer as written with the dropped tiles.
tile_extent dropped_extent(const c_dropped_float* dropped, Layer* layer) {
  const Tiles& grid = *layer->image->tiles;
  return extent_of(grid.columns, grid.rows, [dropped, layer](int col, int row) {
    return t_tile<64, pixel_bytes>::has_data(written_tile(dropped, layer, col, row));
  });
}

void copy_layer_channel_tile(c_bitmap<unsigned char>& bitmap, const PsdSaver::c_saver_channel& c,
                             const c_dropped_float* dropped, int col, int row) {
  const t_tile<64, pixel_bytes>* tile = written_tile(dropped, c.layer, col, row);
  if (!tile) throw_error();
  copy_tile_byte<pixel_bytes>(bitmap, (col - c.left) * 64, (row - c.top) * 64, tile, layout_byte(c.id));
}

void copy_mask_channel_tile(c_bitmap<unsigned char>& bitmap, const PsdSaver::c_saver_channel& c,
                            int col, int row) {
  LayerMask* mask = c.layer->mask;
  if (!mask || c.id != -2) throw_error();
  t_tile<64, 1>* tile = mask->tiles->tile_at(col, row);
  if (!tile) throw_error();
  int x = (col - c.left) * 64, y = (row - c.top) * 64;
  t_tile_r<64, 1> view(tile);
  for (int ty = 0; ty < 64; ty++) {
    unsigned char* out = bitmap.row(y + ty) + x;
    if (view.data)
      std::memcpy(out, view.data + ty * 64, 64);
    else
      std::memset(out, mask->fill_value, 64);
  }
}

// The layers as written, for composing the merged image from them.
class c_written_layers : public c_layer_tile_source {
public:
  explicit c_written_layers(const c_dropped_float* dropped) : dropped_(dropped) {}
  const t_tile<64, pixel_bytes>* tile_at(const Layer* layer, int col, int row) const override {
    return takes_dropped_tiles(dropped_, layer) ? dropped_->tile_at(layer, col, row) : nullptr;
  }

private:
  const c_dropped_float* dropped_;
};

// While a folder's selection floats the picture's composite shows the
// folder's look moved as one, but the file's layers hold the drop, which
// moves each layer inside on its own: where the moved pixels of one land over
// pixels left in another (a multiply layer, say) the two differ. The tiles
// the drop changes are composed from the layers as written, one at a time,
// over the composite's pixels in the bitmap; the picture's own tiles and
// composite stay as they are.
void compose_written_tiles(Pic* picture, const c_dropped_float& dropped, c_bitmap<unsigned char>& bitmap, int byte) {
  if (!picture->root) picture->rebuild_layer_tree();
  const c_written_layers source(&dropped);
  c_compose_env env;
  env.mgr = picture->tile_mgr;
  env.rendered = true;  // every layer's render tiles were made for its record
  env.source = &source;
  t_tile<64, pixel_bytes> tile;
  struct release_guard {
    TileMgr* mgr;
    t_tile<64, pixel_bytes>* tile;
    ~release_guard() { mgr->release_tile(tile); }
  } release{env.mgr, &tile};
  env.mgr->alloc_tile(&tile);
  for (int row = 0; row < picture->tile_rows; row++)
    for (int col = 0; col < picture->tile_cols; col++) {
      if (!dropped.changes_tile(col, row)) continue;
      picture->root->composite_tile(picture, &tile, col, row, env, &picture->background);
      t_tile_r<64, pixel_bytes> view(&tile);
      const int x0 = col * 64, y0 = row * 64;
      const int w = std::min(64, picture->width - x0), h = std::min(64, picture->height - y0);
      for (int y = 0; y < h; y++) {
        unsigned char* out = bitmap.row(y0 + y) + x0;
        const uint8_t* in = view.data + y * 64 * pixel_bytes;
        for (int x = 0; x < w; x++) {
          uint8_t bgra[4];
          pixel_format::to_bgra(bgra, in + x * pixel_bytes);
          out[x] = bgra[byte];
        }
      }
    }
}

void composite_component_to_bitmap(Pic* picture, c_bitmap<unsigned char>& bitmap, int byte) {
  c_dib24* flat = picture->flat_image;
  if (!flat || !flat->bits || flat->width < picture->width + 2 ||
      flat->height < picture->height + 2)
    throw_error();
  for (int y = 0; y < picture->height; y++) {
    const unsigned char* in = flat->get_ptr(1, y + 1) + byte;
    unsigned char* out = bitmap.row(y);
    for (int x = 0; x < picture->width; x++) out[x] = in[x * 3];
  }
}

void copy_alpha_channel(Pic* picture, c_bitmap<unsigned char>& bitmap, AlphaChannel* channel) {
  ScTiles* grid = channel->tiles.get();
  for (int row = 0; row < picture->tile_rows; row++)
    for (int col = 0; col < picture->tile_cols; col++) {
      t_tile<64, 1>* tile = grid->tile_at(col, row);
      if (!tile) throw_error();
      t_tile_r<64, 1> view(tile);
      int x0 = col * 64, y0 = row * 64;
      int w = std::min(64, picture->width - x0), h = std::min(64, picture->height - y0);
      for (int ty = 0; ty < h; ty++) {
        unsigned char* out = bitmap.row(y0 + ty) + x0;
        if (view.data)
          std::memcpy(out, view.data + ty * 64, size_t(w));
        else
          std::memset(out, 0, size_t(w));
      }
    }
}

}  // namespace

// ---- stream helpers ---------------------------------------------------------

int64_t stream_position(c_write_stream* stream) {
  stream->flush();
  int64_t pos = stream->vcl_stream()->Position();
  if (pos < 0 || pos > INT32_MAX) throw_error();
  return pos;
}

void stream_seek(c_write_stream* stream, int64_t pos) {
  if (pos < 0 || pos > INT32_MAX) throw_error();
  stream->flush();
  if (stream->vcl_stream()->Seek(pos, soFromBeginning) != pos) throw_error();
}

c_save_len_b::c_save_len_b(c_write_stream* stream, bool big_endian)
    : stream_(stream),
      start_(stream_position(stream)),
      big_endian_(big_endian),
      uncaught_(std::uncaught_exceptions()) {
  stream_->write_int(0);
}

c_save_len_b::~c_save_len_b() noexcept(false) {
  if (std::uncaught_exceptions() > uncaught_) return;
  int64_t end = stream_position(stream_);
  stream_seek(stream_, start_);
  int length = int(end - start_ - 4);
  if (big_endian_)
    stream_->write_int_be(length);
  else
    stream_->write_int(length);
  stream_seek(stream_, end);
}

// ---- names ----------------------------------------------------------------------

std::string cut_prefixed_text(const std::string& text) { return cut_bytes(text, 255); }

std::string psd_layer_name(Layer* layer) {
  std::string text = layer->name;
  auto color_tag = [layer] {
    return "[#" + int_to_text(layer->kind_color[0]) + "," + int_to_text(layer->kind_color[1]) +
           "," + int_to_text(layer->kind_color[2]) + "]";
  };
  if (is_1bit_layer(layer) && text.find("[1bit]") == std::string::npos)
    text += "[1bit]" + color_tag();
  else if (is_8bit_layer(layer) && text.find("[8bit]") == std::string::npos)
    text += "[8bit]" + color_tag();
  if (text.size() <= 255) return text;
  // The reader takes the layer kind from the tag: cut the name before it.
  size_t tag = std::min(text.find("[1bit]"), text.find("[8bit]"));
  if (tag == std::string::npos) return cut_bytes(text, 255);
  std::string tail = text.substr(tag);
  if (tail.size() >= 255) return cut_bytes(tail, 255);
  return cut_bytes(text.substr(0, tag), 255 - tail.size()) + tail;
}

// ---- the saver ------------------------------------------------------------------

PsdSaver::PsdSaver(Pic* picture, c_write_stream* stream) : stream(stream), picture(picture) {}

PsdSaver::~PsdSaver() {
  for (int i = 0; i < channels.size(); i++) delete channels[i];
}

void PsdSaver::write_key(const char* key) { stream->write(key, 4); }

void PsdSaver::write_prefixed_string(const std::string& text) {
  std::string t = cut_prefixed_text(text);
  stream->write_byte(uint8_t(t.size()));
  stream->write(t.data(), int(t.size()));
}

void PsdSaver::write_prefixed_string_even(const std::string& text) {
  std::string t = cut_prefixed_text(text);
  write_prefixed_string(t);
  if (t.size() % 2 == 0) stream->write_byte(0);
}

void PsdSaver::write_layer_name(const std::string& text) {
  std::string t = cut_prefixed_text(text);
  write_prefixed_string(t);
  for (size_t i = 0; i < 3 - t.size() % 4; i++) stream->write_byte(0);
}

int PsdSaver::channel_names_size() {
  int size = 0;
  for (int i = 0; i < picture->channels.size(); i++)
    size += int(cut_prefixed_text(picture->channels[i]->name).size()) + 1;
  return size;
}

void PsdSaver::write_header() {
  write_key("8BPS");
  stream->write_short_be(1);
  static const char reserved[6] = {};
  stream->write(reserved, 6);
  stream->write_short_be(short(layout::color_channels + picture->channels.size()));
  stream->write_int_be(picture->height);
  stream->write_int_be(picture->width);
  stream->write_short_be(8);
  stream->write_short_be(layout::color_mode);
}

void PsdSaver::write_color_mode_data() { stream->write_int_be(0); }

void PsdSaver::write_image_resources() {
  c_save_len_b section(stream);
  // 1005: resolution, 16.16 fixed point with its units.
  write_key("8BIM");
  stream->write_short_be(1005);
  stream->write_short_be(0);  // empty name, padded to an even size
  stream->write_int_be(16);
  stream->write_int_be(picture->h_res);
  stream->write_short_be(short(picture->h_res_unit));
  stream->write_short_be(short(picture->width_unit));
  stream->write_int_be(picture->v_res);
  stream->write_short_be(short(picture->v_res_unit));
  stream->write_short_be(short(picture->height_unit));
  // 1006: the alpha channels' names.
  if (picture->channels.size() > 0) {
    write_key("8BIM");
    stream->write_short_be(1006);
    stream->write_short_be(0);
    int size = channel_names_size();
    stream->write_int_be(size);
    for (int i = 0; i < picture->channels.size(); i++)
      write_prefixed_string(picture->channels[i]->name);
    if (size % 2) stream->write_byte(0);
  }
  // 1024: the current layer.
  write_key("8BIM");
  stream->write_short_be(1024);
  write_prefixed_string_even("Layer State");
  stream->write_int_be(2);
  stream->write_ushort_be(uint16_t(picture->index_of_layer(picture->get_current_layer())));
}

void PsdSaver::write_layer_section() {
  c_save_len_b section(stream);
  write_layer_and_mask();
}

void PsdSaver::add_channel(Layer* layer, int id, int top, int left, int bottom, int right) {
  auto* c = new c_saver_channel;
  c->layer = layer;
  c->id = id;
  c->top = top;
  c->left = left;
  c->bottom = bottom;
  c->right = right;
  channels.push_back(c);
  stream->write_short_be(short(id));
  c->length_pos = stream_position(stream);
  stream->write_int_be(0);
}

void PsdSaver::write_layer_and_mask() {
  int count = picture->get_layer_count();
  {
    c_save_len_b info(stream);
    stream->write_short_be(short(count));
    for (int i = 0; i < count; i++) write_layer_record(picture->get_layer(i));

    progress.set_min(0);
    progress.set_max(count);
    progress.set_position(0);
    std::unique_ptr<c_bitmap<unsigned char>> bitmap;
    Layer* previous = nullptr;
    for (int i = 0; i < channels.size(); i++) {
      c_saver_channel* c = channels[i];
      if (c->layer->name != progress.get_label()) {
        progress.set_label(c->layer->name);
        progress.repaint_label();
      }
      int w = (c->right - c->left) * 64, h = (c->bottom - c->top) * 64;
      if (w >= 64 && h >= 64 && (!bitmap || bitmap->width != w || bitmap->height != h)) {
        bitmap.reset();
        bitmap = std::make_unique<c_bitmap<unsigned char>>(w, h);
      }
      write_channel(c, bitmap.get());
      if (previous && c->layer != previous) {
        progress.set_position(progress.get_position() + 1);
        progress.repaint();
      }
      previous = c->layer;
    }
  }
  stream->write_int_be(0);  // global layer mask info
}

void PsdSaver::write_layer_record(Layer* layer) {
  layer->render_all_tiles();
  LayerImage* image = layer->image;
  int top = image->first_used_row(), left = image->first_used_column();
  int bottom = image->last_used_row(), right = image->last_used_column();
  if (takes_dropped_tiles(dropped, layer)) {
    const tile_extent e = dropped_extent(dropped, layer);
    top = e.top, left = e.left, bottom = e.bottom, right = e.right;
  }
  // A folder's own tiles only cache the composite of its contents, which the
  // reader composes again; other readers would take them for one more layer
  // and draw the contents twice. Folder records are written empty, as other
  // writers write them.
  if (top < 0 || left < 0 || bottom < 0 || right < 0 || layer->kind != layer_kind_layer)
    top = left = bottom = right = -1;
  bool empty = top < 0;
  stream->write_int_be(empty ? 0 : top * 64);
  stream->write_int_be(empty ? 0 : left * 64);
  stream->write_int_be(empty ? 0 : bottom * 64);
  stream->write_int_be(empty ? 0 : right * 64);

  stream->write_short_be(short(std::size(layout::ids) + (layer->mask ? 1 : 0)));
  for (int id : layout::ids) add_channel(layer, id, top, left, bottom, right);
  if (LayerMask* mask = layer->mask) {
    tile_extent e = mask_extent(*mask->tiles);
    add_channel(layer, -2, e.top, e.left, e.bottom, e.right);
  }

  write_key("8BIM");
  char key[4];
  if (layer->blend_func) {
    std::string k = layer->blend_func->key + "    ";
    std::memcpy(key, k.data(), 4);
  } else if (layer->blend_key == blend_keys::qass) {
    std::memcpy(key, "norm", 4);
  } else if (layer->pass_through) {
    std::memcpy(key, "pass", 4);
  } else {
    put_key_bytes(key, layer->blend_key);
  }
  stream->write(key, 4);
  stream->write_byte(layer->opacity);
  stream->write_byte(layer->group_prev ? 1 : 0);
  stream->write_byte(uint8_t((layer->preserve_transparency ? 1 : 0) | (layer->visible ? 0 : 2)));
  stream->write_byte(0);

  c_save_len_b extra(stream);
  write_layer_mask_data(layer);
  write_blending_ranges(layer);
  write_layer_name(psd_layer_name(layer));
  if (layer->kind != layer_kind_layer) write_section_divider(layer);
}

void PsdSaver::write_layer_mask_data(Layer* layer) {
  if (!layer->mask) {
    stream->write_int_be(0);
    return;
  }
  c_saver_channel* entry = nullptr;
  for (int i = 0; i < channels.size(); i++)
    if (channels[i]->layer == layer && channels[i]->id == -2) entry = channels[i];
  if (!entry) throw_error("program error");
  stream->write_int_be(20);
  stream->write_int_be(entry->top * 64);
  stream->write_int_be(entry->left * 64);
  stream->write_int_be(entry->bottom * 64);
  stream->write_int_be(entry->right * 64);
  stream->write_byte(layer->mask->fill_value);
  stream->write_byte(0);  // flags
  stream->write_short_be(0);
}

void PsdSaver::write_blending_ranges(Layer*) { stream->write_int_be(0); }

void PsdSaver::write_section_divider(Layer* layer) {
  write_key("8BIM");
  write_key("lsct");
  if (layer->pass_through) {
    stream->write_int_be(12);
    stream->write_int_be(layer->kind);
    write_key("8BIM");
    write_key("pass");
  } else {
    stream->write_int_be(4);
    stream->write_int_be(layer->kind);
  }
}

void PsdSaver::write_channel(c_saver_channel* c, c_bitmap<unsigned char>* bitmap) {
  int64_t start = stream_position(stream);
  stream->write_short_be(1);
  int w = (c->right - c->left) * 64, h = (c->bottom - c->top) * 64;
  if (w >= 64 && h >= 64) {
    for (int row = c->top; row < c->bottom; row++)
      for (int col = c->left; col < c->right; col++) {
        if (c->id == -2)
          copy_mask_channel_tile(*bitmap, *c, col, row);
        else
          copy_layer_channel_tile(*bitmap, *c, dropped, col, row);
      }
    write_row_counts(stream, *bitmap);
    write_packed_rows(stream, *bitmap);
  }
  int64_t end = stream_position(stream);
  stream_seek(stream, c->length_pos);
  stream->write_int_be(int(end - start));
  stream_seek(stream, end);
  if (stream_position(stream) != end) throw_error();
}

void PsdSaver::write_merged_image() {
  // The picture as its layers are now, not as the last redraw left it (a
  // script's edits, or the auto-save, come before any redraw). Once, here on
  // the calling thread: the channels below may be filled on the pool, side
  // by side.
  picture->compose_up_to_date();
  stream->write_short_be(1);
  c_bitmap<unsigned char> bitmap(picture->width, picture->height);
  int count = layout::color_channels + picture->channels.size();
  // Shown with the current layer alone, the picture writes that as its
  // merged image, floating or not.
  const bool moved_folder = dropped && dropped->moves_folder() && !picture->show_current_only;
  auto fill = [&](int i) {
    if (i < layout::color_channels) {
      composite_component_to_bitmap(picture, bitmap, layout::merged_bytes[i]);
      if (moved_folder) compose_written_tiles(picture, *dropped, bitmap, layout::merged_bytes[i]);
    } else
      copy_alpha_channel(picture, bitmap, picture->channels[i - layout::color_channels]);
  };
  for (int i = 0; i < count; i++) {
    fill(i);
    write_row_counts(stream, bitmap);
  }
  for (int i = 0; i < count; i++) {
    fill(i);
    write_packed_rows(stream, bitmap);
  }
}

// ---- entries ----------------------------------------------------------------------

void write_psd(Pic* picture, c_write_stream* stream) {
  uint32_t start = timeGetTime();
  // Written while a selection floats (the auto-save), the file holds what
  // the picture shows: the selection dropped into its layers, in the copy
  // written only. The merged image is the picture's composite, which shows
  // the floating pixels already; a folder's is composed from the layers as
  // written where the drop changes them (write_merged_image).
  const c_dropped_float dropped(picture);
  PsdSaver saver(picture, stream);
  saver.dropped = &dropped;
  saver.progress.set_caption("保存中");
  saver.write_header();
  saver.write_color_mode_data();
  saver.write_image_resources();
  saver.write_layer_section();
  saver.write_merged_image();
  stream->flush();
  dputs("save time:" + int_to_text(int(timeGetTime() - start)));
}

bool save_psd(CPicture* picture, c_write_stream* stream) {
  Pic* pic = dynamic_cast<Pic*>(picture);
  if (!pic || !stream) return false;
  write_psd(pic, stream);
  return true;
}

}  // namespace paint
