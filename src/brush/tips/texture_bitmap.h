// Brush textures: repeating grey images that modulate a dab.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace paint {

class c_dib24;
template <class T> class c_bitmap;

// The smallest power of two b ≥ n (b < 29999) minus 1, or 0 when there is none.
uint32_t pow2_mask(int n);

// An n × n image tiled from the top-left of the given one (row y = image row
// y mod height, columns wrapping at the row's end).
std::unique_ptr<c_dib24> tile_to_square_dib(const c_dib24& image, int n);

// One texture file of the program's texture folder.
class c_texture_bitmap {
public:
  c_texture_bitmap(std::string name, std::string path, std::string folder);
  virtual ~c_texture_bitmap();

  // Reads the image into both planes, sets the masks and makes the 48 × 48
  // thumbnail when there is none; nothing when the file does not exist.
  void load();
  c_dib24* get_thumbnail();

  std::string name;
  std::string path;
  std::string folder;
  uint32_t width_mask = 0;
  uint32_t height_mask = 0;
  bool pow2 = true;
  std::unique_ptr<c_bitmap<unsigned char>> inverted;  // 255 − blue
  std::unique_ptr<c_bitmap<unsigned char>> plain;     // blue
  std::unique_ptr<c_dib24> thumbnail;
};

}  // namespace paint
