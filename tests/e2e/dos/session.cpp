// One DOSBox start for a batch of cases; see session.h.
#include "tests/e2e/dos/session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace dos_e2e {
namespace {

// Screen memory is cut into rows of this width and ScreenRows wraps expected lines at it, so both
// sides of a comparison break at the same column.
constexpr std::size_t Columns = 80;
// The runner's own words and the program's name take about 35 of the 127
// bytes a command tail holds.
constexpr std::size_t LongestArguments = 90;

// create_directory answers false when the name is already taken, and the loop then draws another
// number; a real failure, such as an unwritable temporary directory, throws instead of looping.
fs::path FreshDirectory(const std::string& prefix) {
    std::random_device seed;
    for (;;) {
        fs::path path = fs::temp_directory_path() / (prefix + std::to_string(seed()));
        if (fs::create_directory(path)) return path;
    }
}

// A file that cannot be opened reads as an empty string, not as an error. RunAll relies on this: a
// case that left no status file simply fails to parse.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A cell may be blank as a space or as a zero byte, so both are cut; blanks before the last
// visible character stay.
std::string CutBlanks(std::string row) {
    while (!row.empty() && (row.back() == ' ' || row.back() == '\0')) row.pop_back();
    return row;
}

void DropEmptyRows(std::vector<std::string>& rows) {
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
}

// Each cell is two bytes, the character and then its attribute, so a row takes 160 bytes: row 1,
// column 2 is at byte 164. A 4000-byte dump gives 25 rows before the empty ones at the bottom go;
// a last part shorter than a row is ignored.
std::vector<std::string> ScreenText(const std::string& memory) {
    std::vector<std::string> rows;
    for (std::size_t at = 0; at + 2 * Columns <= memory.size(); at += 2 * Columns) {
        std::string row;
        for (std::size_t column = 0; column < Columns; ++column) row += memory[at + 2 * column];
        rows.push_back(CutBlanks(row));
    }
    DropEmptyRows(rows);
    return rows;
}

// Attributes are the odd bytes. Sorting comes first because unique drops only neighbouring
// duplicates.
std::string ScreenColours(const std::string& memory) {
    std::string colours;
    for (std::size_t at = 1; at < memory.size(); at += 2) colours += memory[at];
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return colours;
}

// Case 7 becomes C0007, a base name without extension that fits DOS's eight characters; RunAll
// adds .ST, .OUT and .SCR to it when reading the results.
std::string CaseName(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "C%04zu", number);
    return name;
}

} // namespace

DosSession::DosSession()
    : Root(FreshDirectory("moxtru-dos-c-")), Setup(FreshDirectory("moxtru-dos-")) {
    fs::copy_file(MOXTRU_DOS_PROGRAM, Root / "MOXTRU.COM");
    fs::copy_file(MOXTRU_DOS_RUNNER, Root / "RUN.COM");
    fs::copy_file(MOXTRU_DOS_SETDATE, Root / "SETDATE.COM");
    fs::copy_file(MOXTRU_DOS_EAT, Root / "EAT.COM");
    fs::create_directory(Root / "T");
}

// The error_code overloads keep a failed removal from throwing out of the destructor.
DosSession::~DosSession() {
    std::error_code ignored;
    fs::remove_all(Root, ignored);
    fs::remove_all(Setup, ignored);
}

// SUB\A.LOG becomes SUB/A.LOG under Root. The name must not begin with a separator: joining an
// absolute path would discard Root.
fs::path DosSession::HostPath(std::string_view name) const {
    std::string relative(name);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return Root / relative;
}

void DosSession::Write(std::string_view name, std::string_view bytes) const {
    WriteFile(HostPath(name), bytes);
}

void DosSession::MakeDirectory(std::string_view name) const {
    fs::create_directories(HostPath(name));
}

std::string DosSession::Read(std::string_view name) const {
    return ReadFile(HostPath(name));
}

// symlink_status looks at the name itself, so a link whose target is gone still counts as
// existing.
bool DosSession::Exists(std::string_view name) const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(HostPath(name), ignored));
}

void DosSession::AttachFloppy(const fs::path& image) {
    Floppy = image;
}

// The number is the case's index in the vector the next RunAll returns; numbering starts again at
// 0 after that call.
std::size_t DosSession::Add(const DosCase& dosCase) {
    if (dosCase.Arguments.size() > LongestArguments)
        throw std::invalid_argument("a DOS command tail holds 127 bytes: " + dosCase.Arguments);
    Cases.push_back(dosCase);
    return Cases.size() - 1;
}

