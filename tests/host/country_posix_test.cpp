#include "host/internal.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each case runs in a child, since the host keeps the locale it found.
void ExpectCountryMap(const char* lcAll, const char* lang, bool offered) {
    EXPECT_EXIT(
        {
            ::unsetenv("LC_CTYPE");
            if (lcAll)
                ::setenv("LC_ALL", lcAll, 1);
            else
                ::unsetenv("LC_ALL");
            if (lang)
                ::setenv("LANG", lang, 1);
            else
                ::unsetenv("LANG");
            std::exit((host::CountryCaseMap() != nullptr) == offered ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << (lcAll ? lcAll : "-") << " " << (lang ? lang : "-");
}

TEST(CountryCaseMap, OfferedOnlyOutsideTheCAndPosixLocales) {
    ExpectCountryMap(nullptr, nullptr, false);
    ExpectCountryMap("C", nullptr, false);
    ExpectCountryMap("POSIX", "C.UTF-8", false);
    ExpectCountryMap(nullptr, "POSIX", false);
    ExpectCountryMap("C.UTF-8", nullptr, true);
    ExpectCountryMap("", "C.UTF-8", true);
    ExpectCountryMap("xx_NOWHERE.UTF-8", nullptr, false); // a locale the system lacks
}

TEST(CountryCaseMap, AnswersThroughUnicodeAndKeepsTheBuiltInWhereTheCodePageHasNoCapital) {
    EXPECT_EXIT(
        {
            ::setenv("LC_ALL", "C.UTF-8", 1);
            const CaseMapRoutine map = host::CountryCaseMap();
            const bool right = map != nullptr && map(130) == 144 && // é to É, not E
                               map(129) == 154 &&                   // ü to Ü
                               map(152) == 89 && // ÿ: Ÿ is not in the code page
                               map(160) == 65 && // á: Á is not either
                               map(164) == 165 && map(144) == 144 && map(155) == 155;
            std::exit(right ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
