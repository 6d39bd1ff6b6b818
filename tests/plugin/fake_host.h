// A program for the plug-in's tests: a host-function table over a small
// in-memory model (pictures, a layer list with folders, masks and 24-bit
// previews, commands with states, integer settings, two colour slots with
// their colour states, blend modes). It answers as the program's host
// functions do, and records what it was asked to do. With events on it also
// tells the plug-in of each change before the setter returns, as the program
// does. One is current at a time.
#pragma once

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plugin_host/plugin_interface.h"

namespace kvtest {

// The table's functions capture nothing and find their model through current(), so a host must be
// alive whenever the plug-in calls one. Setters log the call first, then check it, change the
// model and tell the plug-in last, so a callback that reads the model back sees the new state.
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
    // The enclosing folder's id, −1 at the top level. For an end marker it is the folder that the
    // marker closes.
    int parent = -1;
    int blend = 0;
    int group_prev = 0, preserve = 0;
    int info_fails = 0;  // host_get_layer_info answers 0 for it
    // Bottom-up B, G, R rows; empty for no preview.
    int preview_w = 0, preview_h = 0, preview_stride = 0;
    // Both share the one width, height and stride above, so a layer's two previews must have the
    // same dimensions.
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
  // Clears the pointer only while it still names this host, so destroying an older host does not
  // detach a newer one.
  ~fake_host() {
    if (current() == this) current() = nullptr;
  }
  // current() names one object; a copy would be a second model that the table's functions do not
  // reach.
  fake_host(const fake_host&) = delete;
  fake_host& operator=(const fake_host&) = delete;

  // The static inside an inline function is one pointer for the whole program, and returning a
  // reference lets the constructor and destructor assign it.
  static fake_host*& current() {
    static fake_host* host = nullptr;
    return host;
  }
  // Copies four bytes in memory order, so the string needs at least four characters: "mul " is
  // padded with a space. On a little-endian machine "norm" becomes 0x6D726F6E.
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
    // The folder must be in this picture's list. Otherwise the layer exists in the map but is
    // placed in no list.
    insert(pic, l.id, folder);
    return l.id;
  }
  // A folder and its end marker; closed: state 2.
  int add_folder(int pic, const std::string& name, bool closed = false, int folder = -1) {
    // The end marker goes in first, so it lies below its folder. In a new picture with id 0 the
    // marker is 1 and the folder 2, giving [1, 2]; a layer 3 added inside makes it [1, 3, 2].
    const int end = add_layer(pic, "</Layer group>", folder);
    layers[end].state = 3;
    const int id = add_layer(pic, name, folder);
    layers[id].state = closed ? 2 : 1;
    // Has to wait until the folder's id is known. It replaces the outer folder that add_layer
    // stored as the marker's parent.
    layers[end].parent = id;
    return id;
  }
  void set_preview(int id, int w, int h, std::vector<uint8_t> rows, int stride = -1, bool mask = false) {
    // The id must belong to an existing layer, since indexing the map with a new one would add a
    // blank entry.
    layer& l = layers[id];
    l.preview_w = w, l.preview_h = h;
    // A negative stride means rows padded to a multiple of 4 bytes: for w = 5, 15 bytes become (15
    // + 3) & ~3 = 16.
    l.preview_stride = stride < 0 ? (w * 3 + 3) & ~3 : stride;
    (mask ? l.mask_preview : l.preview) = std::move(rows);
  }

  // Starts zeroed, so entries nobody has set are null, which tell() checks. Tests may replace or
  // clear single functions after construction.
  plugin_interface block{};
  std::map<int, picture> pictures;
  std::map<int, layer> layers;
  std::map<int, std::pair<int, int>> commands;  // (enabled, checked) by id less 0x8000
  std::vector<int> executed;
  std::map<std::string, int> config;
  plugin_rgb colors[2] = {{0, 0, 0}, {255, 255, 255}};
  int hsv[2][3] = {{0, 0, 0}, {0, 0, 255}};
  int current_slot = 0;
  int mask_grey = 255;     // state 0
  int transparent = 0;     // state 2; command 0x1050 toggles it
  int paint_on_mask = 0;   // state 4; command 0x570 toggles it
  int dress_up = 0;        // state 6
  // Acting as the program: commands 0x1050 and 0x570 take effect, and the
  // plug-in hears of every change through its entries.
  bool events = false;
  int active_pic = -1;
  int pixel_format = 1;
  std::vector<blend_mode> blend_modes;  // the program's modes, in order
  std::string folder = "/kv";
  plugin_hwnd main_window = nullptr;
  int popup_forms = 0;
  int hide_popups_calls = 0;
  int invalidations = 0;  // repaint requests of the tests' panel windows
  std::vector<std::string> calls;  // setters and actions, in order

