/*
 * Tears down undo records: derived destructors free the saved tiles first, then the base leaves
 * paging; a set deletes its members.
 */
#include "picture/undo/undo_data.h"

#include "picture/undo/temp_files.h"
#include "platform/core/errors.h"

namespace paint {

UndoData::~UndoData() { detach_record_paging(this); }

void UndoData::idle_compress(uint32_t) {}

void UndoData::nop() { throw_error("nop"); }

UndoSet::~UndoSet() {
  for (int i = 0; i < records.size(); i++) delete records[i];
}

}  // namespace paint
