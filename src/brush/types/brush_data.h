// The brush engine's per-stroke pixel stores, made once with the engine's
// capacity (trunc(1.5 × the maximum brush size)) and reused for every dab.
//
// c_brush_data turns the current tip into the coverage of one dab (opacity,
// selection, texture, antialiasing) and, for the texture effect "layer
// opacity", a per-pixel alpha floor.
//
// c_brush_color_data is the paint the brush carries in the mixing modes: a
// brush-sized buffer of colours that picks up the canvas, is refilled by the
// drawing colour and is read by the pixel kernels instead of a single colour.
// It has two planes of four 16-bit values per element: the carried paint (B, G,
// R, alpha) and the canvas pixel seen last (B, G, R, alpha, or the stroke serial
// in the fourth value). A window of the brush's size sits in the middle of the
// planes; element (x, y) of the window is the paint under dab pixel (x, y), so
// the paint moves with the brush.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace paint {

class BrushBitmap;
class CPicture;
class c_brush;
class c_brush_host;
struct kernel_row;

class c_brush_data {
public:
  explicit c_brush_data(int capacity);
  virtual ~c_brush_data();
  c_brush_data(const c_brush_data&) = delete;
  c_brush_data& operator=(const c_brush_data&) = delete;

  // Fills the coverage plane for a dab whose top-left pixel is canvas (x, y),
  // with opacity c (0 … 256); use_selection when the picture has a selection.
  void render_dab(const BrushBitmap* tip, CPicture* picture, int x, int y, uint32_t c, const c_brush* brush,
                  bool use_selection);

  const BrushBitmap* tip = nullptr;    // the last tip rendered; not owned
  std::unique_ptr<BrushBitmap> coverage;  // rows and columns 0 … size − 1 hold the dab
  std::unique_ptr<BrushBitmap> floor;     // written only for the texture effect "layer opacity"
  int32_t floor_mode = -1;  // the brush's texture effect when the last dab made a floor, else −1
};

// Where the floor of the row is below the pixel's alpha and the pixel is
// covered: alpha = max(floor, alpha − coverage).
void apply_alpha_floor(kernel_row& row);

class c_brush_color_data {
public:
  explicit c_brush_color_data(int capacity);
  virtual ~c_brush_color_data();
  c_brush_color_data(const c_brush_color_data&) = delete;
  c_brush_color_data& operator=(const c_brush_color_data&) = delete;

  // Centres a window of n × n elements (n kept within the capacity).
  void set_window(int n);
  uint16_t* element(int x, int y) { return window1 + y * stride + 4 * x; }
  uint16_t* second_element(int x, int y) { return window2 + y * stride + 4 * x; }

  // Start of a stroke in mix mode 2: fills the window with the colour unless
  // colour and brush size are those of the last preparation (the paint of the
  // previous stroke stays).
  void prepare(const c_brush* brush, uint16_t r, uint16_t g, uint16_t b);
  // Start of a stroke in mix mode 5: the paint picks up the canvas under a dab
  // centred at (x, y), then is refilled toward the colour.
  void pick_up(c_brush_host& engine, double x, double y, const c_brush* brush, uint16_t r, uint16_t g, uint16_t b);
  // Per dab row in mix mode 2: the paint takes up the canvas under it, then the
  // colour supplies it and the canvas pixel seen is remembered.
  void mix_row(kernel_row& row, const c_brush* brush);
  void supply_row(kernel_row& row, const c_brush* brush);
  void idle() {}

  std::vector<uint16_t> plane1, plane2;  // 4 × capacity elements wide, capacity rows
  uint16_t* window1 = nullptr;
  uint16_t* window2 = nullptr;
  int32_t window_size = 0;
  int32_t capacity_x = 0, capacity_y = 0;
  int32_t stride = 0;  // 4 × capacity
  uint16_t stroke_serial = 0;
  uint16_t last_color[3] = {1, 0, 0};  // R, G, B: the first preparation always fills
  bool filled = false;
  double last_size = 0.0;

private:
  // Whether element (x, y) of the window lies inside the planes.
  bool inside(int x, int y) const;
};

}  // namespace paint
