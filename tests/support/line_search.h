// The since-day found by reading every line: what the scanning search must
// always agree with, for any buffer and any key.
#pragma once

#include "driver/driver.h"
#include "driver/scan.h"

#include <string_view>

// Whether the log has no more lines: nothing unread, or byte 26 next. The
// program never asks, as an empty line ends its report either way; the
// line-by-line search and the reader's tests do.
[[nodiscard]] inline bool LogAtEnd(RunState& run) {
    LogReader& reader = run.Reader;
    if (reader.Next == reader.Filled &&
        (reader.Exhausted || !ReadIntoBuffer(run, 0, Site::ReadLogLine)))
        return true;
    return reader.Bytes[reader.Next] == EndOfData;
}

namespace testing_support {

// Leaves the first line that begins with SinceKey in CurrentLine and the log
// just after it; the comparison comes before the end test, so the last line
// counts.
[[nodiscard]] inline bool FindStartLineByLines(RunState& run) {
    for (;;) {
        ReadLogLine(run);
        if (run.CurrentLine.PieceView(1, 6) == run.SinceKey.View()) return true;
        if (LogAtEnd(run)) return false;
    }
}

// Whether the scanning search may be asked: a buffer it can keep its five
// bytes in, and a key of six bytes with no line end or byte 26.
[[nodiscard]] inline bool ScanningSearchApplies(std::size_t bufferSize, std::string_view key) {
    return bufferSize >= MinimumScanBuffer && key.size() == SinceKeyLength &&
           key.find_first_of("\r\n\x1A") == std::string_view::npos;
}

} // namespace testing_support
