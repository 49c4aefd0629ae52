// The command tail into words: split at every byte of 32 or below, runs of
// them as one, no quoting; and the program's own tail from its prefix.
#include "host/dos/internal.h"
#include "tests/host/dos/check.h"

#include <string_view>

namespace dos_tests {
namespace {

bool WordsAre(const host::Arguments& words, std::initializer_list<std::string_view> wanted) {
    if (words.Count != static_cast<int>(wanted.size())) return false;
    int n = 0;
    for (const std::string_view word : wanted)
        if (host::ArgumentWord(words, ++n) != word) return false;
    return true;
}

} // namespace

void CommandTailSuite() {
    using host::dos::SplitCommandTail;
    struct {
        std::string_view Tail;
        std::initializer_list<std::string_view> Words;
    } const cases[] = {
        {"", {}},
        {"   \t ", {}},
        {" LOG.TXT REP.TXT 3", {"LOG.TXT", "REP.TXT", "3"}},
        {"\t a\x01"
         "b \x20\x20 c\x1F\x0A",
         {"a", "b", "c"}},                               // any byte up to 32 separates
        {" \"two words\" x", {"\"two", "words\"", "x"}}, // no quoting
        {" \x80\xFF\x21", {"\x80\xFF!"}},                // above 32 belongs to a word
        {" one two three four five", {"one", "two", "three", "four", "five"}},
        // The tail ends at its carriage return, whatever the length says.
        {" LOG REP 3\rstale words", {"LOG", "REP", "3"}},
        {"\r REP", {}},
    };
    for (const auto& c : cases)
        CHECK(WordsAre(SplitCommandTail(c.Tail.data(), c.Tail.size()), c.Words));

    // The longest tail DOS gives, as words of one byte, and as one word.
    char tail[127];
    for (std::size_t i = 0; i < sizeof tail; ++i) tail[i] = i % 2 == 0 ? ' ' : 'w';
    CHECK_EQ(SplitCommandTail(tail, sizeof tail).Count, 63);
    for (char& ch : tail) ch = 'L';
    const host::Arguments whole = SplitCommandTail(tail, sizeof tail);
    CHECK(whole.Count == 1 && host::ArgumentWord(whole, 1).size() == 127);
    CHECK(host::ArgumentWord(whole, 2).empty());

    // dosbox-run starts this program as DOSTEST.COM CHECK  ALL   WORDS.
    CHECK(WordsAre(host::dos::ProgramCommandLine(), {"CHECK", "ALL", "WORDS"}));
    CHECK(WordsAre(host::CommandLine(0, nullptr), {"CHECK", "ALL", "WORDS"}));
}

} // namespace dos_tests
