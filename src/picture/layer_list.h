// The flat layer stack of a picture, index 0 at the bottom. The list owns its
// layers; a folder is a run of it (see layer.h).
#pragma once

#include <string>

#include "base/ptrvector.h"

namespace paint {

class CPicture;
class Layer;
class Pic;

class c_layer_list {
public:
  explicit c_layer_list(Pic* picture);
  c_layer_list(const c_layer_list&) = delete;
  c_layer_list& operator=(const c_layer_list&) = delete;
  // Deletes every layer.
  virtual ~c_layer_list();

  // A new unnamed layer of the picture inserted at index (0 … count).
  Layer* new_layer(int index);

  Layer* find_by_name(const std::string& text);
  Layer* find_name_containing(const std::string& text);
  // "layer" + N (Japanese "レイヤー" + N) with the smallest N that no layer
  // name contains; empty when all up to count + 1 are taken.
  std::string default_layer_name();
  // "group" + N ("グループ" + N) with the smallest N that no layer is named
  // exactly; empty when all up to count + 1 are taken.
  std::string default_folder_name();

  // Walking down from index: the first layer not clipped to the one below
  // (the base of its clipping group); 0 when all are clipped.
  int clip_base_index(int index);
  // Topmost visible layer whose alpha at (x, y) reaches threshold; a clipped
  // layer counts only where its base reaches it too.
  Layer* pick_layer(int x, int y, int threshold);
  // The same honouring enclosing folders' visibility and skipping folders.
  Layer* pick_visible_layer(int x, int y, int threshold);
  // Every layer pick_layer would hit, top first.
  void layers_at_point(int x, int y, int threshold, ptrvector<Layer>& out);

  void check_sizes(int width, int height);

  ptrvector<Layer> layers;  // bottom first; owned
  Pic* picture = nullptr;   // not owned
};

void pic_layers_at_point(CPicture* picture, int x, int y, int threshold,
                         ptrvector<Layer>& out);

}  // namespace paint
