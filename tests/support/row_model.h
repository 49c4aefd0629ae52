// The report's rows written the plain way: each line read by the reading
// model, cut into its record and written alone. The rows made in the log's
// buffer must always come to the same bytes.
#pragma once

#include "driver/driver.h"
#include "tests/support/reading_model.h"

#include <string>
#include <string_view>

namespace testing_support {

// From the log's first line, which must not be empty, as the search leaves
// it; the header, then a row for each line with a caller, up to an empty one.
inline void WriteReportRowsByLines(RunState& run, std::string_view log) {
    ReadingModel model{log};
    std::string line = model.ReadLine();
    WriteHeaderBlock(run, ParseActivityLine(Text(line)).RowDate);
    do {
        const std::string caller = line.size() > 29 ? line.substr(29) : "";
        if (caller.size() > CallerWidth || caller.find_first_not_of(' ') != std::string::npos)
            WriteEventRow(run, line);
        line = model.ReadLine();
    } while (!line.empty());
}

} // namespace testing_support
