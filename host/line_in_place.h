// A line put together where the text file holds it: its bytes, at most
// LineRoom - 2 of them, at LineSpace, then EndLineOf with their count. Its
// end is inline, for the report's rows: a line mostly leaves fewer than 128
// bytes held, and otherwise mostly one block to hand over, whose system call
// returns straight to the line's end. Its own header, as it needs the
// hand-over's pieces, which nothing else above the host calls.
#pragma once

#include "host/host.h"

#include <cstddef>
#include <cstdint>

namespace host {

// cppcheck-suppress constParameter ; the line is written through what it gives
[[nodiscard]] inline char* LineSpace(TextFile& file) {
    return file.Buffer + file.Held;
}

// ---- The hand-over's pieces, in host/buffer.cpp ------------------------------

// Hands over every whole 128 bytes held, or, with everything, all of them.
[[nodiscard]] std::uint16_t HandOverHeld(TextFile& file, bool everything);
// The end of a line whose pieces failed, or of a file not open for writing.
[[nodiscard]] std::uint16_t EndFailedLine(TextFile& file);
// The first 128 bytes held, handed to the system by a call that ends in the
// system's own: the count the system took, or below 0 for a refusal.
[[nodiscard]] long SendBlock(const TextFile& file);
// What SendBlock's answer leaves to do when it is not the whole block: the
// system's error number, or, where the call was only interrupted, the
// hand-over tried again.
[[nodiscard]] std::uint16_t BlockNotTaken(TextFile& file, long sent);

// After the first handed bytes of held went to the system: the rest, fewer
// than 128 bytes, moves to the front in one block's copy, which reads no
// further than the buffer's end.
inline void KeepRest(TextFile& file, std::size_t held, std::size_t handed) {
    __builtin_memcpy(file.Buffer, file.Buffer + handed, WriteBufferSize);
    file.Held = static_cast<std::uint16_t>(held - handed);
}
static_assert((WriteBufferSize - 1 + LineRoom) / WriteBufferSize * WriteBufferSize +
                  WriteBufferSize <=
              WriteBufferSize + LineRoom);

[[nodiscard]] inline std::uint16_t EndLineOf(TextFile& file, std::size_t length) {
    if (file.PendingError != 0 || !file.Writing) return EndFailedLine(file);
    char* end = LineSpace(file) + length;
    end[0] = '\r';
    end[1] = '\n';
    const std::size_t held = file.Held + length + 2;
    file.Held = static_cast<std::uint16_t>(held);
    if (held < WriteBufferSize && !file.IsDevice) return 0;
    if (held >= 2 * WriteBufferSize || file.IsDevice) return HandOverHeld(file, file.IsDevice);
    const long sent = SendBlock(file);
    if (sent != static_cast<long>(WriteBufferSize)) return BlockNotTaken(file, sent);
    KeepRest(file, held, WriteBufferSize);
    return 0;
}

} // namespace host
