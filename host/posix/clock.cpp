#include "host/host.h"

#include <ctime>

namespace host {
namespace {

#if MOXTRU_FAULT_SEAM
ClockCall Clock = [](std::time_t* into) { return std::time(into); };
std::time_t ReadClock() {
    return Clock(nullptr);
}
#else
std::time_t ReadClock() {
    return std::time(nullptr);
}
#endif

} // namespace

// A clock that cannot be read (a 32-bit time past 2038, say) gives no
// date, never the last day of 1969 that -1 stands for.
SystemDate LocalToday() {
    const std::time_t now = ReadClock();
    if (now == static_cast<std::time_t>(-1)) return {};
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

#if MOXTRU_FAULT_SEAM
void UseClock(ClockCall clock) {
    Clock = clock;
}
#endif

} // namespace host
