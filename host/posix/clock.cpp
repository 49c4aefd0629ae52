#include "host/internal.h"
#include "host/posix/system_calls.h"

#include <ctime>

namespace host {

// A clock that cannot be read (a 32-bit time past 2038, say) gives no
// date, never the last day of 1969 that -1 stands for.
SystemDate LocalToday() {
    const std::time_t now = Calls.Time(nullptr);
    if (now == static_cast<std::time_t>(-1)) return {};
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

} // namespace host
