// The three file formats behind cx_image. Each decoder reads from an open file
// at its start and hands its rows (24-bit colour, alpha when the file has it)
// to a receiver a band at a time (image_data.h). Each encoder writes the image
// to an open file.
#pragma once

#include <cstdio>

#include "codec/image_data.h"

namespace paint {

image_read decode_bmp(std::FILE* f, c_image_rows& out);
image_read decode_jpeg(std::FILE* f, c_image_rows& out);
image_read decode_png(std::FILE* f, c_image_rows& out);

// Bytes of the file from its read position to its end (0 when unknown).
int64_t bytes_left(std::FILE* f);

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
