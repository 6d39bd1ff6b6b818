// The contents of a side panel: eighteen named control groups, each a list of
// entries that name a control by its control id.
//
// An entry's control exists only while the entry is visible and its group is
// shown; it is made from the id by the control factory (ctrl_factory.h) and
// destroyed through the UI manager's deletion list, so a control can be
// removed from inside its own event.
//
// Control ids: 2048..2302 brush parameter (id - 2048); 2561..2577 brush rows
// and lists; 3841..3845 colour controls; 4097 layer list, 4098/4099 layer
// controls; 4353..4355 navigator; 7681 group header; 7682..7686 brush set,
// colour page, brush, tool box, tool option.
#pragma once

#include <string>

#include "base/ptrvector.h"

class TControl;

namespace sgui {
class TKVPanel;
}

namespace paint {

class c_ctrl_list;

// The id of every group's first entry, its header.
constexpr int kCtrlGroupHeader = 7681;

class c_ctrl_info {
public:
  c_ctrl_info(int id, c_ctrl_list* group) : id(id), group(group) {}
  virtual ~c_ctrl_info() = default;
  c_ctrl_info(const c_ctrl_info&) = delete;
  c_ctrl_info& operator=(const c_ctrl_info&) = delete;

  int id;
  // Controls are made for entries of level 3 or more and laid out for entries
  // of level 3 or less; every entry is 3.
  int level = 3;
  // 0: the control keeps its own height; else it takes weight × the panel's
  // free pixels per weight unit.
  int weight = 0;
  TControl* control = nullptr;  // a child of the panel while it exists
  bool visible = true;          // a hidden entry gets no control
  int left_margin = 0, top_margin = 0, right_margin = 0, bottom_margin = 0;
  c_ctrl_list* group;

  // While visible and without a control: the factory's control for the id,
  // a child of the group's panel (nothing for an id it does not make).
  void CreateControl();
  // Forgets the control, takes it off its parent and hands it to the UI
  // manager's deletion list.
  void DestroyControl();
  // On a change: stores it and makes (true) or destroys (false) the control.
  void SetVisible(bool value);
};

class c_ctrl_list {
public:
  c_ctrl_list() = default;
  // Deletes the entries (not their controls: those belong to the panel).
  virtual ~c_ctrl_list();
  c_ctrl_list(const c_ctrl_list&) = delete;
  c_ctrl_list& operator=(const c_ctrl_list&) = delete;

  ptrvector<c_ctrl_info> entries;  // owned
  bool visible = false;
  std::string name;
  sgui::TKVPanel* panel = nullptr;
  int number = 0;  // the group number the layout keys use
  bool folded = false;

  // Appends an entry with the id and the same margin on all four sides.
  c_ctrl_info* Add(int id, int margins = 0);
  // Shown: makes the control of every entry of at least that level that has
  // none (hidden entries stay without). Not shown: destroys every control.
  void UpdateControls(int level);
  // On a change: stores it and makes the missing controls, or destroys all.
  void SetVisible(bool value);
};

// The caption the layout page lists a control id under, English or Japanese
// by the language flag; "@" and the id for an id the table does not name.
std::string get_ctrl_caption(int id);

}  // namespace paint
