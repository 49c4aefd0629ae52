// The host over a replaced table of DOS's services: what each DOS code
// becomes, what the host asks of DOS and in which order, and what it makes
// of the version, the current directory, the date and the country DOS gives.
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
    int VersionAsks = 0;
    std::uint8_t Drive = 2; // C:
    std::uint16_t DirectoryError = 0;
    const char* Directory = "HOST";
    std::uint8_t DirectoryAsked = 0; // the drive 47h was asked of
    host::dos::Date Today{2026, 12, 22};
    std::uint16_t CountryError = 0;
    std::uint16_t CaseMap[2] = {0x1234, 0xF000}; // offset, segment
    int CountryAsks = 0;
    std::uint8_t Vector = 0;
    std::uint16_t Handler = 0;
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
    [] {
        ++Dos.VersionAsks;
        return Dos.Version;
    },
    [] { return Dos.Drive; },
    [](std::uint8_t drive, host::dos::DirectoryPath& into) {
        // What a failed call leaves in the buffer is no directory of the drive's.
        Dos.DirectoryAsked = drive;
        std::size_t i = 0;
        for (; Dos.Directory[i] != '\0' && i + 1 < sizeof into; ++i) into[i] = Dos.Directory[i];
        into[i] = '\0';
        return Outcome{Dos.DirectoryError, 0};
    },
    [] { return Dos.Today; },
    [](host::dos::CountryInformation& into) {
        // A failed call's buffer is filled all the same: it is not to be read.
        ++Dos.CountryAsks;
        into[18] = static_cast<std::uint8_t>(Dos.CaseMap[0] & 0xFF);
        into[19] = static_cast<std::uint8_t>(Dos.CaseMap[0] >> 8);
        into[20] = static_cast<std::uint8_t>(Dos.CaseMap[1] & 0xFF);
        into[21] = static_cast<std::uint8_t>(Dos.CaseMap[1] >> 8);
        return Dos.CountryError != 0 ? Outcome{Dos.CountryError, 0} : Outcome{0, 1};
    },
    [](std::uint8_t number, const void* handler) {
        Dos.Vector = number;
        Dos.Handler = host::dos::Offset(handler);
    },
};

