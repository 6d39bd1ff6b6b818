// The tool parameters that brush code reads at the moment it acts.
//
// The values live in the tool-parameter registry (base/settings/param_registry.h), which
// is read from and written to the main settings file; brush code sees them
// through this interface, which answers the registry's values (or the table's
// defaults while there is none). A test may install settings of its own.
#pragma once

namespace paint {

class c_brush_settings {
public:
  virtual ~c_brush_settings() = default;
  // 30520 "最大ブラシサイズ(要再起動効)": real 400 … 800, default 400.
  virtual double max_brush_size() const;
  // 30540 number of brush sets: integer 10 … 40, default 10.
  virtual int brush_set_count() const;
  // 30640 "ブラシをテキストで保存": boolean, default off.
  virtual bool brush_sets_as_text() const;
  // 30510 "繰り返し": the letter brush starts its text again after the last
  // character; boolean, default on.
  virtual bool letter_repeat() const;
};

// Installs other settings (not owned); null goes back to the registry's.
void set_brush_settings(const c_brush_settings* settings);
const c_brush_settings& brush_settings();

// The values as brush code uses them, kept inside their documented ranges so that
// no buffer size can follow a value outside them.
double get_max_brush_size();
int get_brush_set_count();
bool get_brush_sets_as_text();
bool get_letter_repeat();

// v limited to [0.1, maximum brush size]; NaN becomes 0.1.
double clamp_brush_size(double v);

}  // namespace paint
