// Reading PSD documents (8 bits per channel, RGB or greyscale) into pictures.
//
// PsdLoader is one reading run and the base of every layered-format reader:
// its steps are called in file order by the entry of each format. Files are
// outside input: every size, count and offset is checked in 64-bit arithmetic
// against the bytes left before it is used, a short read throws "error", and
// a failed load deletes the partial picture. Channels are decoded row by row
// straight into the layer's tiles, and only the rows and columns inside the
// canvas are stored, so a load costs the picture plus one row.
//
// A header's size is believed only once the file is found to hold what it
// claims: before the picture is made, the layer section's records and
// channel data and the merged image where it will be decoded are walked by
// their lengths, raw channels must be there in full and packed ones must
// have their row counts, each at least what a packed row of its width takes,
// and their bytes. A small file that claims a large picture is thus refused
// before any of the picture is allocated, unless all it claims beyond its
// layers is the canvas, which costs what a new picture of that size costs
// (tiles take blocks only where layers have pixels, and the flattened image
// is composed only there and where a view shows it): a merged image that is
// not decoded is not looked at, so a file cut inside it, or ending after its
// layer section, opens with its layers.
//
// PackBits rows follow the published scheme, in which a header of -128 is
// no run at all (one byte, no output); this program's writer never writes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/psd_form.h"
#include "picture/layer.h"

namespace paint {

class AlphaChannel;
class Pic;
class TileMgr;
class c_pen_points;
class c_read_stream;

class PsdLoader {
public:
  // window: the reading's progress window, kept by the caller so that it can
  // stay up after the reading (the open path keeps it until the picture is
  // shown); null, a window of the run's own.
  explicit PsdLoader(TileMgr* tile_mgr, c_read_stream* stream, PsdForm* window = nullptr);
  PsdLoader(const PsdLoader&) = delete;
  PsdLoader& operator=(const PsdLoader&) = delete;
  // Deletes a picture still held (every failure path).
  virtual ~PsdLoader();

  // Steps in file order. The header's step also checks the file's layout
  // (check_sections) and then makes the picture.
  void read_header();
  void read_color_mode_data();
  void read_image_resources();
  void read_layer_section();
  void read_merged_image();
  // Builds the folder tree, makes the target layer (or layer 0) current and
  // hands the picture over.
  Pic* release_picture();

  // Virtual steps that derived readers replace.
  virtual void read_layer_and_mask();
  virtual void read_additional_layer_info(Layer* layer, int64_t record_end);
  // Ends the layer's conversion: tiles left transparent (and mask tiles equal
  // to the mask's default) give their blocks back, one-bit and eight-bit
  // layers take their kind's form, the layer's channel records let go and its
  // tiles are queued for composition.
  virtual void read_layer_channels(Layer* layer);

  // Per-layer steps.
  void read_layer_record(Layer* layer);
  void read_layer_mask_data(Layer* layer);
  void read_blending_ranges(Layer* layer);
  // Decodes one channel of the layer (compression already read) into its
  // place: the layer's colour or alpha bytes, its mask, or nowhere.
  void read_layer_channel(Layer* layer, Layer::c_psd_channel* channel, int compression);
  // Every channel of the layer, from its first compression field to the end
  // of its last channel's data.
  void read_layer_channel_data(Layer* layer);

  // A stroke's points: a count (32-bit), then per point x, y, pressure and
  // time as little-endian doubles, each appended to both point lists.
  void read_pen_points(c_pen_points* stroke);

  // Primitive readers (big-endian).
  bool expect_signature(const char* text);
  std::string read_key();
  int read_i16();
  int read_u16();
  int32_t read_i32();
  uint32_t read_u32();
  std::string read_prefixed_string();
  std::string read_prefixed_string_even();
  std::string read_layer_name();

  // Header and state, as read.
  int channel_count = 0;
  int width = 0;
  int height = 0;
  int depth = 0;
  int color_mode = 0;
  bool greyscale = false;
  int layer_count = 0;
  bool negative_layer_count = false;  // the merged image then carries transparency
  std::vector<std::string> channel_names;  // resource 1006, in file order
  int target_layer = 0;                    // resource 1024

private:
  std::unique_ptr<PsdForm> own_progress_;  // when the caller gave none

public:
  PsdForm& progress;

protected:
  // For readers whose progress window keeps the tool form's own caption.
  struct keep_caption_t {};
  static constexpr keep_caption_t keep_caption{};
  PsdLoader(TileMgr* tile_mgr, c_read_stream* stream, keep_caption_t, PsdForm* window = nullptr);

  // The layer info length and count, and every layer record (record i becomes
  // layer i).
  void read_layer_records();
  // Makes the target layer (or layer 0) current and hands the picture over,
  // without building the folder tree.
  Pic* hand_over_picture();

  // Where the decoded bytes of a channel go.
  struct row_target {
    // band_rows: the canvas rows of a band of one colour channel, kept until
    // the band's other channels are decoded too and the tiles are written a
    // pixel at a time (store_band).
    enum kind_t { none, layer_color, layer_mask, alpha_channel, band_rows } kind = none;
    Layer* layer = nullptr;
    AlphaChannel* channel = nullptr;
    int offsets[3] = {0, 0, 0};  // bytes of the pixel that take the value
    int offset_count = 0;
    uint8_t* rows = nullptr;  // band_rows: canvas row `top`, then one canvas width a row
    int top = 0;
  };

