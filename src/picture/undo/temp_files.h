// Undo paging: when the machine's memory load is high, idle time writes the
// saved tiles of undo records to files in the temporary folder and frees them;
// before such a record is undone or redone its tiles are read back.
//
// One store (c_temp_files, among the application's services) tracks every
// record that can be paged: paint records (kind 5), selection-move records
// (kind 23) and selection records (kind 7). Each gets a c_temp_file when it is
// pushed, which lives exactly as long as the record.
//
// A page file belongs to this store alone: its name is made unique when it is
// created ("kv", the file's number, a random part, ".tmp"; created exclusively,
// readable by its owner only), and the store deletes only files it created. A
// file holds the number of tiles with a block, then per such tile, rows
// outer: column, row, block size and the block; integers are 32-bit
// little-endian. Reading back checks every one of these against the record
// (the count, a tile of its grid given once, a size the tile's form can have,
// nothing after the last block), so a damaged or short file makes the record
// not ready instead of giving it wrong pixels; so does anything but a regular
// file at the name (a named pipe there is refused without waiting on it).
//
// A record's blocks are freed only once its whole file is written and closed.
// A file that cannot be written completely (a full disk, a folder that cannot
// be written) is deleted, its record keeps its tiles in memory and is not
// tried again, and paging pauses until the temporary folder setting names
// another folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/ptrvector.h"

namespace paint {

class ScTileMgr;
class TileMgr;
class UndoData;

// Paging states of a file.
enum : uint8_t {
  temp_attached = 0,  // pending; the blocks are in memory
  temp_writing = 1,   // the store's current file; the blocks are in memory
  temp_written = 3,   // the blocks are on disk only (until read back)
};

class c_temp_file {
public:
  explicit c_temp_file(int32_t size);
  c_temp_file(const c_temp_file&) = delete;
  c_temp_file& operator=(const c_temp_file&) = delete;
  // Deletes the file when this object created it.
  virtual ~c_temp_file();

  // Reads the blocks back from the open file; false (blocks read so far freed
  // again) when the file does not match what was written.
  virtual bool read(int fd) = 0;
  // Writes tile rows until done or until the budget (ms, reduced by the time
  // used) falls below 0; true once everything is written. Throws on a failed
  // write.
  virtual bool write_step(int fd, int& budget) = 0;
  // Frees the written blocks.
  virtual void release() = 0;

  int32_t size;  // pixel bytes the record held when attached
  int32_t id;    // from a process-wide count starting at 0
  uint8_t state = temp_attached;
  std::string file_name;  // set when the file is created
  uint8_t created = 0;    // this object created file_name
  uint8_t loaded = 0;     // written and read back: the blocks are in memory again
};

// A page file that belongs to an undo record.
class c_undo_temp_file : public c_temp_file {
public:
  c_undo_temp_file(UndoData* record, int32_t size) : c_temp_file(size), record(record) {}
  UndoData* record;  // not owned
};

class c_temp_files {
public:
  c_temp_files(TileMgr* tile_mgr, ScTileMgr* sc_tile_mgr);
  c_temp_files(const c_temp_files&) = delete;
  c_temp_files& operator=(const c_temp_files&) = delete;
  // Deletes every file object (and so every file) and unlinks the records.
  virtual ~c_temp_files();

  // Gives a record of a paged kind its file object (none for other kinds, or
  // for a record that already has one).
  void attach(UndoData* record);
  // Whether the record's tiles are in memory, reading them back when they were
  // written; false when its file is gone or does not read back.
  bool is_ready(UndoData* record);
  // Closes the record's file when it is being written and deletes the object.
  void detach(UndoData* record);
  // Idle work: while the memory load is at least 80 % and budget (ms, by
  // reference, reduced by the time used) lasts, writes the largest pending
  // record; clears done when a record is left half written. Does nothing
  // while paging is paused after a failed write.
  void idle_page_out(int& budget, bool& done);

  c_temp_file* current = nullptr;  // the file being written
  int stream = -1;                 // its open descriptor
  ptrvector<c_temp_file> written;  // blocks on disk
  ptrvector<c_temp_file> pending;  // attached, not yet written, in attach order
  ptrvector<c_temp_file> unpaged;  // could not be written; stay in memory
  uint8_t enabled = 1;
  // The temporary folder in which a write failed: paging waits while it is
  // still the one set.
  std::optional<std::string> failed_folder;
  TileMgr* tile_mgr;       // not owned
  ScTileMgr* sc_tile_mgr;  // not owned

  // Memory load (percent) from which paging starts.
  static constexpr uint32_t page_out_load = 80;

private:
  void create_file(c_temp_file* file);
  void close_stream();
  // A write failed: the partial file goes, the record keeps its blocks and is
  // not tried again, and paging pauses.
  void give_up_current();
};

// The application's store, or null.
c_temp_files* get_temp_files();
// The configured temporary folder (main setting "temp_dir"), else the program
// folder; no separator at the end.
std::string get_temp_folder();

// The forms the picture and the records use; without a store they do nothing,
// and a record is ready only when it has no page file.
void attach_record_paging(UndoData* record);
bool record_paging_ready(UndoData* record);
void detach_record_paging(UndoData* record);

}  // namespace paint
