/*
 * Saves and loads small pictures as BMP, PNG and JPEG and checks their colours, alpha, geometry
 * and file layout, then checks the arithmetic of resampling. Some files are written by the codec
 * itself and read back; others come from the fixtures, so that loading is also tried on layouts
 * the saver does not produce. Pixels sit in memory as blue, green, red, and the at helpers turn
 * them into red, green, blue tuples, the order in which expected values are written. Tests that
 * use the disk each make their own temporary directory, so none depends on a file left by another.
 */
#include "codec/cx_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>
#include <tuple>

#include "../support/test_util.h"
#include "codec_fixtures.h"
#include "platform/core/files.h"

using namespace paint;

namespace {

using rgb = std::tuple<int, int, int>;

// Reverses the stored blue, green, red bytes. The pointer is read without a check, so x and y must
// lie inside the image.
rgb at(const cx_image& img, int x, int y) {
  const unsigned char* p = img.pixel(x, y);
  return {p[2], p[1], p[0]};
}

// Gives the same red, green, blue order as the overload above, so expected colours and near work
// for either bitmap type.
rgb at(const c_dib24& d, int x, int y) {
  const unsigned char* p = d.get_ptr(x, y);
  return {p[2], p[1], p[0]};
}

// A w x h image whose pixel (x, y) is (x * 16, y * 16, 200), with alpha x * 60
// when asked.
void fill_pattern(cx_image& img, bool alpha) {
  // The alpha plane has to exist before the loop: without one alpha_pixel returns null, and the
  // write below would go through it.
  if (alpha) img.alpha_create();
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      unsigned char* p = img.pixel(x, y);
      p[0] = 200;
      // Values stay distinct only up to 16 rows or columns: x = 15 gives 240, while x = 16 would
      // wrap to 0.
      p[1] = uint8_t(y * 16);
      p[2] = uint8_t(x * 16);
      // This wraps from x = 5 on (300 becomes 44), so a test that checks alpha must apply the same
      // cast to its expected value.
      if (alpha) *img.alpha_pixel(x, y) = uint8_t(x * 60);
    }
}

// Each channel has to be within tol by itself; errors are not summed or averaged. With tol 3, 90
// against 93 passes and 90 against 94 fails, whatever the other two channels do.
bool near(const rgb& a, const rgb& b, int tol) {  // per channel
  return std::abs(std::get<0>(a) - std::get<0>(b)) <= tol && std::abs(std::get<1>(a) - std::get<1>(b)) <= tol &&
         std::abs(std::get<2>(a) - std::get<2>(b)) <= tol;
}

}  // namespace

TEST(CxImage, ConstructionAndAddressing) {
  cx_image empty;
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.height, 0);
  EXPECT_FALSE(empty.to_24bit());
  // Asking for 32 bits still gives three bytes a pixel and no alpha; alpha is a separate plane
  // that alpha_create adds.
  cx_image img(5, 3, 32);
  EXPECT_EQ(img.width, 5);
  EXPECT_EQ(img.height, 3);
  // Five pixels take 15 bytes, and rows are padded to a multiple of four, hence 16.
  EXPECT_EQ(img.stride, 16);
  EXPECT_EQ(img.bytes_per_pixel, 3);
  EXPECT_EQ(img.pixel_step, 3);
  EXPECT_EQ(img.alpha_step, 0);
  EXPECT_FALSE(img.has_alpha());
  EXPECT_EQ(img.alpha_pixel(0, 0), nullptr);
  EXPECT_TRUE(img.to_24bit());
  // Row 0 from the top is the last row in memory.
  EXPECT_EQ(img.pixel(0, 0) - img.pixel(0, 2), 2 * 16);
  EXPECT_EQ(img.pixel(4, 1) - img.pixel(0, 1), 12);
  ASSERT_TRUE(img.alpha_create());
  EXPECT_EQ(img.alpha_step, 1);
  // A new alpha plane starts opaque, so adding one does not change how the picture looks.
  EXPECT_EQ(*img.alpha_pixel(4, 2), 255);
  // Coordinates just past the right edge and just above the top give null rather than an address
  // in a neighbouring row.
  EXPECT_EQ(img.alpha_pixel(5, 0), nullptr);
  EXPECT_EQ(img.alpha_pixel(0, -1), nullptr);
  // The alpha plane is bottom-up like the colours, but its rows have no padding: two rows apart is
  // 10 bytes, not 16.
  EXPECT_EQ(img.alpha_pixel(0, 0) - img.alpha_pixel(0, 2), 2 * 5);
  // One row of this width needs only about 90 KB, so it is the side length that is refused and not
  // the memory. The refusal shows as an empty image, since a constructor returns nothing.
  cx_image too_big(30001, 1, 24);
  EXPECT_TRUE(too_big.empty());
  EXPECT_EQ(too_big.width, 0);
}