  // What a layer record claims, for the checks before the picture is made.
  struct layer_claim {
    int64_t top = 0, left = 0, bottom = 0, right = 0;
    bool mask = false;  // a mask record of 20 bytes, whose rectangle follows
    int64_t mask_top = 0, mask_left = 0, mask_bottom = 0, mask_right = 0;
    struct channel_claim {
      int id = 0;
      int64_t data_length = 0;
      bool decoded = false;  // its rows are decoded into the picture
    };
    std::vector<channel_claim> channels;
  };
  // From just after the header, the read position coming back to it: the
  // colour mode data and the image resources by their lengths, then
  // check_layer_section.
  void check_sections();
  // From the layer section's length field: the section (check_layer_data)
  // and the merged image (check_merged_image). Throws "error" (or "nop", as
  // the reading would) for a file that cannot hold what it claims.
  void check_layer_section();
  // The merged image, from its compression field, given the record count
  // as the file has it, where read_merged_image decodes it (no layers, or
  // alpha channels): packed, every row count there and at least what a
  // packed row takes, and their bytes; "nop" for another compression.
  // Where it is not decoded nothing of it need be there.
  void check_merged_image(int count);
  // The layer section up to `end`, from its layer info length on; gives the
  // record count as the file has it (negative: the merged image carries
  // transparency). A reader whose section is laid out otherwise replaces it.
  virtual int check_layer_data(int64_t end);
  // The records of a section, from the layer info length on.
  std::vector<layer_claim> check_layer_records(int& count);
  // One channel's data after its compression field (0 or 1).
  void check_channel_data(const layer_claim& layer, const layer_claim::channel_claim& channel, int compression);
  // A packed channel's row counts, rows top … top + rows − 1: they are in
  // the file, and a row that is decoded (its channel decoded, the row inside
  // the canvas) says at least the bytes a packed row of row_width takes.
  // Gives the bytes they say, which the caller checks and steps over.
  int64_t check_row_counts(int64_t top, int64_t rows, int64_t row_width, bool decoded);
  // Makes the picture once the header and the layout are checked.
  void make_picture();

  int64_t position();
  int64_t remaining();
  // Throws "error" unless n bytes (n ≥ 0) are left in the file.
  void need(int64_t n);
  void seek_to(int64_t pos);

  // Gives every tile the rectangle meets inside the canvas a block: cleared
  // (alpha 255 over the rectangle when the layer has no alpha channel), or
  // left as it comes where the channels will write every byte of it.
  void prepare_layer_tiles(Layer* layer);
  // The same for the mask: blocks of its default, but for the tiles its
  // bounds cover whole, which the mask channel's rows fill.
  void prepare_mask_tiles(Layer* layer);
  // In place of prepare_layer_tiles for a layer record with no colour and no
  // alpha channel, whose tiles nothing writes after this fill: opaque black
  // over its rectangle inside the canvas, transparent around it, each tile
  // packed from the start (a few hundred bytes where a raw block takes 16 KB).
  void fill_packed_tiles(Layer* layer);
  row_target target_for(Layer* layer, const Layer::c_psd_channel* channel);
  // The channel's rectangle: the mask's for a mask channel, else the layer's.
  void set_channel_bounds(Layer* layer, Layer::c_psd_channel* channel);
  // The channel's rows: rows of rect_width bytes covering rect_top … rect_bottom
  // at rect_left, raw or PackBits packed (counts = one per row).
  void read_raw_channel(const row_target& target, int64_t rect_top, int64_t rect_left,
                        int64_t rect_bottom, int64_t rect_right);
  void read_rle_channel(const row_target& target, int64_t rect_top, int64_t rect_left,
                        int64_t rect_bottom, int64_t rect_right, const uint16_t* counts);
  std::vector<uint16_t> read_row_counts(int64_t rows);
  // One packed row into row_ (columns inside the canvas only); "error" unless
  // it uses exactly count bytes and gives exactly rect_width bytes.
  void read_rle_row(int count, int64_t rect_left, int64_t rect_width, uint8_t* row);
  // Where a channel's row y is decoded: the band's row, or row_.
  uint8_t* row_for(const row_target& target, int y);
  void store_row(const row_target& target, int y, int x0, int x1);
  // Rows y0 … y1-1, columns x0 … x1-1 of the layer's tiles from the band's
  // rows of its blue, green, red and alpha channels.
  void store_band(Layer* layer, const uint8_t* const planes[4], int y0, int y1, int x0, int x1);

  TileMgr* tile_mgr_;
  c_read_stream* stream_;  // not owned
  int64_t file_size_ = 0;
  std::unique_ptr<Pic> picture_;
  std::vector<uint8_t> row_;  // one canvas row
  std::vector<uint8_t> packed_;  // one row's packed bytes
  std::vector<uint8_t> band_;    // a band of canvas rows of four channels
  // Tiles (columns x0..x1-1, rows y0..y1-1) of the layer being read that were
  // not cleared, since its channels write every byte of them.
  struct { int x0, y0, x1, y1; } uncleared_ = {0, 0, 0, 0};
  bool in_uncleared(int col, int row) const {
    return col >= uncleared_.x0 && col < uncleared_.x1 && row >= uncleared_.y0 && row < uncleared_.y1;
  }
  uint32_t convert_ms_ = 0;
};

// Reads a PSD document. Throws kv_error ("error", "nop") on failure, after
// deleting the partial picture; c_open_cancelled when the user stopped it at
// its progress window.
Pic* load_psd_picture(TileMgr* tile_mgr, c_read_stream* stream);
// The same in the caller's progress window, which stays up after it.
Pic* load_psd_picture_with(TileMgr* tile_mgr, c_read_stream* stream, PsdForm& window);

}  // namespace paint
