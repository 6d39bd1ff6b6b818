// Pictures for the layer-row tests and the widgets demo: the services a
// picture needs, and a picture built from a list of layer names.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/services.h"
#include "brush/ports/app_listener.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "raster/tiles/services.h"

namespace kvtest {

// Adds what pictures and the application listeners need to the services.
inline void add_picture_services(paint::c_services& services) {
  paint::add_raster_services(services);
  services.add(std::make_unique<paint::c_mode_flags>());
  services.add(std::make_unique<paint::c_app_listeners>());
}

// Throws unless the folders of a bottom-first name list nest: the picture
// keeps a folder's layers below the folder layer and its end below them, so
// read bottom first every "]" comes before the "[" or "{" that it closes. A
// list the other way round gives layers a negative folder depth, which no
// picture of the program has (the layer list parks such rows out of sight).
inline void check_folder_nesting(const std::vector<std::string>& names) {
  int open_ends = 0;
  for (const std::string& n : names) {
    if (n == "]") {
      ++open_ends;
    } else if (!n.empty() && (n[0] == '[' || n[0] == '{')) {
      if (open_ends == 0) throw std::invalid_argument("folder \"" + n + "\" has no \"]\" below it");
      --open_ends;
    }
  }
  if (open_ends != 0) throw std::invalid_argument("a \"]\" has no folder above it");
}

// A w x h picture with layers given bottom first: "]" ends a folder, "[name"
// above it opens that folder (its folder layer is named after the rest),
// "{name" is the same folder closed; the layers between are inside. The
// bottom layer is current. Lists whose folders do not nest are refused
// (check_folder_nesting).
inline std::unique_ptr<paint::Pic> build_pic(int w, int h, const std::vector<std::string>& names) {
  check_folder_nesting(names);
  auto pic = std::make_unique<paint::Pic>(paint::get_tile_mgr(), w, h);
  for (const std::string& n : names) {
    paint::Layer* layer = pic->layers->new_layer(pic->get_layer_count());
    if (n == "]") {
      layer->name = paint::folder_end_name;
      layer->kind = paint::layer_kind_folder_end;
    } else if (n[0] == '[' || n[0] == '{') {
      layer->name = n.substr(1);
      layer->kind = n[0] == '[' ? paint::layer_kind_open_folder : paint::layer_kind_closed_folder;
    } else {
      layer->name = n;
    }
  }
  pic->rebuild_layer_tree();
  pic->current_layer = pic->get_layer(0);
  return pic;
}

}  // namespace kvtest
