// The host's files over DOS's real file services (under DOSBox): what is
// written is read back, and the errors DOS gives come through as numbers.
// dosbox-run starts the program in an empty directory holding only the
// directory SUBDIR.
#include "host/dos/internal.h"
#include "host/dos/system_calls.h"
#include "host/internal.h"
#include "tests/host/dos/check.h"

#include <cstring>
#include <string_view>

namespace dos_tests {
namespace {

// Writes small files through the host's text functions, reads them back and compares contents,
// error numbers and the count of files left in a directory. Most cases go straight to the real
// services; one puts the Faulty table in their place, which passes calls on to the real ones but
// fails a chosen one. Calls and FailAt are the state that table shares with the case driving it.
// Each case deletes the files it made, because names are used again and the files in SUBDIR are
// counted.
std::string_view ReadAll(const char* name) {
    // Static because the returned view points into it. The next ReadAll overwrites it, so a result
    // must be used before another file is read; what lies beyond 1024 bytes is left out.
    static std::uint8_t bytes[1024];
    host::TextFile file;
    std::size_t held = 0;
    // A failure comes back as a text in brackets that no case expects as a file's content, so the
    // comparison at the caller fails and nothing more need be checked there.
    if (host::OpenForReading(file, name) != 0) return "(not opened)";
    // count starts at 1 just to enter the loop. A read that gives 0 bytes is the end of the file;
    // shorter reads than asked for are added up in held.
    for (std::size_t count = 1; count != 0 && held < sizeof bytes;) {
        if (host::ReadBytes(file, bytes + held, sizeof bytes - held, count) != 0) return "(error)";
        held += count;
    }
    if (host::CloseText(file) != 0) return "(not closed)";
    return {reinterpret_cast<const char*>(bytes), held};
}

// Uses ReplaceText, which takes no log to compare with, so a case can prepare any file. Errors are
// not reported here; they show when the case reads the file or uses it.
void WriteFile(const char* name, std::string_view text) {
    host::TextFile file;
    if (host::ReplaceText(file, name) != 0) return;
    host::WriteText(file, text);
    static_cast<void>(host::CloseText(file));
}

// The files of a directory, by 4Eh and 4Fh over a transfer area of our own.
int FilesIn(const char* pattern) {
    // The 43 bytes DOS fills for each file found. It also keeps its place in the search there, so
    // the area must live, untouched, until the last 4Fh.
    std::uint8_t area[43] = {};
    host::dos::Registers call;
    call.AX = 0x1A00;
    call.DX = host::dos::Offset(area);
    DosInterrupt21(call);
    int count = 0;
    // Cleared before each call so that nothing the previous one returned in the registers goes
    // into the next.
    call = {};
    call.AX = 0x4E00;
    call.DX = host::dos::Offset(pattern);
    // The search ends with the first call that fails. With two matching files 4Eh and one 4Fh
    // succeed, the second 4Fh fails and the count is 2; with none 4Eh itself fails and the count
    // is 0.
    for (DosInterrupt21(call); !host::dos::Failed(call); DosInterrupt21(call)) {
        ++count;
        call = {};
        call.AX = 0x4F00;
    }
    return count;
}

// The real services, but the call numbered FailAt fails: a close after it
// is done, anything else is not done at all.
int Calls = 0;
// Counted from 1, since Calls goes up before it is compared. At 0 no call fails.
int FailAt = 0;
// Asking is what counts the call, so each entry of the table must ask exactly once.
bool Fails() {
    return ++Calls == FailAt;
}
// 5 is DOS's "access denied"; the value beside it is 0.
constexpr host::dos::Outcome Refused{5, 0};

const host::SystemCalls& Real() {
    return host::RealSystemCalls();
}

// The entries stand in the order of the table's members. The lambdas capture nothing, which is why
// the counter lives outside them. The extended error, version, current drive and directory, date,
// country and interrupt vector are passed on without being counted, so a failure never falls on
// them.
constexpr host::SystemCalls Faulty = {
    [](const char* name) { return Fails() ? Refused : Real().Create(name); },
    [](const char* name, std::uint8_t mode) { return Fails() ? Refused : Real().Open(name, mode); },
    [](std::uint16_t handle) {
        // Closed first and refused afterwards: a handle left open at each pretended failure would
        // use up the few DOS gives a program and keep the file busy for the clean-up.
        const host::dos::Outcome closed = Real().Close(handle);
        return Fails() ? Refused : closed;
    },
    [](std::uint16_t handle, void* into, std::uint16_t count) {
        return Fails() ? Refused : Real().Read(handle, into, count);
    },
    [](std::uint16_t handle, const void* from, std::uint16_t count) {
        // A write fails with 29, DOS's "write fault", so that it can be told from the refusals
        // with 5 in the error a Note prints.
        return Fails() ? host::dos::Outcome{29, 0} : Real().Write(handle, from, count);
    },
    [](const char* name) { return Fails() ? Refused : Real().Attributes(name); },
    [](std::uint16_t handle) { return Fails() ? Refused : Real().DeviceInformation(handle); },
    [](const char* name, host::dos::CanonicalName& into) {
        return Fails() ? Refused : Real().TrueName(name, into);
    },
    [] { return Real().ExtendedError(); },
    [](std::uint16_t handle, std::uint8_t from, std::uint32_t offset) {
        // Seek answers with a Position and not an Outcome, so it cannot use Refused; 6 is DOS's
        // "invalid handle".
        return Fails() ? host::dos::Position{6, 0} : Real().Seek(handle, from, offset);
    },
    [](const char* name) { return Fails() ? Refused : Real().Delete(name); },
    [](const char* name, const char* newName) {
        return Fails() ? Refused : Real().Rename(name, newName);
    },
    [](host::dos::CanonicalName& into) { return Fails() ? Refused : Real().CreateUnique(into); },
    [] { return Real().Version(); },
    [] { return Real().CurrentDrive(); },
    [](std::uint8_t drive, host::dos::DirectoryPath& into) {
        return Real().CurrentDirectory(drive, into);
    },
    [] { return Real().Today(); },
    [](host::dos::CountryInformation& into) { return Real().Country(into); },
    [](std::uint8_t number, const void* handler) { Real().SetInterruptVector(number, handler); },
};

// A report of three blocks and a bit, over the log held open.
std::uint16_t WriteReport(const char* name, const host::TextFile& log) {
    // After an error the report is left unclosed on purpose: removing what was made is the
    // caller's part, by DiscardUnfinished.
    host::TextFile report;
    if (const std::uint16_t error = host::CreateText(report, name, log)) return error;
    for (int row = 0; row < 10; ++row) {
        // The text is 36 characters, and the line end makes it 38, so the ten rows come to 380
        // bytes.
        host::WriteText(report, "a row of the new report, forty bytes");
        if (const std::uint16_t error = host::EndLine(report)) return error;
    }
    return host::CloseText(report);
}

bool IsNewReport(std::string_view text) {
    // The size is tested first so that the comparisons below cannot read past the end of a shorter
    // text.
    if (text.size() != 10 * 38) return false;
    for (std::size_t row = 0; row < 10; ++row)
        if (std::memcmp(text.data() + row * 38, "a row of the new report, forty bytes\r\n", 38) !=
            0)
            return false;
    return true;
}

} // namespace

void AFileWrittenIsReadBackAndCreatedAgainIsEmptied() {
    host::TextFile file;
    CHECK_EQ(host::ReplaceText(file, "DOSTEST.TMP"), 0);
    CHECK(!file.IsDevice);
    host::WriteText(file, "first");
    CHECK_EQ(host::EndLine(file), 0);
    CHECK_EQ(host::CloseText(file), 0);
    CHECK(ReadAll("DOSTEST.TMP") == "first\r\n");
    // A TextFile that was never opened stands for "no log", so there is nothing the name could be
    // mistaken for.
    CHECK_EQ(host::CreateText(file, "DOSTEST.TMP", host::TextFile{}), 0);
    CHECK_EQ(host::CloseText(file), 0);
    CHECK(ReadAll("DOSTEST.TMP").empty());
    host::RealSystemCalls().Delete("DOSTEST.TMP");
}

// 2 is "file not found", 3 "path not found" and 5 "access denied". A missing directory must give 3
// even though the file is missing too, and a directory's name must give 5 whichever of the three
// functions meets it.
void MissingFilesPathsAndDirectoriesGiveDosCodes() {
    host::TextFile file;
    CHECK_EQ(host::OpenForReading(file, "NOSUCH.TMP"), 2);
    CHECK_EQ(host::OpenForReading(file, "NODIR\\NOSUCH.TMP"), 3);
    CHECK_EQ(host::CreateText(file, "NODIR\\NEW.TMP", host::TextFile{}), 3);
    CHECK_EQ(host::OpenForReading(file, "SUBDIR"), 5);
    CHECK_EQ(host::CreateText(file, "SUBDIR", host::TextFile{}), 5);
    CHECK_EQ(host::ReplaceText(file, "SUBDIR"), 5);
}

void TheLogUnderAnotherSpellingIsRefusedAndKept() {
    host::TextFile file;
    WriteFile("DOSTEST.TMP", "kept");
    host::TextFile log;
    CHECK_EQ(host::OpenForReading(log, "DOSTEST.TMP"), 0);
    // The log is still open here, and both spellings lead back to it: one by lower case and the
    // current directory, the other by going into SUBDIR and out again. Creating either would empty
    // the file being read.
    CHECK_EQ(host::CreateText(file, ".\\dostest.tmp", log), 5);
    CHECK_EQ(host::CreateText(file, "SUBDIR\\..\\DOSTEST.TMP", log), 5);
    CHECK_EQ(host::CloseText(log), 0);
    CHECK(ReadAll("DOSTEST.TMP") == "kept");
    host::RealSystemCalls().Delete("DOSTEST.TMP");
}

void AWriteOfNothingIsNeverHandedToDos() {
    // DOS would cut the file where the handle stands.
    WriteFile("DOSTEST.TMP", "kept");
    const host::SystemCalls& real = host::RealSystemCalls();
    // Opened through the table itself, for writing but without emptying, so that the old content
    // is there to be lost.
    const host::dos::Outcome opened = real.Open("DOSTEST.TMP", host::dos::OpenWriting);
    CHECK_EQ(opened.Error, 0);
    // One byte in, so a cut would show: "kept" would become "k".
    CHECK_EQ(real.Seek(opened.Value, host::dos::FromStart, 1).Error, 0);
    const host::dos::Outcome none = real.Write(opened.Value, "", 0);
    CHECK(none.Error == 0 && none.Value == 0);
    CHECK_EQ(real.Close(opened.Value).Error, 0);
    CHECK(ReadAll("DOSTEST.TMP") == "kept");
    real.Delete("DOSTEST.TMP");
}

void AReportNameHoldingWhatTheLogHoldsIsTakenForTheLog() {
    // Whatever the names say; one byte different, or one more, is not. The
    // log is read on from where it was.
    char block[700];
    // The letters run from A to Z over and over; byte 511 is 'R', since 511 is 19 times 26 and 17
    // over.
    for (std::size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<char>('A' + i % 26);
    const std::string_view bytes(block, sizeof block);
    WriteFile("SUBDIR\\SAME.LOG", bytes);
    host::TextFile log;
    CHECK_EQ(host::OpenForReading(log, "SUBDIR\\SAME.LOG"), 0);
    // Reading A, B and C first moves the log to offset 3, so that a comparison which did not put
    // it back there would be noticed below.
    std::uint8_t first[3];
    std::size_t count = 0;
    CHECK_EQ(host::ReadBytes(log, first, sizeof first, count), 0);
    WriteFile("SUBDIR\\COPY.LOG", bytes);
    host::TextFile file;
    CHECK_EQ(host::CreateText(file, "SUBDIR\\COPY.LOG", log), 5);
    // The same length as the log, with one byte changed: the last of the first 512.
    block[511] = '!';
    WriteFile("SUBDIR\\LAST.LOG", bytes);
    CHECK_EQ(host::CreateText(file, "SUBDIR\\LAST.LOG", log), 0);
    CHECK_EQ(host::CloseText(file), 0);
    // The 'R' goes back, so that the next file differs from the log in its length alone: 699
    // bytes, all equal, against 700.
    block[511] = 'R';
    WriteFile("SUBDIR\\LONGER.LOG", std::string_view(block, sizeof block - 1));
    CHECK_EQ(host::CreateText(file, "SUBDIR\\LONGER.LOG", log), 0);
    CHECK_EQ(host::CloseText(file), 0);
    // Three comparisons have read the log meanwhile; D, E and F show that its place was restored
    // each time.
    CHECK_EQ(host::ReadBytes(log, first, sizeof first, count), 0);
    CHECK(count == 3 && first[0] == 'D' && first[2] == 'F');
    CHECK_EQ(host::CloseText(log), 0);
    // The refused name keeps its 700 bytes, while the accepted one was created and closed with
    // nothing written, and so is empty.
    CHECK(ReadAll("SUBDIR\\COPY.LOG").size() == 700);
    CHECK(ReadAll("SUBDIR\\LAST.LOG").empty());
    for (const char* name :
         {"SUBDIR\\SAME.LOG", "SUBDIR\\COPY.LOG", "SUBDIR\\LAST.LOG", "SUBDIR\\LONGER.LOG"})
        host::RealSystemCalls().Delete(name);
}

void AReportWrittenBesideLeavesNoOtherName() {
    WriteFile("SUBDIR\\LAST.LOG", "old");
    const int before = FilesIn("SUBDIR\\*.*");
    host::TextFile file;
    CHECK_EQ(host::CreateText(file, "SUBDIR\\LAST.LOG", host::TextFile{}), 0);
    // While the report is open the old file still stands, with the new one beside it under another
    // name. With LAST.LOG alone in the directory the count goes 1, 2 and, after the close, 1
    // again.
    CHECK_EQ(FilesIn("SUBDIR\\*.*"), before + 1);
    host::WriteText(file, "new");
    CHECK_EQ(host::CloseText(file), 0);
    CHECK(ReadAll("SUBDIR\\LAST.LOG") == "new");
    CHECK_EQ(FilesIn("SUBDIR\\*.*"), before);
    host::RealSystemCalls().Delete("SUBDIR\\LAST.LOG");
}

void EveryFailedCallOfAReportLeavesTheOldOne() {
    // Every call of a report's run failed in turn: a failure leaves the old
    // report and no other new name (the run-time error's path removes what
    // was made), a run the failure did not stop gives the new report.
    WriteFile("SUBDIR\\F.LOG", "the log\r\n");
    WriteFile("SUBDIR\\F.REP", "the old report\r\n");
    // Taken with the log and the old report in place; every pass must end with this same number,
    // whether it failed or not.
    const int files = FilesIn("SUBDIR\\*.*");
    int failures = 0;
    bool held = true;
    // No end is written here, as the number of calls is not known beforehand: the loop stops after
    // the first pass that was over before its call number FailAt came.
    for (FailAt = 1;; ++FailAt) {
        // Written again on each pass, because a run that succeeded has put the new report in its
        // place.
        WriteFile("SUBDIR\\F.REP", "the old report\r\n");
        host::TextFile log;
        if (host::OpenForReading(log, "SUBDIR\\F.LOG") != 0) break;
        // Set after the log was opened, so that call 1 is the first of the report's own.
        Calls = 0;
        host::UseSystemCalls(Faulty);
        const std::uint16_t error = WriteReport("SUBDIR\\F.REP", log);
        // Still over the failing table, but the one failure has been spent by then: Calls has
        // reached FailAt and only grows, so the clean-up's calls go through.
        if (error != 0) host::DiscardUnfinished();
        // The real services must be back before the log is closed and the result is read, or those
        // calls would be counted too.
        host::UseSystemCalls(host::RealSystemCalls());
        static_cast<void>(host::CloseText(log));
        const std::string_view left = ReadAll("SUBDIR\\F.REP");
        // The returned error decides which content is right. A failure the host found a way round
        // returns 0, and then the complete new report is required.
        const bool kept = error != 0 ? left == "the old report\r\n" : IsNewReport(left);
        if (!CHECK(kept && FilesIn("SUBDIR\\*.*") == files)) {
            Note("failed at call ", static_cast<std::uint32_t>(FailAt));
            Note("error ", error);
            Note("files ", static_cast<std::uint32_t>(FilesIn("SUBDIR\\*.*")));
            Note(left);
        }
        held = held && kept;
        if (error != 0) ++failures;
        // Fewer calls than FailAt means that nothing failed in this pass. If a whole run makes 12
        // calls, passes 1 to 12 each fail one and pass 13 ends the loop.
        if (Calls < FailAt) break;
    }
    CHECK(held);
    // Three writes, the close, the rename into place, the delete; the old
    // report that will not go aside is written over in place.
    CHECK_EQ(failures, 6);
    // One less than FailAt, because the last pass had no failure in it.
    Note("report calls failed in turn: ", static_cast<std::uint32_t>(FailAt - 1));
    Note("of which stopped the run: ", static_cast<std::uint32_t>(failures));
    for (const char* name : {"SUBDIR\\F.LOG", "SUBDIR\\F.REP"})
        host::RealSystemCalls().Delete(name);
}

void NamesAreMadeWholeAsDos2Must() {
    // From the current drive and directory, DOSBox's own.
    struct {
        const char* Name;
        const char* Whole;
    } const wholes[] = {
        {"report.txt", "C:\\SUBDIR\\REPORT.TXT"},
        {"..\\R.TXT", "C:\\R.TXT"},
        {".\\..\\..\\x/y.z", "C:\\X\\Y.Z"},
        {"\\A\\.\\B\\..\\C", "C:\\A\\C"},
        {"e:r.rep", "E:\\R.REP"}, // a drive's own directory, its root in DOSBox
        {"c:\\", "C:\\"},
    };
    // Function 3Bh changes the directory to SUBDIR, so that a relative name has a directory to be
    // joined to and ".." one to leave.
    host::dos::Registers change;
    change.AX = 0x3B00;
    change.DX = host::dos::Offset("SUBDIR");
    DosInterrupt21(change);
    // Traced from C:\SUBDIR, ".\..\..\x/y.z" stays, goes up to the root, cannot go higher, and
    // then takes "/" as "\" and capitals for small letters: C:\X\Y.Z.
    for (const auto& w : wholes) {
        host::dos::CanonicalName whole = {};
        host::dos::WholeName(w.Name, whole);
        if (!CHECK(std::string_view(whole) == w.Whole)) Note(whole);
    }
    change.DX = host::dos::Offset("..");
    DosInterrupt21(change);
}

void NulIsADeviceThatTakesEveryLine() {
    host::TextFile file;
    CHECK_EQ(host::CreateText(file, "NUL", host::TextFile{}), 0);
    CHECK(file.IsDevice);
    host::WriteText(file, "gone");
    CHECK_EQ(host::EndLine(file), 0);
    CHECK_EQ(host::CloseText(file), 0);
    // The first close already ended the file, so a second is answered with 103 and not with
    // success.
    CHECK_EQ(host::CloseText(file), 103);
}

void TodayFromDosIsADate() {
    // The day of the run is not known, so the ranges alone are checked; 1980 is the first year a
    // DOS date can hold.
    const SystemDate today = host::LocalToday();
    CHECK(today.Year >= 1980 && today.Month >= 1 && today.Month <= 12 && today.Day >= 1 &&
          today.Day <= 31);
}

} // namespace dos_tests
