// The tool-parameter registry with the program's table, for the pen driver's
// and the stroke correction's tests to set their parameters.
#pragma once

#include <memory>

#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"

namespace kvtest {

class pen_param_registry : public paint::c_param_registry {
public:
  pen_param_registry() { register_table({}); }
  // Sets a parameter as a slider or check box of an option panel would.
  void set(int id, int value) {
    if (find_b_param(id))
      set_param_bool(id, value != 0);
    else
      set_param_double(id, value);
  }
};

// Adds one to the services under the registry's type.
inline pen_param_registry* add_pen_params(paint::c_services& services) {
  auto r = std::make_unique<pen_param_registry>();
  pen_param_registry* p = r.get();
  services.add<paint::c_param_registry>(std::move(r));
  return p;
}

}  // namespace kvtest