TEST(CxImage, SaveLoadRoundTripPerFormat) {
  kvtest::temp_dir dir;
  // alpha_in and alpha_out differ only for a JPEG given alpha, because that format cannot store
  // it. A tolerance of 0 marks the lossless formats, which must match pixel for pixel.
  struct format_case {
    const char* name;
    bool alpha_in;
    bool alpha_out;
    int tolerance;
  };
  // Names in mixed case check that the extension is matched without regard to case.
  const format_case cases[] = {
      {"a.bmp", false, false, 0}, {"b.bmp", true, true, 0},  {"c.png", false, false, 0},
      {"d.png", true, true, 0},   {"e.jpg", false, false, 4}, {"f.jpeg", true, false, 4},
      {"G.PNG", true, true, 0},   {"h.Jpeg", false, false, 4}, {"i.BMP", false, false, 0},
  };
  for (const auto& c : cases) {
    cx_image out(16, 9, 24);
    fill_pattern(out, c.alpha_in);
    ASSERT_EQ(out.save(dir.file(c.name), 90), 1) << c.name;
    cx_image in;
    ASSERT_TRUE(in.load(dir.file(c.name))) << c.name;
    EXPECT_EQ(in.width, 16);
    EXPECT_EQ(in.height, 9);
    EXPECT_EQ(in.has_alpha(), c.alpha_out) << c.name;
    EXPECT_EQ(in.alpha_step, c.alpha_out ? 1 : 0);
    // Summed over all 16 * 9 * 3 = 432 channel values, so a JPEG tolerance of 4 allows a total
    // difference of 1728. Single pixels may be further off, as a mean is what is limited.
    double error = 0;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 16; ++x) {
        auto [r1, g1, b1] = at(in, x, y);
        auto [r2, g2, b2] = at(out, x, y);
        error += std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2);
        // Lossless formats are compared here, inside the loop, so that a failure names the pixel.
        if (c.tolerance == 0) {
          ASSERT_EQ(at(in, x, y), at(out, x, y)) << c.name << " at " << x << "," << y;
        }
        if (c.alpha_out) {
          ASSERT_EQ(*in.alpha_pixel(x, y), uint8_t(x * 60)) << c.name;
        }
      }
    // JPEG: a small mean error over the steep test pattern.
    EXPECT_LE(error / (16 * 9 * 3), c.tolerance) << c.name;
  }
}

TEST(CxImage, ExtensionChoosesTheFormatAndContentDecidesOnLoad) {
  kvtest::temp_dir dir;
  cx_image img(4, 4, 24);
  fill_pattern(img, false);
  // Only the last extension counts, so x.png.txt is refused too. A refused save must also leave no
  // empty file behind.
  for (const char* name : {"x.gif", "x.tga", "noext", "x.png.txt"}) {
    EXPECT_EQ(img.save(dir.file(name), 90), 0) << name;
    EXPECT_FALSE(FileExists(dir.file(name))) << name;
  }
  ASSERT_EQ(img.save(dir.file("real.png"), 90), 1);
  // Renaming keeps the PNG bytes under a JPEG name; saving straight to named.jpg would have
  // written a real JPEG.
  std::rename(dir.file("real.png").c_str(), dir.file("named.jpg").c_str());
  cx_image as_jpg;
  ASSERT_TRUE(as_jpg.load(dir.file("named.jpg")));  // PNG content under a JPEG name
  // An exact match is expected because the content is still lossless PNG.
  EXPECT_EQ(at(as_jpg, 3, 2), at(img, 3, 2));
  std::rename(dir.file("named.jpg").c_str(), dir.file("named.gif").c_str());
  cx_image as_gif;
  // The bytes are the same ones that loaded a moment ago, so here the name alone causes the
  // refusal.
  EXPECT_FALSE(as_gif.load(dir.file("named.gif")));  // unknown extension loads nothing
  EXPECT_TRUE(as_gif.empty());
  // The extension is valid but the directory does not exist: a file that cannot be opened is
  // reported as 0, like an unknown format.
  EXPECT_EQ(img.save(dir.file("missing/dir/x.png"), 90), 0);
}

