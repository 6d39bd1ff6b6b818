// An image another program sends in a window message (WM_COPYDATA):
//
//   offset  size             field
//   0       4                not read
//   4       4                width in pixels (signed, little-endian)
//   8       4                height in pixels (signed)
//   12      260              not read
//   272     width*height*4   pixels, top row first, each B, G, R, alpha
//
// The block is the sender's, so nothing in it is trusted: a width or height
// outside 1 … 30000, or a block shorter than its header and pixels (counted in
// 64 bits), is ignored.
#pragma once

#include <cstddef>

namespace paint {

class Pic;

inline constexpr std::size_t kImageBlockHeader = 272;
inline constexpr int kImageBlockMaxSide = 30000;

// Width and height of a well-formed block; false for any other.
bool read_image_block_size(const void* data, std::size_t size, int& width, int& height);

// Writes the block's pixels, alpha included, into the picture's current layer
// with its top-left corner at the canvas origin (what falls outside the layer
// is dropped), refreshes the layer and makes it current again so that the
// picture's listeners hear of it. No undo record. False when nothing was
// pasted: a bad block, no picture or no current layer.
bool paste_image_block(Pic* picture, const void* data, std::size_t size);

}  // namespace paint
