// The dress-up export: one layered picture becomes a set of linked web pages,
// one per combination of alternative layers. Layers named "item@group" are
// the alternatives of a group (one shown at a time), "item|group" layers are
// drawn at random on every page, and "=item" / "!item" layers follow or
// oppose an item (dress-up names: picture/tree/kisekae_names.h).
//
// For each combination, counted with the first group as the most significant
// digit, the export writes <base>_<i>_<j>….jpg (the composite at canvas size)
// and <base>_<i>_<j>….html: the template's head, the image with one block of
// links per group, the template's tail. The template is program folder +
// "/config/kisekae.html", split at its "@" line.
//
// Every visibility change is an undoable layer edit, made only where the
// visibility changes; at the end the picture shows the last combination.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/text/string_list.h"

namespace paint {

class Layer;
class Pic;
class c_kisekae_group;

class c_kisekae_layer {
public:
  virtual ~c_kisekae_layer() = default;
  std::string item_name;
  c_kisekae_group* group = nullptr;
  Layer* layer = nullptr;  // not owned
  int index = 0;           // in the group, in the order met
};

class c_kisekae_group {
public:
  virtual ~c_kisekae_group() = default;
  std::string name;
  std::vector<std::unique_ptr<c_kisekae_layer>> items;
};

class c_kisekae_random_group {
public:
  virtual ~c_kisekae_random_group() = default;
  std::string name;
  std::vector<Layer*> layers;  // not owned, in the order met
};

// One item of each group, in group order.
using c_kisekae_combination = std::vector<c_kisekae_layer*>;

class c_kisekae_data {
public:
  virtual ~c_kisekae_data() = default;

  // The first group named exactly so; with add, appended when missing (else
  // null).
  c_kisekae_group* find_or_add_group(const std::string& name, bool add);
  c_kisekae_random_group* find_or_add_random_group(const std::string& name, bool add);

  c_string_list template_head;  // the template's lines before its "@" line
  c_string_list template_tail;  // and after it
  std::vector<std::unique_ptr<c_kisekae_group>> groups;
  std::vector<std::unique_ptr<c_kisekae_random_group>> random_groups;
  Pic* picture = nullptr;  // not owned
  std::string folder;      // the output folder, ending in "/"
  std::string base_name;   // the chosen file name without its extension
};

// The whole export to the folder and base name of the chosen file (its
// extension plays no part). A page that cannot be written raises the string
// list's file error; the files written before stay.
void export_kisekae_to(Pic* picture, const std::string& chosen_file);

// The groups and random groups of the picture's layer names, walked from the
// top layer down.
void collect_kisekae_groups(c_kisekae_data& data);
// Splits the template's lines: those before the first line that is exactly
// "@" form the head, the rest the tail; every "@" line is dropped.
void split_kisekae_template(const c_string_list& lines, c_kisekae_data& data);
// base name + "_" + each item's index.
std::string kisekae_combination_name(const c_kisekae_data& data, const c_kisekae_combination& combination);
// Every combination that extends this one: its visibility, its page and image.
void export_kisekae_combinations(c_kisekae_data& data, c_kisekae_combination& combination);
// One draw of paint::rand per random group: a one-layer group shows its layer
// on an odd number, a larger one shows the layer at the number modulo its
// size and hides the others. The shown layers are appended.
void pick_random_layers(c_kisekae_data& data, std::vector<Layer*>& shown);
// Every "=name" layer visible exactly when the name is shown, every "!name"
// layer exactly when it is not.
void apply_visibility_links(c_kisekae_data& data, const c_kisekae_combination& combination,
                            const std::vector<Layer*>& shown);
// The name is an item of the combination or the random item name of a shown
// random layer.
bool kisekae_name_is_shown(const std::string& name, const c_kisekae_combination& combination,
                           const std::vector<Layer*>& shown);
// folder + combination name + ".html": head, generated lines, tail.
void write_kisekae_page(const c_kisekae_data& data, const c_kisekae_combination& combination);
// One group's "<div>" block: the chosen item as text, every other one as a
// link to the combination that differs only in this group.
void write_kisekae_group_links(const c_kisekae_data& data, const c_kisekae_combination& combination,
                               const c_kisekae_group& group, c_string_list& lines);

}  // namespace paint
