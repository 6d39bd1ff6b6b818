#include "picture/undo/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "base/settings/config_file.h"
#include "base/debug_log.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "picture/undo/undo_paint_data.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "platform/core/paths.h"
#include "platform/core/sysinfo.h"
#include "platform/core/test_hooks.h"

namespace paint {

namespace {

// Numbers the page files of the run; only the GUI thread makes them.
int32_t next_temp_file_id = 0;

// --- little-endian I/O on a descriptor --------------------------------------

// The page file being written: its descriptor and its name.
struct page_out {
  int fd;
  const std::string& path;
};

// Throws when a write fails (or when a test fails it, as a full disk would).
void write_all(page_out& out, const void* data, size_t n) {
  if (file_step_fails(file_step::write, out.path)) throw_error();
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = ::write(out.fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw_error();
    p += w;
    n -= size_t(w);
  }
}

bool read_all(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    ssize_t r = ::read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
  }
  return true;
}

void put_i32(uint8_t* p, int32_t v) {
  uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; i++) p[i] = uint8_t(u >> (8 * i));
}

int32_t get_i32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; i++) u |= uint32_t(p[i]) << (8 * i);
  return int32_t(u);
}

template <size_t K>
void write_i32s(page_out& out, const std::array<int32_t, K>& values) {
  uint8_t buf[4 * K];
  for (size_t i = 0; i < K; i++) put_i32(buf + 4 * i, values[i]);
  write_all(out, buf, sizeof buf);
}

bool read_i32s(int fd, int32_t* out, int count) {
  uint8_t buf[12];
  if (!read_all(fd, buf, size_t(count) * 4)) return false;
  for (int i = 0; i < count; i++) out[i] = get_i32(buf + 4 * i);
  return true;
}

// --- the tile writer ----------------------------------------------------------

// Writes, reads back and frees the blocks of one tile grid. Colour tiles are
// packed before they are written; one-channel tiles go as they are.
template <int BPP>
class t_tf_tiles {
public:
  using grid_type = t_tiles<64, BPP>;
  using tile_type = t_tile<64, BPP>;

  explicit t_tf_tiles(grid_type* grid) : grid(grid) {}

  int32_t block_count() const {
    int32_t n = 0;
    for (int row = 0; row < grid->rows; row++)
      for (int col = 0; col < grid->columns; col++)
        if (grid->tile_at(col, row)->data) n++;
    return n;
  }

  bool write_step(page_out out, int& budget) {
    if (!started) {
      count = block_count();
      write_i32s<1>(out, {count});
      started = true;
    }
    while (row < grid->rows) {
      uint32_t t0 = timeGetTime();
      for (; column < grid->columns; column++) {
        tile_type* tile = grid->tile_at(column, row);
        if constexpr (t_pixel_format<BPP>::packs) tile->compress();
        if (!tile->data) continue;
        write_i32s<3>(out, {column, row, tile->size});
        write_all(out, tile->data, size_t(tile->size));
        entries++;
      }
      column = 0;
      row++;
      budget -= int(timeGetTime() - t0);
      if (budget < 0 && row < grid->rows) return false;
    }
    // The grid cannot change while it is written; a different count would leave
    // a file that does not read back.
    if (entries != count) throw_error();
    return true;
  }

  // Whether a block of this size can belong to the tile: the exact size of its
  // kind, or for a packed tile anything below half the raw size.
  static bool size_fits(const tile_type* tile, int32_t size) {
    if (tile->kind == tile_kind_bits) return size == tile_type::bits_size;
    if (tile->kind == tile_kind_alpha) return size == tile_type::plane_size;
    if (tile->kind != tile_kind_full) return false;
    if (tile->state == tile_packed) return size > 0 && size < tile_type::pack_limit;
    return size == tile_type::raw_size;
  }

  bool read(int fd) {
    std::vector<tile_type*> filled;
    bool ok = read_entries(fd, filled);
    if (!ok) {
      for (tile_type* tile : filled) drop_block(tile);
    }
    return ok;
  }

  void release() {
    for (int r = 0; r < grid->rows; r++)
      for (int c = 0; c < grid->columns; c++) drop_block(grid->tile_at(c, r));
  }

