// Writing pictures as PSD documents (8 bits per channel, every channel
// PackBits-compressed), the base of every layered-format writer.
//
// PsdSaver is one writing run. Layer rectangles are whole tiles of the layer's
// used extent (they may reach past the canvas); the merged image is the
// picture's flattened composite, which the caller brings up to date first
// (while a folder's selection floats, the tiles its drop changes are composed
// from the layers as written instead: the composite shows the folder's look
// moved as one).
// Lengths are written after the data they measure by seeking back. A write
// never fails silently: a short write, a failing seek or a file that would
// outgrow the format's 32-bit positions throws, and nothing is caught here,
// so the saving code never commits a partial file.
#pragma once

#include <cstdint>
#include <string>

#include "base/ptrvector.h"
#include "formats/psd_form.h"
#include "raster/pixel_format.h"

namespace paint {

class CPicture;
class Layer;
class Pic;
class c_write_stream;
class c_dropped_float;
template <class T> class c_bitmap;

// What a pixel of the layer tiles gives each channel of a document: the
// colour editions write red, green and blue from B, G, R, A pixels in an RGB
// document; the grey edition writes its grey and alpha pixels as one grey
// channel in a Grayscale document (colour mode 1).
template <int BPP>
struct t_psd_layout;

template <>
struct t_psd_layout<4> {
  static constexpr int color_mode = 3;
  static constexpr int color_channels = 3;
  // Layer channel ids in record order, and the pixel byte each one takes.
  static constexpr int ids[4] = {-1, 0, 1, 2};
  static constexpr int bytes[4] = {t_pixel_format<4>::alpha, 2, 1, 0};
  // Bytes of a flattened-image pixel (B, G, R) for the merged colour channels.
  static constexpr int merged_bytes[3] = {2, 1, 0};
};

template <>
struct t_psd_layout<2> {
  static constexpr int color_mode = 1;
  static constexpr int color_channels = 1;
  static constexpr int ids[2] = {-1, 0};
  static constexpr int bytes[2] = {t_pixel_format<2>::alpha, 0};
  // The flattened image holds the grey in all three bytes.
  static constexpr int merged_bytes[1] = {0};
};

// A scoped 4-byte length field: creation remembers the position and writes
// 0; destruction writes the number of bytes written since (the field not
// counted) there, big-endian, and returns to the end. While an exception
// unwinds, the field is left alone.
class c_save_len_b {
public:
  explicit c_save_len_b(c_write_stream* stream, bool big_endian = true);
  c_save_len_b(const c_save_len_b&) = delete;
  c_save_len_b& operator=(const c_save_len_b&) = delete;
  ~c_save_len_b() noexcept(false);

private:
  c_write_stream* stream_;
  int64_t start_;
  bool big_endian_;
  int uncaught_;
};

// The same with a little-endian value.
class c_save_len : public c_save_len_b {
public:
  explicit c_save_len(c_write_stream* stream) : c_save_len_b(stream, false) {}
};

// The stream's position as a 64-bit value (the buffer flushed), and a seek
// to an absolute position; both throw "error" for a position the format's
// 32-bit fields and the readers' positions cannot hold.
int64_t stream_position(c_write_stream* stream);
void stream_seek(c_write_stream* stream, int64_t pos);

// Texts written behind a length byte are cut to 255 bytes at a UTF-8
// character boundary.
std::string cut_prefixed_text(const std::string& text);
// The name a layer is written under: a one-bit or eight-bit layer's name gets
// its "[1bit][#r,g,b]" or "[8bit][#r,g,b]" tag unless it holds one; a name
// too long for its length byte is cut before the tag, never in it.
std::string psd_layer_name(Layer* layer);

class PsdSaver {
public:
  // One channel to write, noted while its layer record is written.
  class c_saver_channel {
  public:
    Layer* layer = nullptr;
    // Extent in tiles; end row and end column exclusive, all -1 when empty.
    int top = -1, left = -1, bottom = -1, right = -1;
    int id = 0;                 // -1 alpha, 0 red, 1 green, 2 blue, -2 user mask
    int64_t length_pos = 0;     // the channel's length field in the record
  };

  PsdSaver(Pic* picture, c_write_stream* stream);
  PsdSaver(const PsdSaver&) = delete;
  PsdSaver& operator=(const PsdSaver&) = delete;
  // Deletes the channel entries.
  virtual ~PsdSaver();

  // Steps in file order.
  void write_header();
  void write_color_mode_data();
  void write_image_resources();
  // The layer and mask information section: its length, then
  // write_layer_and_mask.
  void write_layer_section();
  virtual void write_layer_and_mask();
  void write_merged_image();

  // Per-layer steps.
  void write_layer_record(Layer* layer);
  void write_layer_mask_data(Layer* layer);
  void write_blending_ranges(Layer* layer);
  void write_section_divider(Layer* layer);
  void write_channel(c_saver_channel* channel, c_bitmap<unsigned char>* bitmap);

  // Primitive writers (big-endian).
  void write_key(const char* key);
  void write_prefixed_string(const std::string& text);
  void write_prefixed_string_even(const std::string& text);
  void write_layer_name(const std::string& text);
  int channel_names_size();

  c_write_stream* stream;  // not owned
  Pic* picture;
  // Where set, layers are written with the tiles dropping the picture's
  // floating selection would leave them; not owned.
  const c_dropped_float* dropped = nullptr;
  PsdForm progress;
  ptrvector<c_saver_channel> channels;  // owned

private:
  void add_channel(Layer* layer, int id, int top, int left, int bottom, int right);
};

// Writes the picture as PSD; false for a null picture or one that is no Pic.
// A picture whose selection floats is written as it shows, the selection
// dropped into its layers in the file only (c_dropped_float): the picture
// keeps floating. Exceptions of the writing steps pass to the caller.
bool save_psd(CPicture* picture, c_write_stream* stream);
void write_psd(Pic* picture, c_write_stream* stream);

}  // namespace paint