TEST(CxImage, SavedFilesHaveTheRightLayout) {
  kvtest::temp_dir dir;
  cx_image img(3, 2, 24);
  fill_pattern(img, true);
  ASSERT_EQ(img.save(dir.file("a.png"), 90), 1);
  uint32_t format = 0;
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(kvtest::read_png(dir.file("a.png"), format, rgba, w, h));
  EXPECT_EQ(format, uint32_t(PNG_FORMAT_RGBA));
  // Four bytes a pixel, so index 11 is the alpha of the third pixel: 2 * 60 = 120.
  EXPECT_EQ(rgba[4 * 2 + 3], 120);  // pixel (2, 0) alpha
  ASSERT_EQ(img.save(dir.file("a.bmp"), 90), 1);
  std::string bmp = kvtest::read_file(dir.file("a.bmp"));
  EXPECT_EQ(uint8_t(bmp[28]), 32);  // bit count
  // 54 bytes of headers (14 for the file, 40 for the bitmap) and two rows of three 4-byte pixels
  // make 78. Rows of 12 bytes need no padding.
  ASSERT_EQ(bmp.size(), 54u + 3 * 4 * 2);
  // Bottom row first: pixel (1, 1) is the second pixel of the first row stored.
  EXPECT_EQ(uint8_t(bmp[54 + 4 + 1]), 16);  // G = y * 16
  EXPECT_EQ(uint8_t(bmp[54 + 4 + 3]), 60);  // alpha = x * 60

  c_dib24 dib;
  ASSERT_TRUE(dib.create(3, 2));
  // fill takes red, green, blue: the PNG read back below has 1 as its first, red, byte and 3 as
  // its blue one.
  dib.fill(1, 2, 3);
  ASSERT_EQ(save_dib24_image(dir.file("d.png"), &dib), 1);
  ASSERT_TRUE(kvtest::read_png(dir.file("d.png"), format, rgba, w, h));
  EXPECT_EQ(format, uint32_t(PNG_FORMAT_RGB));
  EXPECT_EQ(rgba[0], 1);
  EXPECT_EQ(rgba[2], 3);
  ASSERT_EQ(save_dib24_image(dir.file("d.bmp"), &dib), 1);
  // A bitmap without alpha is stored at 24 bits, where the image with alpha above took 32.
  EXPECT_EQ(uint8_t(kvtest::read_file(dir.file("d.bmp"))[28]), 24);
  // A null bitmap and one that was never created both return 0 instead of being read.
  EXPECT_EQ(save_dib24_image(dir.file("d.png"), nullptr), 0);
  c_dib24 no_bitmap;
  EXPECT_EQ(save_dib24_image(dir.file("e.png"), &no_bitmap), 0);
}

