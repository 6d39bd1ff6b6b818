// Pictures for the layer-row tests and the widgets demo: the services a
// picture needs, and a picture built from a list of layer names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/services.h"
#include "brush/app_listener.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "raster/services.h"

namespace kvtest {

// Adds what pictures and the application listeners need to the services.
inline void add_picture_services(paint::c_services& services) {
  paint::add_raster_services(services);
  services.add(std::make_unique<paint::c_mode_flags>());
  services.add(std::make_unique<paint::c_app_listeners>());
}

// A w x h picture with layers given bottom first: "[name" opens a folder
// (its folder layer is named after the rest), "{name" is the same folder
// closed, "]" ends the innermost folder. The bottom layer is current.
inline std::unique_ptr<paint::Pic> build_pic(int w, int h, const std::vector<std::string>& names) {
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
