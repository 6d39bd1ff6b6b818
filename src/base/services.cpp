#include "base/services.h"

#include <atomic>

#include "platform/core/errors.h"

namespace paint {

namespace {
// The one pointer behind every accessor. Atomic because pool workers read it.
std::atomic<c_services*> current{nullptr};
}  // namespace

c_services::c_services() {
  c_services* expected = nullptr;
  if (!current.compare_exchange_strong(expected, this)) throw_error("error");
}

c_services::~c_services() {
  while (!slots_.empty()) {
    slot s = slots_.back();
    slots_.pop_back();
    s.destroy(s.object);
  }
  current = nullptr;
}

void* c_services::find_slot(std::type_index type) const {
  // Services are looked up for every dab: the same type's name is nearly
  // always the same string, so compare those addresses before the names.
  for (const slot& s : slots_)
    if (s.type.name() == type.name()) return s.object;
  for (const slot& s : slots_)
    if (s.type == type) return s.object;
  return nullptr;
}

void c_services::add_slot(std::type_index type, void* object, void (*destroy)(void*)) {
  if (find_slot(type)) throw_error("error");
  slots_.push_back(slot{type, object, destroy});
}

void c_services::remove_slot(std::type_index type) {
  for (auto it = slots_.begin(); it != slots_.end(); ++it) {
    if (it->type == type) {
      slot s = *it;
      slots_.erase(it);
      s.destroy(s.object);
      return;
    }
  }
}

c_services* get_services() { return current.load(std::memory_order_acquire); }

}  // namespace paint