TEST(CxImage, JpegIsWrittenAtTheAskedQualityWithHalvedChroma) {
  kvtest::temp_dir dir;
  c_dib24 dib;
  ASSERT_TRUE(dib.create(32, 16));
  dib.fill(90, 160, 30);
  // No quality is passed here; save_dib24_image is expected to use 90 by itself, which the table
  // comparison below confirms.
  ASSERT_EQ(save_dib24_image(dir.file("q.jpg"), &dib), 1);

  // The quantisation tables libjpeg makes for quality 90 must be the file's.
  jpeg_compress_struct ref;
  jpeg_error_mgr ref_err;
  // libjpeg needs its error manager in place before the create call, which may already report
  // errors through it.
  ref.err = jpeg_std_error(&ref_err);
  jpeg_create_compress(&ref);
  // jpeg_set_defaults reads the input colour space to choose its settings, so this must be set
  // first.
  ref.in_color_space = JCS_RGB;
  ref.input_components = 3;
  jpeg_set_defaults(&ref);
  // This has to follow jpeg_set_defaults, which fills in tables of its own and would replace
  // these. The compressor is never started: only its tables are wanted.
  jpeg_set_quality(&ref, 90, TRUE);

  std::FILE* f = std::fopen(dir.file("q.jpg").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  // Reading the header is enough to have the sampling factors and quantisation tables; no pixel
  // needs decoding.
  jpeg_read_header(&d, TRUE);
  EXPECT_EQ(d.jpeg_color_space, JCS_YCbCr);
  EXPECT_EQ(d.num_components, 3);
  // Luma sampled 2 x 2 against 1 x 1 for chroma means one chroma sample for four pixels.
  EXPECT_EQ(d.comp_info[0].h_samp_factor, 2);
  EXPECT_EQ(d.comp_info[0].v_samp_factor, 2);
  EXPECT_EQ(d.comp_info[1].h_samp_factor, 1);
  EXPECT_EQ(d.comp_info[2].v_samp_factor, 1);
  // Table 0 serves luma and table 1 both chroma components. If the quality differed, their entries
  // would differ too.
  for (int t = 0; t < 2; ++t) {
    ASSERT_NE(d.quant_tbl_ptrs[t], nullptr);
    for (int i = 0; i < DCTSIZE2; ++i)
      ASSERT_EQ(d.quant_tbl_ptrs[t]->quantval[i], ref.quant_tbl_ptrs[t]->quantval[i]) << t << ":" << i;
  }
  // The decompressor reads through the open file, so the file is closed only after it is
  // destroyed.
  jpeg_destroy_decompress(&d);
  jpeg_destroy_compress(&ref);
  std::fclose(f);

  c_dib24 back;
  ASSERT_TRUE(load_image_to_dib24(&back, dir.file("q.jpg")));
  // A flat colour loses nothing to halved chroma, so what is left is rounding, and a tolerance of
  // 3 is enough.
  EXPECT_TRUE(near(at(back, 5, 5), rgb{90, 160, 30}, 3));
}

TEST(CxImage, PngVariantsArriveAsBgr) {
  kvtest::temp_dir dir;
  // Grey.
  ASSERT_TRUE(kvtest::write_png(dir.file("g.png"), 3, 1, PNG_FORMAT_GRAY, {0, 128, 255}));
  // Palette of three colours, the image 3 x 2.
  std::vector<uint8_t> cmap = {255, 0, 0, 0, 255, 0, 10, 20, 30};
  // The second row holds the indices in reverse, so a loader that swaps the rows gives wrong
  // colours at (0, 1).
  ASSERT_TRUE(kvtest::write_png(dir.file("p.png"), 3, 2, PNG_FORMAT_RGB_COLORMAP, {0, 1, 2, 2, 1, 0}, cmap));
  // RGBA and grey with alpha.
  ASSERT_TRUE(kvtest::write_png(dir.file("a.png"), 2, 1, PNG_FORMAT_RGBA, {1, 2, 3, 0, 4, 5, 6, 255}));
  // Samples come as grey, alpha pairs: grey 50 with alpha 10, then grey 60 with alpha 250.
  ASSERT_TRUE(kvtest::write_png(dir.file("ga.png"), 2, 1, PNG_FORMAT_GA, {50, 10, 60, 250}));

  cx_image g;
  ASSERT_TRUE(g.load(dir.file("g.png")));
  EXPECT_FALSE(g.has_alpha());
  EXPECT_EQ(at(g, 0, 0), (rgb{0, 0, 0}));
  EXPECT_EQ(at(g, 1, 0), (rgb{128, 128, 128}));
  EXPECT_EQ(at(g, 2, 0), (rgb{255, 255, 255}));

  cx_image p;
  ASSERT_TRUE(p.load(dir.file("p.png")));
  EXPECT_FALSE(p.has_alpha());
  EXPECT_EQ(at(p, 0, 0), (rgb{255, 0, 0}));
  EXPECT_EQ(at(p, 2, 0), (rgb{10, 20, 30}));
  EXPECT_EQ(at(p, 0, 1), (rgb{10, 20, 30}));
  EXPECT_EQ(at(p, 1, 1), (rgb{0, 255, 0}));

  cx_image a;
  ASSERT_TRUE(a.load(dir.file("a.png")));
  ASSERT_TRUE(a.has_alpha());
  EXPECT_EQ(at(a, 1, 0), (rgb{4, 5, 6}));
  EXPECT_EQ(*a.alpha_pixel(0, 0), 0);
  EXPECT_EQ(*a.alpha_pixel(1, 0), 255);

  cx_image ga;
  ASSERT_TRUE(ga.load(dir.file("ga.png")));
  ASSERT_TRUE(ga.has_alpha());
  EXPECT_EQ(at(ga, 1, 0), (rgb{60, 60, 60}));
  EXPECT_EQ(*ga.alpha_pixel(0, 0), 10);
}

// Whatever gamma or colour chunk a file has (or lacks), the stored values are
// what arrives: 16-bit samples rounded to 8 bits, small depths and palettes
// expanded, transparency as alpha (a keyed colour clear, every other
// opaque), interlaced files whole.
TEST(CxImage, PngStoredValuesArriveUnconverted) {
  kvtest::temp_dir dir;
  // Four entries of three bytes, in red, green, blue order.
  const std::vector<uint8_t> palette = {255, 0, 0, 0, 128, 0, 10, 20, 30, 200, 100, 50};
  // palette_alpha may be shorter than the palette; entries past its end count as opaque.
  struct png_case {
    const char* name;
    int depth, colour;
    bool interlaced;
    double gamma;
    std::vector<uint8_t> palette_alpha;
    bool keyed = false;  // a tRNS chunk names the colour of pixel 4 transparent, not one a unit off
  };
  const png_case cases[] = {
      {"rgb8_gamma1", 8, PNG_COLOR_TYPE_RGB, false, 1.0, {}},
      {"rgb8_gamma045", 8, PNG_COLOR_TYPE_RGB, false, 0.45, {}},
      {"rgb16_interlaced", 16, PNG_COLOR_TYPE_RGB, true, 0, {}},
      {"rgba16_interlaced_gamma1", 16, PNG_COLOR_TYPE_RGBA, true, 1.0, {}},
      {"grey16", 16, PNG_COLOR_TYPE_GRAY, false, 0, {}},
      {"grey_alpha8_gamma1", 8, PNG_COLOR_TYPE_GRAY_ALPHA, true, 1.0, {}},
      {"grey_alpha16", 16, PNG_COLOR_TYPE_GRAY_ALPHA, false, 0, {}},
      {"grey2", 2, PNG_COLOR_TYPE_GRAY, true, 0, {}},
      {"palette4_transparent", 4, PNG_COLOR_TYPE_PALETTE, true, 0, {0, 77}},
      {"palette8_gamma1", 8, PNG_COLOR_TYPE_PALETTE, false, 1.0, {}},
      {"grey1_interlaced", 1, PNG_COLOR_TYPE_GRAY, true, 0, {}},
      {"grey4_keyed", 4, PNG_COLOR_TYPE_GRAY, false, 0, {}, true},
      {"grey8_keyed_interlaced", 8, PNG_COLOR_TYPE_GRAY, true, 0, {}, true},
      {"grey16_keyed", 16, PNG_COLOR_TYPE_GRAY, false, 0, {}, true},
      {"rgb8_keyed", 8, PNG_COLOR_TYPE_RGB, false, 0, {}, true},
      {"rgb16_keyed_interlaced", 16, PNG_COLOR_TYPE_RGB, true, 0, {}, true},
      {"grey16_keyed_interlaced", 16, PNG_COLOR_TYPE_GRAY, true, 0, {}, true},
      {"grey_alpha16_interlaced", 16, PNG_COLOR_TYPE_GRAY_ALPHA, true, 0, {}},
      {"rgba8_interlaced", 8, PNG_COLOR_TYPE_RGBA, true, 0, {}},
      {"palette1_interlaced", 1, PNG_COLOR_TYPE_PALETTE, true, 0, {}},
  };
  for (const png_case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::png_file spec;
    spec.width = 9, spec.height = 7;  // every pass of the interlace has pixels
    spec.depth = c.depth, spec.colour = c.colour, spec.interlaced = c.interlaced, spec.gamma = c.gamma;
    const bool indexed = c.colour == PNG_COLOR_TYPE_PALETTE;
    // The palette type carries the colour bit as well, so an indexed file is not taken for grey.
    const bool grey = !(c.colour & PNG_COLOR_MASK_COLOR);
    const int channels = indexed || grey ? 1 + (c.colour == PNG_COLOR_TYPE_GRAY_ALPHA)
                         : c.colour == PNG_COLOR_TYPE_RGB ? 3
                                                          : 4;
    // At depth 1 this keeps two entries (6 bytes), at depths 4 and 8 all four.
    if (indexed) {
      // No more entries than the depth can index.
      spec.palette.assign(palette.begin(), palette.begin() + 3 * std::min(4, 1 << c.depth));
      spec.palette_alpha = c.palette_alpha;
    }
    // The largest sample value used: for a palette its last index, 1 at depth 1 and otherwise 3;
    // for the rest the full range, such as 3 at 2 bits or 65535 at 16.
    const uint32_t top = indexed ? std::min(3u, (1u << c.depth) - 1) : (1u << c.depth) - 1;
    // A fixed multiplier and offset scatter the samples the same way on each run: at 8 bits the
    // first two are 57 and 112.
    for (int i = 0; i < spec.width * spec.height * channels; ++i)
      spec.samples.push_back(uint16_t((uint32_t(i) * 40503u + 12345u) % (top + 1)));
    if (c.colour == PNG_COLOR_TYPE_GRAY && c.depth == 16) spec.samples[0] = 128 * 257;  // grey 128 of 255
    if (c.keyed) {
      // The key is copied at the file's own depth, before any rounding to 8 bits. Pixel 4 lies in
      // the top row and pixel 40, made equal to it below, in the fifth.
      spec.key.assign(spec.samples.begin() + 4 * channels, spec.samples.begin() + 5 * channels);
      // Pixel 40 of the same colour, so that a key is met in several rows;
      // pixel 41 a unit off in its last sample (at 16 bits, the same colour
      // once rounded to 8): opaque.
      std::copy(spec.key.begin(), spec.key.end(), spec.samples.begin() + 40 * channels);
      std::copy(spec.key.begin(), spec.key.end(), spec.samples.begin() + 41 * channels);
      // The last sample of pixel 41: with three channels, index 125 = 41 * 3 + 2. Flipping the
      // lowest bit is a change of exactly one unit that cannot leave the sample's range.
      spec.samples[42 * size_t(channels) - 1] ^= 1;
    }
    const std::string file = dir.file(std::string(c.name) + ".png");
    ASSERT_TRUE(kvtest::write_png(file, spec));

    cx_image img;
    ASSERT_TRUE(img.load(file));
    // Alpha is expected from any of three sources: an alpha channel, a palette with transparency
    // or a keyed colour.
    const bool alpha = (c.colour & PNG_COLOR_MASK_ALPHA) || !c.palette_alpha.empty() || c.keyed;
    ASSERT_EQ(img.has_alpha(), alpha);
    // Adding half the divisor rounds 16-bit samples to the nearest: 200 becomes 1, where cutting
    // off would give 0. Smaller depths divide evenly, as 255 is a multiple of 1, 3 and 15: 7 at 4
    // bits becomes 119.
    auto to8 = [&](uint32_t v) {
      return int(c.depth == 16 ? (v * 255 + 32767) / 65535 : v * 255 / ((1u << c.depth) - 1));
    };
    for (int y = 0; y < spec.height; ++y)
      for (int x = 0; x < spec.width; ++x) {
        const uint16_t* v = &spec.samples[size_t(y * spec.width + x) * channels];
        rgb want;
        int want_alpha = 255;
        if (indexed) {
          want = {palette[v[0] * 3], palette[v[0] * 3 + 1], palette[v[0] * 3 + 2]};
          // With {0, 77}, index 0 is clear, index 1 has alpha 77, and indices 2 and 3 stay opaque.
          if (v[0] < c.palette_alpha.size()) want_alpha = c.palette_alpha[v[0]];
        } else if (grey) {
          want = {to8(v[0]), to8(v[0]), to8(v[0])};
          if (channels == 2) want_alpha = to8(v[1]);
        } else {
          want = {to8(v[0]), to8(v[1]), to8(v[2])};
          if (channels == 4) want_alpha = to8(v[3]);
        }
        // Compared with the file's raw samples, so a 16-bit colour one unit off the key stays
        // opaque even if both round to the same 8-bit value.
        if (c.keyed && std::equal(spec.key.begin(), spec.key.end(), v)) want_alpha = 0;
        // Colour is checked for clear pixels too: a keyed pixel loses its opacity but keeps its
        // stored colour.
        ASSERT_EQ(at(img, x, y), want) << x << "," << y;
        if (alpha) {
          ASSERT_EQ(*img.alpha_pixel(x, y), want_alpha) << x << "," << y;
        }
      }
    // A check against a plain number, so that it does not rest on to8 being right: sample 128 *
    // 257 must arrive as 128.
    if (c.colour == PNG_COLOR_TYPE_GRAY && c.depth == 16) {
      EXPECT_EQ(at(img, 0, 0), (rgb{128, 128, 128}));
    }
  }
}

TEST(CxImage, BmpVariantsArriveAsBgr) {
  kvtest::temp_dir dir;
  // Expected colours are red, green, blue and rows are named as seen on screen. Files of a single
  // row leave bottom_row empty, which skips that check.
  struct bmp_case {
    const char* name;
    std::string bytes;
    int w, h;
    std::vector<rgb> top_row;
    std::vector<rgb> bottom_row;
    std::vector<int> alpha;  // of the top row; none for files without alpha
  };
  std::vector<uint8_t> grey;
  for (int i = 0; i < 256; ++i) grey.insert(grey.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  // 8-bit grey palette, 3 x 2, rows padded to 4 bytes, bottom row first.
  std::string rows8 = std::string("\x0A\x14\x1E\0", 4) + std::string("\x00\x80\xFF\0", 4);
  // 4-bit: two pixels a byte, palette red, blue.
  std::string rows4 = std::string("\x01\0\0\0", 4) + std::string("\x10\0\0\0", 4);
  // 1-bit: 0b10100000 -> white, black, white.
  std::string rows1 = std::string("\xA0\0\0\0", 4);
  // 24-bit top-down (negative height): one row of two pixels, padded.
  std::string rows24 = std::string("\x01\x02\x03\x04\x05\x06\0\0", 8);
  // 32-bit: B, G, R, A.
  std::string rows32 = std::string("\x0A\x0B\x0C\x80\x0D\x0E\x0F\xFF", 8);
  // 16-bit 565 bit fields: pure red and pure green.
  std::string rows16 = std::string("\x00\xF8\xE0\x07", 4);
  // 16-bit 555 default: pure blue.
  std::string rows555 = std::string("\x1F\x00\0\0", 4);
  // 16-bit ARGB 4444 in a V4 header: alpha 8 and F of 15.
  std::string rows4444 = std::string("\x00\x8F\xF0\xF0", 4);
  // Palette bytes are given blue first, so {0, 0, 255} is red. Narrow fields are widened to the
  // full range: five bits of 31 become 255, and a 4-bit alpha of 8 becomes 8 * 17 = 136. In the
  // 4444 case the bytes 00 8F form 0x8F00, which is alpha 8 with full red.
  const bmp_case cases[] = {
      {"grey8.bmp", kvtest::make_bmp(3, 2, 8, 0, {}, grey, rows8), 3, 2,
       {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}, {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}}, {}},
      {"pal4.bmp", kvtest::make_bmp(2, 2, 4, 0, {}, {0, 0, 255, 255, 0, 0}, rows4), 2, 2,
       {{0, 0, 255}, {255, 0, 0}}, {{255, 0, 0}, {0, 0, 255}}, {}},
      {"mono.bmp", kvtest::make_bmp(3, 1, 1, 0, {}, {0, 0, 0, 255, 255, 255}, rows1), 3, 1,
       {{255, 255, 255}, {0, 0, 0}, {255, 255, 255}}, {}, {}},
      {"top_down.bmp", kvtest::make_bmp(2, -1, 24, 0, {}, {}, rows24), 2, 1, {{3, 2, 1}, {6, 5, 4}}, {}, {}},
      {"alpha32.bmp", kvtest::make_bmp(2, 1, 32, 0, {}, {}, rows32), 2, 1, {{12, 11, 10}, {15, 14, 13}}, {},
       {0x80, 0xFF}},
      {"rgb565.bmp", kvtest::make_bmp(2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, rows16), 2, 1,
       {{255, 0, 0}, {0, 255, 0}}, {}, {}},
      {"rgb555.bmp", kvtest::make_bmp(1, 1, 16, 0, {}, {}, rows555), 1, 1, {{0, 0, 255}}, {}, {}},
      {"argb4444.bmp", kvtest::make_bmp(2, 1, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}, rows4444, 108), 2, 1,
       {{255, 0, 0}, {0, 255, 0}}, {}, {136, 255}},
  };
  for (const auto& c : cases) {
    kvtest::write_file(dir.file(c.name), c.bytes);
    cx_image img;
    ASSERT_TRUE(img.load(dir.file(c.name))) << c.name;
    EXPECT_EQ(img.width, c.w) << c.name;
    EXPECT_EQ(img.height, std::abs(c.h)) << c.name;
    EXPECT_EQ(img.has_alpha(), !c.alpha.empty()) << c.name;
    for (size_t x = 0; x < c.top_row.size(); ++x) EXPECT_EQ(at(img, int(x), 0), c.top_row[x]) << c.name << " x=" << x;
    for (size_t x = 0; x < c.bottom_row.size(); ++x)
      EXPECT_EQ(at(img, int(x), img.height - 1), c.bottom_row[x]) << c.name << " x=" << x;
    // The alpha check above does not end the test when it fails, so has_alpha is asked again here
    // to avoid reading through a null pointer.
    for (size_t x = 0; x < c.alpha.size() && img.has_alpha(); ++x)
      EXPECT_EQ(*img.alpha_pixel(int(x), 0), c.alpha[x]) << c.name << " x=" << x;
  }
}

