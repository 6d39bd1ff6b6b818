// The layer name and channel name dialogs: each offers the current name and
// keeps the entered one for the caller, which renames with undo.
#pragma once

#include <string>

#include "sgui/dialogs/gene_form.h"

namespace paint {
class AlphaChannel;
class Layer;
}  // namespace paint

namespace sgui {

class c_layer_option_form : public c_gene_form {
public:
  c_layer_option_form() : c_gene_form("layer_option_dialog") {}
  // 2 without a layer; on 1 the entered name is in name.
  int run(paint::Layer* layer);
  std::string name;
};

class c_channel_option_form : public c_gene_form {
public:
  c_channel_option_form() : c_gene_form("channel_option_form") {}
  // 2 without a channel; on 1 the entered name is in name.
  int run(paint::AlphaChannel* channel);
  std::string name;
};

}  // namespace sgui
