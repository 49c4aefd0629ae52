// The host's files over DOS's real file services (under DOSBox): what is
// written is read back, and the errors DOS gives come through as numbers.
// dosbox-run starts the program in an empty directory holding only the
// directory SUBDIR.
#include "host/dos/dos.h"
#include "host/internal.h"
#include "tests/host/dos/check.h"

#include <string_view>

namespace dos_tests {
namespace {

std::string_view ReadAll(const char* name) {
    static std::uint8_t bytes[256];
    host::TextFile file;
    std::size_t held = 0;
    if (host::OpenForReading(file, name) != 0) return "(not opened)";
    for (std::size_t count = 1; count != 0 && held < sizeof bytes;) {
        if (host::ReadBytes(file, bytes + held, sizeof bytes - held, count) != 0) return "(error)";
        held += count;
    }
    if (host::CloseText(file) != 0) return "(not closed)";
    return {reinterpret_cast<const char*>(bytes), held};
}

} // namespace

void RealServicesSuite() {
    host::TextFile file;
    CHECK_EQ(host::ReplaceText(file, "DOSTEST.TMP"), 0);
    CHECK(!file.IsDevice);
    host::WriteText(file, "first");
    CHECK_EQ(host::EndLine(file), 0);
    CHECK_EQ(host::CloseText(file), 0);
    CHECK(ReadAll("DOSTEST.TMP") == "first\r\n");

    CHECK_EQ(host::OpenForAppending(file, "DOSTEST.TMP"), 0);
    host::WriteText(file, "second");
    CHECK_EQ(host::EndLine(file), 0);
    CHECK_EQ(host::CloseText(file), 0);
    CHECK(ReadAll("DOSTEST.TMP") == "first\r\nsecond\r\n");

    // Created again: emptied.
    CHECK_EQ(host::CreateText(file, "DOSTEST.TMP", host::TextFile{}), 0);
    CHECK_EQ(host::CloseText(file), 0);
    CHECK(ReadAll("DOSTEST.TMP").empty());

    CHECK_EQ(host::OpenForReading(file, "NOSUCH.TMP"), 2);
    CHECK_EQ(host::OpenForReading(file, "NODIR\\NOSUCH.TMP"), 3);
    CHECK_EQ(host::CreateText(file, "NODIR\\NEW.TMP", host::TextFile{}), 3);
    CHECK_EQ(host::OpenForReading(file, "SUBDIR"), 5);
    CHECK_EQ(host::CreateText(file, "SUBDIR", host::TextFile{}), 5);
    CHECK_EQ(host::ReplaceText(file, "SUBDIR"), 5);

    // The log under another spelling of its name is refused, and kept.
    CHECK_EQ(host::CreateText(file, "DOSTEST.TMP", host::TextFile{}), 0);
    host::WriteText(file, "kept");
    CHECK_EQ(host::CloseText(file), 0);
    host::TextFile log;
    CHECK_EQ(host::OpenForReading(log, "DOSTEST.TMP"), 0);
    CHECK_EQ(host::CreateText(file, ".\\dostest.tmp", log), 5);
    CHECK_EQ(host::CreateText(file, "SUBDIR\\..\\DOSTEST.TMP", log), 5);
    CHECK_EQ(host::CloseText(log), 0);
    CHECK(ReadAll("DOSTEST.TMP") == "kept");

    // NUL is a character device that takes every line.
    CHECK_EQ(host::CreateText(file, "NUL", host::TextFile{}), 0);
    CHECK(file.IsDevice);
    host::WriteText(file, "gone");
    CHECK_EQ(host::EndLine(file), 0);
    CHECK_EQ(host::CloseText(file), 0);
    CHECK_EQ(host::CloseText(file), 103);

    // Today's date from DOS, whatever it is, is a date.
    const SystemDate today = host::LocalToday();
    CHECK(today.Year >= 1980 && today.Month >= 1 && today.Month <= 12 && today.Day >= 1 &&
          today.Day <= 31);
}

} // namespace dos_tests
