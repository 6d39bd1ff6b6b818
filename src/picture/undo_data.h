// Undo records: the base every undo and redo record derives from, and the
// sentinel that sits at the bottom of a picture's undo stack.
//
// The picture decides how to apply a record by its kind number, never by
// virtual dispatch; the record classes only set their kind and own what they
// saved.
#pragma once

#include <cstdint>

namespace paint {

class UndoData {
public:
  UndoData() = default;
  UndoData(const UndoData&) = delete;
  UndoData& operator=(const UndoData&) = delete;
  virtual ~UndoData() = default;

  // Packs saved data until the millisecond clock passes the deadline; records
  // without saved tiles have nothing to pack.
  virtual void idle_compress(uint32_t deadline);

  // Offered by no record; calling it is a misuse.
  virtual void nop();

  // Kind number 0 … 41; 28 is the base's value before a record class sets its own.
  uint8_t kind = 28;
  // Four margins, used only by the canvas-size record.
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Bottom of every undo stack: never applied; while it is on top the picture
// has not changed since it was made.
class c_undo_none : public UndoData {
public:
  c_undo_none() { kind = 0; }
};

}  // namespace paint
