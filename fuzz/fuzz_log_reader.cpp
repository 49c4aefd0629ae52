// The log reader and the line parser over any bytes, at a buffer size the
// input picks: every line against the reading rules applied byte by byte,
// every record against the columns, and the scanning search against the
// line-by-line one.
#include "fuzz/memory_file.h"
#include "tests/support/fake_host.h"
#include "tests/support/reading_model.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Model = testing_support::ReadingModel;

void Require(bool condition) {
    if (!condition) std::abort();
}

// Columns count from 1. A column that starts past the line's end is empty, and one that runs over
// it is cut short; the test also keeps substr from throwing.
std::string Column(const std::string& line, std::size_t first, std::size_t count) {
    return first <= line.size() ? line.substr(first - 1, count) : std::string();
}

// The separators stand even where the columns are missing: a line starting "261222" must give the
// date "12-22-26", and an empty line "--" and ":".
void CheckRecord(const std::string& line) {
    const ActivityRecord record = ParseActivityLine(Text(line));
    Require(record.DateKey.View() == Column(line, 1, 6));
    Require(record.RowDate.View() ==
            Column(line, 3, 2) + "-" + Column(line, 5, 2) + "-" + Column(line, 1, 2));
    Require(record.RowTime.View() == Column(line, 8, 2) + ":" + Column(line, 10, 2));
    Require(record.Activity.View() == Column(line, 13, 3));
    Require(record.RowFile.View() == Column(line, 17, 12));
    Require(record.Caller.View() == Column(line, 30, 255));
}

// Owns the buffer and the file handle that its run works with. The destructor closes the handle,
// so a copy would close it a second time.
struct Reader {
    std::vector<std::uint8_t> Buffer;
    RunState Run;
    Reader(const std::uint8_t* data, std::size_t size, std::size_t bufferSize)
        : Buffer(bufferSize) {
        Run.Host = &testing_support::FakeHost::Services();
        Run.Reader.Buffer = Buffer;
        Run.ActivityLog.Handle = fuzzing::MemoryFile(data, size);
    }
    ~Reader() { ::close(Run.ActivityLog.Handle); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 7) return 0;
    // The first byte picks the buffer size, the next six the key.
    const std::size_t bufferSize = data[0] < 250 ? 1 + data[0] % 80 : LogBufferSize;
    const std::string key(reinterpret_cast<const char*>(data + 1), 6);
    data += 7;
    size -= 7;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    {
        Reader reader(data, size, bufferSize);
        Model model{bytes};
        int lines = 0;
        // Reader and model each take one line a round, so a difference shows at the line where it
        // starts. The end is tested after the read, so even an empty input is read once.
        do {
            ReadLogLine(reader.Run);
            const std::string expected = model.ReadLine();
            Require(reader.Run.CurrentLine.View() == expected);
            Require(LogAtEnd(reader.Run) == model.AtEnd());
            CheckRecord(expected);
        } while (!model.AtEnd() && ++lines < 100000);
    }

    // The expected answer comes from a fresh model, which stops just past the first line that
    // begins with the key. A line under six characters cannot match.
    Model model{bytes};
    bool found = false;
    std::string line;
    for (;;) {
        line = model.ReadLine();
        if (line.substr(0, 6) == key) {
            found = true;
            break;
        }
        // Tested after the comparison, so that the last line can still match.
        if (model.AtEnd()) break;
    }
    for (const bool scanning : {true, false}) {
        // Each search needs its own reader, because a search uses up the file and moves the
        // buffer's position.
        Reader reader(data, size, bufferSize);
        reader.Run.SinceKey = Text(key);
        const bool hit = scanning ? FindStartLine(reader.Run) : FindStartLineByLines(reader.Run);
        Require(hit == found);
        if (hit) {
            Require(reader.Run.CurrentLine.View() == line);
            // The line after the hit must follow too, which shows that the search left the reader
            // at the right place.
            ReadLogLine(reader.Run);
            // A copy, so that the second search is compared from the same position.
            Model after = model;
            Require(reader.Run.CurrentLine.View() == after.ReadLine());
        }
    }
    return 0;
}