TEST(CxImage, ResamplingRules) {
  cx_image src(4, 4, 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      unsigned char v = (x + y) % 2 ? 200 : 100;
      unsigned char* p = src.pixel(x, y);
      p[0] = p[1] = p[2] = v;
    }
  cx_image half;
  // Each target pixel covers a 2 x 2 block with two pixels of 100 and two of 200: 600 / 4 = 150.
  ASSERT_TRUE(src.resample(2, 2, half));  // area average of a checker board
  EXPECT_EQ(half.width, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(at(half, x, y), (rgb{150, 150, 150}));
  cx_image third;
  // Each target pixel spans 4/3 of a column and all four rows. Any full column averages 150, so
  // the result is 150 only if the partial columns are weighted to a total of one.
  ASSERT_TRUE(src.resample(3, 1, third));  // shrinking both ways: fractional coverage
  EXPECT_EQ(at(third, 0, 0), (rgb{150, 150, 150}));

  cx_image same;
  ASSERT_TRUE(src.resample(4, 4, same));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(same, x, y), at(src, x, y));

  // The target starts with a picture in it, to show that a refused size empties it rather than
  // leaving the old content.
  cx_image zero(2, 2, 24);
  EXPECT_FALSE(src.resample(0, 3, zero));
  EXPECT_TRUE(zero.empty());

  // Bilinear enlargement of a 2 x 1 ramp, edges repeated.
  cx_image ramp(2, 1, 24);
  ramp.pixel(0, 0)[0] = 0;
  ramp.pixel(1, 0)[0] = 200;
  cx_image wide;
  ASSERT_TRUE(ramp.resample(4, 1, wide));
  // Target x is sampled at (x + 0.5) * 2 / 4 - 0.5. The outer two positions fall past the pixel
  // centres and take the edge value, where the inner ones mix: 0.25 * 200 = 50 and 0.75 * 200 =
  // 150.
  int expected[4] = {0, 50, 150, 200};  // samples at -0.25, 0.25, 0.75, 1.25
  for (int x = 0; x < 4; ++x) EXPECT_EQ(wide.pixel(x, 0)[0], expected[x]) << x;

  // The layer copy counts the outside as white and transparent.
  ramp.alpha_create();
  cx_image layer;
  ASSERT_TRUE(ramp.resample_bilinear(4, 1, layer));
  ASSERT_TRUE(layer.has_alpha());
  EXPECT_EQ(layer.pixel(0, 0)[0], 64);   // 0.75 * 0 + 0.25 * 255, rounded
  // A quarter of the sample lies outside, where alpha is 0: 0.75 * 255 = 191.25, rounded to 191.
  EXPECT_EQ(*layer.alpha_pixel(0, 0), 191);
  // At 0.25 both neighbours are inside the picture, so alpha stays full and the colour equals that
  // of the plain enlargement.
  EXPECT_EQ(*layer.alpha_pixel(1, 0), 255);
  EXPECT_EQ(layer.pixel(1, 0)[0], 50);
  cx_image small;
  ASSERT_TRUE(src.resample_bilinear(2, 2, small));
  // Pixel (1, 1) is centred between four source pixels, two of each value, and lies away from the
  // border, so no white is mixed in.
  EXPECT_EQ(at(small, 1, 1), (rgb{150, 150, 150}));
  EXPECT_FALSE(src.resample_bilinear(-1, 2, small));
}

