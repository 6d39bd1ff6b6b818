// The one class through which flat image files (BMP, JPEG, PNG) are read and
// written, and the DIB-level functions the rest of the program uses. The file
// format is always chosen by the file name's extension.
//
// Pixels are 24-bit B, G, R with rows padded to 4 bytes and kept bottom-up, plus
// an optional alpha plane (one byte a pixel, 255 opaque). The wrapper's own
// coordinates count rows from the top.
#pragma once

#include <memory>
#include <string>

#include "base/dib/dib.h"

namespace paint {

struct c_image_data;
struct c_bgr_rows;
class c_image_rows;
enum class image_read;

class cx_image {
public:
  cx_image();
  // A new image of width x height (24 bits whatever is asked above 8); no
  // pixels when a side lies outside 1 ... 30000 or memory runs out.
  cx_image(int width, int height, int bits_per_pixel);
  virtual ~cx_image();
  cx_image(const cx_image&) = delete;
  cx_image& operator=(const cx_image&) = delete;

  // The B byte of pixel x in row y from the top.
  unsigned char* pixel(int x, int y) const;
  // The alpha byte of (x, y); null without an alpha plane or outside the image.
  unsigned char* alpha_pixel(int x, int y) const;
  bool has_alpha() const;
  // Adds an alpha plane filled with 255 (nothing when there is one).
  bool alpha_create();
  bool empty() const;

  // Loads by extension (".bmp", ".jpg"/".jpeg", ".png", any case); when the
  // file does not decode as that format, as BMP, JPEG or PNG in that order.
  // True when an image was decoded; an unknown extension or a file that decodes
  // as nothing leaves the image as it was and gives false. Declared sizes are
  // checked (1 ... 30000 a side) before anything is allocated.
  bool load(const std::string& file_name);
  // 1 written, 0 not (unknown extension, file not created, encoder failure).
  // JPEG uses quality 0..100 and drops alpha; PNG and BMP keep it.
  int save(const std::string& file_name, int quality);

  // Plain resampling into dest (area averaging when shrinking both ways, else
  // bilinear); dest's image is replaced, and left empty with false for a zero
  // size or an empty source. dest's fields follow its new image.
  bool resample(int width, int height, cx_image& dest) const;
  // Bilinear resampling with alpha, outside the image white and transparent.
  bool resample_bilinear(int width, int height, cx_image& dest) const;
  // Images are always 24 bits here: true when there is an image.
  bool to_24bit();

  int width = 0;
  int height = 0;
  int stride = 0;
  int bytes_per_pixel = 3;
  unsigned char alpha_step = 0;  // added to an alpha pointer per pixel
  int pixel_step = 3;            // added to a pixel pointer per pixel

private:
  void refresh();

  std::unique_ptr<c_image_data> image_;
};

// Decodes the file as cx_image::load does (by extension, then as BMP, JPEG
// and PNG) into rows handed to `out` a band at a time, for readers that keep
// the pixels elsewhere; see c_image_rows (codec/image_data.h). A decoder that
// the receiver stopped is not followed by another.
image_read read_image_rows(const std::string& file_name, c_image_rows& out);

// True for the extensions save_bgr_rows writes: ".jpg", ".jpeg" and ".png", in
// any case.
bool saves_from_rows(const std::string& file_name);
// Writes borrowed B, G, R rows as a JPEG (quality 0..100) or PNG file by
// extension; 0 for another extension or on failure (no file is left).
int save_bgr_rows(const std::string& file_name, const c_bgr_rows& rows, int quality);

// Writes the DIB at quality 90 (JPEG) by extension; 0 for no DIB or on failure.
int save_dib24_image(const std::string& file_name, c_dib24* dib);
// Loads the file into a DIB that has no bitmap yet; false (DIB untouched) when
// the file is missing or decodes as nothing.
bool load_image_to_dib24(c_dib24* dib, const std::string& file_name);
// Creates the DIB at the image's size and copies every row.
bool cx_image_to_dib24(c_dib24* dib, const cx_image& image);
// Loads a brush tip or texture: images smaller than min_side on a side are
// enlarged so the shorter side is min_side (while under 2000 a side), larger
// ones limited to 1.5 x min_side on their longer side.
void load_image_scaled_to_dib24(c_dib24* dib, const std::string& file_name, int min_side);
// A new DIB holding the DIB resampled to width x height (without bitmap for a
// zero size); null for no DIB. The caller owns the result.
c_dib24* resize_dib24(c_dib24* dib, int width, int height);

}  // namespace paint
