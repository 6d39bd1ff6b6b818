// Linked into the grey test builds only: their code runs as the grey edition
// from the start, as the grey kv7 does.
#include "support/edition_scope.h"

namespace {

const kvtest::edition_scope grey_from_start(paint::edition_grey_settings);

}  // namespace
