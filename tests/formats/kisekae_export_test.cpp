// The dress-up export on small hand-built pictures: which pages and images
// come out, in which order, with which links, visibility and undo records.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../picture/picture_fixture.h"
#include "../support/test_util.h"
#include "base/text/string_list.h"
#include "codec/cx_image.h"
#include "formats/kisekae_export.h"
#include "picture/undo/undo_settings.h"
#include "platform/core/errors.h"
#include "platform/core/random.h"
#include "platform/core/test_hooks.h"

namespace paint {
namespace {

namespace fs = std::filesystem;

// The canvas is cut into 16-pixel columns; each layer paints one column in
// one colour, so a decoded page image tells which layers it shows.
constexpr int kColumn = 16;
struct rgb {
  uint8_t r, g, b;
};
// No fixture layer is painted kWhite: a column expected to be white is one where no layer shows,
// so the background comes through.
constexpr rgb kRed{220, 0, 0}, kBlue{0, 0, 220}, kGreen{0, 200, 0}, kBlack{0, 0, 0}, kWhite{255, 255, 255};

class KisekaeExportTest : public PictureTest {
protected:
  KisekaeExportTest() {
    // The limit of 100 leaves ample room for the 13 undo records that the hats and coats test
    // counts.
    services.add(std::make_unique<c_undo_settings>())->undo_limit = 100;
    // The export finds its page template under this folder. A test that doesn't call
    // write_template has no template there, so its pages begin directly with the image tag.
    test_hooks().program_folder = program.path();
  }

  // Paints the column over the full height and leaves the rest of the layer unpainted, so layers
  // in different columns never cover each other. Column 1, for example, fills x 16 to 31; the
  // canvas must be at least (column + 1) * kColumn wide.
  Layer* column_layer(Pic& pic, const std::string& name, int column, rgb c) {
    Layer* layer = add_layer(pic, name);
    for (int y = 0; y < pic.height; y++)
      for (int x = column * kColumn; x < (column + 1) * kColumn; x++) put_pixel(layer, x, y, c.r, c.g, c.b, 255);
    return layer;
  }

  // The hat and coat picture: from the top red@hat, blue@hat, long@coat,
  // short@coat, then "=blue" and "!blue" over the background.
  std::unique_ptr<Pic> hat_and_coat() {
    // Layers are added from the bottom up, so get_layer(0) is "!blue" and get_layer(5) is
    // "red@hat", the reverse of the order in which the export meets them.
    auto pic = new_pic(4 * kColumn, kColumn);
    column_layer(*pic, "!blue", 3, kGreen);
    column_layer(*pic, "=blue", 2, kBlue);
    column_layer(*pic, "short@coat", 1, kBlack);
    column_layer(*pic, "long@coat", 1, kGreen);
    column_layer(*pic, "blue@hat", 0, kBlue);
    column_layer(*pic, "red@hat", 0, kRed);
    return pic;
  }

  // Must run before the export. The text goes into the program folder, not the output folder.
  void write_template(const std::string& text) {
    fs::create_directories(program.path() + "/config");
    kvtest::write_file(program.file("config/kisekae.html"), text);
  }

  // The colour at the middle of each column of the image, within the
  // tolerance JPEG keeps for flat 16-pixel blocks.
  static void expect_columns(const std::string& file, const std::vector<rgb>& columns) {
    SCOPED_TRACE(file);
    cx_image image;
    ASSERT_TRUE(image.load(file));
    for (size_t i = 0; i < columns.size(); i++) {
      // Samples the centre of the column, away from the edges where neighbouring colours could
      // bleed: column 2 is read at x = 40, y = 8. The decoded pixel is in B, G, R order, hence the
      // reversed indices below.
      const unsigned char* p = image.pixel(int(i) * kColumn + kColumn / 2, kColumn / 2);
      EXPECT_NEAR(p[2], columns[i].r, 24) << "column " << i;
      EXPECT_NEAR(p[1], columns[i].g, 24) << "column " << i;
      EXPECT_NEAR(p[0], columns[i].b, 24) << "column " << i;
    }
  }

