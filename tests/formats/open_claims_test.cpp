// Opening files whose headers claim far more than they hold: every layered
// reader refuses them before it makes the picture or gives a tile a block,
// in a child whose address space is capped (an empty 30000 × 30000 picture
// alone reserves several GB); a file that claims only the canvas beyond its
// layers opens at what an empty canvas of the size costs; and an open
// stopped at its progress window leaves nothing behind, in every reader.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "base/services.h"
#include "codec/cx_image.h"
#include "formats/apd.h"
#include "formats/image_import.h"
#include "formats/kv_loader.h"
#include "formats/kvi.h"
#include "formats/psd_form.h"
#include "formats/psd_loader.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "platform/core/test_hooks.h"
#include "psd_emitter.h"
#include "../codec/codec_fixtures.h"
#include "picture/compose/pic_compose.h"
#include "brush/engine/paint_readiness.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

using namespace paint;
using namespace psdtest;

namespace {

constexpr int side = 30000;

using reader = Pic* (*)(TileMgr*, c_read_stream*);

std::unique_ptr<Pic> read_with(reader read, const std::string& bytes) {
  auto stream = stream_of(bytes);
  return std::unique_ptr<Pic>(read(get_tile_mgr(), stream.get()));
}

// A layer of w × h with the four channels, each of the compression given
// (packed unless said), whose data after the compression field `data` gives.
layer canvas_layer(int w, int h, const std::function<std::string(int id)>& data, int compression = 1) {
  layer l;
  l.right = w;
  l.bottom = h;
  l.name = "claim";
  for (int id : {-1, 0, 1, 2}) {
    channel c;
    c.id = id;
    c.compression = compression;
    c.use_override = true;
    c.raw_override = data(id);
    l.channels.push_back(c);
  }
  return l;
}

// Sets the compression field that ends the bytes.
void be16_at_end(std::string& s, int v) {
  s[s.size() - 2] = char(v >> 8);
  s[s.size() - 1] = char(v);
}

// Row counts of n rows each saying `bytes`, then their bytes: a literal run
// of bytes − 1 (a row of that width).
std::string packed_rows(int n, int bytes) {
  std::string s;
  for (int i = 0; i < n; i++) be16(s, bytes);
  std::string row(1, char(bytes - 2));
  row += std::string(size_t(bytes - 1), '\x07');
  for (int i = 0; i < n; i++) s += row;
  return s;
}

// With a packed merged image of zeros, which holds the canvas's claim, unless
// the test writes the merged image itself after the compression field.
std::string layered_bytes(int w, int h, const std::vector<layer>& layers, int channels = 3,
                          bool blank_merged = true) {
  document d;
  d.width = w;
  d.height = h;
  d.channels = channels;
  d.layers = layers;
  d.blank_merged = blank_merged;
  return emit(d);
}

// A .kvi file of the same document: its header items, then the PSD's layer
// section and merged image.
std::string kvi_of(int w, int h, const std::string& psd) {
  auto item = [](const std::string& name, int value) {
    std::string s = "i" + std::string(1, char(name.size())) + name;
    be32(s, value);
    return s;
  };
  auto section = [](const std::string& name, const std::string& items) {
    return "{" + std::string(1, char(name.size())) + name + items + "}";
  };
  const std::string head =
      "KVI0" + section("kvi_header", item("num_channel", 3) + item("height", h) + item("width", w) +
                                         item("depth", 8) + item("mode", 3)) +
      section("kvi_resources", item("active_layer_index", 0));
  return head + psd.substr(26 + 4 + 4);  // after the header, colour mode data and (empty) resources
}

void le16(std::string& s, int v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void le32(std::string& s, int64_t v) {
  le16(s, int(v & 0xFFFF));
  le16(s, int((v >> 16) & 0xFFFF));
}

// An .apd file of w × h with one layer whose stream is `stream`.
std::string apd_of(int w, int h, const std::string& stream) {
  std::string s = "AZPDATA";
  s += char(0);
  le32(s, 10);
  le16(s, w);
  le16(s, h);
  le16(s, 1);  // layers
  le16(s, 0);
  le16(s, 0);  // current layer
  le16(s, 1);  // thumbnail 1 × 1
  le16(s, 1);
  le32(s, 4);
  s += std::string(4, '\xff');
  le32(s, 35);  // layer header size
  s += std::string(32, '\0');
  s += std::string("\0\x80\x01", 3);  // blend index, alpha, flags
  le32(s, int64_t(stream.size()));
  return s + stream;
}

#if !defined(__SANITIZE_ADDRESS__)
// Resident bytes of this process.
size_t resident_bytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}
#endif

// The caps of a child's open: its address space (none at 0; the checked
// trees reserve their shadow memory and take none), the bytes of tile blocks
// live at once, and how far its resident size may grow (none at 0; not
// measured in the checked trees).
struct caps {
  size_t address_space = size_t(1) << 30;
  size_t tile_blocks = size_t(256) << 20;
  size_t growth = 0;
};

// What happened to an open run in a child: 0 refused with the readers' error,
// 1 a picture, 2 out of memory (it allocated for the claim) or grown past
// its cap, 3 anything else.
int open_in_child(const std::function<std::unique_ptr<Pic>()>& open, const caps& cap) {
  pid_t child = fork();
  if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
    const size_t before = resident_bytes();
    if (cap.address_space) {
      rlimit limit{cap.address_space, cap.address_space};
      setrlimit(RLIMIT_AS, &limit);
    }
#endif
    // Tile blocks count against the cap in the checked trees too.
    test_hooks().alloc_cap = cap.tile_blocks;
    int result = 3;
    try {
      result = open() ? 1 : 0;
    } catch (const kv_error&) {
      result = 0;
    } catch (const std::bad_alloc&) {
      result = 2;
    } catch (...) {
    }
#if !defined(__SANITIZE_ADDRESS__)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (result == 1 && cap.growth && size_t(usage.ru_maxrss) * 1024 > before + cap.growth) result = 2;
#endif
    _exit(result);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

#if !defined(__SANITIZE_ADDRESS__)
// The process's address space now, in bytes, and at its peak (since the
// fork, for a child).
size_t address_space(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return size_t(std::stoll(line.substr(std::strlen(field)))) * 1024;
  return 0;
}
#endif

// What an open took in a child, the picture held: its outcome (as
// open_in_child), and how far the resident size (at its peak), the address
// space (at its peak) and the allocator's live bytes grew. The checked trees
// measure the live bytes only.
struct open_cost {
  int outcome = 3;
  size_t resident = 0, address = 0, live = 0;
};

// Runs the open in a child whose address space and live bytes may grow by
// `allow`'s (none at 0), and tells its cost.
open_cost cost_in_child(const std::function<std::unique_ptr<Pic>()>& open, const open_cost& allow) {
  auto* shared = static_cast<open_cost*>(
      mmap(nullptr, sizeof(open_cost), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (shared == MAP_FAILED) return {};
  *shared = {};
  pid_t child = fork();
  if (child == 0) {
    open_cost cost;
    const size_t live_before = kv_alloc_live_bytes();
    if (allow.live) test_hooks().alloc_cap = live_before + allow.live;
#if !defined(__SANITIZE_ADDRESS__)
    const size_t resident_before = resident_bytes(), address_before = address_space("VmSize:");
    if (allow.address) {
      rlimit limit{address_before + allow.address, address_before + allow.address};
      setrlimit(RLIMIT_AS, &limit);
    }
#endif
    try {
      std::unique_ptr<Pic> pic = open();
      cost.outcome = pic ? 1 : 0;
      cost.live = kv_alloc_live_bytes() - live_before;
#if !defined(__SANITIZE_ADDRESS__)
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      cost.resident = std::max(size_t(usage.ru_maxrss) * 1024, resident_before) - resident_before;
      cost.address = address_space("VmPeak:") - address_before;
#endif
    } catch (const kv_error&) {
      cost.outcome = 0;
    } catch (const std::bad_alloc&) {
      cost.outcome = 2;
    } catch (...) {
    }
    *shared = cost;
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const open_cost cost = *shared;
  munmap(shared, sizeof(open_cost));
  return WIFEXITED(status) ? cost : open_cost{4};
}

int load_in_child(reader read, const std::string& bytes) {
  return open_in_child([&] { return read_with(read, bytes); }, caps());
}

class OpenClaimsTest : public ::testing::Test {
protected:
  OpenClaimsTest() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
  }
  c_services services;
  scoped_test_hooks hooks;
};

TEST_F(OpenClaimsTest, ClaimsTheFileCannotHoldAreRefusedBeforeThePicture) {
  const std::string cut_layer = layered_bytes(side, side, {canvas_layer(side, side, [](int id) {
                                                  std::string s;
                                                  if (id == -1) s = packed_rows(10000, 2);
                                                  return s;
                                                })});
  struct claim_case {
    const char* what;
    reader read;
    std::string bytes;
  };
  std::vector<claim_case> cases = {
      {"a layer whose channel data is cut short", load_psd_picture, cut_layer},
      {"a layer whose packed rows are shorter than a row can pack to", load_psd_picture,
       layered_bytes(side, side,
                     {canvas_layer(side, side, [](int) { return packed_rows(side, 2); })})},
      {"raw channels that are not there", load_psd_picture,
       layered_bytes(side, side, {canvas_layer(side, side, [](int) { return std::string(); }, 0)})},
      {"a mask over the canvas with short rows", load_psd_picture, [&] {
         layer l = canvas_layer(1, 1, [](int) { return packed_rows(1, 2); });
         l.has_mask = true;
         l.mask.right = l.mask.bottom = side;
         channel m;
         m.id = -2;
         m.use_override = true;
         m.raw_override = packed_rows(side, 2);
         l.channels.push_back(m);
         return layered_bytes(side, side, {l});
       }()},
      {"a flat document whose merged rows are short", load_psd_picture, [&] {
         document d;
         d.width = d.height = side;
         d.layer_section = false;
         std::string bytes = emit(d);
         bytes.resize(bytes.size() - 2);  // the emitter's compression field
         be16(bytes, 1);
         for (int i = 0; i < 3 * side; i++) be16(bytes, 2);
         return bytes + std::string(size_t(3 * side) * 2, '\x81');
       }()},
      {"an alpha channel of the merged image with short rows", load_psd_picture, [&] {
         std::string bytes = layered_bytes(
             side, side, {canvas_layer(1, 1, [](int) { return packed_rows(1, 2); })}, 4, false);
         bytes.resize(bytes.size() - 2);
         be16(bytes, 1);
         for (int i = 0; i < 4 * side; i++) be16(bytes, 2);
         return bytes + std::string(size_t(4 * side) * 2, '\x81');
       }()},
      {".kvi: a layer whose channel data is cut short", load_kvi_picture, kvi_of(side, side, cut_layer)},
      {".kv: a raster layer body cut short", load_kv_picture, [] {
         document d;
         d.width = d.height = side;
         layer l;
         l.right = l.bottom = 1;
         d.layers = {l};
         d.layer_bodies = {std::string(1000, '\0')};  // not a vector layer, then far fewer tile tags than tiles
         return emit(d);
       }()},
      {".apd: a layer whose stream cannot inflate to the canvas", load_apd_picture, apd_of(side, side, std::string(100, 'x'))},
  };
  for (const claim_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load_in_child(c.read, c.bytes), 0);
  }
  // A file that holds its claim still opens under the same caps: rows that
  // pack to the fewest bytes there are (runs of 128, and one of 2048 % 128),
  // and the blank merged image packed so too.
  const int tight_side = 2048 + 100;
  const std::string tight = layered_bytes(tight_side, tight_side, {canvas_layer(tight_side, tight_side, [](int) {
                                            std::string s;
                                            std::string row;
                                            for (int k = 0; k < tight_side / 128; k++) row += std::string("\x81\x07", 2);
                                            row += char(1 - tight_side % 128) + std::string(1, '\x07');
                                            for (int i = 0; i < tight_side; i++) be16(s, int(row.size()));
                                            for (int i = 0; i < tight_side; i++) s += row;
                                            return s;
                                          })});
  EXPECT_EQ(load_in_child(load_psd_picture, tight), 1);
}

// A file whose layers are whole but whose merged image (not read with
// layers) is missing or short claims nothing beyond its canvas, which a new
// picture of the size costs too: each opens, read, composed and made ready
// to paint as the program opens it, within what an empty 30000 × 30000
// canvas of as many layers takes, made as File > New and a new layer make
// it (resident, address space, and tile and plane blocks), give or take a
// few MB. The checked trees compare only the blocks, which do not depend on
// the size, on a 10000 × 10000 canvas: there every mapping of a plane costs
// its shadow's writing, a minute and more for the four pictures at 30000.
TEST_F(OpenClaimsTest, ACanvasClaimCostsWhatAnEmptyCanvasOfItsSizeCosts) {
#if defined(__SANITIZE_ADDRESS__)
  static constexpr int side = 10000;
#endif
  const auto two_small_layers = [] {
    return layered_bytes(side, side,
                         {canvas_layer(70, 50, [](int) { return packed_rows(50, 71); }),
                          canvas_layer(70, 50, [](int) { return packed_rows(50, 71); })},
                         3, false);
  };
  struct claim_case {
    const char* what;
    std::string bytes;
  };
  const claim_case cases[] = {
      {"two small layers and 10.5 KB of the merged image's row counts", [&] {
         std::string bytes = two_small_layers();
         for (int i = 0; i < 5250; i++) be16(bytes, 2);  // the first of 3 × side row counts
         return bytes;
       }()},
      {"two small layers and a raw merged image cut short", [&] {
         std::string bytes = two_small_layers();
         be16_at_end(bytes, 0);
         return bytes + std::string(10000, '\0');
       }()},
      {"two small layers and nothing after them", [&] {
         std::string bytes = two_small_layers();
         bytes.resize(bytes.size() - 2);  // the merged image's compression field
         return bytes;
       }()},
  };
  const open_cost empty = cost_in_child(
      [] {
        auto pic = std::make_unique<Pic>(get_tile_mgr(), side, side);
        pic->layers->new_layer(0);
        pic->set_current_layer(pic->layers->new_layer(1));
        compose_loaded_picture(pic.get());
        make_ready_to_paint(pic.get());
        return pic;
      },
      {});
  ASSERT_EQ(empty.outcome, 1);
  open_cost allow;
  allow.resident = empty.resident + (size_t(16) << 20);
  allow.address = empty.address + (size_t(64) << 20);
  allow.live = empty.live + (size_t(4) << 20);
  for (const claim_case& c : cases) {
    SCOPED_TRACE(c.what);
    const open_cost cost = cost_in_child(
        [&] {
          std::unique_ptr<Pic> pic = read_with(load_psd_picture, c.bytes);
          compose_loaded_picture(pic.get());
          make_ready_to_paint(pic.get());
          if (pic->get_layer_count() != 2) pic.reset();  // not what the file holds
          return pic;
        },
        allow);
    ASSERT_EQ(cost.outcome, 1);
    EXPECT_LE(cost.live, allow.live);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LE(cost.resident, allow.resident) << "an empty canvas: " << (empty.resident >> 20) << " MB";
    EXPECT_LE(cost.address, allow.address);
#endif
  }
}

// A picture costs memory for what it holds. Opened in a child whose tile
// blocks are capped at 64 MB beyond the picture's own planes, whose address
// space at 4 GB and whose resident size may grow by 256 MB (about 100 MB of
// which an empty picture of the size takes), each of these opens (a 12000 × 12000 picture's tiles
// raw would take 576 MB, its flattened image 432 MB):
//   - a 1-bit interlaced PNG, whose passes wait at their own depth and whose
//     one-colour tiles are packed;
//   - a canvas with two small layers, composed as after an open: only the
//     tiles the layers touch are written into the flattened image;
//   - a PSD and a .kvi layer that has no channels, filled opaque: one-colour
//     tiles, packed.
// Early ends of a JPEG scan are refused under the same caps.
TEST_F(OpenClaimsTest, WhatAFileHoldsIsWhatItCosts) {
  constexpr int big = 12000;
  kvtest::temp_dir dir;
  kvtest::write_file(dir.file("interlaced.png"), kvtest::blank_interlaced_png(big));
  kvtest::write_file(dir.file("arithmetic.jpg"), kvtest::empty_arithmetic_jpeg(big));
  {
    cx_image small(64, 64, 24);
    ASSERT_EQ(small.save(dir.file("small.jpg"), 90), 1);
    std::string tail("\xFF\xD9", 2);
    tail.resize(2 + size_t(big / 8) * size_t(big / 8) * 3 / 2 / 4 + 1000, '\x55');  // past the floor
    kvtest::write_file(dir.file("ends_at_once.jpg"),
                       kvtest::empty_first_scan(kvtest::claim_jpeg_frame(kvtest::read_file(dir.file("small.jpg")), big, big), tail));
  }
  const std::string small_layers = [&] {
    document d;
    d.width = d.height = big;
    for (int n = 0; n < 2; n++) {
      layer l;
      l.top = 100 + 5000 * n, l.left = 300 + 7000 * n;
      l.bottom = l.top + 50, l.right = l.left + 70;
      for (int id : {-1, 0, 1, 2}) l.channels.push_back(make_channel(id, 70, 50, [](int x, int y) { return x ^ y; }));
      d.layers.push_back(l);
    }
    return emit_with_white_merged_image(d);
  }();
  const std::string no_channels = [&] {
    document d;
    d.width = d.height = big;
    layer l;
    l.top = l.left = 10;  // edge tiles partly covered
    l.bottom = l.right = big;
    l.name = "filled";
    d.layers.push_back(l);
    return emit_with_white_merged_image(d);
  }();
  // The picture's own planes (its work surface) come from the same
  // allocator as the tiles: the cap leaves 64 MB of tiles beyond them.
  size_t planes = 0;
  {
    const size_t before = kv_alloc_live_bytes();
    Pic empty(get_tile_mgr(), big, big);
    planes = kv_alloc_live_bytes() - before;
  }
  caps cap;
  cap.address_space = size_t(4) << 30;  // the empty picture reserves some 2.4 GB
  cap.tile_blocks = planes + (size_t(64) << 20);
  cap.growth = size_t(256) << 20;
  struct open_case {
    const char* what;
    std::function<std::unique_ptr<Pic>()> open;
    int outcome;
  };
  const open_case cases[] = {
      {"1-bit interlaced PNG", [&] { return std::unique_ptr<Pic>(load_image_as_pic(dir.file("interlaced.png"))); }, 1},
      {"two small layers, composed", [&] {
         std::unique_ptr<Pic> pic = read_with(load_psd_picture, small_layers);
         compose_loaded_picture(pic.get());
         return pic;
       }, 1},
      {"a PSD layer without channels", [&] { return read_with(load_psd_picture, no_channels); }, 1},
      {"a .kvi layer without channels", [&] { return read_with(load_kvi_picture, kvi_of(big, big, no_channels)); }, 1},
      {"a JPEG scan ending at once", [&] { return std::unique_ptr<Pic>(load_image_as_pic(dir.file("ends_at_once.jpg"))); },
       0},
      {"an arithmetic JPEG of 96 bytes", [&] { return std::unique_ptr<Pic>(load_image_as_pic(dir.file("arithmetic.jpg"))); },
       0},
  };
  for (const open_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(open_in_child(c.open, cap), c.outcome);
  }
}

// A layer without channels is opaque black over its rectangle and clear
// around it, whichever way its tiles are stored; painted, a tile takes the
// paint and keeps the rest.
TEST_F(OpenClaimsTest, ALayerWithoutChannelsIsFilledOpaque) {
  document d;
  d.width = 300, d.height = 200;
  layer l;
  l.top = 30, l.left = 20, l.bottom = 200, l.right = 250;
  d.layers.push_back(l);
  std::unique_ptr<Pic> pic = read_with(load_psd_picture, emit_with_white_merged_image(d));
  ASSERT_NE(pic, nullptr);
  Layer* filled = pic->get_layer(0);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 300; x++) {
      t_tile<64, pixel_bytes>* tile = filled->get_tile(x / 64, y / 64);
      t_tile_r<64, pixel_bytes> view(tile);
      const bool inside = x >= 20 && x < 250 && y >= 30;
      if (!view.data) {  // a tile without a block is clear
        ASSERT_FALSE(inside) << x << "," << y;
        continue;
      }
      const uint8_t* p = view.data + ((y % 64) * 64 + x % 64) * pixel_bytes;
      for (int k = 0; k < pixel_bytes; k++)
        ASSERT_EQ(p[k], k == pixel_format::alpha && inside ? 255 : 0) << x << "," << y << " byte " << k;
    }
  // Tile (1, 1) lies wholly inside: a few hundred bytes, not a raw block.
  t_tile<64, pixel_bytes>* inside = filled->get_tile(1, 1);
  EXPECT_EQ(inside->state, tile_packed);
  EXPECT_LT(inside->size, 1024);
  {
    t_tile_w<64, pixel_bytes> paint(inside);
    paint.data[0] = 200;
  }
  t_tile_r<64, pixel_bytes> after(inside);
  EXPECT_EQ(after.data[0], 200);
  EXPECT_EQ(after.data[pixel_format::alpha], 255);
  EXPECT_EQ(after.data[pixel_bytes], 0);
}

// A progress view that notes its life and asks to stop at a given check.
struct progress_log {
  int views = 0, live = 0, checks = 0;
  int cancel_at = -1;  // the check that answers true; -1 never
};

class noted_view : public c_progress_view {
public:
  explicit noted_view(progress_log& log) : log_(log) {
    ++log_.views;
    ++log_.live;
  }
  ~noted_view() override { --log_.live; }
  void set_caption(const std::string&) override {}
  void set_label(const std::string&) override {}
  void set_range(int, int) override {}
  void set_position(int) override {}
  void repaint(int) override {}
  bool cancel_requested() override { return ++log_.checks == log_.cancel_at; }

private:
  progress_log& log_;
};

class noted_ui : public c_progress_ui {
public:
  explicit noted_ui(progress_log& log) : log_(log) {}
  std::unique_ptr<c_progress_view> create_progress_view(bool reading) override {
    return reading ? std::make_unique<noted_view>(log_) : nullptr;
  }
  void message_box(const std::string&, const std::string&) override {}

private:
  progress_log& log_;
};

// Every reader asks its window as it reads: an open stopped there throws
// c_open_cancelled and leaves no picture and no window (the checked tree
// finds any block left behind); not stopped, it reads on to its picture.
// A flat image's window comes only once the open has taken a second.
TEST_F(OpenClaimsTest, AnOpenStoppedAtItsProgressWindowLeavesNothing) {
  kvtest::temp_dir dir;
  progress_log log;
  services.add<c_progress_ui>(std::make_unique<noted_ui>(log));
  // Each look at the clock finds 300 ms more gone: every check is due, and
  // an image's window shows at its fourth.
  uint32_t now = 0;
  test_hooks().clock = [&now] { return now += 300; };

  // A picture of 512 × 512 in four layers, saved in each layered format, and
  // as flat images.
  Pic source(get_tile_mgr(), 512, 512);
  for (int i = 0; i < 4; i++) {
    Layer* layer = source.layers->new_layer(i);
    for (int row = 0; row < source.tile_rows; row++)
      for (int col = 0; col < source.tile_cols; col++) {
        t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
        get_tile_mgr()->alloc_tile(tile);
        t_tile_w<64, pixel_bytes> view(tile);
        for (int k = 0; k < t_tile<64, pixel_bytes>::raw_size; k++) view.data[k] = uint8_t(k * 7 + i + col * row);
      }
  }
  source.set_current_layer(source.get_layer(0));
  source.rebuild_layer_tree();
  auto bytes_of = [&](bool (*save)(CPicture*, c_write_stream*)) {
    auto* m = new TMemoryStream;
    c_write_stream s(m);
    save(&source, &s);
    s.flush();
    return std::string(static_cast<const char*>(m->Memory()), size_t(m->Size()));
  };
  cx_image flat(512, 512, 24);
  for (int y = 0; y < 512; y++)
    for (int x = 0; x < 512; x++) flat.pixel(x, y)[0] = uint8_t(x ^ y);
  for (const char* name : {"flat.jpg", "flat.png", "flat.bmp"}) ASSERT_EQ(flat.save(dir.file(name), 90), 1);

  struct reader_case {
    const char* what;
    std::function<Pic*()> open;
  };
  const std::string psd = bytes_of(save_psd), kvi = bytes_of(save_kvi_picture);
  std::vector<reader_case> cases = {
      {"psd", [&] { return read_with(load_psd_picture, psd).release(); }},
      {"kvi", [&] { return read_with(load_kvi_picture, kvi).release(); }},
      {"jpeg", [&] { return load_image_as_pic(dir.file("flat.jpg")); }},
      {"png", [&] { return load_image_as_pic(dir.file("flat.png")); }},
      {"bmp", [&] { return load_image_as_pic(dir.file("flat.bmp")); }},
  };
  const std::string apd = bytes_of(save_apd_picture);
  cases.push_back({"apd", [&apd] { return read_with(load_apd_picture, apd).release(); }});
  for (const reader_case& c : cases) {
    SCOPED_TRACE(c.what);
    log = {};
    log.cancel_at = 2;
    EXPECT_THROW(delete c.open(), c_open_cancelled);
    EXPECT_EQ(log.checks, 2);
    EXPECT_EQ(log.live, 0);

    log = {};
    std::unique_ptr<Pic> pic(c.open());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, 512);
    EXPECT_GT(log.checks, 0);
    EXPECT_EQ(log.views, 1);
    EXPECT_EQ(log.live, 0);
  }
  // Read in no time, an image shows no window.
  test_hooks().clock = [] { return 5u; };
  log = {};
  std::unique_ptr<Pic> quick(load_image_as_pic(dir.file("flat.png")));
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(log.views, 0);
}

}  // namespace
