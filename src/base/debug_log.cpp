/*
 * Writes debug lines and keeps the instance counters in a list linked through the counters
 * themselves, newest first.
 */
#include "base/debug_log.h"

#include "platform/core/numtext.h"

namespace paint {

namespace {
// Null before any constructor runs, so counters with static storage in other source files can link
// in during start-up.
c_instance_count* g_counters = nullptr;  // the registry's list head
}  // namespace

void dputs_int(int n) { dputs(IntToStr(n)); }

const c_dprinter& get_dprinter() {
  static const c_dprinter printer;
  return printer;
}

c_instance_count::c_instance_count(const char* name) : next_(g_counters), name_(name) {
  g_counters = this;
}

c_instance_count::~c_instance_count() {
  // Walks the links, not the counters, so unlinking the head updates g_counters by the same
  // assignment.
  for (c_instance_count** p = &g_counters; *p; p = &(*p)->next_) {
    if (*p == this) {
      *p = next_;
      break;
    }
  }
}

void dump_instance_counts() {
  for (const c_instance_count* c = g_counters; c; c = c->next_)
    if (c->count > 0) dputs(c->name_ + " count: " + IntToStr(c->count));
}

}  // namespace paint
