// The rulers a user stored for a picture: named snapshots of the canvas
// view's drawing guides. The set keeps the entries, names them and tells its
// listeners (the ruler panel) of every addition and removal; the definition
// text belongs to the canvas view, which alone reads and writes it.
#pragma once

#include <string>
#include <utility>

#include "base/ptrvector.h"

namespace paint {

class RulerData {
public:
  RulerData(std::string name, std::string definition)
      : name(std::move(name)), definition(std::move(definition)) {}

  std::string name;
  std::string definition;
};

// Filled in the program by the ruler list's Listener (panels/ruler/ruler_list.h).
class RulerSetListener {
public:
  virtual ~RulerSetListener() = default;
  virtual void ruler_added(RulerData* /*entry*/) {}
  virtual void ruler_removed(RulerData* /*entry*/) {}
  virtual void reserved_3() {}  // sent by nothing
};

class RulerSet {
public:
  RulerSet() = default;
  RulerSet(const RulerSet&) = delete;
  RulerSet& operator=(const RulerSet&) = delete;
  // Deletes every entry still in the set.
  virtual ~RulerSet();

  // The set takes the entry over; then every listener hears ruler_added.
  void add_ruler(RulerData* entry);
  // Takes every occurrence out without deleting it (the caller decides its
  // fate); every listener hears ruler_removed, also for an entry not held.
  void remove_ruler(RulerData* entry);
  // The first entry named exactly so (case-sensitive), or null.
  RulerData* find_ruler(const std::string& name) const;
  // base followed by the smallest number n ≥ 1 that names no entry of the set.
  static std::string unique_name(const RulerSet& set, const std::string& base);

  // Appends (duplicates allowed); remove_listener takes every occurrence out.
  void add_listener(RulerSetListener* listener);
  void remove_listener(RulerSetListener* listener);

  ptrvector<RulerData> rulers;              // owned
  ptrvector<RulerSetListener> listeners;    // not owned
};

// Display name of a ruler kind (the canvas view's ruler mode) in the UI
// language: 1 line, 2 parallel, 3 concentrated line, 4 circle, 9 concentric
// circle; "" for any other kind.
std::string ruler_kind_name(int kind);

}  // namespace paint
