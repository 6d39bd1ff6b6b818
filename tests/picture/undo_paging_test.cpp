// Undo paging: page-out only at high memory load and within the budget,
// exact read-back, the history stopping at a missing or damaged page (or a
// named pipe at its name), page files that belong to one store alone, and
// failed writes, which cost no undo and pause paging.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "base/settings/tool_params.h"
#include "picture/undo/temp_files.h"
#include "platform/core/test_hooks.h"
#include "../support/pipe_watchdog.h"
#include "../support/test_util.h"
#include "undo_fixture.h"

namespace paint {
namespace {

namespace fs = std::filesystem;

// The little-endian 32-bit integer at byte at of a page file.
int32_t get_i32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
  return int32_t(v);
}

class UndoPagingTest : public UndoTest {
protected:
  UndoPagingTest() {
    config = services.add(std::make_unique<c_main_config>());
    config->set_string("temp_dir", folder.path());
    store = services.add(std::make_unique<c_temp_files>(get_tile_mgr(), get_sc_tile_mgr()));
    test_hooks().clock = [this] { return now += clock_step; };
    test_hooks().memory_status = [this] {
      MEMORYSTATUS st{};
      st.dwMemoryLoad = load;
      return st;
    };
  }

  // Pages with a budget that the constant clock never uses up.
  void page_all() {
    int budget = 45;
    bool done = true;
    store->idle_page_out(budget, done);
  }

  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder.path()))
      out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  static int blocks(Tiles* grid) {
    int n = 0;
    for (int r = 0; r < grid->rows; r++)
      for (int c = 0; c < grid->columns; c++) n += grid->tile_at(c, r)->data != nullptr;
    return n;
  }

  // A picture of 3 × 2 tiles with one layer of varied pixels: flat tiles on
  // the left pack, noisy ones on the right do not.
  std::unique_ptr<Pic> varied_pic() {
    auto pic = new_pic(192, 128);
    Layer* layer = add_layer(*pic, "a");
    uint32_t seed = 7;
    for (int y = 0; y < 128; y++)
      for (int x = 0; x < 192; x++) {
        seed = seed * 1103515245 + 12345;
        uint8_t v = x < 64 ? 40 : uint8_t(seed >> 16);
        put_pixel(layer, x, y, v, uint8_t(v + x), uint8_t(y), 255);
      }
    return pic;
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir folder;
  c_main_config* config = nullptr;
  c_temp_files* store = nullptr;
  uint32_t now = 5000;
  uint32_t clock_step = 0;
  uint32_t load = 90;
};

