// The tool-parameter registry: numbered, typed, labelled settings (magic wand,
// bucket, lasso, shapes, new canvas, view colours, undo limit and many more)
// that are read from and written to the main settings store under "n" and the
// number ("n10104").
//
// Each parameter sets one variable. The part that reads a parameter may own that
// variable and read it directly (the registering code binds its address);
// otherwise the record keeps the value itself and readers ask for it through
// get_param_int and its siblings, at the moment they act. The option panels
// bind their sliders, check boxes and lists to a parameter by its id: they read
// the label and the limits and write through set_param_double and
// set_param_bool.
//
// The settings owner (the commands subsystem's c_config) derives from the
// registry and is the services' c_param_registry from start-up to exit. The
// program's parameters are one table (param_table.h); without a registry, or
// for a parameter it lacks, the accessors answer the table's default.
//
// A value that a settings file holds outside the registered limits is used
// as it stands (a tolerance of 300, say), except a count, size, index or
// interval: the program builds, loops, allocates or indexes by those, so each
// is held when read to the range its control offers (which may be wider than
// the registered one: the preferences offer 5 … 100 undo steps).
#pragma once

#include <cfloat>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "base/settings/config_file.h"

namespace paint {

struct c_param_env;

class c_i_param {
public:
  std::string label;
  int id = 0;
  int min = 0, max = 0, def = 0;
  int disp_max = 0;  // the number a slider shows at max
  // The range a value read from the store is held to; the whole int range
  // unless the value is a count, size, index or interval.
  int read_min = INT_MIN, read_max = INT_MAX;
  int* target = &value;
  int value = 0;  // the variable when the registering code gave none
};

class c_d_param {
public:
  std::string label;
  int id = 0;
  double min = 0, max = 0, def = 0;
  double disp_max = 0;
  // As c_i_param's; a number that is no number at all (NaN) takes read_min.
  double read_min = -DBL_MAX, read_max = DBL_MAX;
  double* target = &value;
  double value = 0;
};

class c_b_param {
public:
  std::string label;
  int id = 0;
  bool def = false;
  bool* target = &value;
  bool value = false;
};

class c_s_param {
public:
  std::string label;
  int id = 0;
  std::string def;
  std::string* target = &value;
  std::string value;
};

// Filled in the program by c_config (commands/config.h), added by commands/config.cpp.
class c_param_registry {
public:
  c_param_registry() = default;
  virtual ~c_param_registry() = default;
  c_param_registry(const c_param_registry&) = delete;
  c_param_registry& operator=(const c_param_registry&) = delete;

  // Each appends a record, with disp_max = max where the kind has one, and
  // gives the variable its default at once. A null target makes the record
  // keep its own value.
  c_i_param* add_i_param(int id, const std::string& label, int min, int max, int def, int* target = nullptr);
  c_d_param* add_d_param(int id, const std::string& label, double min, double max, double def,
                         double* target = nullptr);
  c_b_param* add_b_param(int id, const std::string& label, bool def, bool* target = nullptr);
  c_s_param* add_s_param(int id, const std::string& label, const std::string& def, std::string* target = nullptr);

  // Registers the program's parameter table (param_table.h), in its order.
  void register_table(const c_param_env& env);
  // Makes a program variable the home of an integer parameter already
  // registered: the variable takes the current value. False for an unknown id.
  bool bind_i_param(int id, int* variable);

  // The first record of that kind with the id, or null.
  c_i_param* find_i_param(int id) const;
  c_d_param* find_d_param(int id) const;
  c_b_param* find_b_param(int id) const;
  c_s_param* find_s_param(int id) const;

  // A real parameter takes the value; an integer one takes it truncated toward
  // zero (3.9 gives 3, -3.9 gives -3, out of int range saturates, NaN gives 0).
  // Any other id throws "error" and nothing changes. The main settings store, when
  // there is one, gets the new value at once, so that code still reading the
  // store sees what the registry holds.
  void set_param_double(int id, double value);
  // A boolean parameter takes the value; any other id throws "error".
  void set_param_bool(int id, bool value);

  // Every variable from the store, with its default where the key is missing or
  // holds no number: integers, then booleans (not 0 is true), then reals, then
  // texts. A number outside its read range is held to it, with a debug line.
  void read_from(const c_config_file& store);
  // Every variable into the store, in the same order; booleans as 1 or 0.
  void write_to(c_config_file& store) const;

  // Registration order, kind by kind.
  std::vector<std::unique_ptr<c_i_param>> i_params;
  std::vector<std::unique_ptr<c_d_param>> d_params;
  std::vector<std::unique_ptr<c_b_param>> b_params;
  std::vector<std::unique_ptr<c_s_param>> s_params;

  // Window pixels the view's four scroll commands move by; the settings owner
  // sets it to 100 when it has loaded.
  int scroll_step = 0;
  // Developer mode: the main settings' "dev_mode" is not 0. Panels and menus
  // show their experimental entries.
  bool dev_mode = false;

protected:
  // Called after set_param_double or set_param_bool stored a value.
  virtual void param_set(int /*id*/) {}
};

// The registry among the services, or null.
c_param_registry* get_param_registry();

// A parameter's current value; the table's default when there is no registry
// or the registry has no parameter of that kind with the id (0, false or empty
// for an id the table lacks too).
int get_param_int(int id);
double get_param_double(int id);
bool get_param_bool(int id);
std::string get_param_string(int id);

// The settings owner's scroll step; 100 without one.
int get_scroll_step();
// Developer mode; off without a settings owner.
bool get_dev_mode();

}  // namespace paint
