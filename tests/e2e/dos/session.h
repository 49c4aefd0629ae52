// Runs MOXTRU.COM under DOSBox, many cases to one start: a fresh host
// directory is drive C, and drive E too, a batch runs each case through RUN.COM (after
// SETDATE.COM where the case fixes today), and the cases are judged by the
// files the runner leaves, since DOSBox's own exit status is always 0.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dos_e2e {

struct DosCase {
    std::string Arguments; // the command tail as typed, without the leading blank
    std::string Today;     // YYYY-MM-DD set with 2Bh first; empty: leave the date
    std::string WorkDir;   // DOS directory to run in ("\SUB"); empty: the root
    int ExtraHandles = 0;  // handles the runner holds open for the run
    std::string Program = "C:\\MOXTRU.COM";
    // Handle 1 closed for the run.
    bool OutputClosed = false;
    // Commands the batch runs first, each ended by CR LF ("ver set 2 11").
    std::string Before;
};

// The line the runner leaves at the top of the screen before the run: it
// stays there unless the program clears the screen.
inline const std::string RunnerMark = "RUN.COM";
// The colour the runner clears the screen in (white on blue), the one in
// force under the cursor when the program starts.
inline constexpr char RunnerColour = 0x1F;

struct DosOutcome {
    bool Ran = false; // the runner recorded the run
    int ExecError = 0;
    int Status = -1;
    int Ending = 0; // 0: an ordinary exit
    std::string Today;
    std::string Out; // standard output (handle 1)
    // The screen's rows, blanks at their ends cut, empty rows at the bottom
    // dropped.
    std::vector<std::string> Screen;
    std::string Colours; // every attribute the screen holds, once each, in order
};

class DosSession {
  public:
    DosSession();
    ~DosSession();
    DosSession(const DosSession&) = delete;
    DosSession& operator=(const DosSession&) = delete;

    // Names on drive C, in the host's spelling (DOS shows them upper-case).
    [[nodiscard]] std::filesystem::path HostPath(std::string_view name) const;
    void Write(std::string_view name, std::string_view bytes) const;
    void MakeDirectory(std::string_view name) const;
    [[nodiscard]] std::string Read(std::string_view name) const;
    [[nodiscard]] bool Exists(std::string_view name) const;

    // A FAT disk image attached as drive A in every later start.
    void AttachFloppy(const std::filesystem::path& image);

    // Adds a case and answers its number.
    std::size_t Add(const DosCase& dosCase);
    // One DOSBox start for every case added since the last; outcomes in
    // the order added. Drive C keeps its files from one start to the next.
    std::vector<DosOutcome> RunAll();

  private:
    std::filesystem::path Root;  // drive C
    std::filesystem::path Setup; // DOSBox's configuration and home
    std::vector<DosCase> Cases;
    std::filesystem::path Floppy; // empty: none
};

// The text of a screen: these lines as the screen's rows, a line longer
// than 80 columns wrapping onto the next row, ends blank-cut as above.
std::vector<std::string> ScreenRows(const std::vector<std::string>& lines);

} // namespace dos_e2e