  grid_type* grid;
  int32_t column = 0, row = 0;  // next tile to write

private:
  // Kind, colour and storage state stay with the tile, so reading back knows
  // what each block must be.
  static void drop_block(tile_type* tile) {
    kv_free(tile->data);
    tile->data = nullptr;
    tile->size = 0;
  }

  bool read_entries(int fd, std::vector<tile_type*>& filled) {
    int32_t n;
    if (!read_i32s(fd, &n, 1) || n != count) return false;
    for (int32_t i = 0; i < count; i++) {
      int32_t entry[3];
      if (!read_i32s(fd, entry, 3)) return false;
      tile_type* tile = grid->tile_at(entry[0], entry[1]);
      // Outside the grid, a tile given twice, or a size its form cannot have.
      if (!tile || tile->data || !size_fits(tile, entry[2])) return false;
      // Unpacked blocks are one pixel longer than their data, like every block
      // of a tile manager, so they can go back to a manager's free list.
      size_t alloc = size_t(entry[2]) + (tile->state == tile_packed ? 0 : BPP);
      tile->data = static_cast<uint8_t*>(kv_alloc(alloc));
      tile->size = entry[2];
      filled.push_back(tile);
      if (!read_all(fd, tile->data, size_t(entry[2]))) return false;
    }
    char extra;
    return ::read(fd, &extra, 1) == 0;
  }

  bool started = false;
  int32_t count = 0;    // blocks announced at the start of the file
  int32_t entries = 0;  // blocks written so far
};

template <int BPP>
int32_t paged_bytes(t_tiles<64, BPP>* grid) {
  return t_tf_tiles<BPP>(grid).block_count() * t_tile<64, BPP>::raw_size;
}

// The saved colour tiles of a paint or selection-move record (its mask tiles
// are never paged).
class c_utf_paint : public c_undo_temp_file {
public:
  explicit c_utf_paint(UndoPaintData* record)
      : c_undo_temp_file(record, paged_bytes(record->tiles)), tiles(record->tiles) {}
  bool read(int fd) override { return tiles.read(fd); }
  bool write_step(int fd, int& budget) override { return tiles.write_step({fd, file_name}, budget); }
  void release() override { tiles.release(); }

  t_tf_tiles<pixel_bytes> tiles;
};

// The saved tiles of a selection record.
class c_utf_select_paint : public c_undo_temp_file {
public:
  explicit c_utf_select_paint(UndoSelectData* record)
      : c_undo_temp_file(record, paged_bytes(record->tiles)), tiles(record->tiles) {}
  bool read(int fd) override { return tiles.read(fd); }
  bool write_step(int fd, int& budget) override { return tiles.write_step({fd, file_name}, budget); }
  void release() override { tiles.release(); }

  t_tf_tiles<1> tiles;
};

void unlink_from_record(c_temp_file* file) {
  if (auto* f = dynamic_cast<c_undo_temp_file*>(file)) {
    if (f->record && f->record->temp_file == file) f->record->temp_file = nullptr;
  }
}

}  // namespace

// --- c_temp_file --------------------------------------------------------------

c_temp_file::c_temp_file(int32_t size) : size(size), id(next_temp_file_id++) {}

c_temp_file::~c_temp_file() {
  if (created) ::unlink(file_name.c_str());
}

// --- c_temp_files -------------------------------------------------------------

c_temp_files::c_temp_files(TileMgr* tile_mgr, ScTileMgr* sc_tile_mgr)
    : tile_mgr(tile_mgr), sc_tile_mgr(sc_tile_mgr) {}

c_temp_files::~c_temp_files() {
  close_stream();
  current = nullptr;
  for (ptrvector<c_temp_file>* list : {&written, &pending, &unpaged}) {
    for (int i = 0; i < list->size(); i++) {
      unlink_from_record((*list)[i]);
      delete (*list)[i];
    }
    list->resize(0);
  }
}

void c_temp_files::attach(UndoData* record) {
  if (!record || record->temp_file) return;
  c_temp_file* file = nullptr;
  if (record->kind == UndoPaintData::record_kind || record->kind == UndoMoveSelect::record_kind)
    file = new c_utf_paint(static_cast<UndoPaintData*>(record));
  else if (record->kind == UndoSelectData::record_kind)
    file = new c_utf_select_paint(static_cast<UndoSelectData*>(record));
  if (!file) return;
  pending.push_back(file);
  record->temp_file = file;
}

