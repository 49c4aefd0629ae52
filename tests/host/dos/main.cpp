// DOSTEST.COM: the DOS host's own tests, run by tests/host/dos/dosbox-run
// inside DOSBox. Its command tail is checked too, so it is run as
//     DOSTEST.COM CHECK  ALL   WORDS
// and, before that, as DOSTEST.COM DIRTY, which fills the memory above
// its image so that the next start has a BSS to clear.
#include "host/dos/internal.h"
#include "tests/host/dos/check.h"

#include <string_view>

namespace dos_tests {

// Runs a fixed table of cases one after another, prints a line for each and a total at the end,
// and gives DOS an exit code. Control starts in main, which either dirties memory and leaves, or
// starts the host and walks the table. Record counts the checks and prints the ones that failed;
// it shares the case's name and the two counters with main, which judges a case by whether the
// failures grew while it ran. Printing goes through Out to standard output, with no
// formatted-print function, so numbers are turned into digits by hand.
void TheCFunctionsDoWhatTheCompilerExpects();
void TheStartRoutineClearsTheBssAndBuildsStatics();
void TheCriticalErrorHandlerKeepsTheCodeAndAnswersAsTold();
void CommandTailSuite();
void DosCodesBecomeErrorNumbers();
void OpenAndWriteFailuresGiveTheirNumbers();
void AnAnswerOnStandardOutputFailsTheRunWhenLost();
void AHandleNotOpenIsNotOpenToDos();
void ADiskFileGetsItsTextABlockAtATime();
void ACharacterDeviceGetsEveryLineEnd();
void ADirectoryUnderTheNameIsRefusedBeforeAnythingIsMade();
void TheLogUnderAnotherNameIsRefusedAndKept();
void NamesAreCutAt79Characters();
void AReadGivesWhatDosReadOrItsError();
void WhatStandsUnderTheNameDecidesHowTheReportIsWritten();
void OnDos2TheNameBesideIsEightHexDigitsMadeWith3Ch();
void AWildcardInTheReportsNameIsRefused();
void AnOldReportThatCannotBeDeletedIsPutBack();
void AReportWhoseRunFailsBeforeItsCloseIsRemoved();
void StartUpAsksTheVersionOnceAndKeepsIt();
void StartUpSetsTheCriticalErrorHandlerByTheVersion();
void ANameIsMadeWholeFromTheCurrentDriveAndDirectory();
void TheCountrysRoutineIsTakenFromDosFromVersion3On();
void TodayIsDosDate();
void CountrySuite();
void AFileWrittenIsReadBackAndCreatedAgainIsEmptied();
void MissingFilesPathsAndDirectoriesGiveDosCodes();
void TheLogUnderAnotherSpellingIsRefusedAndKept();
void AWriteOfNothingIsNeverHandedToDos();
void AReportNameHoldingWhatTheLogHoldsIsTakenForTheLog();
void AReportWrittenBesideLeavesNoOtherName();
void EveryFailedCallOfAReportLeavesTheOldOne();
void NamesAreMadeWholeAsDos2Must();
void NulIsADeviceThatTakesEveryLine();
void TodayFromDosIsADate();
void TheScreenIsClearedInTheColourUnderTheCursor();
void ScreenLinesShowEveryByteWrapAndScroll();
void APauseLastsItsTimeByTheBiosClock();
void APauseEnteredWithInterruptsOffEndsOnTimeAndLeavesThemOff();
void APauseOverMidnightLeavesTheFlagForDos();
void TodayIsTheDateDosWasSet();
void DirtyMemory();

namespace {

// In the order they run. Those over DOSBox's own file services are marked
// "DOS:"; each leaves the directory as it found it.
constexpr Case Cases[] = {
    {"the C functions copy, move, fill, compare, find and measure",
     TheCFunctionsDoWhatTheCompilerExpects},
    {"the start routine clears the BSS and builds statics",
     TheStartRoutineClearsTheBssAndBuildsStatics},
    {"the critical-error handler keeps the code and answers as told",
     TheCriticalErrorHandlerKeepsTheCodeAndAnswersAsTold},
    {"the command tail splits into words", CommandTailSuite},
    {"DOS's codes become the error numbers", DosCodesBecomeErrorNumbers},
    {"failed opens and writes give their numbers", OpenAndWriteFailuresGiveTheirNumbers},
    {"an answer on standard output fails the run when lost",
     AnAnswerOnStandardOutputFailsTheRunWhenLost},
    {"a handle not open is not handed to DOS", AHandleNotOpenIsNotOpenToDos},
    {"a disk file gets its text a block at a time", ADiskFileGetsItsTextABlockAtATime},
    {"a character device gets every line end", ACharacterDeviceGetsEveryLineEnd},
    {"a directory under the name is refused before anything is made",
     ADirectoryUnderTheNameIsRefusedBeforeAnythingIsMade},
    {"the log under another name is refused and kept", TheLogUnderAnotherNameIsRefusedAndKept},
    {"names are cut at 79 characters", NamesAreCutAt79Characters},
    {"a read gives what DOS read, or its error", AReadGivesWhatDosReadOrItsError},
    {"what stands under the name decides how the report is written",
     WhatStandsUnderTheNameDecidesHowTheReportIsWritten},
    {"on DOS 2 the name beside is eight hex digits made with 3Ch",
     OnDos2TheNameBesideIsEightHexDigitsMadeWith3Ch},
    {"a wildcard in the report's name is refused", AWildcardInTheReportsNameIsRefused},
    {"an old report that cannot be deleted is put back", AnOldReportThatCannotBeDeletedIsPutBack},
    {"a report whose run fails before its close is removed",
     AReportWhoseRunFailsBeforeItsCloseIsRemoved},
    {"start-up asks the version once and keeps it", StartUpAsksTheVersionOnceAndKeepsIt},
    {"start-up sets the critical-error handler by the version",
     StartUpSetsTheCriticalErrorHandlerByTheVersion},
    {"a name is made whole from the current drive and directory",
     ANameIsMadeWholeFromTheCurrentDriveAndDirectory},
    {"the country's routine is taken from DOS from version 3 on",
     TheCountrysRoutineIsTakenFromDosFromVersion3On},
    {"today is DOS's date, through the table", TodayIsDosDate},
    {"the country's case map is reached through its far routine", CountrySuite},
    {"DOS: a file written is read back, and created again is emptied",
     AFileWrittenIsReadBackAndCreatedAgainIsEmptied},
    {"DOS: missing files, paths and directories give DOS's codes",
     MissingFilesPathsAndDirectoriesGiveDosCodes},
    {"DOS: the log under another spelling is refused and kept",
     TheLogUnderAnotherSpellingIsRefusedAndKept},
    {"DOS: a write of nothing is never handed to DOS", AWriteOfNothingIsNeverHandedToDos},
    {"DOS: a report name holding what the log holds is taken for the log",
     AReportNameHoldingWhatTheLogHoldsIsTakenForTheLog},
    {"DOS: a report written beside leaves no other name", AReportWrittenBesideLeavesNoOtherName},
    {"DOS: every failed call of a report leaves the old one",
     EveryFailedCallOfAReportLeavesTheOldOne},
    {"DOS: names are made whole as DOS 2 must", NamesAreMadeWholeAsDos2Must},
    {"DOS: NUL is a device that takes every line", NulIsADeviceThatTakesEveryLine},
    {"DOS: today from DOS is a date", TodayFromDosIsADate},
    {"the screen is cleared in the colour under the cursor",
     TheScreenIsClearedInTheColourUnderTheCursor},
    {"screen lines show every byte, wrap and scroll", ScreenLinesShowEveryByteWrapAndScroll},
    {"a pause lasts its time by the BIOS clock", APauseLastsItsTimeByTheBiosClock},
    {"a pause entered with interrupts off ends on time and leaves them off",
     APauseEnteredWithInterruptsOffEndsOnTimeAndLeavesThemOff},
    {"a pause over midnight leaves the flag for DOS", APauseOverMidnightLeavesTheFlagForDos},
    {"today is the date DOS was set to", TodayIsTheDateDosWasSet},
};

// Set by main before a case runs, because Record is given a file and a line but not the case they
// belong to.
const char* CurrentCase = "";

// Checks counts those that held as well as those that did not; Failures counts the second kind
// alone. Neither is reset between cases.
int Checks = 0;
int Failures = 0;

// Handle 1 is standard output, so the report can be redirected to a file. The size goes along with
// the text, which therefore needs no zero at its end, but it is cut to 16 bits: a single text must
// stay below 65536 bytes.
void Out(std::string_view text) {
    host::dos::Registers call;
    host::dos::WriteHandle(call, 1, text.data(), static_cast<std::uint16_t>(text.size()));
}

// The remainders of 10 give the lowest digit first, so the digits are gathered in one array and
// turned round in a second.
void OutNumber(std::uint32_t number) {
    // Ten places are enough for the largest 32-bit number, 4294967295.
    char digits[10];
    int count = 0;
    // The test stands at the end so that 0 still gives one digit, "0", and not an empty text.
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    char shown[10];
    // For 205 the digits were stored as 5, 0, 2 with count 3, so shown[0] takes digits[2], the 2,
    // and shown[2] takes digits[0], the 5.
    for (int i = 0; i < count; ++i) shown[i] = digits[count - 1 - i];
    Out({shown, static_cast<std::size_t>(count)});
}

} // namespace

// Hands back what it was given in held, so that a check can stand in an if and its caller can add
// Notes after a failure. A failed check does not end the case: the statements after it still run.
bool Record(bool held, const char* file, int line, std::uint32_t got, std::uint32_t wanted,
            bool numbers) {
    // Counted before the early return, or the total would leave out the checks that held.
    ++Checks;
    if (held) return true;
    ++Failures;
    Out("FAILED ");
    Out(CurrentCase);
    Out(": ");
    Out(file);
    Out(":");
    OutNumber(static_cast<std::uint32_t>(line));
    // A check of a plain condition has no two values to show. With them the line ends, for
    // example, in ":57 (got 3, wanted 5)".
    if (numbers) {
        Out(" (got ");
        OutNumber(got);
        Out(", wanted ");
        OutNumber(wanted);
        Out(")");
    }
    // Both characters are needed: the text goes to DOS byte for byte, and on the screen a line
    // feed alone does not return to the first column.
    Out("\r\n");
    return false;
}

// Adds a line of explanation without touching the counters, so a Note can never make a case pass
// or fail.
void Note(std::string_view text) {
    Out(text);
    Out("\r\n");
}

void Note(std::string_view text, std::uint32_t number) {
    Out(text);
    OutNumber(number);
    Out("\r\n");
}

} // namespace dos_tests

