// The program's tool parameters: one table of ids, kinds, labels, ranges and
// defaults, in registration order. The settings owner registers it at start-up;
// a test registers it into a registry of its own; while no registry exists the
// parameter accessors (param_registry.h) answer its defaults.
#pragma once

#include <string>

namespace paint {

class c_param_registry;

// What registration takes from the running program.
struct c_param_env {
  // English labels where a parameter has one of its own.
  bool english = false;
  // The grey edition registers "use the cache" as 30408, off, in place of
  // 30407, on.
  bool grey_edition = false;
  // The defaults of the notebook page's width (30410), height (30411) and
  // resolution (30418).
  int screen_width = 0, screen_height = 0;
};

// Registers every parameter of the table, in its order. The SIMD level (30600)
// defaults to 4 when the processor runs SSE2, else 0.
void register_tool_params(c_param_registry& registry, const c_param_env& env);

// A parameter's default as the table gives it with a default environment;
// 0, false or empty when the table has no parameter of that kind with the id.
int tool_param_default_int(int id);
double tool_param_default_double(int id);
bool tool_param_default_bool(int id);
std::string tool_param_default_string(int id);

}  // namespace paint
