/*
 * Owns a picture's layers in one list, proposes default names and finds the layers under a canvas
 * point. The pickers scan from the top index down and share one hit test, which looks up the base
 * of a clipped layer; they differ in how visibility is judged and in whether folders count. An
 * index or base found here holds only until the list changes.
 */
#include "picture/layer_list.h"

#include <memory>

#include "picture/cpicture.h"
#include "picture/layer.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"

namespace paint {

c_layer_list::c_layer_list(Pic* picture) : picture(picture) {}

c_layer_list::~c_layer_list() {
  for (int i = 0; i < layers.size(); i++) delete layers[i];
  layers.resize(0);
}

Layer* c_layer_list::new_layer(int index) {
  // The smart pointer frees the layer if the insert throws; it lets go only after the list has
  // taken the layer.
  std::unique_ptr<Layer> layer(new Layer(picture));
  layers.insert(index, layer.get());  // an index outside 0 … count throws
  return layer.release();
}

Layer* c_layer_list::find_by_name(const std::string& text) {
  for (int i = 0; i < layers.size(); i++)
    if (layers[i]->name == text) return layers[i];
  return nullptr;
}

Layer* c_layer_list::find_name_containing(const std::string& text) {
  for (int i = 0; i < layers.size(); i++)
    if (layers[i]->name.find(text) != std::string::npos) return layers[i];
  return nullptr;
}

std::string c_layer_list::default_layer_name() {
  // A name that merely contains the candidate blocks it too ("my layer12"
  // holds "layer1"), so a copy's name never repeats a default one.
  const char* stem = ui_language_english() ? "layer" : "レイヤー";
  // One name can block several numbers: a lone layer called "layer1 layer2" blocks both candidates
  // tried, and the result is empty.
  for (int n = 1; n <= layers.size() + 1; n++) {
    std::string candidate = stem + std::to_string(n);
    if (!find_name_containing(candidate)) return candidate;
  }
  return "";
}

std::string c_layer_list::default_folder_name() {
  const char* stem = ui_language_english() ? "group" : "グループ";
  // Names are compared whole, so a layer blocks at most one number and count + 1 tries are enough
  // to find a free one.
  for (int n = 1; n <= layers.size() + 1; n++) {
    std::string candidate = stem + std::to_string(n);
    if (!find_by_name(candidate)) return candidate;
  }
  return "";
}

int c_layer_list::clip_base_index(int index) {
  // With layers 1 and 2 clipped and layer 0 not, index 2 gives 0; an unclipped layer gives its own
  // index.
  for (int i = index; i >= 0; i--)
    if (!layers[i]->group_prev) return i;
  return 0;
}

namespace {

int alpha_at(Layer* layer, int x, int y) {
  unsigned char px[4];
  layer->get_pixel(px, x, y);
  return px[3];
}

// The hit rule shared by the pickers: the layer must reach the threshold, and a
// clipped layer only where its base does too. `shows` says whether a layer
// counts as visible.
template <class Shows>
bool is_hit(c_layer_list& list, int index, int x, int y, int threshold, Shows shows) {
  Layer* layer = list.layers[index];
  if (!shows(layer) || layer->effective_opacity == 0) return false;
  // An unclipped layer is its own base and skips the second test, as does layer 0 even when it is
  // clipped.
  int base = list.clip_base_index(index);
  if (base != index) {
    Layer* b = list.layers[base];
    if (!shows(b) || b->effective_opacity == 0 || alpha_at(b, x, y) < threshold) return false;
  }
  return alpha_at(layer, x, y) >= threshold;
}

bool own_visibility(Layer* layer) { return layer->visible != 0; }
bool tree_visibility(Layer* layer) { return layer->is_visible_in_tree(); }

}  // namespace

Layer* c_layer_list::pick_layer(int x, int y, int threshold) {
  for (int i = layers.size() - 1; i >= 0; i--)
    if (is_hit(*this, i, x, y, threshold, own_visibility)) return layers[i];
  return nullptr;
}

Layer* c_layer_list::pick_visible_layer(int x, int y, int threshold) {
  for (int i = layers.size() - 1; i >= 0; i--) {
    // A folder is not returned itself but still counts as the base of a layer clipped to it.
    if (layers[i]->is_folder()) continue;
    if (is_hit(*this, i, x, y, threshold, tree_visibility)) return layers[i];
  }
  return nullptr;
}

void c_layer_list::layers_at_point(int x, int y, int threshold, ptrvector<Layer>& out) {
  // Hits are appended; what out already holds stays.
  for (int i = layers.size() - 1; i >= 0; i--)
    if (is_hit(*this, i, x, y, threshold, own_visibility)) out.push_back(layers[i]);
}

void c_layer_list::check_sizes(int width, int height) {
  for (int i = 0; i < layers.size(); i++) layers[i]->check_size(width, height);
}

void pic_layers_at_point(CPicture* picture, int x, int y, int threshold, ptrvector<Layer>& out) {
  if (picture && picture->layers) picture->layers->layers_at_point(x, y, threshold, out);
}

}  // namespace paint