bool c_temp_files::is_ready(UndoData* record) {
  c_temp_file* file = record ? record->temp_file : nullptr;
  // Until a file is written completely its record keeps every block.
  if (!file || file->state != temp_written || file->loaded) return true;
  // Without blocking: a named pipe put at the name would wait for a writer
  // before the type check could refuse it. A regular file reads the same
  // either way.
  int fd = ::open(file->file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && file->read(fd);
  ::close(fd);
  if (ok) file->loaded = 1;
  return ok;
}

void c_temp_files::detach(UndoData* record) {
  c_temp_file* file = record ? record->temp_file : nullptr;
  if (!file) return;
  if (file == current) {
    close_stream();
    current = nullptr;
  }
  record->temp_file = nullptr;
  written.remove(file);
  pending.remove(file);
  unpaged.remove(file);
  delete file;
}

void c_temp_files::idle_page_out(int& budget, bool& done) {
  if (!enabled) return;
  if (failed_folder && *failed_folder == get_temp_folder()) return;
  failed_folder.reset();
  MEMORYSTATUS status;
  GlobalMemoryStatus(&status);
  while (budget > 0) {
    if (status.dwMemoryLoad < page_out_load) return;
    if (!current) {
      if (pending.empty()) return;
      current = pending[0];
      for (int i = 1; i < pending.size(); i++)
        if (pending[i]->size > current->size) current = pending[i];
    }
    try {
      if (current->state == temp_attached || current->state == temp_writing) {
        if (stream < 0) create_file(current);
        current->state = temp_writing;
        if (!current->write_step(stream, budget)) {
          done = false;
          return;
        }
      }
      // The blocks may go only once the whole file is safely there.
      struct stat st;
      if (::fstat(stream, &st) != 0 || st.st_nlink == 0) throw_error();
      int fd = stream;
      stream = -1;
      if (::close(fd) != 0) throw_error();
    } catch (const std::exception&) {
      give_up_current();
      return;
    }
    current->state = temp_written;
    current->release();
    pending.remove(current);
    written.push_back(current);
    current = nullptr;
  }
}

void c_temp_files::create_file(c_temp_file* file) {
  std::string path = normalize_path(get_temp_folder());
  if (!path.empty() && path.back() != '/') path += '/';
  path += "kv" + std::to_string(file->id) + "_XXXXXX.tmp";
  // Created exclusively under a name no other file has: another instance's
  // pages are never opened, let alone overwritten.
  int fd = ::mkostemps(path.data(), 4, O_CLOEXEC);
  if (fd < 0) throw_error();
  stream = fd;
  file->file_name = path;
  file->created = 1;
}

void c_temp_files::close_stream() {
  if (stream >= 0) ::close(stream);
  stream = -1;
}

void c_temp_files::give_up_current() {
  close_stream();
  c_temp_file* file = current;
  current = nullptr;
  failed_folder = get_temp_folder();
  dputs("undo paging: cannot write " + file->file_name);
  if (file->created) ::unlink(file->file_name.c_str());
  file->created = 0;
  file->state = temp_attached;
  pending.remove(file);
  unpaged.push_back(file);
}

// --- services -----------------------------------------------------------------

c_temp_files* get_temp_files() {
  c_services* services = get_services();
  return services ? services->find<c_temp_files>() : nullptr;
}

std::string get_temp_folder() {
  std::string folder = config_get_string(get_config_file(), "temp_dir", "");
  return folder.empty() ? get_kv_dir() : folder;
}

void attach_record_paging(UndoData* record) {
  if (c_temp_files* store = get_temp_files()) store->attach(record);
}

bool record_paging_ready(UndoData* record) {
  if (!record || !record->temp_file) return true;
  c_temp_files* store = get_temp_files();
  return store && store->is_ready(record);
}

void detach_record_paging(UndoData* record) {
  if (!record || !record->temp_file) return;
  if (c_temp_files* store = get_temp_files()) store->detach(record);
}

}  // namespace paint