// A fresh fake for each case, and the host started on it as the program
// starts it; the real services, and the host started on them, come back at
// the end.
struct WithFakeDos {
    explicit WithFakeDos(std::uint16_t version = 0x0500) {
        Dos = FakeDos{};
        Dos.Version = version;
        host::UseSystemCalls(Fake);
        host::StartProcess();
    }
    ~WithFakeDos() {
        host::UseSystemCalls(host::RealSystemCalls());
        host::StartProcess();
    }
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

void DosCodesBecomeErrorNumbers() {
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
}

void OpenAndWriteFailuresGiveTheirNumbers() {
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
    for (const int extended : {19, 21}) {
        const WithFakeDos fake;
        host::TextFile file;
        CHECK_EQ(host::CreateText(file, "A:REPORT.TXT", host::TextFile{}), 0);
        Dos.WriteError = 83;
        Dos.Extended = static_cast<std::uint16_t>(extended);
        CHECK_EQ(WriteLineAndClose(file, "line"), 150 + extended - 19);
    }
}

void AnAnswerOnStandardOutputFailsTheRunWhenLost() {
    // An answer on standard output is written through the same table: its
    // text, then CR LF; a refusal or a short write is the run's error.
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

void AHandleNotOpenIsNotOpenToDos() {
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

void ADiskFileGetsItsTextABlockAtATime() {
    // A disk file gets its text 128 bytes at a time and the rest at the
    // close; a close with nothing held writes nothing (a write of no bytes
    // would cut the file there).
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

void ACharacterDeviceGetsEveryLineEnd() {
    // A character device: bit 7 of 4400h's word.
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

void ADirectoryUnderTheNameIsRefusedBeforeAnythingIsMade() {
    // The report's name and the error note's alike.
    const WithFakeDos fake;
    Dos.AttributeWord = 0x10;
    host::TextFile file;
    CHECK_EQ(host::CreateText(file, "REPORTS", host::TextFile{}), 5);
    CHECK_EQ(host::ReplaceText(file, host::ErrorNotePath), 5);
    CHECK_EQ(Dos.Creates, 0);
}

void TheLogUnderAnotherNameIsRefusedAndKept() {
    // The report under another name for the log held open: refused with 5,
    // the log never emptied.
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

void NamesAreCutAt79Characters() {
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

void AReadGivesWhatDosReadOrItsError() {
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

void WhatStandsUnderTheNameDecidesHowTheReportIsWritten() {
    // A plain file or none is written beside it (5Ah in its directory) and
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
}

void OnDos2TheNameBesideIsEightHexDigitsMadeWith3Ch() {
    // DOS 2 has no 5Ah.
    const WithFakeDos fake(0x020B);
    host::TextFile file;
    CHECK_EQ(host::CreateText(file, "REPORT.TXT", host::TextFile{}), 0);
    const std::string_view trace(Dos.Trace);
    CHECK(trace.size() == 12 && trace.starts_with("C.\\") && trace.back() == ' ');
    bool hex = true;
    for (std::size_t i = 3; i < 11 && i < trace.size(); ++i)
        hex = hex && ((trace[i] >= '0' && trace[i] <= '9') || (trace[i] >= 'A' && trace[i] <= 'F'));
    CHECK(hex);
}

void AWildcardInTheReportsNameIsRefused() {
    // As DOS refuses it elsewhere, before anything is looked at or made.
    const WithFakeDos fake;
    host::TextFile file;
    for (const char* name : {"R*.REP", "C:\\OUT\\REPORT.?", "*"})
        CHECK_EQ(host::CreateText(file, name, host::TextFile{}), 3);
    CHECK(Dos.Opens == 0 && Dos.Traced == 0);
}

void AnOldReportThatCannotBeDeletedIsPutBack() {
    // The new one removed.
    const WithFakeDos fake;
    host::TextFile file;
    CHECK_EQ(host::CreateText(file, "REPORT.TXT", host::TextFile{}), 0);
    Dos.Deleted = {5, 0};
    CHECK_EQ(host::CloseText(file), 5);
    CHECK(std::string_view(Dos.Trace) ==
          "U.\\UNIQUE RREPORT.TXT >.\\UNIQUE.OLD R.\\UNIQUE >REPORT.TXT D.\\UNIQUE.OLD "
          "RREPORT.TXT >.\\UNIQUE R.\\UNIQUE.OLD >REPORT.TXT D.\\UNIQUE ");
}

void AReportWhoseRunFailsBeforeItsCloseIsRemoved() {
    const WithFakeDos fake;
    host::TextFile file;
    CHECK_EQ(host::CreateText(file, "REPORT.TXT", host::TextFile{}), 0);
    const int closes = Dos.Closes;
    host::DiscardUnfinished();
    CHECK(std::string_view(Dos.Trace) == "U.\\UNIQUE D.\\UNIQUE ");
    CHECK_EQ(Dos.Closes, closes + 1);
    host::DiscardUnfinished(); // nothing left to remove
    CHECK_EQ(Dos.Closes, closes + 1);
}

void StartUpAsksTheVersionOnceAndKeepsIt() {
    // Whatever is opened, made or failed afterwards, DOS is not asked again.
    const WithFakeDos fake;
    CHECK_EQ(Dos.VersionAsks, 1);
    host::TextFile log;
    CHECK_EQ(host::OpenForReading(log, "LOG.TXT"), 0);
    host::TextFile file;
    CHECK_EQ(host::CreateText(file, "REPORT.TXT", log), 0);
    CHECK_EQ(host::CloseText(file), 0);
    CHECK_EQ(host::ReplaceText(file, "NOTE.ERR"), 0);
    CHECK_EQ(host::CloseText(file), 0);
    CHECK_EQ(host::ErrorNumberFor(83, host::FileAction::Write, ""), 83);
    static_cast<void>(host::OffersCountryMap());
    CHECK_EQ(Dos.VersionAsks, 1);
    CHECK_EQ(host::dos::DosVersion(), 0x0500u);
}

void StartUpSetsTheCriticalErrorHandlerByTheVersion() {
    // Its answer is "fail" (3), or "ignore" (0) on DOS 2, which has no "fail".
    struct {
        std::uint16_t Version;
        std::uint8_t Answer;
    } const versions[] = {{0x0500, 3}, {0x0300, 3}, {0x020B, 0}, {0x0200, 0}};
    for (const auto& v : versions) {
        const WithFakeDos fake(v.Version);
        CHECK_EQ(Dos.Vector, 0x24u);
        CHECK_EQ(Dos.Handler, host::dos::Offset(reinterpret_cast<const void*>(&FailCriticalError)));
        CHECK_EQ(CriticalErrorAnswer, v.Answer);
    }
    CHECK_EQ(CriticalErrorAnswer, 3u); // DOSBox's own, once the fake is gone
}

void ANameIsMadeWholeFromTheCurrentDriveAndDirectory() {
    // As DOS 2 must: a drive whose current directory DOS cannot give is
    // taken from its root.
    struct {
        const char* Name;
        std::uint16_t DirectoryError;
        const char* Whole;
        std::uint8_t DirectoryAsked; // 0: not asked
    } const cases[] = {
        {"r.txt", 0, "C:\\HOST\\R.TXT", 3},
        {"..\\r.txt", 0, "C:\\R.TXT", 3},
        {"e:r.rep", 0, "E:\\HOST\\R.REP", 5},
        {"\\top\\r.txt", 0, "C:\\TOP\\R.TXT", 0},
        {"r.txt", 15, "C:\\R.TXT", 3}, // an invalid drive
        {"e:sub\\r.rep", 15, "E:\\SUB\\R.REP", 5},
    };
    for (const auto& c : cases) {
        const WithFakeDos fake;
        Dos.DirectoryError = c.DirectoryError;
        host::dos::CanonicalName whole = {};
        host::dos::WholeName(c.Name, whole);
        if (!CHECK(std::string_view(whole) == c.Whole)) Note(whole);
        CHECK_EQ(Dos.DirectoryAsked, c.DirectoryAsked);
    }
}

void TheCountrysRoutineIsTakenFromDosFromVersion3On() {
    // DOS 2's country information has no routine's address; a country DOS
    // cannot give, or one without a routine, leaves the built-in map.
    struct {
        std::uint16_t Version;
        std::uint16_t CountryError;
        std::uint16_t Offset;
        bool Offered;
        int Asks;
    } const cases[] = {
        {0x0500, 0, 0x1234, true, 1},  {0x0300, 0, 0x1234, true, 1}, {0x0500, 2, 0x1234, false, 1},
        {0x0500, 0, 0x0000, true, 1}, // the segment alone is an address
        {0x020B, 0, 0x1234, false, 0},
    };
    for (const auto& c : cases) {
        const WithFakeDos fake(c.Version);
        Dos.CountryError = c.CountryError;
        Dos.CaseMap[0] = c.Offset;
        CountryCaseMapAddress[0] = 0;
        CountryCaseMapAddress[1] = 0;
        CHECK_EQ(host::OffersCountryMap(), c.Offered);
        CHECK_EQ(Dos.CountryAsks, c.Asks);
        if (c.Offered)
            CHECK(CountryCaseMapAddress[0] == c.Offset && CountryCaseMapAddress[1] == 0xF000);
    }
    const WithFakeDos fake;
    Dos.CaseMap[0] = 0;
    Dos.CaseMap[1] = 0;
    CHECK(!host::OffersCountryMap());
}

void TodayIsDosDate() {
    const WithFakeDos fake;
    const SystemDate today = host::LocalToday();
    CHECK(today.Year == 2026 && today.Month == 12 && today.Day == 22);
    Dos.Today = {1980, 1, 31};
    const SystemDate early = host::LocalToday();
    CHECK(early.Year == 1980 && early.Month == 1 && early.Day == 31);
}

} // namespace dos_tests
