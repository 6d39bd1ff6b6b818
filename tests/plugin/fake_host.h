// A program for the plug-in's tests: a host-function table over a small
// in-memory model (pictures, a layer list with folders, masks and 24-bit
// previews, commands with states, integer settings, two colour slots, blend
// modes). It answers as the program's host functions do, and records what it
// was asked to do. One is current at a time.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plugin_host/plugin_interface.h"

namespace kvtest {

class fake_host {
public:
  struct layer {
    int id = -1;
    int pic = -1;
    std::string name;
    int state = 0;  // 0 layer, 1 open folder, 2 closed folder, 3 folder end
    int opacity = 255;
    int visible = 1;
    int has_mask = 0;
    int parent = -1;
    int blend = 0;
    int group_prev = 0, preserve = 0;
    // Bottom-up B, G, R rows; empty for no preview.
    int preview_w = 0, preview_h = 0, preview_stride = 0;
    std::vector<uint8_t> preview, mask_preview;
  };
  struct picture {
    int id = -1;
    std::string name;
    std::vector<int> layers;  // index 0 is the bottom of the stack
    int current = -1, sub_current = -1;
  };
  struct blend_mode {
    int key;
    std::string name;
  };

  fake_host() {
    current() = this;
    fill(block);
    blend_modes = {{key("norm"), "通常"}, {key("mul "), "乗算"}, {key("scrn"), "スクリーン"}};
  }
  ~fake_host() {
    if (current() == this) current() = nullptr;
  }
  fake_host(const fake_host&) = delete;
  fake_host& operator=(const fake_host&) = delete;

  static fake_host*& current() {
    static fake_host* host = nullptr;
    return host;
  }
  static int key(const char* four) {
    int k;
    std::memcpy(&k, four, 4);
    return k;
  }

  int add_picture(const std::string& name) {
    picture p;
    p.id = next_id++;
    p.name = name;
    pictures[p.id] = p;
    return p.id;
  }
  // Puts a layer on top of the stack (inside folder, when given: just below
  // the folder entry, above its other children).
  int add_layer(int pic, const std::string& name, int folder = -1) {
    layer l;
    l.id = next_id++;
    l.pic = pic;
    l.name = name;
    l.parent = folder;
    layers[l.id] = l;
    insert(pic, l.id, folder);
    return l.id;
  }
  // A folder and its end marker; closed: state 2.
  int add_folder(int pic, const std::string& name, bool closed = false, int folder = -1) {
    const int end = add_layer(pic, "</Layer group>", folder);
    layers[end].state = 3;
    const int id = add_layer(pic, name, folder);
    layers[id].state = closed ? 2 : 1;
    layers[end].parent = id;
    return id;
  }
  void set_preview(int id, int w, int h, std::vector<uint8_t> rows, int stride = -1, bool mask = false) {
    layer& l = layers[id];
    l.preview_w = w, l.preview_h = h;
    l.preview_stride = stride < 0 ? (w * 3 + 3) & ~3 : stride;
    (mask ? l.mask_preview : l.preview) = std::move(rows);
  }

  plugin_interface block{};
  std::map<int, picture> pictures;
  std::map<int, layer> layers;
  std::map<int, std::pair<int, int>> commands;  // (enabled, checked) by id less 0x8000
  std::vector<int> executed;
  std::map<std::string, int> config;
  plugin_rgb colors[2] = {{0, 0, 0}, {255, 255, 255}};
  int current_slot = 0;
  int active_pic = -1;
  int pixel_format = 1;
  std::vector<blend_mode> blend_modes;  // the program's modes, in order
  std::string folder = "/kv";
  plugin_hwnd main_window = nullptr;
  int popup_forms = 0;
  int hide_popups_calls = 0;
  std::vector<std::string> calls;  // setters, in order

private:
  void insert(int pic, int id, int folder) {
    std::vector<int>& list = pictures[pic].layers;
    if (folder < 0) {
      list.push_back(id);
      return;
    }
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == folder) {
        list.insert(list.begin() + long(i), id);
        return;
      }
  }
  static layer* find_layer(int id) {
    auto& m = current()->layers;
    auto it = m.find(id);
    return it == m.end() ? nullptr : &it->second;
  }
  static picture* find_pic(int id) {
    auto& m = current()->pictures;
    auto it = m.find(id);
    return it == m.end() ? nullptr : &it->second;
  }
  static void copy(char* out, int size, const std::string& text) {
    if (!out || size <= 0) return;
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
  }