private:
  void insert(int pic, int id, int folder) {
    std::vector<int>& list = pictures[pic].layers;
    if (folder < 0) {
      list.push_back(id);
      return;
    }
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == folder) {
        // Takes the folder's own index and pushes the folder up by one, so the newcomer ends up
        // directly below it.
        list.insert(list.begin() + long(i), id);
        return;
      }
  }
  // Null for an unknown id. The pointer goes into the map's node and stays valid when other layers
  // are added.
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
  // Builds the name followed by the numbers, separated by spaces: log("set_color", {0, 255})
  // records "set_color 0 255".
  static void log(const std::string& what, std::initializer_list<int> args) {
    std::string line = what;
    for (int a : args) {
      line += ' ';
      line += std::to_string(a);
    }
    current()->calls.push_back(line);
  }
  // Calls the plug-in's entry when events are on and it has one.
  template <auto entry, class... A>
  static void tell(A... args) {
    // The entry is a member pointer given at compile time, so one function serves callbacks of any
    // signature. The call is synchronous, and the plug-in may call back into the host during it.
    fake_host* h = current();
    if (h->events && h->block.*entry) (h->block.*entry)(args...);
  }
  static int index_of(const picture& p, int id) {
    for (size_t i = 0; i < p.layers.size(); ++i)
      if (p.layers[i] == id) return int(i);
    return -1;
  }
  // The run of indexes a layer takes: a folder from its end marker up to
  // itself, a layer just itself.
  static std::pair<int, int> run_of(const picture& p, int id) {
    const int top = index_of(p, id);
    layer* l = find_layer(id);
    if (!l || (l->state != 1 && l->state != 2)) return {top, top};
    // Walks down to the marker whose parent is this folder, so end markers of nested folders are
    // passed over. For [1, 3, 2] with folder 2 and marker 1 the run is {0, 2}.
    for (int i = top - 1; i >= 0; --i) {
      layer* e = find_layer(p.layers[size_t(i)]);
      if (e && e->state == 3 && e->parent == id) return {i, top};
    }
    return {top, top};
  }
  // Moves a layer (a folder with its contents) to index `at` of the list as
  // it stands without it, into `parent`. A folder never goes into itself.
  static void move(int id, int target, bool above) {
    layer* l = find_layer(id);
    layer* t = find_layer(target);
    if (!l || !t || l->pic != t->pic || id == target) return;
    picture& p = *find_pic(l->pic);
    const auto [low, high] = run_of(p, id);
    const int target_index = index_of(p, target);
    // The target lies within the run being moved, that is, inside the folder itself, so nothing
    // changes.
    if (target_index >= low && target_index <= high) return;
    int parent = t->parent;
    if (!above && (t->state == 1 || t->state == 2)) parent = target;  // onto a folder: its top inside
    if (t->state == 3) {  // below an end marker is outside its folder, above it inside
      layer* f = find_layer(t->parent);
      parent = above ? t->parent : (f ? f->parent : -1);
    }
    // Copied before the erase, which would otherwise lose the ids.
    std::vector<int> moved(p.layers.begin() + low, p.layers.begin() + high + 1);
    p.layers.erase(p.layers.begin() + low, p.layers.begin() + high + 1);
    // Looked up again because the erase may have shifted the target. Moving 4 above 6 in [4, 5, 6]
    // leaves [5, 6], so the place is 1 + 1 = 2 and the result [5, 6, 4].
    const int at = index_of(p, target) + (above ? 1 : 0);
    p.layers.insert(p.layers.begin() + at, moved.begin(), moved.end());
    // Just the moved entry changes parent; a folder's contents and its end marker still refer to
    // the folder.
    l->parent = parent;
    tell<&plugin_interface::plugin_on_layer_moved>(l->pic);
  }
  static void copy(char* out, int size, const std::string& text) {
    if (!out || size <= 0) return;
    // Leaves room for the terminating zero. The cut counts bytes, so a long name may end in the
    // middle of a UTF-8 character.
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
  }

  // Lambdas without captures convert to the plain function pointers of the table. Each looks up
  // the current host when called, not when the table is filled.
  static void fill(plugin_interface& b) {
    b.host_set_config_int = [](const char* k, int v) { current()->config[k] = v; };
    b.host_get_config_int = [](const char* k, int d) {
      auto& c = current()->config;
      auto it = c.find(k);
      return it == c.end() ? d : it->second;
    };
    b.host_exec_command = [](int id) {
      fake_host* h = current();
      // Recorded ahead of the events check, so tests with events off still see which commands ran.
      h->executed.push_back(id);
      if (!h->events) return;
      if (id == 0x1050) {
        h->transparent ^= 1;
        tell<&plugin_interface::plugin_on_color_state_changed>(2);
      } else if (id == 0x570) {
        h->paint_on_mask ^= 1;
        // Keeps the checked half in step with the state before the plug-in hears of it, since it
        // may ask for the command's state in response.
        h->commands[0x570].second = h->paint_on_mask;
        tell<&plugin_interface::plugin_on_state_changed>(4);
      }
    };
    b.host_get_command_state = [](int id, int* out) {
      if (!out) return;
      auto& c = current()->commands;
      auto it = c.find(id);
      // A command no test has registered reads as disabled and unchecked.
      out[0] = it == c.end() ? 0 : it->second.first;
      out[1] = it == c.end() ? 0 : it->second.second;
    };
    b.host_set_color = [](int slot, uint32_t rgb) {
      log("set_color", {slot, int(rgb)});
      // The call is already logged, so a bad slot is recorded too but changes nothing.
      if (slot != 0 && slot != 1) return;
      // Low byte first: 0x030201 is stored as {1, 2, 3}. The HSV values are kept separately and do
      // not follow.
      current()->colors[slot] = plugin_rgb{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)};
      tell<&plugin_interface::plugin_on_color_changed>(slot);
    };
    b.host_get_color = [](plugin_rgb* out, int slot) {
      // The mask keeps the index within the two slots: 2 reads slot 0, where the setters would
      // refuse it.
      if (out) *out = current()->colors[slot & 1];
      return out;
    };
    b.host_set_color_hsv = [](int slot, int h, int s, int v) {
      log("set_color_hsv", {slot, h, s, v});
      if (slot != 0 && slot != 1) return;
      int* out = current()->hsv[slot];
      out[0] = h, out[1] = s, out[2] = v;
      tell<&plugin_interface::plugin_on_color_changed>(slot);
    };
    b.host_get_color_hsv = [](int* out, int slot) {
      if (out) std::memcpy(out, current()->hsv[slot & 1], sizeof(int) * 3);
      return out;
    };
    b.host_set_color_state = [](int kind, int value) {
      log("set_color_state", {kind, value});
      fake_host* h = current();
      if (kind == 1 && (value == 0 || value == 1)) {
        h->current_slot = value;
        tell<&plugin_interface::plugin_on_color_state_changed>(1);
      } else if (kind == 0) {
        h->mask_grey = value & 255;
        // The grey is set as kind 0 but announced as 3. Kinds other than 0 and 1 are logged
        // without effect.
        tell<&plugin_interface::plugin_on_color_state_changed>(3);
      }
    };
    b.host_get_state = [](int kind, int d) {
      fake_host* h = current();
      switch (kind) {
        case 0: return h->mask_grey;
        case 1: return h->current_slot;
        case 2: return h->transparent;
        case 4: return h->paint_on_mask;
        case 5: return h->active_pic;
        case 6: return h->dress_up;
        default: return d;
      }
    };
    b.host_get_folder = [](int kind, char* out, int size) {
      // Empties the buffer first, so a kind other than 3 gives an empty string rather than old
      // contents.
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
      // Failure leaves the output untouched, and info_fails lets a test cause it for a layer that
      // exists.
      if (!l || !out || l->info_fails) return 0;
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
      log("set_current_layer", {pic, id});
      picture* p = find_pic(pic);
      // Choosing the layer that is already current sends no event, which stops a plug-in that
      // answers the event by setting the same layer from going round forever.
      if (!p || !find_layer(id) || p->current == id) return;
      const int old = p->current;
      p->current = id;
      tell<&plugin_interface::plugin_on_current_layer_changed>(id, old);
    };
    b.host_get_sub_current_layer_id = [](int pic) {
      picture* p = find_pic(pic);
      return p ? p->sub_current : -1;
    };
    b.host_set_sub_current_layer = [](int pic, int id) {
      log("set_sub_current_layer", {pic, id});
      picture* p = find_pic(pic);
      if (!p) return;
      const int old = p->sub_current;
      // An unknown id clears the sub-selection instead of being refused, unlike the current layer
      // above.
      p->sub_current = find_layer(id) ? id : -1;
      if (p->sub_current != old) tell<&plugin_interface::plugin_on_sub_current_layer_changed>(p->sub_current, old);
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
      log("set_layer_param", {id, bit, value});
      layer* l = find_layer(id);
      if (!l) return;
      // Opacity alone is compared with the old value among the cases that reach the event at the
      // end; the others announce even an unchanged setting.
      switch (bit) {
        case 1: l->visible = value != 0; break;
        case 2:
          if (l->opacity == value) return;  // as the program: no event for the same value
          l->opacity = value;
          break;
        case 4: l->blend = value; break;
        case 8: l->group_prev = value != 0; break;
        case 32: l->preserve = value != 0; break;
        case 64:
          if ((l->state == 1 || l->state == 2) && (value == 1 || value == 2) && l->state != value) {
            l->state = value;
            tell<&plugin_interface::plugin_on_folder_state_changed>(id);
          }
          // The folder state has its own event, so this returns before the general one. Switching
          // works between open and closed only: a plain layer or an end marker cannot be turned
          // into a folder.
          return;
        default: return;
      }
      tell<&plugin_interface::plugin_on_layer_changed>(id, bit);
    };
    b.host_show_layer_option_dialog = [](int id) { log("show_layer_option_dialog", {id}); };
    b.host_select_from_layer = [](int pic, int id, int add) { log("select_from_layer", {pic, id, add}); };
    b.host_subtract_layer_from_selection = [](int pic, int id) { log("subtract_layer_from_selection", {pic, id}); };
    b.host_layer_mask_to_selection = [](int id, int kind) { log("layer_mask_to_selection", {id, kind}); };
    b.host_move_layer_before = [](int id, int target) {
      log("move_layer_before", {id, target});
      // Before means lower in the stack: at the target's own index, or at the top inside it when
      // the target is a folder.
      move(id, target, false);
    };
    b.host_move_layer_after = [](int id, int target) {
      log("move_layer_after", {id, target});
      move(id, target, true);
    };
    b.host_get_blend_mode_count = [](int) { return int(current()->blend_modes.size()); };
    b.host_get_blend_mode_key = [](int, int index) {
      auto& m = current()->blend_modes;
      return index >= 0 && index < int(m.size()) ? m[size_t(index)].key : -1;
    };
    b.host_get_blend_mode_name = [](int, int key, char* out, int size) {
      for (const blend_mode& m : current()->blend_modes)
        if (m.key == key) return copy(out, size, m.name);
      // Pass-through is absent from the default list, so its name is answered here; the qualified
      // call is needed because the parameter hides key().
      copy(out, size, key == fake_host::key("pass") ? "通過" : "?");
    };
    b.host_get_layer_bitmap = [](int id, plugin_bitmap_desc* out) {
      layer* l = find_layer(id);
      if (!l || !out) return;
      if (l->preview.empty()) {
        // A null pointer and zero size mean no preview. Otherwise the pixels are lent, not copied,
        // and last until the layer's preview is replaced.
        out->bits = nullptr, out->width = out->height = 0;
        return;
      }
      *out = plugin_bitmap_desc{l->preview.data(), l->preview_w, l->preview_h, l->preview_stride};
    };
    b.host_get_mask_bitmap = [](int id, plugin_bitmap_desc* out) {
      layer* l = find_layer(id);
      if (!out) return;
      // An unknown layer is reported as having no mask, whereas the function above leaves the
      // output alone for one.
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
      // An end marker answers −1 here, because its parent field holds the folder it closes and not
      // the one around it.
      return l && l->state != 3 ? l->parent : -1;
    };
    // Counts the request without making a window; a test that needs a popup root puts its own
    // function here.
    b.host_create_popup_form = [](void*) { ++current()->popup_forms; };
    b.host_hide_popups = [] { ++current()->hide_popups_calls; };
    b.host_get_main_window = [] { return current()->main_window; };
  }

  // Pictures and layers draw on the same counter, so an id of one is not valid as the other.
  int next_id = 0;
};

}  // namespace kvtest
