// The program's debug log: lines for the developer, never read by the program.
//
// dputs itself lives in the platform core (platform/core/debug.h) so the
// platform layer writes through the same sink; this adds the rest of the log.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/debug.h"

namespace paint {

// The decimal text of n as a debug line.
void dputs_int(int n);
// A trace point that is switched off: the text goes nowhere.
inline void dputs_nop(std::string_view) {}

// The one process-wide debug printer; every debug line passes through it.
class c_dprinter {
public:
  void puts(std::string_view text) const { dputs(text); }
};
const c_dprinter& get_dprinter();

// A named instance counter. A counter made with static storage links itself
// into the process-wide list; dump_instance_counts writes
// "<name> count: <n>" for every counter above 0 (leaked instances at exit).
class c_instance_count {
public:
  explicit c_instance_count(const char* name);
  c_instance_count(const c_instance_count&) = delete;
  c_instance_count& operator=(const c_instance_count&) = delete;
  ~c_instance_count();

  int count = 0;

private:
  friend void dump_instance_counts();
  c_instance_count* next_;
  std::string name_;
};

void dump_instance_counts();

}  // namespace paint
