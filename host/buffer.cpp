// The 128-byte buffer every text file is written through, and its closing,
// the same on every host; the host's HandOver gives the held bytes to the
// system and ReleaseHandle lets the file go.
#include "host/internal.h"

#include <cstring>

namespace host {

void WriteText(TextFile& file, std::string_view text) {
    if (file.PendingError != 0) return;
    if (!IsOpen(file) || !file.Writing) {
        file.PendingError = FileNotOpen;
        return;
    }
    if (text.size() < WriteBufferSize - file.Held) { // fits, and the buffer stays unfilled
        std::memcpy(file.Buffer + file.Held, text.data(), text.size());
        file.Held = static_cast<std::uint16_t>(file.Held + text.size());
        return;
    }
    while (!text.empty()) {
        const std::size_t room = WriteBufferSize - file.Held;
        const std::size_t taken = text.size() < room ? text.size() : room;
        std::memcpy(file.Buffer + file.Held, text.data(), taken);
        file.Held = static_cast<std::uint16_t>(file.Held + taken);
        text.remove_prefix(taken);
        if (file.Held == WriteBufferSize) {
            file.PendingError = HandOver(file);
            if (file.PendingError != 0) return;
        }
    }
}

std::uint16_t EndLine(TextFile& file) {
    WriteText(file, "\r\n");
    if (file.PendingError == 0 && file.IsDevice) file.PendingError = HandOver(file);
    const std::uint16_t error = file.PendingError;
    file.PendingError = 0;
    return error;
}

std::uint16_t CloseText(TextFile& file) {
    if (!IsOpen(file)) return FileNotOpen;
    if (file.Writing) {
        const std::uint16_t error = HandOver(file);
        if (error != 0) return error;
    }
    const FileHandle handle = file.Handle;
    file = TextFile{};
    return ReleaseHandle(handle);
}

} // namespace host
