/*
 * Takes today's date from the Calls table, asked afresh on every call.
 */
#include "host/dos/internal.h"

namespace host {

SystemDate LocalToday() {
    const dos::Date today = Calls.Today();
    return {today.Year, today.Month, today.Day};
}

} // namespace host