  static void fill(plugin_interface& b) {
    b.host_set_config_int = [](const char* k, int v) { current()->config[k] = v; };
    b.host_get_config_int = [](const char* k, int d) {
      auto& c = current()->config;
      auto it = c.find(k);
      return it == c.end() ? d : it->second;
    };
    b.host_exec_command = [](int id) { current()->executed.push_back(id); };
    b.host_get_command_state = [](int id, int* out) {
      if (!out) return;
      auto& c = current()->commands;
      auto it = c.find(id);
      out[0] = it == c.end() ? 0 : it->second.first;
      out[1] = it == c.end() ? 0 : it->second.second;
    };
    b.host_set_color = [](int slot, uint32_t rgb) {
      if (slot == 0 || slot == 1)
        current()->colors[slot] = plugin_rgb{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)};
    };
    b.host_get_color = [](plugin_rgb* out, int slot) {
      if (out) *out = current()->colors[slot & 1];
      return out;
    };
    b.host_set_color_state = [](int kind, int value) {
      if (kind == 1 && (value == 0 || value == 1)) current()->current_slot = value;
    };
    b.host_get_state = [](int kind, int d) {
      if (kind == 1) return current()->current_slot;
      if (kind == 5) return current()->active_pic;
      return d;
    };
    b.host_get_folder = [](int kind, char* out, int size) {
      copy(out, size, "");
      if (kind == 3) copy(out, size, current()->folder);
    };
    b.host_is_pic_id_valid = [](int id) { return find_pic(id) ? 1 : 0; };
    b.host_is_layer_id_valid = [](int id) { return find_layer(id) ? 1 : 0; };
    b.host_get_pic_info = [](int id, plugin_pic_info* out) {
      picture* p = find_pic(id);
      if (!p || !out) return 0;
      copy(out->name, 512, p->name);
      out->layer_count = int(p->layers.size());
      return 1;
    };
    b.host_get_layer_info = [](int id, plugin_layer_info* out) {
      layer* l = find_layer(id);
      if (!l || !out) return 0;
      copy(out->name, 512, l->name);
      out->folder_state = l->state;
      out->opacity = l->opacity;
      out->visible = uint8_t(l->visible);
      out->has_mask = uint8_t(l->has_mask);
      return 1;
    };
    b.host_get_layer_id = [](int pic, int index) {
      picture* p = find_pic(pic);
      return p && index >= 0 && index < int(p->layers.size()) ? p->layers[size_t(index)] : -1;
    };
    b.host_get_current_layer_id = [](int pic) {
      picture* p = find_pic(pic);
      return p ? p->current : -1;
    };
    b.host_set_current_layer = [](int pic, int id) {
      if (picture* p = find_pic(pic); p && find_layer(id)) p->current = id;
    };
    b.host_get_sub_current_layer_id = [](int pic) {
      picture* p = find_pic(pic);
      return p ? p->sub_current : -1;
    };
    b.host_set_sub_current_layer = [](int pic, int id) {
      if (picture* p = find_pic(pic)) p->sub_current = find_layer(id) ? id : -1;
    };
    b.host_get_pixel_format = [](int) { return current()->pixel_format; };
    b.host_get_layer_pic_id = [](int id) {
      layer* l = find_layer(id);
      return l ? l->pic : -1;
    };
    b.host_get_layer_param = [](int id, int bit) {
      layer* l = find_layer(id);
      if (!l) return 0;
      switch (bit) {
        case 1: return l->visible;
        case 2: return l->opacity;
        case 4: return l->blend;
        case 8: return l->group_prev;
        case 32: return l->preserve;
        case 64: return l->state;
        default: return 0;
      }
    };
    b.host_set_layer_param = [](int id, int bit, int value) {
      current()->calls.push_back("set_layer_param " + std::to_string(id) + " " + std::to_string(bit) + " " +
                                 std::to_string(value));
      layer* l = find_layer(id);
      if (!l) return;
      if (bit == 1) l->visible = value != 0;
      if (bit == 2) l->opacity = value;
      if (bit == 4) l->blend = value;
    };
    b.host_get_blend_mode_count = [](int) { return int(current()->blend_modes.size()); };
    b.host_get_blend_mode_key = [](int, int index) {
      auto& m = current()->blend_modes;
      return index >= 0 && index < int(m.size()) ? m[size_t(index)].key : -1;
    };
    b.host_get_blend_mode_name = [](int, int key, char* out, int size) {
      for (const blend_mode& m : current()->blend_modes)
        if (m.key == key) return copy(out, size, m.name);
      copy(out, size, key == fake_host::key("pass") ? "通過" : "?");
    };
    b.host_get_layer_bitmap = [](int id, plugin_bitmap_desc* out) {
      layer* l = find_layer(id);
      if (!l || !out) return;
      if (l->preview.empty()) {
        out->bits = nullptr, out->width = out->height = 0;
        return;
      }
      *out = plugin_bitmap_desc{l->preview.data(), l->preview_w, l->preview_h, l->preview_stride};
    };
    b.host_get_mask_bitmap = [](int id, plugin_bitmap_desc* out) {
      layer* l = find_layer(id);
      if (!out) return;
      if (!l || l->mask_preview.empty()) {
        out->bits = nullptr, out->width = out->height = 0;
        return;
      }
      *out = plugin_bitmap_desc{l->mask_preview.data(), l->preview_w, l->preview_h, l->preview_stride};
    };
    b.host_get_folder_end_id = [](int id) {
      for (auto& [other, l] : current()->layers)
        if (l.state == 3 && l.parent == id) return other;
      return -1;
    };
    b.host_get_parent_folder_id = [](int id) {
      layer* l = find_layer(id);
      return l && l->state != 3 ? l->parent : -1;
    };
    b.host_create_popup_form = [](void*) { ++current()->popup_forms; };
    b.host_hide_popups = [] { ++current()->hide_popups_calls; };
    b.host_get_main_window = [] { return current()->main_window; };
  }

  int next_id = 0;
};

}  // namespace kvtest
