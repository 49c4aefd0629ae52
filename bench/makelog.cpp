// Writes a synthetic activity log: deterministic, lines of 40..80 bytes in
// the fixed columns, CR LF line ends, days in date order ending on the day
// given, until the wanted size is reached.
//
//   makelog BYTES DAYS LAST-YYYY-MM-DD > activity.log
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::uint64_t State = 0x9E3779B97F4A7C15u;
std::uint32_t Next() {
    State = State * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(State >> 33);
}

const char* const Activities[] = {"D/L", "D/L", "D/L", "U/L", "D/L", "V/W"};
// Callers of 9 to 49 characters make lines of 40 to 80 bytes; the blank
// one is a line without a caller, which the report passes over.
const char* const Names[] = {"Night Owl",
                             "Modem Maniac",
                             "The Sysop Of This Board",
                             "A Caller With A Rather Long Name Indeed",
                             "Early Bird From The East Coast",
                             "Zed Zimmerman",
                             "Packet Pusher",
                             "The Archivist Of Files And Other Things Too",
                             "Bit Bucket Brigade Member Number Fourteen Ok",
                             "                    "};
const char* const Files[] = {"SAMPLE.ZIP",   "GAMES.ARC", "UTILS.ZIP", "README.TXT",
                             "PICTURES.ZIP", "NEWS.TXT",  "DOOM.ZIP",  "SRC.LZH"};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: makelog BYTES DAYS LAST-YYYY-MM-DD\n");
        return 2;
    }
    const auto bytes = std::strtoull(argv[1], nullptr, 10);
    const auto days = std::strtoull(argv[2], nullptr, 10);
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(argv[3], "%d-%u-%u", &y, &m, &d) != 3) return 2;
    using namespace std::chrono;
    const sys_days last = sys_days(year(y) / month(m) / day(d));
    const sys_days first = last - std::chrono::days(days - 1);

    double mean = 0;
    for (const char* name : Names) mean += 31.0 + static_cast<double>(std::string(name).size());
    mean /= std::size(Names);
    // Lines spread evenly over the days, so the log comes out at its size.
    const auto lines = static_cast<std::uint64_t>(static_cast<double>(bytes) / mean);
    static char out[1 << 16];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);
    std::uint64_t dayIndex = 0;
    for (sys_days today = first; today <= last; today += std::chrono::days(1), ++dayIndex) {
        const year_month_day ymd(today);
        // At least one line a day, so that every day can be asked for.
        const std::uint64_t perDay =
            std::max<std::uint64_t>(1, (dayIndex + 1) * lines / days - dayIndex * lines / days);
        const int yy = static_cast<int>(ymd.year()) % 100;
        for (std::uint64_t i = 0; i < perDay; ++i) {
            const unsigned minutes = static_cast<unsigned>(i * 1440 / perDay);
            char line[128];
            const unsigned pick = Next();
            const char* name = Names[pick % 10];
            const int n = std::snprintf(line, sizeof line, "%02d%02u%02u %02u%02u %s %-12s %s\r\n",
                                        yy, unsigned(ymd.month()), unsigned(ymd.day()),
                                        minutes / 60, minutes % 60, Activities[(pick >> 8) % 6],
                                        Files[(pick >> 12) % 8], name);
            std::fwrite(line, 1, static_cast<std::size_t>(n), stdout);
        }
    }
    return 0;
}
