// The host's system calls on files, counted and made to fail as a test
// chooses, through the host's fault-injection seam.
#pragma once

#include "host/host.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// Status: any look at a file (its status, attributes, whether it may be
// written); Keep: giving a new file the old one's owner, mode or
// attributes; Sync: its data to the disk; Rename: putting it in place.
enum class Kind { Open, Read, Write, Close, Truncate, Status, Keep, Sync, Rename };

struct Operation {
    Kind What;
    bool OnReport; // else on the log (a file beside the report is the report's)
    std::size_t Count = 0;
};

struct Injection {
    int FailAt = 0; // 0: none
    bool Onward = false;
    std::uint16_t Number = 0; // 5, 101 (a short write, where it writes) or 162
    int Seen = 0;
    std::vector<Operation> Trace;
    std::string ReportName;
    bool WritesOnly = false;   // count and fail writes alone
    bool WriteNothing = false; // a failing write stores nothing, even for 101

    // Counts the operation; true when it is to fail.
    bool Fails(Kind kind) {
        if (WritesOnly && kind != Kind::Write) return false;
        ++Seen;
        return FailAt != 0 && (Onward ? Seen >= FailAt : Seen == FailAt);
    }
};

// Runs the run with every file operation going through the injection; the
// real system calls are back when it returns, or throws.
void WithFaults(Injection& faults, const std::function<void()>& run);
// What the process's end does to a file still open: it is released.
void Release(host::FileHandle handle);
// The number a chosen failure shows as, when creating or otherwise.
[[nodiscard]] std::uint16_t NumberShown(bool creating, std::uint16_t chosen);
// Whether one failure of kind with the chosen number is taken for a file
// another process holds open, and waited for.
[[nodiscard]] bool WaitedFor(Kind kind, std::uint16_t chosen);

// Whether a new file beside the report refused with the chosen number
// (at its creation, or while it is given what the old report had) is
// taken for the name's own refusal, and the report written in place; any
// other ends the run and leaves the old report whole.
[[nodiscard]] bool RefusalWritesInPlace(std::uint16_t chosen);

// Whether the new file's first open failing alone is followed by another
// way of making it (POSIX: a file without a name, then one with a name).
[[nodiscard]] bool NewFileTriedTwice();

// Each system's part: its host's calls replaced by ones that count and fail
// as faults says, and the real ones put back.
void UseFaultyCalls(Injection& faults);
void UseRealCalls();

} // namespace testing_support
