// Undo records: the base every undo and redo record derives from, and the
// records that live on the stacks without describing an edit (the bottom
// sentinel and the saved marker) or that bundle others (UndoSet).
//
// The picture decides how to apply a record by its kind number, never by
// virtual dispatch; the record classes only set their kind and own what they
// saved. Each class names its kind as record_kind, so code that looks at a
// stack can ask for a class by its kind (undo_record_as).
//
// Kinds: 0 sentinel, 1 saved marker, 2 set, 3/4 canvas size, 5 paint,
// 7 selection, 8 selection inverted, 9/10/14/36/37 layers added or removed,
// 15/16 merge down, 17–20 layer attributes, 21 layer name, 22 channel name,
// 23–26 selection moves, 27 layer moved, 29–31 channels, 32–35 vector strokes,
// 38 folder moved, 39/40 mirrored, 41 several visibilities, 42 layer colour.
// 6, 11, 12, 13 and 28 have no class; 28 is what a record holds before its
// class sets its kind.
#pragma once

#include <cstdint>

#include "base/ptrvector.h"

namespace paint {

class c_temp_file;

class UndoData {
public:
  UndoData() = default;
  UndoData(const UndoData&) = delete;
  UndoData& operator=(const UndoData&) = delete;
  // Detaches the record from undo paging, which deletes its page file.
  virtual ~UndoData();

  // Packs saved data until the millisecond clock passes the deadline; records
  // without saved tiles have nothing to pack.
  virtual void idle_compress(uint32_t deadline);

  // Offered by no record; calling it is a misuse.
  virtual void nop();

  // Kind number 0 … 42; 28 is the base's value before a record class sets its own.
  uint8_t kind = 28;
  // The record's page file while it takes part in undo paging; owned by the
  // paging store, which the destructor asks to delete it.
  c_temp_file* temp_file = nullptr;
  // Four margins, used only by the canvas-size record.
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Bottom of every undo stack: never applied. While it is on top the picture
// shows the state below every record, which counts as unchanged only while
// `unchanged` is set: for a picture as it was made or opened, or saved in that
// state, or whose history was cleared with nothing unsaved. A save in another
// state, or a history cleared over unsaved changes, clears it, so undoing down
// to here shows what no file holds.
class c_undo_none : public UndoData {
public:
  static constexpr uint8_t record_kind = 0;
  explicit c_undo_none(bool unchanged = true) : unchanged(unchanged) { kind = record_kind; }
  bool unchanged;
};

// Pushed when the picture was saved; undo and redo carry it between the
// stacks, so it is on top of the undo stack exactly when the picture shows
// what was saved. A picture holds at most one: the next save drops it, as
// the file no longer holds what it marked. Never applied.
class c_undo_saved : public UndoData {
public:
  static constexpr uint8_t record_kind = 1;
  c_undo_saved() { kind = record_kind; }
};

// Several records undone as one step. Applying runs the members from the last
// to the first; the inverse set lists their inverses in that order.
class UndoSet : public UndoData {
public:
  static constexpr uint8_t record_kind = 2;
  UndoSet() { kind = record_kind; }
  // Deletes every member.
  ~UndoSet() override;

  ptrvector<UndoData> records;  // owned
};

// The record as class R when its kind is R's, else null.
template <class R>
R* undo_record_as(UndoData* record) {
  return record && record->kind == R::record_kind ? static_cast<R*>(record) : nullptr;
}

}  // namespace paint