std::vector<DosOutcome> DosSession::RunAll() {
    std::string batch = "@echo off\r\n";
    for (std::size_t i = 0; i < Cases.size(); ++i) {
        const DosCase& c = Cases[i];
        // Inserted as it stands, so without its closing CR LF it would run into the next command.
        batch += c.Before;
        if (!c.Today.empty()) {
            // SETDATE takes the year, month and day as numbers.
            std::string date = c.Today;
            std::replace(date.begin(), date.end(), '-', ' ');
            batch += "C:\\SETDATE.COM " + date + "\r\n";
        }
        if (!c.WorkDir.empty()) batch += "cd " + c.WorkDir + "\r\n";
        batch += "C:\\RUN.COM ";
        if (c.ExtraHandles != 0) batch += "/H" + std::to_string(c.ExtraHandles) + " ";
        if (c.OutputClosed) batch += "/C ";
        batch += "C:\\T\\" + CaseName(i) + " " + c.Program;
        if (!c.Arguments.empty()) batch += " " + c.Arguments;
        batch += "\r\n";
        // Back to the root, so that a case without a WorkDir does not inherit this one's.
        if (!c.WorkDir.empty()) batch += "cd \\\r\n";
    }
    batch += "exit\r\n";
    WriteFile(Root / "CASES.BAT", batch);

    WriteFile(Setup / "dosbox.conf",
              "[sdl]\noutput=surface\n"
              "[mixer]\nnosound=true\n"
              "[cpu]\ncycles=max\n"
              "[autoexec]\nmount c \"" +
                  Root.string() + "\"\nmount e \"" + Root.string() + "\"\n" +
                  (Floppy.empty() ? std::string()
                                  : "imgmount a \"" + Floppy.string() + "\" -t floppy\n") +
                  "c:\nCASES.BAT\nexit\n");
    // Every successful run holds its banner for a second; the rest takes
    // well under one. Anything waiting for a key is stopped by the timeout.
    const std::size_t seconds = 30 + 3 * Cases.size();
    // HOME points at Setup to keep the user's own DOSBox settings out, and the dummy drivers need
    // neither display nor sound. Ten cases get 60 seconds; timeout then ends DOSBox, and kills it
    // outright five seconds later if it is still there.
    const std::string command = "cd '" + Setup.string() + "' && HOME='" + Setup.string() +
                                "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 " +
                                std::to_string(seconds) +
                                " dosbox -conf dosbox.conf >dosbox.log 2>&1";
    // Throwing here leaves Cases filled, so another RunAll would run the same batch again.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("DOSBox did not finish in " + std::to_string(seconds) + " s");

    std::vector<DosOutcome> outcomes(Cases.size());
    for (std::size_t i = 0; i < Cases.size(); ++i) {
        const fs::path base = Root / "T" / CaseName(i);
        DosOutcome& outcome = outcomes[i];
        // replace_extension changes the path it is called on, hence a fresh copy of base for each
        // file.
        std::istringstream status(ReadFile(fs::path(base).replace_extension(".ST")));
        int year = 0;
        int month = 0;
        int day = 0;
        // All six numbers must parse; otherwise Ran stays false and the remaining cases are still
        // read.
        if (!(status >> outcome.ExecError >> outcome.Status >> outcome.Ending >> year >> month >>
              day))
            continue;
        outcome.Ran = true;
        char today[32];
        std::snprintf(today, sizeof today, "%04d-%02d-%02d", year, month, day);
        outcome.Today = today;
        outcome.Out = ReadFile(fs::path(base).replace_extension(".OUT"));
        const std::string screen = ReadFile(fs::path(base).replace_extension(".SCR"));
        outcome.Screen = ScreenText(screen);
        outcome.Colours = ScreenColours(screen);
    }
    Cases.clear();
    return outcomes;
}

// A line of 200 characters gives rows of 80, 80 and 40; one of exactly 80 gives a single row. An
// empty line needs its own branch, since the wrapping loop would add nothing for it.
std::vector<std::string> ScreenRows(const std::vector<std::string>& lines) {
    std::vector<std::string> rows;
    for (const auto& line : lines) {
        if (line.empty()) rows.emplace_back();
        for (std::size_t at = 0; at < line.size(); at += Columns)
            rows.push_back(CutBlanks(line.substr(at, Columns)));
    }
    // ScreenText trims the same way, so trailing empty lines make no difference when the two are
    // compared.
    DropEmptyRows(rows);
    return rows;
}

} // namespace dos_e2e
