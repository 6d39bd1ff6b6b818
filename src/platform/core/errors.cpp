#include "platform/core/errors.h"
// The error classes are header-only; this unit keeps their vtables in the shared
// library so that exceptions thrown in one module are caught by type in another.
