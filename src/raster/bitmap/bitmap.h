// Plain 8-bit coverage bitmaps: one byte a pixel, 0 = not covered, 255 = fully
// covered. The picture's selection mask, fill and wand results, dab coverage,
// shape masks and the writers' alpha planes are such bitmaps. Blocks are the
// 64×64 squares of the picture's tile grid, cut at the right and bottom edges.
#pragma once

#include <cstdint>
#include <memory>

namespace paint {

class TileProp;

template <class T>
class c_bitmap;

template <>
class c_bitmap<unsigned char> {
public:
  unsigned char* block;  // owned: width × (height + 1) bytes from mt_alloc
  unsigned char* data;   // block + one row; the block's first row is a spare row above row 0
  int32_t width;
  int32_t height;
  int32_t row_bytes;   // equals width
  int32_t row_pixels;  // equals width

  // The pixels are not cleared, unless cleared is set (then the block comes
  // zeroed from the system: a large bitmap costs no memory until written).
  // kv_bad_alloc when the block cannot be had; negative sizes throw "error".
  c_bitmap(int width, int height, bool cleared = false);
  virtual ~c_bitmap();
  c_bitmap(const c_bitmap&) = delete;
  c_bitmap& operator=(const c_bitmap&) = delete;

  unsigned char* row(int y) { return data + y * row_bytes; }
  const unsigned char* row(int y) const { return data + y * row_bytes; }
  unsigned char& at(int x, int y) { return data[y * row_bytes + x]; }
  unsigned char at(int x, int y) const { return data[y * row_bytes + x]; }

  int block_columns() const { return (width + 63) / 64; }
  int block_rows() const { return (height + 63) / 64; }

  // A (2r + 1) × (2r + 1) bitmap holding 1 where (x − r)² + (y − r)² ≤ r², else 0.
  static std::unique_ptr<c_bitmap> make_disc(int r);

  // Sets the rectangle, clipped to the bitmap.
  void fill_rect(int x, int y, int w, int h, unsigned char value);
  // Copies the source with its top-left corner at (x, y), clipped to both
  // bitmaps; a negative x or y cuts the source's left or top part.
  void paste(int x, int y, const c_bitmap& source);

  // Over the rectangle cut to the three bitmaps: each pixel becomes max(a, b),
  // or max(a − b, 0).
  void max_of(const c_bitmap& a, const c_bitmap& b, int left, int top, int right, int bottom);
  void difference_of(const c_bitmap& a, const c_bitmap& b, int left, int top, int right, int bottom);
  bool is_block_empty(int column, int row) const;
  void clear_block(int column, int row);

  // Grey-scale dilation of one block into output: every pixel's value v spreads
  // over the rectangle that the walks along its own row and column allow (the
  // pixels strictly between the first pixels, at most r away, that are not
  // lower than v), cut to the disc; output pixels below v become v.
  void dilate_block(int r, int column, int row, const c_bitmap& disc, c_bitmap& output) const;
  // The same with higher in place of lower; output pixels above v become v.
  void erode_block(int r, int column, int row, const c_bitmap& disc, c_bitmap& output) const;

  // Whole operations; the result replaces this bitmap. scratch must have this
  // bitmap's size. Only blocks that have content or touch a block with content
  // are worked on. The rect forms limit the blocks to those that meet
  // [left, right) × [top, bottom); erode_rect leaves 255 outside that range.
  void dilate(int r, c_bitmap& scratch);
  void dilate_rect(int r, c_bitmap& scratch, int left, int top, int right, int bottom);
  void erode_rect(int r, c_bitmap& scratch, int left, int top, int right, int bottom);
  // This bitmap receives the dilation of source over the blocks of the
  // rectangle (whole blocks of this bitmap there are cleared first). Bitmaps
  // of different sizes throw "error" and change nothing.
  void dilate_from(const c_bitmap& source, int r, int left, int top, int right, int bottom);

  // This bitmap receives the two-valued source with smoothed edges over the
  // rectangle [left, right) × [top, bottom): the shape stays 255, a one-pixel
  // ring around it is ramped along its straight runs, lone ring pixels get 127.
  void antialias_edges(const c_bitmap& source, int left, int top, int right, int bottom);

private:
  // Marks the non-empty blocks of the block range in props.
  void mark_blocks(TileProp& props, int c0, int c1, int r0, int r1) const;
};

// The cell or any of its eight neighbours inside the table is non-zero; false
// for a cell outside the table.
bool tile_prop_any_near(int column, int row, const TileProp& table);

}  // namespace paint
