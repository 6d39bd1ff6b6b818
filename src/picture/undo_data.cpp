/*
 * Base behaviour of records: idle packing does nothing, nop throws.
 */
#include "picture/undo_data.h"

#include "platform/core/errors.h"

namespace paint {

void UndoData::idle_compress(uint32_t) {}

void UndoData::nop() { throw_error("nop"); }

}  // namespace paint