int main(int, char**) {
    using namespace dos_tests;
    // The words come from the host's reading of the command tail, not from main's own parameters,
    // which are left unnamed.
    const host::Arguments words = host::dos::ProgramCommandLine();
    // Exactly one word, in capitals, chooses the dirtying run. CHECK ALL WORDS gives a Count of 3
    // and goes on to the tests.
    if (words.Count == 1 && std::string_view(words.Words[0]) == "DIRTY") {
        // This overwrites the program's own BSS with 0xAA, the counters and other zero-initialised
        // statics among it, so nothing that relies on them may run afterwards. That is why main
        // returns at once, before the host is started.
        DirtyMemory();
        return 0;
    }
    // As the program starts the host: the version asked, the handler set.
    host::StartProcess();
    for (const Case& c : Cases) {
        // One case can fail several checks, so its result is the difference: if Failures stood at
        // 2 and stands at 4 after the run, the case is marked FAILED, while the next one starts
        // its comparison from 4.
        const int failedBefore = Failures;
        // Must come before Run, or a failed check would be printed under the name of the case
        // before.
        CurrentCase = c.Name;
        c.Run();
        // "ok" is padded to the seven characters of "FAILED " so that the names line up.
        Out(Failures == failedBefore ? "ok     " : "FAILED ");
        Out(c.Name);
        Out("\r\n");
    }
    OutNumber(static_cast<std::uint32_t>(Checks));
    Out(" checks, ");
    OutNumber(static_cast<std::uint32_t>(Failures));
    Out(" failed\r\n");
    Out(Failures == 0 ? "ALL PASSED\r\n" : "SOME FAILED\r\n");
    // The exit code lets the caller tell the outcome without reading the text: 0 when no check
    // failed, 1 however many did.
    return Failures == 0 ? 0 : 1;
}
