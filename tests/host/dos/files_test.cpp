// Text files over a replaced table of DOS's file services: what each DOS
// code becomes, and what the host asks of DOS and in which order.
#include "host/dos/internal.h"
#include "host/dos/system_calls.h"
#include "host/internal.h"
#include "tests/host/dos/check.h"

#include <cstring>
#include <string_view>

namespace dos_tests {
namespace {

using host::dos::Outcome;

// What the fake DOS answers, and what it was asked.
struct FakeDos {
    Outcome Opened{0, 5};
    Outcome Created{0, 6};
    Outcome Closed{0, 0};
    std::uint16_t ReadError = 0;
    std::uint16_t WriteError = 0;
    std::uint16_t Stores = 0xFFFF; // the most a write stores
    std::uint16_t AttributeWord = 0x20;
    std::uint16_t DeviceWord = 0x0002; // a disk file
    std::uint16_t Extended = 0;
    const char* Canonical = nullptr; // else the name itself
    std::uint16_t Version = 0x0500;
    Outcome Unique{0, 7};
    Outcome Deleted{0, 0};
    std::uint32_t Length = 1000; // of every file
    int Opens = 0, Creates = 0, Closes = 0, Writes = 0;
    std::uint16_t Written[8] = {};
    std::size_t NameLength = 0;
    // The names asked to be made, deleted and renamed, each after a letter
    // (U made by 5Ah, C by 3Ch, D, R), in order.
    char Trace[256] = {};
    std::size_t Traced = 0;
};
FakeDos Dos;

void Trace(char what, const char* name) {
    const auto put = [](char ch) {
        if (Dos.Traced + 1 < sizeof Dos.Trace) Dos.Trace[Dos.Traced++] = ch;
    };
    put(what);
    for (; *name != '\0'; ++name) put(*name);
    put(' ');
}

Outcome Named(const char* name, Outcome outcome, int& count) {
    ++count;
    Dos.NameLength = std::strlen(name);
    return outcome;
}

constexpr host::SystemCalls Fake = {
    [](const char* name) {
        Trace('C', name);
        return Named(name, Dos.Created, Dos.Creates);
    },
    [](const char* name, std::uint8_t) { return Named(name, Dos.Opened, Dos.Opens); },
    [](std::uint16_t) {
        ++Dos.Closes;
        return Dos.Closed;
    },
    [](std::uint16_t, void* into, std::uint16_t count) {
        if (Dos.ReadError != 0) return Outcome{Dos.ReadError, 0};
        std::memset(into, 'r', count / 2);
        return Outcome{0, static_cast<std::uint16_t>(count / 2)};
    },
    [](std::uint16_t, const void*, std::uint16_t count) {
        if (Dos.Writes < 8) Dos.Written[Dos.Writes] = count;
        ++Dos.Writes;
        if (Dos.WriteError != 0) return Outcome{Dos.WriteError, 0};
        return Outcome{0, count < Dos.Stores ? count : Dos.Stores};
    },
    [](const char* name) {
        // The names the host makes for itself are in the directory ".\\".
        if (name[0] == '.' && name[1] == '\\') return Outcome{2, 0};
        return Outcome{0, Dos.AttributeWord};
    },
    [](std::uint16_t) {
        return Outcome{0, Dos.DeviceWord};
    },
    [](const char* name, host::dos::CanonicalName& into) {
        const char* canonical = Dos.Canonical != nullptr ? Dos.Canonical : name;
        std::size_t i = 0;
        for (; canonical[i] != '\0' && i + 1 < sizeof into; ++i) into[i] = canonical[i];
        into[i] = '\0';
        return Outcome{};
    },
    [] { return Dos.Extended; },
    [](std::uint16_t, std::uint8_t from, std::uint32_t offset) {
        return host::dos::Position{0, from == host::dos::FromEnd ? Dos.Length : offset};
    },
    [](const char* name) {
        Trace('D', name);
        return Dos.Deleted;
    },
    [](const char* name, const char* newName) {
        Trace('R', name);
        Trace('>', newName);
        return Outcome{};
    },
    [](host::dos::CanonicalName& into) {
        std::memcpy(into + std::strlen(into), "UNIQUE", 7);
        Trace('U', into);
        return Dos.Unique;
    },
    [] { return Dos.Version; },
};

// A fresh fake for each case; the real services come back at the end.
struct WithFakeDos {
    WithFakeDos() {
        Dos = FakeDos{};
        host::UseSystemCalls(Fake);
    }
    ~WithFakeDos() { host::UseSystemCalls(host::RealSystemCalls()); }
    WithFakeDos(const WithFakeDos&) = delete;
    WithFakeDos& operator=(const WithFakeDos&) = delete;
};

std::uint16_t WriteLineAndClose(host::TextFile& file, std::string_view text) {
    host::WriteText(file, text);
    const std::uint16_t ended = host::EndLine(file);
    const std::uint16_t closed = host::CloseText(file);
    return ended != 0 ? ended : closed;
}

} // namespace

void ErrorNumberSuite() {
    // DOS's code as the error number: unchanged but for a close of a handle
    // that is not open and the device failures.
    using host::FileAction;
    struct {
        std::uint16_t Code;
        std::uint16_t Extended;
        FileAction Action;
        std::uint16_t Number;
    } const mapped[] = {
        {2, 0, FileAction::Open, 2},      {3, 0, FileAction::Create, 3},
        {4, 0, FileAction::Open, 4},      {5, 0, FileAction::Create, 5},
        {6, 0, FileAction::Close, 103},   {6, 0, FileAction::Read, 6},
        {32, 0, FileAction::Open, 32},    {88, 0, FileAction::Write, 88}, // any other code
        {19, 0, FileAction::Write, 150},  {21, 0, FileAction::Create, 152},
        {83, 19, FileAction::Write, 150}, {83, 21, FileAction::Open, 152},
        {83, 31, FileAction::Close, 162}, {83, 39, FileAction::Write, 39},
        {83, 0, FileAction::Write, 83},
    };
    for (const auto& m : mapped) {
        const WithFakeDos fake;
        Dos.Extended = m.Extended;
        CHECK_EQ(host::ErrorNumberFor(m.Code, m.Action, ""), m.Number);
    }

    // The same, as the host's file operations give them.
    {
        const WithFakeDos fake;
        host::TextFile file;
        for (const int code : {2, 3, 4, 5, 88}) {
            Dos.Opened = {static_cast<std::uint16_t>(code), 0};
            CHECK_EQ(host::OpenForReading(file, "LOG.TXT"), code);
            CHECK(!host::IsOpen(file));
        }
    }
    {
        const WithFakeDos fake;
        host::TextFile file;
        CHECK_EQ(host::CreateText(file, "REPORT.TXT", host::TextFile{}), 0);
        Dos.Stores = 10; // a full disk takes part of the text
        CHECK_EQ(WriteLineAndClose(file, std::string_view("x", 1)), 0);
        CHECK_EQ(host::CreateText(file, "REPORT.TXT", host::TextFile{}), 0);
        CHECK_EQ(WriteLineAndClose(file, "0123456789abcdef"), 101);
    }
    {
        // An answer on standard output is written through the same table:
        // its text, then CR LF; a refusal or a short write is the run's error.
        const WithFakeDos fake;
        CHECK_EQ(host::WriteOutputLine("answer"), 0);
        CHECK(Dos.Writes == 2 && Dos.Written[0] == 6 && Dos.Written[1] == 2);
        Dos.Stores = 1;
        CHECK_EQ(host::WriteOutputLine("answer"), 101);
        Dos.WriteError = 83;
        Dos.Extended = 21;
        CHECK_EQ(host::WriteOutputLine("answer"), 152);
        CHECK_EQ(Dos.Writes, 4);
    }
    for (const int extended : {19, 21}) {
        const WithFakeDos fake;
        host::TextFile file;
        CHECK_EQ(host::CreateText(file, "A:REPORT.TXT", host::TextFile{}), 0);
        Dos.WriteError = 83;
        Dos.Extended = static_cast<std::uint16_t>(extended);
        CHECK_EQ(WriteLineAndClose(file, "line"), 150 + extended - 19);
    }
    {
        const WithFakeDos fake;
        host::TextFile file;
        CHECK_EQ(host::CloseText(file), 103); // never opened: DOS is not asked
        CHECK_EQ(Dos.Closes, 0);
        CHECK_EQ(host::OpenForReading(file, "LOG.TXT"), 0);
        Dos.Closed = {6, 0};
        CHECK_EQ(host::CloseText(file), 103);
        std::size_t count = 1;
        std::uint8_t into[4];
        CHECK_EQ(host::ReadBytes(file, into, sizeof into, count), 103);
        CHECK_EQ(count, 0u);
    }
}

void FileSuite() {
    {
        // A disk file gets its text 128 bytes at a time and the rest at the
        // close; a close with nothing held writes nothing (a write of no
        // bytes would cut the file there).
        const WithFakeDos fake;
        host::TextFile file;
        CHECK_EQ(host::CreateText(file, "REPORT.TXT", host::TextFile{}), 0);
        CHECK(!file.IsDevice);
        char line[62];
        std::memset(line, 'x', sizeof line);
        for (int i = 0; i < 4; ++i) {
            host::WriteText(file, {line, sizeof line});
            CHECK_EQ(host::EndLine(file), 0);
        }
        CHECK_EQ(Dos.Writes, 2);
        CHECK_EQ(host::CloseText(file), 0);
        CHECK(Dos.Writes == 2 && Dos.Written[0] == 128 && Dos.Written[1] == 128);
        CHECK_EQ(Dos.Closes, 2); // the look at the old report, then the new one

        CHECK_EQ(host::CreateText(file, "REPORT.TXT", host::TextFile{}), 0);
        host::WriteText(file, "tail");
        CHECK_EQ(host::CloseText(file), 0);
        CHECK(Dos.Writes == 3 && Dos.Written[2] == 4);
    }
    {
        // A character device (bit 7 of 4400h's word) gets every line end.
        const WithFakeDos fake;
        Dos.DeviceWord = 0x80D3;
        host::TextFile file;
        CHECK_EQ(host::CreateText(file, "CON", host::TextFile{}), 0);
        CHECK(file.IsDevice);
        host::WriteText(file, "one");
        CHECK_EQ(host::EndLine(file), 0);
        host::WriteText(file, "two");
        CHECK_EQ(host::EndLine(file), 0);
        CHECK(Dos.Writes == 2 && Dos.Written[0] == 5 && Dos.Written[1] == 5);
        CHECK_EQ(host::CloseText(file), 0);
        CHECK_EQ(Dos.Writes, 2);
    }
    {
        // A directory under the name is refused with 5 before DOS is asked
        // to create anything, the report's name and the error note's alike.
        const WithFakeDos fake;
        Dos.AttributeWord = 0x10;
        host::TextFile file;
        CHECK_EQ(host::CreateText(file, "REPORTS", host::TextFile{}), 5);
        CHECK_EQ(host::ReplaceText(file, host::ErrorNotePath), 5);
        CHECK_EQ(Dos.Creates, 0);
    }
    {
        // The report under another name for the log held open: refused
        // with 5, the log never emptied.
        const WithFakeDos fake;
        Dos.Canonical = "C:\\HOST\\ACTIVITY.LOG";
        host::TextFile log;
        CHECK_EQ(host::OpenForReading(log, "ACTIVITY.LOG"), 0);
        host::TextFile report;
        CHECK_EQ(host::CreateText(report, "..\\HOST\\ACTIVITY.LOG", log), 5);
        CHECK(!host::IsOpen(report));
        CHECK_EQ(Dos.Creates, 0);
        Dos.Canonical = "C:\\HOST\\REPORT.TXT";
        CHECK_EQ(host::CreateText(report, "REPORT.TXT", log), 0);
        CHECK(std::string_view(Dos.Trace) == "U.\\UNIQUE ");
    }
    {
        // DOS takes names of at most 79 characters.
        const WithFakeDos fake;
        char name[101];
        std::memset(name, 'N', 100);
        name[100] = '\0';
        host::TextFile file;
        CHECK_EQ(host::OpenForReading(file, name), 0);
        CHECK_EQ(Dos.NameLength, 79u);
        CHECK_EQ(host::CreateText(file, name + 21, host::TextFile{}), 0);
        CHECK_EQ(Dos.NameLength, 79u);
        CHECK_EQ(host::CreateText(file, name + 22, host::TextFile{}), 0);
        CHECK_EQ(Dos.NameLength, 78u);
    }
    {
        const WithFakeDos fake;
        host::TextFile file;
        CHECK_EQ(host::OpenForReading(file, "LOG.TXT"), 0);
        std::uint8_t into[40];
        std::size_t count = 0;
        CHECK_EQ(host::ReadBytes(file, into, sizeof into, count), 0);
        CHECK(count == 20 && into[19] == 'r');
        Dos.ReadError = 83;
        Dos.Extended = 21;
        CHECK_EQ(host::ReadBytes(file, into, sizeof into, count), 152);
    }
}

void ReplaceSuite() {
    // What stands under the report's name decides how it is written: a
    // plain file or none is written beside it (5Ah in its directory) and
    // put in place at the close; anything else is created in place (3Ch).
    constexpr Outcome Made{0, 7};
    struct {
        const char* What;
        const char* Name;
        std::uint16_t DeviceWord;
        std::uint16_t AttributeWord;
        Outcome Opened; // the look at what stands there
        Outcome Unique;
        std::string_view Trace;
    } const cases[] = {
        {"a plain file",
         "REPORT.TXT",
         0x0002,
         0x20,
         {0, 5},
         Made,
         "U.\\UNIQUE RREPORT.TXT >.\\UNIQUE.OLD R.\\UNIQUE >REPORT.TXT D.\\UNIQUE.OLD "},
        {"no file yet",
         "C:\\OUT\\R.REP",
         0x0002,
         0x20,
         {2, 0},
         Made,
         "UC:\\OUT\\UNIQUE RC:\\OUT\\UNIQUE >C:\\OUT\\R.REP "},
        {"the current directory of a drive",
         "D:R.REP",
         0x0002,
         0x00,
         {0, 5},
         Made,
         "UD:.\\UNIQUE RD:R.REP >D:.\\UNIQUE.OLD RD:.\\UNIQUE >D:R.REP DD:.\\UNIQUE.OLD "},
        {"a character device", "CON", 0x80D3, 0x00, {0, 5}, Made, "CCON "},
        {"a hidden file", "REPORT.TXT", 0x0002, 0x02, {0, 5}, Made, "CREPORT.TXT "},
        {"a file that cannot be looked at",
         "REPORT.TXT",
         0x0002,
         0x20,
         {4, 0},
         Made,
         "CREPORT.TXT "},
        {"a directory that takes no new file",
         "REPORT.TXT",
         0x0002,
         0x20,
         {0, 5},
         {5, 0},
         "U.\\UNIQUE CREPORT.TXT "},
    };
    for (const auto& c : cases) {
        const WithFakeDos fake;
        Dos.DeviceWord = c.DeviceWord;
        Dos.AttributeWord = c.AttributeWord;
        Dos.Opened = c.Opened;
        Dos.Unique = c.Unique;
        host::TextFile file;
        const bool made = host::CreateText(file, c.Name, host::TextFile{}) == 0;
        host::WriteText(file, "row");
        const bool closed = host::CloseText(file) == 0;
        if (!CHECK(made && closed && std::string_view(Dos.Trace) == c.Trace)) Note(c.What);
    }
    {
        // DOS 2 has no 5Ah: a name of eight hexadecimal digits no file has,
        // made with 3Ch.
        const WithFakeDos fake;
        Dos.Version = 0x020B;
        host::TextFile file;
        CHECK_EQ(host::CreateText(file, "REPORT.TXT", host::TextFile{}), 0);
        const std::string_view trace(Dos.Trace);
        CHECK(trace.size() == 12 && trace.starts_with("C.\\") && trace.back() == ' ');
        bool hex = true;
        for (std::size_t i = 3; i < 11 && i < trace.size(); ++i)
            hex = hex &&
                  ((trace[i] >= '0' && trace[i] <= '9') || (trace[i] >= 'A' && trace[i] <= 'F'));
        CHECK(hex);
    }
    {
        // A wildcard in the name is refused as DOS refuses it elsewhere,
        // before anything is looked at or made.
        const WithFakeDos fake;
        host::TextFile file;
        for (const char* name : {"R*.REP", "C:\\OUT\\REPORT.?", "*"})
            CHECK_EQ(host::CreateText(file, name, host::TextFile{}), 3);
        CHECK(Dos.Opens == 0 && Dos.Traced == 0);
    }
    {
        // The old report that cannot be deleted once it is aside is put
        // back, and the new one removed; so is one whose run fails before
        // its close.
        const WithFakeDos fake;
        host::TextFile file;
        CHECK_EQ(host::CreateText(file, "REPORT.TXT", host::TextFile{}), 0);
        Dos.Deleted = {5, 0};
        CHECK_EQ(host::CloseText(file), 5);
        CHECK(std::string_view(Dos.Trace) ==
              "U.\\UNIQUE RREPORT.TXT >.\\UNIQUE.OLD R.\\UNIQUE >REPORT.TXT D.\\UNIQUE.OLD "
              "RREPORT.TXT >.\\UNIQUE R.\\UNIQUE.OLD >REPORT.TXT D.\\UNIQUE ");
        Dos = FakeDos{};
        CHECK_EQ(host::CreateText(file, "REPORT.TXT", host::TextFile{}), 0);
        const int closes = Dos.Closes;
        host::DiscardUnfinished();
        CHECK(std::string_view(Dos.Trace) == "U.\\UNIQUE D.\\UNIQUE ");
        CHECK_EQ(Dos.Closes, closes + 1);
        host::DiscardUnfinished(); // nothing left to remove
        CHECK_EQ(Dos.Closes, closes + 1);
    }
}

} // namespace dos_tests
