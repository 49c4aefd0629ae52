// The names each host's file cases are run under. The cases themselves are
// the same on every system (tests/host/files_test.cpp); what differs is how
// a system can spell a directory, a file or a device, and each spelling a
// system allows must come to the same answer.
#pragma once

#include "tests/support/sandbox.h"

#include <string>
#include <vector>

namespace testing_support {

struct FileSpellings {
    // The sandbox directory itself.
    std::vector<std::string> Directory;
    // "activity.log" in the sandbox, which the test makes and holds open.
    std::vector<std::string> ActivityLog;
    // A file the sandbox lacks, in a directory it has.
    std::vector<std::string> MissingFile;
    // A name below a directory that does not exist (or is not a directory).
    std::vector<std::string> MissingDirectory;
    // A name the system cannot give a file at all.
    std::vector<std::string> Unnameable;
    // The device that takes everything and keeps nothing.
    std::vector<std::string> NullDevice;
};

// This host's spellings in the sandbox; "activity.log" is already there,
// and whatever other names for it the host offers are made here.
FileSpellings SpellingsIn(const Sandbox& box);

} // namespace testing_support
