// The buffer every text file is written through, and its closing, the same
// on every host; the host's HandOverHeld gives the held bytes to the system
// and ReleaseHandle lets the file go.
#include "host/internal.h"

#include <cstring>

namespace host {

void WriteText(TextFile& file, std::string_view text) {
    if (file.PendingError != 0) return;
    if (!file.Writing) {
        file.PendingError = FileNotOpen;
        return;
    }
    while (!text.empty()) {
        const std::size_t taken = text.size() < LineRoom ? text.size() : LineRoom;
        std::memcpy(LineSpace(file), text.data(), taken);
        file.Held = static_cast<std::uint16_t>(file.Held + taken);
        text.remove_prefix(taken);
        if (file.Held >= WriteBufferSize) {
            file.PendingError = HandOverHeld(file, false);
            if (file.PendingError != 0) return;
        }
    }
}

std::uint16_t EndLine(TextFile& file) {
    return EndLineOf(file, 0);
}

std::uint16_t EndFailedLine(TextFile& file) {
    const std::uint16_t error = file.PendingError != 0 ? file.PendingError : FileNotOpen;
    file.PendingError = 0;
    return error;
}

std::uint16_t CloseText(TextFile& file) {
    if (!IsOpen(file)) return FileNotOpen;
    if (file.Writing) {
        const std::uint16_t error = HandOverHeld(file, true);
        if (error != 0) return error;
    }
    const FileHandle handle = file.Handle;
    file = TextFile{};
    return ReleaseHandle(handle);
}

} // namespace host
