/*
 * Checks two section models. A section item copies the rows it is given and keeps an absent array
 * apart from an empty one; a form section starts with no rows and an empty header.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/cells/GYListSectionItem.h"
#include "common/cells/LVFormSectionModel.h"

namespace {

TEST(GYListSectionItemTest, RowsAreTheSectionsOwnCopyAndNoArrayStaysNil) {
    auto empty = NSNew<GYListSectionItem>();
    empty->initWithTitle("Timed tasks", std::nullopt);
    EXPECT_EQ(empty->title, "Timed tasks");
    EXPECT_FALSE(empty->itemArr) << "nil, not an empty array";

    // Two null rows are enough, since only counts are compared: 3 after the push, still 2 here.
    const GYListSectionItem::Items given(2);
    auto section = NSNew<GYListSectionItem>();
    section->initWithTitle("Lights", given);
    ASSERT_TRUE(section->itemArr);
    section->itemArr->push_back(nullptr);
    EXPECT_EQ(section->itemArr->size(), 3u);
    EXPECT_EQ(given.size(), 2u) << "the caller's array is left as it was";
}

TEST(LVFormSectionModelTest, StartsWithoutRowsOrHeader) {
    auto section = NSNew<LVFormSectionModel>();
    EXPECT_FALSE(section->itemArray);
    EXPECT_EQ(section->sectionHeaderName, "");
    EXPECT_EQ(section->sectionHeaderHeight, 0);
    EXPECT_FALSE(section->sectionHeaderBgColor);
}

}  // namespace
