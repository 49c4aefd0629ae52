#include "host/internal.h"

#include <gtest/gtest.h>

namespace {

TEST(CountryCaseMap, IsAlwaysOfferedAndKeepsTheBuiltInWhereTheCodePageHasNoCapital) {
    const CaseMapRoutine map = host::CountryCaseMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map(130), 144); // é to É, not E
    EXPECT_EQ(map(129), 154); // ü to Ü
    EXPECT_EQ(map(164), 165); // ñ to Ñ
    EXPECT_EQ(map(152), 89);  // ÿ: Ÿ is not in the code page
    EXPECT_EQ(map(160), 65);  // á: Á is not either
    EXPECT_EQ(map(144), 144);
    EXPECT_EQ(map(155), 155);
}

} // namespace
