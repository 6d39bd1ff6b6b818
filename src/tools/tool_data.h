// The tool state: the tool the user selected, the tool that held modifier keys
// put in its place, the sub-modes of the tools that have them, the modifier
// bindings that decide the temporary tool, and the option panel of each tool.
//
// The application adds one c_tool_data to the services at start-up, gives it
// its option objects (create_option_objects) and keeps it until exit;
// everything else reads it through get_tool_data. The accessors answer their
// documented defaults while there is none. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "tools/tool_ids.h"
#include "tools/ports/tool_options.h"

class TPanel;

namespace paint {

class c_brush;

// One modifier binding: while key_state holds exactly this combination and the
// binding applies to the tool and mode, the tool switches to switch_to (0:
// none, which still wins the lookup over later bindings) and the selection
// tools subtract when subtract is set.
class c_key_data {
public:
  bool subtract = false;
  bool alt = false, shift = false, ctrl = false, space = false, muhenkan = false, henkan = false;
  // Ignored while the active picture has no pending command object (an
  // unfinished curve, for instance).
  bool needs_command = false;
  // A tool id; 0 any tool; tool_any_brush (2, 3, 5, 6); tool_vector_brush
  // (the brush while the current layer is a vector layer whose second vector
  // flag is clear).
  int16_t tool_id = 0;
  int16_t switch_to = 0;
  int32_t mode = 0;  // the tool's sub-mode; 0: any
};

// Where the previous freehand stroke ended and the brush size there: Shift
// joins the next stroke to it with a straight line.
struct c_last_stroke {
  double x = 0, y = 0;
  double size = 0;
};

// The option objects in the order the tool state makes them.
enum class tool_option_kind {
  empty,  // the empty panel shown for tools without options
  brush,
  magic_wand,
  bucket,
  lasso,
  shape,
  vector,
  spuit,
  gradation,
};
// Makes one option object (the panels library supplies it); null: none.
using tool_option_maker = std::function<std::unique_ptr<c_tool_option_object>(tool_option_kind)>;

class c_tool_data {
public:
  // Tool 2, no temporary tool, brush shape mode 1, no bindings and no option
  // objects. With a main settings store, parameters 30201 (brush shape mode),
  // 30202 to 30205 (lasso, shape, vector, gradation modes) and 10401
  // (eyedropper source) are read from it, each defaulting to its value now.
  c_tool_data();
  // Writes those parameters back when there is a main settings store.
  virtual ~c_tool_data();
  c_tool_data(const c_tool_data&) = delete;
  c_tool_data& operator=(const c_tool_data&) = delete;

  // The empty panel, then the eight option objects in field order, then the
  // built-in bindings.
  void create_option_objects(const tool_option_maker& make);
  // The 27 built-in bindings, in their priority order.
  void add_default_key_bindings();
  // Appends a binding whose modifier flags are the words found in the text
  // ("shift", "ctrl", "alt", "space", "muhenkan", "henkan_") and returns it for
  // the caller to fill in.
  c_key_data* add_key_binding(std::string_view text, int16_t tool, int32_t mode);
  // The first binding that applies to the tool in the mode (mode 0: any
  // binding of the tool, of every tool or of its pattern; otherwise only those
  // of that mode) with exactly the modifiers of key_state, or null.
  c_key_data* find_key_binding(int tool, int mode) const;
  // The first binding with exactly this tool, mode and text's flags, or null.
  // The key settings panel overwrites switch_to of what it finds.
  c_key_data* find_exact_binding(std::string_view text, int16_t tool, int32_t mode) const;

  // Recomputes temp_tool_id and subtract_mode from the bindings (fallback when
  // none switches: the pen's eraser end passes 3 or 6) and, when the temporary
  // tool changed, makes the brush of the effective tool current. The brush
  // engine's Shift, Alt and shape mode follow. When no binding takes the keys,
  // Shift with the line eraser on (30560) makes a freehand brush (shape mode 1) the
  // eraser of its kind (3, or 6 for the selection brushes); no other tool
  // changes with Shift.
  // A selected tool without a brush of its own (the gradation, the hand…)
  // keeps the brush that was current when it was chosen: once a temporary
  // tool ends over it, that brush is current again, not the one the
  // temporary tool brought (the brush panel and its sliders follow the
  // current brush).
  void update_temp_tool(int16_t fallback);
  // Key handler: key_down sets Shift, Ctrl and Alt from the shift state bits
  // (1, 4, 2) and Space (32), Muhenkan (29), Henkan (28) from the key, never
  // clearing; key_up clears the key's flag (16, 17, 18, 32, 29, 28). Both then
  // update the temporary tool.
  void key_down(int key, int shift_state);
  void key_up(int key);
  // Reads Space, Ctrl, Alt, Shift and Muhenkan from the asynchronous key state;
  // when any differs from key_state, stores all five and updates the
  // temporary tool. idle is the application's idle step.
  void poll_modifier_keys();
  void idle() { poll_modifier_keys(); }

