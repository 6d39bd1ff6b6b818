// The brush panel: one long column of every setting of the current brush,
// cut into sections (texture, mix, rotation, pressure, lattice) that fold
// under their separators.
//
// Every control edits the current brush through the brush manager or the
// brush's own setters and keeps no value of its own: the controller's brush
// listener brings each value back, all of them when the current brush changes
// or a notice names 999, else only the control of the named id. A control is
// enabled while its parameter applies to the current brush.
//
// Folding a section hides its rows and the window shrinks by their heights
// and gaps, unless the window is folded at the screen edge or the panel sits
// in a tab (resize_parent off). The five open flags are the panel's only
// settings: keys n30102 … n30106, behind the prefix and a dot when the prefix
// is not empty. They are read from the main settings when the panel is made
// and written there when it goes; a window's layout store reads and writes
// them too (LoadConfig, SaveConfig).
#pragma once

#include <string>
#include <vector>

#include "panels/brush/brush_ctrl_ui.h"
#include "panels/builders/brush_panel_objects.h"

class TControl;
class TObject;

namespace paint {

class c_config_file;
class TBrushSlider;

class TBrushCtrl1Object : public TBrushCtrl1ObjectBase {
public:
  explicit TBrushCtrl1Object(const std::string& config_prefix);
  ~TBrushCtrl1Object() override;

  // The manager's notices, as the nested listener hands them on.
  void BrushNotice(c_brush* brush, c_brush* old);
  void ParamNotice(c_brush* brush, int id);

  using c_brush_ctrl_ui = c_brush_ctrl_listener<TBrushCtrl1Object>;
  c_brush_ctrl_ui brush_listener{this};
  std::string config_prefix;
  std::vector<sgui::TKVSlider*> param_sliders;  // not owned
  sgui::TKVSlider *lattice_slider = nullptr, *lattice_snap_slider = nullptr, *border_size_slider = nullptr,
                  *border_slider = nullptr, *mix_a1_slider = nullptr, *mix_a2_slider = nullptr,
                  *erase_slider = nullptr, *mix_layer_slider = nullptr, *jitter_h_slider = nullptr,
                  *jitter_s_slider = nullptr, *jitter_v_slider = nullptr;
  TBrushSlider *bt1_slider = nullptr, *bt2_slider = nullptr, *ps_opacity_slider = nullptr;
  TKVSeparator* lattice_separator = nullptr;
  // Off while the panel sits in a tab: folding then never resizes the window.
  bool resize_parent = true;

  void SaveConfig(c_config_file* store);
  void LoadConfig(c_config_file* store);
  // Shows the brush's values: all of them for 999, else the control of the id.
  void Refresh(c_brush* brush, int id);
  // "texture_folder_changed": the list already shows what it chose.
  void SetTextureFolder(const std::string& folder);
  // Stacks the rows; with visibility_only, only shows and hides them and sets
  // the window's height (the panel's resize then places them).
  virtual void Arrange(bool visibility_only);
  // The width at which every slider shows its caption and value and every
  // check box its caption, in the open sections and the folded ones alike.
  int NeededWidth() const;
  void TextureFolderOrImageChanged(TObject* sender);
  void TipFolderOrImageChanged(TObject* sender);

  // The settings key of a section flag ("n30102" or prefix + ".n30102").
  std::string SectionKey(int number) const;

protected:
  virtual void PlaceRow(TControl* control, int& y, bool visible, bool move);
  virtual void PlaceLabeledRow(TControl* control, TControl* label, int& y, bool visible, bool move);
  virtual void PlaceRowWithCompanion(TControl* control, TControl* companion, int& y, bool visible, bool move);
  virtual void PlaceCheckRow(TControl* box, int& y, bool visible, bool move);
  virtual bool PlaceSeparator(TKVSeparator* separator, int& y, bool move);

private:
  void BindSlider(sgui::TKVSlider* slider, int id);
  sgui::TKVSlider* NewSlider(int id);
  void GeneralChanged(TObject* sender);
  void UpdateEnabled();
  std::vector<TKVSeparator*> Separators() const;
};

}  // namespace paint
