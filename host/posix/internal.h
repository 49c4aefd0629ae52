// What the POSIX host's files give each other beyond host/internal.h.
#pragma once

namespace host {

// Whether standard output was closed when the process started (startup.cpp
// fills it with the null device, which would take an answer without a word).
[[nodiscard]] bool StandardOutputWasClosed();

} // namespace host
