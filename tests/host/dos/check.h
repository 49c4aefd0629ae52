// A small test harness for the DOS host's own tests, which run inside DOS
// where no test library runs: each case is a function of a few checks,
// named in the runner's table for the behaviour it holds; a failed check
// prints its case's name, its place and its values on standard output, and
// the run's last line says whether every check held.
#pragma once

#include <cstdint>
#include <string_view>

namespace dos_tests {

struct Case {
    const char* Name;
    void (*Run)();
};

// Records one check; false when it failed. The check is named by its case
// and its line: the text of every condition would not fit in the segment.
bool Record(bool held, const char* file, int line, std::uint32_t got = 0, std::uint32_t wanted = 0,
            bool numbers = false);
// Each side is worked out once.
template <typename Got, typename Wanted>
bool RecordEqual(const Got& got, const Wanted& wanted, const char* file, int line) {
    return Record(got == wanted, file, line, static_cast<std::uint32_t>(got),
                  static_cast<std::uint32_t>(wanted), true);
}
void Note(std::string_view text);
void Note(std::string_view text, std::uint32_t number);

} // namespace dos_tests

#define CHECK(condition) ::dos_tests::Record((condition), __FILE__, __LINE__)
#define CHECK_EQ(got, wanted) ::dos_tests::RecordEqual((got), (wanted), __FILE__, __LINE__)
