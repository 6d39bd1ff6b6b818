/*
 * Turns one layered picture into linked web pages by walking the product of its layer groups.
 * export_kisekae_to gathers paths, groups and template lines into one c_kisekae_data, then starts
 * export_kisekae_combinations with an empty combination, which goes one group deeper per call. At
 * full depth the random draw comes first, linked layers follow from it, and the picture is
 * recomposed before its image is saved. The layers' visibility is shared by all pages, so each
 * page has to set it anew.
 */
#include "formats/kisekae_export.h"

#include "base/text/html_text.h"
#include "formats/image_export.h"
#include "picture/tree/kisekae_names.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/compose/pic_compose.h"
#include "platform/core/debug.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"

namespace paint {

namespace {

// Only real changes go through the undoable edit, so an export leaves one
// record per layer switched and none for a layer already right.
void set_layer_visible(Pic* picture, Layer* layer, bool visible) {
  // The stored number is compared as on or off, so a layer holding 2 already counts as shown and
  // gets no edit.
  if ((layer->visible != 0) != visible) picture->layer_edit.set_visible(layer, visible ? 1 : 0);
}

// The text before the last ".", or the whole name without one.
std::string remove_file_ext(const std::string& name) {
  // Only the last dot counts: "doll.v2.png" gives "doll.v2", and ".png" gives an empty name.
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

// Groups are held by pointer, so the returned address, which items keep, stays valid while later
// groups are appended. The list order fixes the order of the numbers in output names.
c_kisekae_group* c_kisekae_data::find_or_add_group(const std::string& name, bool add) {
  for (const auto& group : groups)
    if (group->name == name) return group.get();
  if (!add) return nullptr;
  groups.push_back(std::make_unique<c_kisekae_group>());
  groups.back()->name = name;
  return groups.back().get();
}

c_kisekae_random_group* c_kisekae_data::find_or_add_random_group(const std::string& name, bool add) {
  for (const auto& group : random_groups)
    if (group->name == name) return group.get();
  if (!add) return nullptr;
  dputs("random_group " + name);
  random_groups.push_back(std::make_unique<c_kisekae_random_group>());
  random_groups.back()->name = name;
  return random_groups.back().get();
}

// Group order and item indexes both follow the layer stack from the top, so moving a layer can
// change the file names of the pages.
void collect_kisekae_groups(c_kisekae_data& data) {
  Pic* picture = data.picture;
  for (int i = picture->get_layer_count() - 1; i >= 0; i--) {
    Layer* layer = picture->get_layer(i);
    if (const std::string name = kisekae_group_name(layer->name); !name.empty()) {
      c_kisekae_group* group = data.find_or_add_group(name, true);
      auto item = std::make_unique<c_kisekae_layer>();
      item->item_name = kisekae_item_name(layer->name);
      item->group = group;
      item->layer = layer;
      item->index = int(group->items.size());
      group->items.push_back(std::move(item));
    }
    if (const std::string name = kisekae_random_group_name(layer->name); !name.empty())
      data.find_or_add_random_group(name, true)->layers.push_back(layer);
  }
}

void split_kisekae_template(const c_string_list& lines, c_kisekae_data& data) {
  bool in_tail = false;
  for (int i = 0; i < lines.count(); i++) {
    const std::string& line = lines.get(i);
    if (line == "@") {
      in_tail = true;
      continue;
    }
    (in_tail ? data.template_tail : data.template_head).add(line);
  }
}

// With base name "doll" and items of index 0 and 2 this gives "doll_0_2"; without groups, just
// "doll". Pages, images and links all take their names from here and so match.
std::string kisekae_combination_name(const c_kisekae_data& data, const c_kisekae_combination& combination) {
  std::string name = data.base_name;
  for (const c_kisekae_layer* item : combination) name.append("_").append(std::to_string(item->index));
  return name;
}

void pick_random_layers(c_kisekae_data& data, std::vector<Layer*>& shown) {
  for (const auto& group : data.random_groups) {
    const int r = paint::rand();
    const size_t count = group->layers.size();
    for (size_t i = 0; i < count; i++) {
      // With a draw of 7, a group of three shows its layer 1 (7 % 3), and a group of one shows its
      // layer because 7 is odd.
      const bool show = count == 1 ? (r & 1) != 0 : i == size_t(r) % count;
      set_layer_visible(data.picture, group->layers[i], show);
      if (show) shown.push_back(group->layers[i]);
    }
  }
}

bool kisekae_name_is_shown(const std::string& name, const c_kisekae_combination& combination,
                           const std::vector<Layer*>& shown) {
  for (const c_kisekae_layer* item : combination)
    if (item->item_name == name) return true;
  for (const Layer* layer : shown)
    if (kisekae_random_item_name(layer->name) == name) return true;
  return false;
}

// Decides from the combination and the drawn layers, not from visibility flags. It therefore has
// to run after pick_random_layers has filled shown, and the order in which linked layers are
// visited does not matter.
void apply_visibility_links(c_kisekae_data& data, const c_kisekae_combination& combination,
                            const std::vector<Layer*>& shown) {
  Pic* picture = data.picture;
  for (int i = picture->get_layer_count() - 1; i >= 0; i--) {
    Layer* layer = picture->get_layer(i);
    if (layer->name.empty() || (layer->name[0] != '=' && layer->name[0] != '!')) continue;
    const bool named_shown = kisekae_name_is_shown(layer->name.substr(1), combination, shown);
    set_layer_visible(picture, layer, layer->name[0] == '=' ? named_shown : !named_shown);
  }
}

void write_kisekae_group_links(const c_kisekae_data& data, const c_kisekae_combination& combination,
                               const c_kisekae_group& group, c_string_list& lines) {
  // Finds the group's place in the combination. If no item of the group is there, slot stops at
  // the size and the checks below keep it from being used as an index.
  size_t slot = 0;
  while (slot < combination.size() && combination[slot]->group != &group) slot++;
  lines.add("<div>");
  for (const auto& item : group.items) {
    const std::string text = html_escape(item->item_name);
    if (slot < combination.size() && combination[slot] == item.get()) {
      lines.add(text + "<br>");
      continue;
    }
    // Only this group's number changes in the copy: on page "doll_0_2", item 1 of the first group
    // links to "doll_1_2".
    c_kisekae_combination other = combination;
    if (slot < other.size()) other[slot] = item.get();
    lines.add("<a href=\"" + html_escape(kisekae_combination_name(data, other)) + ".html\">" + text + "</a><br>");
  }
  lines.add("</div><br>");
}

void write_kisekae_page(const c_kisekae_data& data, const c_kisekae_combination& combination) {
  const std::string name = kisekae_combination_name(data, combination);
  c_string_list lines;
  for (int i = 0; i < data.template_head.count(); i++) lines.add(data.template_head.get(i));
  lines.add("<img src=\"" + html_escape(name) + ".jpg\" align=\"left\">");
  lines.add("<br><br>");
  for (const auto& group : data.groups) write_kisekae_group_links(data, combination, *group, lines);
  for (int i = 0; i < data.template_tail.count(); i++) lines.add(data.template_tail.get(i));
  lines.save_to_file(data.folder + name + ".html");
}

void export_kisekae_combinations(c_kisekae_data& data, c_kisekae_combination& combination) {
  Pic* picture = data.picture;
  // One item per group is chosen, so the page can be written. A picture without groups gets here
  // at once and yields a single page.
  if (combination.size() == data.groups.size()) {
    std::vector<Layer*> shown;
    pick_random_layers(data, shown);
    apply_visibility_links(data, combination, shown);
    // Has to follow both visibility passes and precede the save, or the image would not match the
    // page's combination.
    recompose_all(picture, 1);
    write_kisekae_page(data, combination);
    // An image that cannot be written is skipped; the pages go on.
    save_picture_image(data.folder + kisekae_combination_name(data, combination) + ".jpg", picture, picture->width,
                       picture->height, 90);
    return;
  }
  // The combination's length picks the next group. Groups of two and three items give six pages,
  // from _0_0, _0_1, _0_2 up to _1_2.
  const c_kisekae_group& group = *data.groups[combination.size()];
  for (const auto& item : group.items) {
    combination.push_back(item.get());
    // Hide the others first, so the picture never shows two items of a group.
    for (const auto& other : group.items)
      if (other != item) set_layer_visible(picture, other->layer, false);
    set_layer_visible(picture, item->layer, true);
    export_kisekae_combinations(data, combination);
    combination.pop_back();
  }
}

void export_kisekae_to(Pic* picture, const std::string& chosen_file) {
  if (!picture) return;
  c_kisekae_data data;
  data.picture = picture;
  data.folder = ExtractFilePath(chosen_file);
  data.base_name = remove_file_ext(ExtractFileName(chosen_file));
  collect_kisekae_groups(data);
  const std::string template_file = get_kv_dir() + "/config/kisekae.html";
  // Without a template file the head and tail stay empty, and a page holds just the generated
  // lines.
  if (FileExists(template_file)) {
    c_string_list lines;
    lines.load_from_file(template_file);
    split_kisekae_template(lines, data);
  }
  c_kisekae_combination combination;
  export_kisekae_combinations(data, combination);
}

}  // namespace paint
