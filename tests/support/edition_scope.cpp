/*
 * Holds the record that edition() returns; each scope swaps it and restores the one before, so
 * scopes must end in reverse order.
 */
#include "support/edition_scope.h"

namespace {

const paint::c_edition_settings* current = &paint::edition_b_settings;

}  // namespace

namespace paint {

const c_edition_settings& edition() { return *current; }

}  // namespace paint

namespace kvtest {

edition_scope::edition_scope(const paint::c_edition_settings& settings) : before_(current) { current = &settings; }

edition_scope::~edition_scope() { current = before_; }

}  // namespace kvtest
