/*
 * Tests the registry that keeps one service per type: a single registry at a time, lookup by type,
 * refused duplicates, removal, and destruction in reverse order of adding. The destructors log to
 * one shared string, which must be cleared before each step whose output is compared.
 */
#include "base/services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/errors.h"

using namespace paint;

namespace {

std::string destroyed;

struct first_service {
  ~first_service() { destroyed += "first "; }
};
struct second_service {
  // A later service may still use an earlier one while it is destroyed.
  ~second_service() { destroyed += get_services()->find<first_service>() ? "second(first alive) " : "second "; }
};

}  // namespace

TEST(Services, OneAtATimeFoundByTypeDestroyedInReverse) {
  EXPECT_EQ(get_services(), nullptr);
  destroyed.clear();
  {
    c_services services;
    EXPECT_EQ(get_services(), &services);
    EXPECT_THROW(c_services(), kv_error);
    // The failed second construction must not disturb the registry already in place.
    EXPECT_EQ(get_services(), &services);

    first_service* first = services.add(std::make_unique<first_service>());
    services.add(std::make_unique<second_service>());
    EXPECT_EQ(services.find<first_service>(), first);
    EXPECT_EQ(services.find<int>(), nullptr);
    EXPECT_THROW(services.add(std::make_unique<first_service>()), kv_error);
    EXPECT_EQ(destroyed, "first ");  // the refused duplicate
    destroyed.clear();
  }
  EXPECT_EQ(destroyed, "second(first alive) first ");
  EXPECT_EQ(get_services(), nullptr);

  // Once the first registry is gone, another can be made.
  c_services again;
  again.add(std::make_unique<first_service>());
  destroyed.clear();
  again.remove<first_service>();
  EXPECT_EQ(destroyed, "first ");
  EXPECT_EQ(again.find<first_service>(), nullptr);
}
