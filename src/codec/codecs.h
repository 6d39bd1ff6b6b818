// The three file formats behind cx_image. Each decoder reads from an open file
// at its start and fills the image (24-bit colour, alpha when the file has it);
// false leaves the image empty. Each encoder writes the image to an open file.
#pragma once

#include <cstdio>

#include "codec/image_data.h"

namespace paint {

bool decode_bmp(std::FILE* f, c_image_data& img);
bool decode_jpeg(std::FILE* f, c_image_data& img);
bool decode_png(std::FILE* f, c_image_data& img);

// 24 bits a pixel, or 32 (B, G, R, A) when the image has alpha; uncompressed.
bool encode_bmp(std::FILE* f, const c_image_data& img);
// Three-component YCbCr, chroma halved both ways; alpha is not written.
bool encode_jpeg(std::FILE* f, const c_image_data& img, int quality);
// The same from 24-bit B, G, R rows the caller owns: row y (from the top) at
// top + y * row_step; row_step is negative for bottom-up bitmaps. Lets a large
// picture be written without first copying it into an image.
bool encode_jpeg_rows(std::FILE* f, const c_bgr_rows& rows, int quality);
// 8 bits a channel, RGB or RGBA.
bool encode_png(std::FILE* f, const c_image_data& img);
// RGB from borrowed B, G, R rows, as encode_jpeg_rows takes them.
bool encode_png_rows(std::FILE* f, const c_bgr_rows& rows);

}  // namespace paint