TEST_F(UndoPagingTest, PagesNothingBelowEightyPercentAndTheLargestRecordFirst) {
  auto pic = varied_pic();
  edit(*pic, {0, 0, 0, 10, 10, 1, 1, 1, 255});     // one tile
  edit(*pic, {0, 0, 0, 192, 128, 2, 2, 2, 255});   // six tiles
  UndoData* small = pic->undo_stack[1];
  UndoData* large = pic->undo_stack[2];
  ASSERT_NE(small->temp_file, nullptr);
  EXPECT_EQ(small->temp_file->size, 16384);
  EXPECT_EQ(large->temp_file->size, 6 * 16384);

  load = 79;
  page_all();
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(store->pending.size(), 2);

  // At 80 % the largest goes first; the clock spends the budget on it.
  load = 80;
  clock_step = 30;  // each of its two rows costs 30 ms
  int budget = 40;
  bool done = true;
  store->idle_page_out(budget, done);
  EXPECT_TRUE(done);  // the record fits in one step of rows
  EXPECT_EQ(large->temp_file->state, temp_written);
  EXPECT_EQ(small->temp_file->state, temp_attached);
  EXPECT_EQ(blocks(undo_record_as<UndoPaintData>(large)->tiles), 0);
  EXPECT_EQ(blocks(undo_record_as<UndoPaintData>(small)->tiles), 1);
  ASSERT_EQ(files().size(), 1u);
  const std::string name = fs::path(files()[0]).filename().string();
  EXPECT_EQ(name.rfind("kv", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
  EXPECT_EQ(fs::status(files()[0]).permissions() & fs::perms::others_read, fs::perms::none);
}

TEST_F(UndoPagingTest, WritesRowByRowAcrossIdleSteps) {
  auto pic = varied_pic();
  edit(*pic, {0, 0, 0, 192, 128, 2, 2, 2, 255});
  auto* record = undo_record_as<UndoPaintData>(pic->undo_stack[1]);
  clock_step = 10;  // every row costs 10 ms
  int budget = 5;
  bool done = true;
  store->idle_page_out(budget, done);
  EXPECT_FALSE(done);
  EXPECT_LT(budget, 0);
  EXPECT_EQ(record->temp_file->state, temp_writing);
  EXPECT_EQ(store->current, record->temp_file);
  EXPECT_EQ(blocks(record->tiles), 6);  // nothing freed before the file is whole
  budget = 5;
  done = true;
  store->idle_page_out(budget, done);
  EXPECT_TRUE(done);
  EXPECT_EQ(record->temp_file->state, temp_written);
  EXPECT_EQ(store->current, nullptr);
  EXPECT_EQ(store->stream, -1);
  EXPECT_EQ(blocks(record->tiles), 0);
}

TEST_F(UndoPagingTest, PagedRecordsComeBackWithIdenticalPixels) {
  auto pic = varied_pic();
  add_mask(pic->get_layer(0));
  auto start = snapshot(*pic);
  edit(*pic, {0, 30, 20, 140, 90, 200, 10, 10, 128});
  edit(*pic, {0, 0, 0, 100, 100, 0, 0, 0, 70, true});  // mask tiles stay in memory
  edit(*pic, {0, 20, 30, 150, 90, 0, 0, 0, 255, false, true});  // the selection
  auto after = snapshot(*pic);
  page_all();
  EXPECT_EQ(store->written.size(), 3);  // the mask record's page holds no tiles
  EXPECT_EQ(pic->undo(), 7);
  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(snapshot(*pic), start);
  // The inverses are paged as well and read back on redo.
  page_all();
  EXPECT_EQ(files().size(), 3u);
  EXPECT_EQ(pic->redo(), 5);
  EXPECT_EQ(pic->redo(), 5);
  EXPECT_EQ(pic->redo(), 7);
  EXPECT_EQ(snapshot(*pic), after);
  pic.reset();
  EXPECT_TRUE(files().empty());  // deleted with their records
}

TEST_F(UndoPagingTest, SelectionRecordsArePagedTooAndOtherKindsNever) {
  auto pic = new_pic(130, 70);
  auto* select = new UndoSelectData(pic->mask_tile_mgr, pic->tile_cols, pic->tile_rows, 1);
  t_tile<64, 1>* tile = select->tiles->tile_at(2, 1);
  pic->mask_tile_mgr->alloc_tile(tile);
  for (int i = 0; i < 4096; i++) tile->data[i] = uint8_t(i * 7);
  select->props->set(2, 1, 1);
  pic->push_undo(select);
  auto* move2 = new c_undo_move_select2(pic->tile_mgr, pic->tile_cols, pic->tile_rows, nullptr);
  pic->push_undo(move2);
  pic->push_saved_marker();
  EXPECT_EQ(move2->temp_file, nullptr);
  EXPECT_EQ(pic->undo_stack.back()->temp_file, nullptr);

  page_all();
  EXPECT_EQ(select->temp_file->state, temp_written);
  EXPECT_EQ(tile->data, nullptr);
  EXPECT_TRUE(record_paging_ready(select));
  ASSERT_NE(tile->data, nullptr);
  EXPECT_EQ(tile->size, 4096);
  int wrong = 0;
  for (int i = 0; i < 4096; i++) wrong += tile->data[i] != uint8_t(i * 7);
  EXPECT_EQ(wrong, 0);
}

TEST_F(UndoPagingTest, AMissingPageStopsTheHistoryThereAndNothingElse) {
  auto pic = varied_pic();
  edit(*pic, {0, 0, 0, 50, 50, 1, 2, 3, 255});
  page_all();
  auto state = snapshot(*pic);
  ASSERT_EQ(files().size(), 1u);
  fs::remove(files()[0]);
  EXPECT_EQ(pic->undo(), 0);
  EXPECT_EQ(pic->undo_stack.size(), 2);
  EXPECT_EQ(snapshot(*pic), state);
  // Later edits undo and redo as usual; the history ends at the lost record.
  edit(*pic, {0, 60, 60, 50, 50, 4, 5, 6, 255});
  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(snapshot(*pic), state);
  EXPECT_EQ(pic->undo(), 0);
  EXPECT_EQ(pic->redo(), 5);
  EXPECT_EQ(pic->undo(), 5);
}

TEST_F(UndoPagingTest, DamagedPagesAreNotUsedAndLeaveTheRecordIntact) {
  auto pic = varied_pic();
  auto start = snapshot(*pic);
  edit(*pic, {0, 0, 0, 192, 128, 9, 9, 9, 255});
  auto edited = snapshot(*pic);
  page_all();
  ASSERT_EQ(files().size(), 1u);
  const std::string path = files()[0];
  const std::string good = kvtest::read_file(path);
  ASSERT_GT(good.size(), 100u);

  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    std::string s = good;
    for (uint8_t b : bytes) s[at++] = char(b);
    return s;
  };
  // The file starts with the count of tiles with a block (all six here); the
  // first entry follows at 4: column, row, size.
  ASSERT_EQ(good.substr(0, 12), std::string("\x06\0\0\0\0\0\0\0\0\0\0\0", 12));
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"empty", ""},
      {"short count", good.substr(0, 2)},
      {"cut inside a block", good.substr(0, good.size() / 2)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"trailing byte", good + "x"},
      {"count", patched(0, {5})},
      {"column outside", patched(4, {3})},
      {"negative row", patched(8, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"huge size", patched(12, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"size of another form", patched(12, {0x00, 0x10, 0, 0})},
      {"a tile given twice", patched(4 + 12 + size_t(get_i32(good, 12)), {0, 0, 0, 0})},
  };
  for (const auto& [what, bytes] : damaged) {
    SCOPED_TRACE(what);
    kvtest::write_file(path, bytes);
    EXPECT_EQ(pic->undo(), 0);
    EXPECT_EQ(pic->undo_stack.size(), 2);
    EXPECT_EQ(blocks(undo_record_as<UndoPaintData>(pic->undo_stack[1])->tiles), 0);
    EXPECT_EQ(snapshot(*pic), edited);
  }
  kvtest::write_file(path, good);
  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(snapshot(*pic), start);
}

TEST_F(UndoPagingTest, StoresNeverShareOrTouchOtherFiles) {
  // A file as an earlier run or another instance might have left it.
  const std::string foreign = folder.file("kv0.tmp");
  kvtest::write_file(foreign, "not ours");
  c_temp_files second(get_tile_mgr(), get_sc_tile_mgr());
  auto pic = varied_pic();
  edit(*pic, {0, 0, 0, 64, 64, 1, 1, 1, 255});
  auto* other = new UndoPaintData(pic->tile_mgr, pic->tile_cols, pic->tile_rows, pic->get_layer(0));
  get_tile_mgr()->alloc_tile(other->tiles->tile_at(1, 1));
  fill_tile(other->tiles->tile_at(1, 1), 5, 6, 7, 8);
  other->props->set(1, 1, 1);
  second.attach(other);
  page_all();
  int budget = 45;
  bool done = true;
  second.idle_page_out(budget, done);
  const std::string mine = pic->undo_stack[1]->temp_file->file_name;
  const std::string theirs = other->temp_file->file_name;
  EXPECT_NE(mine, theirs);
  EXPECT_NE(mine, foreign);
  EXPECT_NE(theirs, foreign);
  EXPECT_EQ(files().size(), 3u);
  EXPECT_TRUE(second.is_ready(other));
  second.detach(other);
  delete other;
  EXPECT_FALSE(fs::exists(theirs));
  pic.reset();
  EXPECT_EQ(files(), std::vector<std::string>{foreign});
  EXPECT_EQ(kvtest::read_file(foreign), "not ours");
}

TEST_F(UndoPagingTest, TwoProcessesNeverShareAFile) {
  int to_parent[2], to_child[2];
  ASSERT_EQ(pipe(to_parent), 0);
  ASSERT_EQ(pipe(to_child), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The same numbering, the same folder: only the names' random part differs.
    int status = 1;
    {
      auto pic = varied_pic();
      edit(*pic, {0, 0, 0, 64, 64, 1, 1, 1, 255});
      page_all();
      std::string name =
          pic->undo_stack[1]->temp_file ? pic->undo_stack[1]->temp_file->file_name : "";
      name += '\n';
      char go;
      if (write(to_parent[1], name.data(), name.size()) == ssize_t(name.size()) &&
          read(to_child[0], &go, 1) == 1 && pic->undo() == 5)
        status = 0;
    }
    _exit(status);
  }
  auto pic = varied_pic();
  edit(*pic, {0, 0, 0, 64, 64, 1, 1, 1, 255});
  page_all();
  const std::string mine = pic->undo_stack[1]->temp_file->file_name;
  std::string theirs;
  char c;
  while (read(to_parent[0], &c, 1) == 1 && c != '\n') theirs += c;
  EXPECT_FALSE(theirs.empty());
  EXPECT_NE(theirs, mine);
  EXPECT_TRUE(fs::exists(theirs));
  EXPECT_EQ(write(to_child[1], "g", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(fs::exists(theirs));  // the child deleted its own page
  EXPECT_EQ(pic->undo(), 5);        // and left ours alone
  for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) close(fd);
}

TEST_F(UndoPagingTest, AnUnwritableFolderKeepsTheTilesInMemory) {
  config->set_string("temp_dir", folder.file("missing"));
  auto pic = varied_pic();
  auto start = snapshot(*pic);
  edit(*pic, {0, 0, 0, 100, 100, 3, 3, 3, 255});
  page_all();
  page_all();  // not tried again
  auto* record = undo_record_as<UndoPaintData>(pic->undo_stack[1]);
  EXPECT_EQ(blocks(record->tiles), 4);
  EXPECT_EQ(record->temp_file->state, temp_attached);
  EXPECT_EQ(store->unpaged.size(), 1);
  EXPECT_TRUE(store->pending.empty());
  EXPECT_EQ(store->stream, -1);
  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(snapshot(*pic), start);
}

TEST_F(UndoPagingTest, AWriteThatFailsHalfwayDeletesThePartialFile) {
  // The file-size limit is process-wide: the failing write runs in a child.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 0;
    {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{20000, 20000};  // the header and one raw tile fit, not two
      setrlimit(RLIMIT_FSIZE, &limit);
      auto pic = varied_pic();
      auto start = snapshot(*pic);
      edit(*pic, {0, 0, 0, 192, 128, 200, 1, 1, 255});
      page_all();
      auto* record = undo_record_as<UndoPaintData>(pic->undo_stack[1]);
      if (blocks(record->tiles) != 6) status |= 2;
      if (!files().empty()) status |= 4;
      if (store->unpaged.size() != 1 || store->stream != -1) status |= 8;
      if (pic->undo() != 5 || snapshot(*pic) != start) status |= 16;
    }
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Two edits of every tile; the first record's page (the first of two of one
// size) fails half way, as on a full disk. No block goes before a whole file
// does: both undos bring back the pixels, and the partial file is gone.
// Paging then pauses (the second record stays in memory, however many idle
// steps come) until the temporary folder setting names another folder.
TEST_F(UndoPagingTest, AWriteThatFailsHalfWayCostsNoUndoAndPausesPaging) {
  auto pic = varied_pic();
  auto start = snapshot(*pic);
  edit(*pic, {0, 0, 0, 192, 128, 200, 1, 1, 255});
  auto middle = snapshot(*pic);
  edit(*pic, {0, 0, 0, 192, 128, 1, 200, 1, 255});
  auto end = snapshot(*pic);
  auto* first = undo_record_as<UndoPaintData>(pic->undo_stack[1]);
  auto* second = undo_record_as<UndoPaintData>(pic->undo_stack[2]);

  // The count, then two writes a tile: the eighth write is the fourth
  // tile's, after a row of one packed tile and two raw ones.
  int writes = 0;
  uintmax_t size_then = 0;
  test_hooks().fail_file_step = [&](file_step step, std::string_view path) {
    if (step != file_step::write || ++writes < 8) return false;
    if (writes == 8) size_then = fs::file_size(std::string(path));
    return true;
  };
  page_all();
  test_hooks().fail_file_step = nullptr;
  EXPECT_EQ(writes, 8);
  EXPECT_GT(size_then, 2u * 16384);
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(store->stream, -1);
  EXPECT_EQ(store->current, nullptr);
  EXPECT_EQ(blocks(first->tiles), 6);
  EXPECT_EQ(first->temp_file->state, temp_attached);
  EXPECT_EQ(store->unpaged.size(), 1);
  // Paused: the other record is not written, however many steps come.
  for (int i = 0; i < 3; i++) page_all();
  EXPECT_EQ(blocks(second->tiles), 6);
  EXPECT_EQ(second->temp_file->state, temp_attached);
  EXPECT_TRUE(files().empty());

  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(snapshot(*pic), middle);
  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(snapshot(*pic), start);

  // Another folder: paging goes on, with the inverses the undos made.
  const std::string other = folder.file("other");
  fs::create_directories(other);
  config->set_string("temp_dir", other);
  page_all();
  EXPECT_EQ(store->written.size(), 2);
  EXPECT_EQ(pic->redo(), 5);
  EXPECT_EQ(pic->redo(), 5);
  EXPECT_EQ(snapshot(*pic), end);
}

// A named pipe put at a page file's name is refused like a missing file, at
// once: undo stops at that record, and the file put back undoes as usual.
TEST_F(UndoPagingTest, ANamedPipeAtAPagesNameIsRefusedWithoutWaiting) {
  auto pic = varied_pic();
  auto start = snapshot(*pic);
  edit(*pic, {0, 0, 0, 192, 128, 9, 9, 9, 255});
  auto edited = snapshot(*pic);
  page_all();
  ASSERT_EQ(files().size(), 1u);
  const std::string path = files()[0];
  const std::string bytes = kvtest::read_file(path);
  fs::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  {
    kvtest::pipe_watchdog watchdog(path);
    EXPECT_EQ(pic->undo(), 0);
    EXPECT_FALSE(watchdog.stop()) << "the undo waited on the pipe";
  }
  EXPECT_EQ(pic->undo_stack.size(), 2);
  EXPECT_EQ(snapshot(*pic), edited);
  fs::remove(path);
  kvtest::write_file(path, bytes);
  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(snapshot(*pic), start);
}

TEST_F(UndoPagingTest, DroppingTheRecordBeingWrittenClosesItsFile) {
  auto pic = varied_pic();
  edit(*pic, {0, 0, 0, 192, 128, 2, 2, 2, 255});
  clock_step = 10;
  int budget = 5;
  bool done = true;
  store->idle_page_out(budget, done);
  ASSERT_NE(store->current, nullptr);
  ASSERT_EQ(files().size(), 1u);
  pic->clear_undo_history();
  EXPECT_EQ(store->current, nullptr);
  EXPECT_EQ(store->stream, -1);
  EXPECT_TRUE(files().empty());
  // The next idle step starts on another record.
  edit(*pic, {0, 0, 0, 10, 10, 3, 3, 3, 255});
  clock_step = 0;
  page_all();
  EXPECT_EQ(pic->undo_stack[1]->temp_file->state, temp_written);
}

TEST_F(PictureTest, StartUpAddsTheUndoSettingsAndThePagingStore) {
  EXPECT_EQ(get_temp_files(), nullptr);
  add_undo_services(services);
  ASSERT_NE(get_temp_files(), nullptr);
  EXPECT_EQ(get_temp_files()->tile_mgr, get_tile_mgr());
  EXPECT_EQ(get_temp_files()->sc_tile_mgr, get_sc_tile_mgr());
  EXPECT_EQ(get_undo_limit(), 10);
  get_undo_settings()->undo_limit = 20;
  EXPECT_EQ(get_undo_limit(), 20);
}

}  // namespace
}  // namespace paint
