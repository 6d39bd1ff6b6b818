#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/ruler_set.h"
#include "picture_fixture.h"

namespace paint {
namespace {

// Records what it is told, in order.
struct RecordingListener : RulerSetListener {
  std::vector<std::string> log;
  void ruler_added(RulerData* e) override { log.push_back("+" + e->name); }
  void ruler_removed(RulerData* e) override { log.push_back("-" + e->name); }
};

TEST(RulerSetTest, UniqueNameTakesTheSmallestFreeNumber) {
  RulerSet set;
  EXPECT_EQ(RulerSet::unique_name(set, "B"), "B1");
  set.add_ruler(new RulerData("B1", "x"));
  set.add_ruler(new RulerData("B3", "y"));
  EXPECT_EQ(RulerSet::unique_name(set, "B"), "B2");
  set.add_ruler(new RulerData("B2", "z"));
  EXPECT_EQ(RulerSet::unique_name(set, "B"), "B4");
  // A multi-byte base is kept whole.
  EXPECT_EQ(RulerSet::unique_name(set, "直線"), "直線1");
}

TEST(RulerSetTest, FindComparesExactly) {
  RulerSet set;
  RulerData* a = new RulerData("Line1", "def a");
  RulerData* b = new RulerData("Line1", "def b");
  set.add_ruler(a);
  set.add_ruler(b);
  EXPECT_EQ(set.find_ruler("Line1"), a);  // the first of equal names
  EXPECT_EQ(set.find_ruler("line1"), nullptr);
  EXPECT_EQ(set.find_ruler("Line"), nullptr);
}

TEST(RulerSetTest, ListenersHearAdditionsAndEveryRemoval) {
  RulerSet set;
  RecordingListener first, second;
  set.add_listener(&first);
  set.add_listener(&second);
  RulerData* a = new RulerData("a", "");
  set.add_ruler(a);
  set.remove_ruler(a);
  EXPECT_EQ(set.rulers.size(), 0);
  // An entry the set does not hold is still announced as removed.
  RulerData stray("stray", "");
  set.remove_ruler(&stray);
  std::vector<std::string> want = {"+a", "-a", "-stray"};
  EXPECT_EQ(first.log, want);
  EXPECT_EQ(second.log, want);

  // Removal of a listener takes every occurrence; the removed one hears nothing.
  set.add_listener(&first);
  set.remove_listener(&first);
  set.add_ruler(a);  // the set owns it again and frees it
  EXPECT_EQ(first.log.size(), 3u);
  EXPECT_EQ(second.log.back(), "+a");
}

TEST(RulerSetTest, RemovingTakesEveryOccurrenceWithoutDeleting) {
  RulerSet set;
  RulerData* a = new RulerData("a", "");
  RulerData* b = new RulerData("b", "");
  set.add_ruler(a);
  set.add_ruler(b);
  set.rulers.push_back(a);  // twice in the list
  set.remove_ruler(a);
  ASSERT_EQ(set.rulers.size(), 1);
  EXPECT_EQ(set.rulers[0], b);
  EXPECT_EQ(a->name, "a");  // still the caller's, alive
  delete a;
}

class RulerKindNameTest : public PictureTest {};

TEST_F(RulerKindNameTest, NamesInBothLanguages) {
  struct Case {
    int kind;
    const char* english;
    const char* japanese;
  };
  const Case cases[] = {
      {1, "line", "直線"},       {2, "parallel", "平行線"}, {3, "concentrated line", "集中線"},
      {4, "circle", "円"},       {9, "concentric circle", "同心円"},
      {0, "", ""},               {5, "", ""}, {6, "", ""}, {7, "", ""}, {8, "", ""},
      {10, "", ""},
  };
  for (const Case& c : cases) {
    flags->ui_language_english = 1;
    EXPECT_EQ(ruler_kind_name(c.kind), c.english) << c.kind;
    flags->ui_language_english = 0;
    EXPECT_EQ(ruler_kind_name(c.kind), c.japanese) << c.kind;
  }
}

TEST_F(RulerKindNameTest, PictureKeepsItsOwnSet) {
  auto pic = new_pic(100, 100);
  flags->ui_language_english = 0;
  std::string base = ruler_kind_name(1);
  pic->rulers.add_ruler(new RulerData(RulerSet::unique_name(pic->rulers, base), "line 0 0 10 10"));
  pic->rulers.add_ruler(new RulerData(RulerSet::unique_name(pic->rulers, base), "line 5 5 9 9"));
  EXPECT_NE(pic->rulers.find_ruler("直線1"), nullptr);
  EXPECT_NE(pic->rulers.find_ruler("直線2"), nullptr);
}  // the picture frees both entries

}  // namespace
}  // namespace paint