  void set_tool(int16_t id) { tool_id = id; }
  // The effective tool (get_current_tool_id for this object).
  int current_tool_id() const;
  // The option panel of the tool, brought up to date with the tool state; the
  // empty panel for tools without options.
  TPanel* get_option_panel(int tool);

  // Mode setters: each stores its mode, refreshes its options and tells the
  // application listeners (tool_id, kind: 0 brush shape, 1 lasso, 2 shape, 3
  // gradation; the vector mode tells nobody). The lasso mode also updates the
  // cursor of every view.
  void set_brush_shape_mode(int mode);
  void set_lasso_mode(int mode);
  void set_shape_mode(int mode);
  void set_vector_mode(int mode);
  void set_gradation_mode(int mode);

  std::vector<std::unique_ptr<c_key_data>> key_bindings;  // priority order
  int16_t tool_id = tool_brush;  // the selected tool
  int16_t temp_tool_id = 0;      // 0: no temporary tool
  // The brush current as the temporary tool took over (one of the brush
  // manager's tool brushes, which live as long as it); null without one.
  c_brush* brush_before_temp = nullptr;
  // The temporary tool is Shift's line eraser standing in for the selected
  // freehand brush: the brush the user chose is still the selected tool's.
  bool shift_line_eraser = false;
  // How brush-like tools draw: 1 freehand, 2 line, 3 polyline, 4 curve,
  // 5 ellipse, 6 rectangle, 7 bezier, 8 trace bezier, 9 quadrilateral.
  uint8_t brush_shape_mode = 1;
  c_last_stroke last_stroke;
  std::unique_ptr<c_tool_option_object> brush_options, magic_wand_options, bucket_options, lasso_options,
      shape_options, vector_options, spuit_options, gradation_options;
  std::unique_ptr<c_tool_option_object> empty_option_panel;

private:
  // The brush engine's copies of Shift, Alt and the brush shape mode.
  void sync_engine() const;
};

// Sub-modes and choices kept beside the tool state (settings 30202 to 30205 and
// 10401), and the Alt bindings' subtract switch of the selection tools.
extern int lasso_mode;      // 2: selection, else fill
extern int shape_mode;      // 3 at start
extern int vector_mode;     // 6 at start
extern int gradation_mode;  // 1 at start
extern int spuit_source;    // 1 at start
extern bool subtract_mode;

// The settings' parameter numbers.
inline constexpr int brush_shape_mode_param = 30201;
inline constexpr int lasso_mode_param = 30202;
inline constexpr int shape_mode_param = 30203;
inline constexpr int vector_mode_param = 30204;
inline constexpr int gradation_mode_param = 30205;
inline constexpr int spuit_source_param = 10401;

// The tool state among the services, or null.
c_tool_data* get_tool_data();
// The null-safe form the brush shape commands use.
void set_brush_shape_mode(c_tool_data* tool_data, int mode);
// The effective tool: the temporary tool when one is set, else the selected
// one; the temporary tool 40 is the selection eraser (6) while the selection
// brush (5) is selected and the eraser (3) otherwise. 0 without tool state.
int get_current_tool_id();
// The tool state's brush shape mode; 1 without tool state.
int get_brush_shape_mode();
// A tool's sub-mode: the brush shape mode for 2, 3, 5, 6; lasso_mode for 13;
// shape_mode for 15; vector_mode for 16; gradation_mode for 17; 0 for others.
int get_tool_mode(int tool_id);
// The last-stroke record of the tool state, or null without one.
c_last_stroke* get_tool_state();

// Gives the brush options the tool state's brush shape mode; nothing when either
// is missing.
void set_tool_object_mode(c_tool_option_object* brush_options, const c_tool_data* tool_data);

}  // namespace paint