TEST(DibImage, LoadScaledFollowsTheBrushImageRules) {
  kvtest::temp_dir dir;
  struct scale_case {
    int w, h, out_w, out_h;
  };
  // The sizes that change keep their proportions: 100 x 50 grows to 800 x 400, while 1200 x 900
  // and 800 x 600 both shrink to 600 x 450. The other two must come through at their own size.
  for (auto c : {scale_case{100, 50, 800, 400}, scale_case{300, 20, 300, 20}, scale_case{1200, 900, 600, 450},
                 scale_case{800, 600, 600, 450}, scale_case{500, 600, 500, 600}}) {
    cx_image img(c.w, c.h, 24);
    std::string name = dir.file("s.png");
    ASSERT_EQ(img.save(name, 90), 1);
    c_dib24 dib;
    load_image_scaled_to_dib24(&dib, name, 400);
    EXPECT_EQ(dib.width, c.out_w) << c.w << "x" << c.h;
    EXPECT_EQ(dib.height, c.out_h) << c.w << "x" << c.h;
    EXPECT_NE(dib.bits, nullptr);
  }
  // Nothing is returned to test, so failure shows only in the bitmap, which must still have no
  // bits. The same one serves both failing loads.
  c_dib24 untouched;
  load_image_scaled_to_dib24(&untouched, dir.file("missing.png"), 400);
  EXPECT_EQ(untouched.bits, nullptr);
  kvtest::write_file(dir.file("junk.png"), "not an image at all");
  load_image_scaled_to_dib24(&untouched, dir.file("junk.png"), 400);
  EXPECT_EQ(untouched.bits, nullptr);
  EXPECT_EQ(untouched.width, 0);
}