  scoped_test_hooks hooks;
  // Members are built before the constructor body runs, so program.path() is ready when the hook
  // is set. Keeping the two folders apart also lets a test count the exported files without
  // meeting the template.
  kvtest::temp_dir program, out;
};

TEST_F(KisekaeExportTest, APictureWithoutGroupsGivesOnePageNamedAfterTheChosenFile) {
  auto pic = new_pic(2 * kColumn, kColumn);
  column_layer(*pic, "plain", 1, kRed);
  export_kisekae_to(pic.get(), out.file("doll.psd"));
  EXPECT_EQ(kvtest::read_file(out.file("doll.html")), "<img src=\"doll.jpg\" align=\"left\">\r\n<br><br>\r\n");
  expect_columns(out.file("doll.jpg"), {kWhite, kRed});
  size_t files = 0;
  // Adds 1 for each regular file; the two expected are the page and its image.
  for (const auto& entry : fs::directory_iterator(out.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);
  EXPECT_LE(pic->undo_stack.size(), 1);  // nothing changed: no record beyond the sentinel
}

TEST_F(KisekaeExportTest, HatsAndCoatsGiveEveryCombinationWithItsLinksAndImage) {
  write_template("<html><body>\r\n@\r\n</body></html>\r\n");
  auto pic = hat_and_coat();
  const size_t records_before = pic->undo_stack.size();
  export_kisekae_to(pic.get(), out.file("doll.png"));

  // The digits follow the groups as met from the top, hat and then coat, so 0_1 is red with short.
  // The chosen item of each group is plain text, and every other item links to the page that
  // differs only in that group's digit: blue goes to 1_1, long to 0_0.
  EXPECT_EQ(kvtest::read_file(out.file("doll_0_1.html")),
            "<html><body>\r\n"
            "<img src=\"doll_0_1.jpg\" align=\"left\">\r\n"
            "<br><br>\r\n"
            "<div>\r\nred<br>\r\n<a href=\"doll_1_1.html\">blue</a><br>\r\n</div><br>\r\n"
            "<div>\r\n<a href=\"doll_0_0.html\">long</a><br>\r\nshort<br>\r\n</div><br>\r\n"
            "</body></html>\r\n");
  // Hat in column 0, coat in 1, "=blue" in 2, "!blue" in 3.
  expect_columns(out.file("doll_0_0.jpg"), {kRed, kGreen, kWhite, kGreen});
  expect_columns(out.file("doll_0_1.jpg"), {kRed, kBlack, kWhite, kGreen});
  // With the blue hat chosen, "=blue" appears and "!blue" disappears, the opposite of the two red
  // pages.
  expect_columns(out.file("doll_1_0.jpg"), {kBlue, kGreen, kBlue, kWhite});
  expect_columns(out.file("doll_1_1.jpg"), {kBlue, kBlack, kBlue, kWhite});
  EXPECT_FALSE(fs::exists(out.file("doll.html")));

  // The picture keeps the last combination; one record per layer switched:
  // 3 for 0_0 (blue, short, "=blue"), 2 for 0_1, 6 for 1_0, 2 for 1_1.
  auto visible = [&](int i) { return pic->get_layer(i)->visible; };
  // Indices run from the bottom layer up, so this is combination 1_1: "=blue", short and the blue
  // hat are on; "!blue", long and the red hat are off.
  EXPECT_EQ(std::vector<int>({visible(0), visible(1), visible(2), visible(3), visible(4), visible(5)}),
            std::vector<int>({0, 1, 1, 0, 1, 0}));
  // The step to 1_0 costs 6 because both digits change: two hats, two coats, "=blue" and "!blue"
  // all switch. The sum is 3 + 2 + 6 + 2 = 13.
  EXPECT_EQ(pic->undo_stack.size() - records_before, 13u);
}

TEST_F(KisekaeExportTest, CombinationsComeInCounterOrderAndAPageThatCannotBeWrittenStops) {
  auto pic = hat_and_coat();
  // The last digit runs fastest, so 1_0 is the third page, after 0_0 and 0_1 are complete. Its
  // missing image shows that a page is written before its image.
  fs::create_directories(out.file("doll_1_0.html"));  // a folder in the page's way
  EXPECT_THROW(export_kisekae_to(pic.get(), out.file("doll.psd")), EFCreateError);
  for (const char* name : {"doll_0_0.html", "doll_0_0.jpg", "doll_0_1.html", "doll_0_1.jpg"})
    EXPECT_TRUE(fs::is_regular_file(out.file(name))) << name;
  for (const char* name : {"doll_1_0.jpg", "doll_1_1.html", "doll_1_1.jpg"}) EXPECT_FALSE(fs::exists(out.file(name))) << name;
}

TEST_F(KisekaeExportTest, LayerNamesMakeGroupsAndRandomGroups) {
  auto pic = new_pic(8, 8);
  // Listed from the top layer down, the order groups are met in.
  const std::vector<std::string> top_down = {"red@hat note", "sparkle|",  "blue@hat\tx",   "red@", "star|deco",
                                             "cap@hat",      "moon|deco", "both@top|deco", "=red"};
  // add_layer puts each new layer on top, so the list is walked backwards to leave its first name
  // uppermost.
  for (auto it = top_down.rbegin(); it != top_down.rend(); ++it) add_layer(*pic, *it);
  c_kisekae_data data;
  data.picture = pic.get();
  collect_kisekae_groups(data);

  // A group name ends at a space or tab, so "hat note" and "hat\tx" both join "hat". "red@" has no
  // group name and makes no group, and "=red" makes none either.
  ASSERT_EQ(data.groups.size(), 2u);
  EXPECT_EQ(data.groups[0]->name, "hat");
  std::vector<std::string> items;
  // The index counts within the group: cap is 2 although layers of other groups lie between it and
  // blue.
  for (const auto& item : data.groups[0]->items) items.push_back(item->item_name + "#" + std::to_string(item->index));
  EXPECT_EQ(items, (std::vector<std::string>{"red#0", "blue#1", "cap#2"}));
  EXPECT_EQ(data.groups[1]->name, "top|deco");
  // A name with nothing after the bar forms a random group of its own, named by the text before
  // it. "both@top|deco" counts twice, as an item of group "top|deco" and as a member of random
  // group "deco".
  ASSERT_EQ(data.random_groups.size(), 2u);
  EXPECT_EQ(data.random_groups[0]->name, "sparkle");
  EXPECT_EQ(data.random_groups[0]->layers.size(), 1u);
  EXPECT_EQ(data.random_groups[1]->name, "deco");
  std::vector<std::string> deco;
  for (Layer* layer : data.random_groups[1]->layers) deco.push_back(layer->name);
  EXPECT_EQ(deco, (std::vector<std::string>{"star|deco", "moon|deco", "both@top|deco"}));
  EXPECT_EQ(data.find_or_add_group("Hat", false), nullptr);  // names compare exactly
}

TEST_F(KisekaeExportTest, TheTemplateSplitsAtItsAtLine) {
  struct split_case {
    std::vector<std::string> lines, head, tail;
  };
  // The first line that is exactly "@" divides head from tail, and later ones are dropped. " @"
  // has a leading space and stays as text; without any "@" line everything is head.
  const split_case cases[] = {
      {{"@", "a", "b"}, {}, {"a", "b"}},
      {{"a", "b"}, {"a", "b"}, {}},
      {{"a", "@", "b", "@", "c", " @"}, {"a"}, {"b", "c", " @"}},
  };
  for (const split_case& c : cases) {
    c_string_list lines;
    for (const std::string& line : c.lines) lines.add(line);
    c_kisekae_data data;
    split_kisekae_template(lines, data);
    auto as_vector = [](const c_string_list& l) {
      std::vector<std::string> v;
      for (int i = 0; i < l.count(); i++) v.push_back(l.get(i));
      return v;
    };
    EXPECT_EQ(as_vector(data.template_head), c.head) << c.lines.size();
    EXPECT_EQ(as_vector(data.template_tail), c.tail) << c.lines.size();
  }
}

TEST_F(KisekaeExportTest, RandomGroupsFollowTheSeededGeneratorAndRepeat) {
  auto make = [&] {
    auto pic = new_pic(4 * kColumn, kColumn);
    column_layer(*pic, "=moon", 3, kBlack);
    column_layer(*pic, "sparkle|", 2, kGreen);
    column_layer(*pic, "moon|deco", 1, kBlue);
    column_layer(*pic, "star|deco", 1, kRed);
    return pic;
  };
  // The draws the export makes: the groups as met from the top, deco first.
  paint::srand(7);
  // The initialisers run left to right, so deco takes the first draw. It picks among two layers by
  // remainder, 0 being the upper one, star; sparkle has a single layer, which an odd draw shows
  // and an even one hides.
  const int deco = paint::rand(), sparkle = paint::rand();
  const bool star = deco % 2 == 0;

  kvtest::temp_dir second;
  std::vector<std::unique_ptr<Pic>> pics;
  for (const std::string& folder : {out.path(), second.path()}) {
    // Each run needs a fresh picture, since an export leaves its visibility changes behind.
    // Seeding right before the export makes it start from the same draws as those taken above.
    pics.push_back(make());
    paint::srand(7);
    export_kisekae_to(pics.back().get(), folder + "/r.psd");
  }
  Pic& pic = *pics[0];
  EXPECT_EQ(pic.get_layer(3)->visible, star);
  EXPECT_EQ(pic.get_layer(2)->visible, !star);
  EXPECT_EQ(pic.get_layer(1)->visible, sparkle % 2);
  EXPECT_EQ(pic.get_layer(0)->visible, !star);  // "=moon" follows the random item
  expect_columns(out.file("r.jpg"),
                 {kWhite, star ? kRed : kBlue, sparkle % 2 ? kGreen : kWhite, star ? kWhite : kBlack});
  // Both exports use the file name "r", so the pages can match byte for byte even though the
  // folders differ.
  EXPECT_EQ(kvtest::read_file(out.file("r.jpg")), kvtest::read_file(second.file("r.jpg")));
  EXPECT_EQ(kvtest::read_file(out.file("r.html")), kvtest::read_file(second.file("r.html")));
}

TEST_F(KisekaeExportTest, NamesAreEscapedInThePage) {
  auto pic = new_pic(8, 8);
  add_layer(*pic, "a&b@hat");
  add_layer(*pic, "<b>@hat");
  export_kisekae_to(pic.get(), out.file("x\"y.psd"));
  // "<b>" is the upper layer and so item 0, which makes page 1 the one where "a&b" is chosen. The
  // quote is escaped inside the attributes but stays as it is in the file name on disk.
  EXPECT_EQ(kvtest::read_file(out.file("x\"y_1.html")),
            "<img src=\"x&quot;y_1.jpg\" align=\"left\">\r\n<br><br>\r\n"
            "<div>\r\n<a href=\"x&quot;y_0.html\">&lt;b&gt;</a><br>\r\na&amp;b<br>\r\n</div><br>\r\n");
}

}  // namespace
}  // namespace paint
