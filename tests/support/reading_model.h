// The log's reading rules applied one byte at a time over the whole log: the
// model that the buffered reader and the scanning search are held to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testing_support {

struct ReadingModel {
    std::string_view Data;
    std::size_t At = 0;

    // A line ends at CR, LF or CR LF and keeps at most 255 characters; the
    // rest is passed over; byte 26 is never passed.
    std::string ReadLine() {
        std::string line;
        while (At < Data.size() && line.size() < 255) {
            const char c = Data[At];
            if (c == '\r' || c == '\n' || c == '\x1A') break;
            line += c;
            ++At;
        }
        while (At < Data.size() && Data[At] != '\x1A') {
            const char c = Data[At++];
            if (c == '\n') break;
            if (c == '\r') {
                if (At < Data.size() && Data[At] == '\n') ++At;
                break;
            }
        }
        return line;
    }
    [[nodiscard]] bool AtEnd() const { return At >= Data.size() || Data[At] == '\x1A'; }
};

} // namespace testing_support
