#include "host/internal.h"

#include <windows.h>

namespace host {

// The date in the time zone Windows is set to, which operators expect; the
// C run-time's own idea of the zone can differ from it.
SystemDate LocalToday() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay};
}

} // namespace host