TEST(DibImage, ResizeAndTransfer) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(5, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      // Blue holds the column and green the row, so swapped axes or flipped rows would show up in
      // the comparisons below.
      unsigned char* p = dib.get_ptr(x, y);
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = 7;
    }
  // The result is a new object that the caller must delete, even when the size does not change, so
  // it may never be the source itself.
  std::unique_ptr<c_dib24> same(resize_dib24(&dib, 5, 4));
  ASSERT_NE(same, nullptr);
  ASSERT_NE(same.get(), &dib);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(at(*same, x, y), at(dib, x, y));
  // A size of zero still returns an object, only one without a bitmap; null is returned for a
  // missing source, as checked below.
  std::unique_ptr<c_dib24> none(resize_dib24(&dib, 0, 4));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->bits, nullptr);
  std::unique_ptr<c_dib24> bigger(resize_dib24(&dib, 10, 8));
  EXPECT_EQ(bigger->width, 10);
  EXPECT_EQ(bigger->height, 8);
  EXPECT_EQ(resize_dib24(nullptr, 3, 3), nullptr);

  kvtest::temp_dir dir;
  // BMP is lossless, so the trip must be exact. Five pixels take 15 bytes, so each stored row also
  // ends in a padding byte that must not leak into the next.
  ASSERT_EQ(save_dib24_image(dir.file("t.bmp"), &dib), 1);
  c_dib24 back;
  ASSERT_TRUE(load_image_to_dib24(&back, dir.file("t.bmp")));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(at(back, x, y), at(dib, x, y));
  c_dib24 missing;
  EXPECT_FALSE(load_image_to_dib24(&missing, dir.file("none.bmp")));
  EXPECT_EQ(missing.bits, nullptr);
}
