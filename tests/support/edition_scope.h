// The tests' edition: test programs link this in place of an edition object,
// so edition() answers edition B (the grey record in the grey test builds)
// unless a test runs part of its code as another edition.
#pragma once

#include "base/edition.h"
#include "editions/edition_records.h"

namespace kvtest {

// edition() answers `settings` while the scope lives, then the record before.
class edition_scope {
public:
  explicit edition_scope(const paint::c_edition_settings& settings);
  ~edition_scope();
  edition_scope(const edition_scope&) = delete;
  edition_scope& operator=(const edition_scope&) = delete;

private:
  const paint::c_edition_settings* before_;
};

}  // namespace kvtest
