// The buffer every text file is written through, its hand-over and its
// closing, the same on every host; the host's SendBytes gives bytes to the
// system, WriteFailure tells what a short write means, and ReleaseHandle
// lets the file go.
#include "host/internal.h"

#include <cstring>

namespace host {
namespace {

// A block given to the system until it has taken all of it; 0 or the error.
std::uint16_t SendWhole(FileHandle handle, const char* from, std::size_t count) {
    for (;;) {
        const long sent = SendBytes(handle, from, count);
        if (sent == static_cast<long>(count)) return 0;
        if (const std::uint16_t error = WriteFailure(sent)) return error;
    }
}

} // namespace

// Blocks go out in order until one fails; after a failure nothing is held,
// and what is short of a block moves to the front.
std::uint16_t HandOverHeld(TextFile& file, bool everything) {
    const std::size_t held = file.Held;
    const std::size_t going = everything ? held : held - held % WriteBufferSize;
    file.Held = 0;
    for (std::size_t done = 0; done < going; done += WriteBufferSize) {
        const std::size_t count = going - done < WriteBufferSize ? going - done : WriteBufferSize;
        if (const std::uint16_t error = SendWhole(file.Handle, file.Buffer + done, count))
            return error;
    }
    if (going != held && going != 0)
        KeepRest(file, held, going);
    else
        file.Held = static_cast<std::uint16_t>(held - going);
    return 0;
}

long SendBlock(const TextFile& file) {
    return SendBytes(file.Handle, file.Buffer, WriteBufferSize);
}

std::uint16_t BlockNotTaken(TextFile& file, long sent) {
    if (const std::uint16_t error = WriteFailure(sent)) {
        file.Held = 0;
        return error;
    }
    return HandOverHeld(file, false); // the block is still first
}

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
