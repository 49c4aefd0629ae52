// What the fault seam does the same on every system.
#include "tests/support/fault_seam.h"

#include "host/internal.h"

namespace testing_support {
namespace {

// The faulty calls for as long as it lives, however the run ends.
struct FaultyCallsInUse {
    explicit FaultyCallsInUse(Injection& faults) { UseFaultyCalls(faults); }
    ~FaultyCallsInUse() { UseRealCalls(); }
    FaultyCallsInUse(const FaultyCallsInUse&) = delete;
    FaultyCallsInUse& operator=(const FaultyCallsInUse&) = delete;
};

} // namespace

void WithFaults(Injection& faults, const std::function<void()>& run) {
    const FaultyCallsInUse seam(faults);
    run();
}

void Release(host::FileHandle handle) {
    if (handle != host::NoHandle) static_cast<void>(host::ReleaseHandle(handle));
}

} // namespace testing_support
