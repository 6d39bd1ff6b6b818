/*
 * Makes edition() return the constant edition_a_settings to whoever links it.
 */
#include "editions/edition_records.h"

namespace paint {

const c_edition_settings& edition() { return edition_a_settings; }

}  // namespace paint
