/*
 * Keeps a picture's stored rulers and reports changes to listeners. Both add_ruler and
 * remove_ruler alter the list first and notify afterwards, so a listener reading the set already
 * sees the new state.
 */
#include "picture/ruler_set.h"

#include "picture/ports/mode_flags.h"

namespace paint {

RulerSet::~RulerSet() {
  for (int i = 0; i < rulers.size(); i++) delete rulers[i];
  rulers.resize(0);
}

void RulerSet::add_ruler(RulerData* entry) {
  rulers.push_back(entry);
  // A copy: a listener may unregister while it is told.
  ptrvector<RulerSetListener> round = listeners;
  for (RulerSetListener* l : round) l->ruler_added(entry);
}

void RulerSet::remove_ruler(RulerData* entry) {
  // The entry itself stays alive here, so listeners can still read it; the caller may delete it
  // only after this returns.
  rulers.remove(entry);
  ptrvector<RulerSetListener> round = listeners;
  for (RulerSetListener* l : round) l->ruler_removed(entry);
}

RulerData* RulerSet::find_ruler(const std::string& name) const {
  for (RulerData* r : rulers)
    if (r && r->name == name) return r;
  return nullptr;
}

std::string RulerSet::unique_name(const RulerSet& set, const std::string& base) {
  // At most size() names are taken, so a free number is found within size() + 1 tries.
  for (int n = 1;; n++) {
    // With "line1" and "line3" stored and base "line", n = 1 is taken and n = 2 gives "line2",
    // filling the gap.
    std::string name = base + std::to_string(n);
    if (!set.find_ruler(name)) return name;
  }
}

void RulerSet::add_listener(RulerSetListener* listener) { listeners.push_back(listener); }

void RulerSet::remove_listener(RulerSetListener* listener) { listeners.remove(listener); }

std::string ruler_kind_name(int kind) {
  const bool en = ui_language_english();
  switch (kind) {
    case 1: return en ? "line" : "直線";
    case 2: return en ? "parallel" : "平行線";
    case 3: return en ? "concentrated line" : "集中線";
    case 4: return en ? "circle" : "円";
    case 9: return en ? "concentric circle" : "同心円";
    default: return "";
  }
}

}  // namespace paint
