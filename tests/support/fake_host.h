// Host services for in-process tests, fuzz targets and micro-benchmarks: the
// screen is a string, today is whatever the caller says, and ending the run
// throws instead of exiting.
#pragma once

#include "driver/driver.h"

#include <string>

namespace testing_support {

struct RunEnded {
    int Status;
    std::string Report; // the run-time error line, when there was one
};

struct FakeHost {
    static inline std::string Screen;
    static inline std::string Output; // standard output's answer lines
    static inline SystemDate TodayIs{2026, 12, 22};
    static inline int Pauses = 0;
    static const host::Services& Services();
    static void Reset();
};

// A run state over the fake host, reading through the given buffer.
RunState FakeRun(std::span<std::uint8_t> logBuffer);

} // namespace testing_support
