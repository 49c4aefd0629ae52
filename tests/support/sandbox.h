// Runs the built program in a fresh temporary directory and keeps what it
// printed, for checks of status, screen, standard output and files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class Sandbox {
  public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    [[nodiscard]] const std::filesystem::path& Dir() const { return Root; }
    [[nodiscard]] std::string PathOf(std::string_view name) const;
    void Write(std::string_view name, std::string_view bytes) const;
    [[nodiscard]] std::string Read(std::string_view name) const;
    [[nodiscard]] bool Exists(std::string_view name) const;
    // Every name below the directory, relative and sorted.
    [[nodiscard]] std::vector<std::string> Names() const;

  private:
    std::filesystem::path Root;
};

// Where a standard stream of the program goes.
enum class Stream : std::uint8_t {
    Captured, // kept in the outcome (standard input: /dev/null)
    Closed,   // the descriptor is not open at all
    GonePipe, // a pipe whose reader has already gone
    Full,     // /dev/full: every write fails, the device is full
};

struct RunOptions {
    std::string Today;        // YYYY-MM-DD fixed by the time-faking preload; empty: real today
    std::string WorkDir;      // relative to the sandbox; empty: the sandbox itself
    bool WorkDirGone = false; // WorkDir, empty, is removed once the program is in it
    bool AsNobody = false;    // as root, drop to user 65534, so permissions hold; else as is
    bool OnTerminal = false;  // all three standard streams on a pseudo-terminal
    std::vector<std::string> ExtraEnvironment;
    Stream Input = Stream::Captured; // /dev/null, or Closed
    Stream Output = Stream::Captured;
    Stream Screen = Stream::Captured;
    std::string ScreenAppendTo; // sandbox file that standard error is appended to
    long FileSizeLimit = 0;     // bytes; 0: none
    long DescriptorLimit = 0;   // 0: none
    double TimeoutSeconds = 0;  // a run still going then is killed; 0: wait for ever
};

struct Outcome {
    int Status = -1;
    std::string Out; // standard output (on a terminal: everything the terminal showed)
    std::string Err; // standard error
    double Seconds = 0;
};

// Whether the tests run as root, who alone can give a file to another user
// and run the program as one.
bool RunsAsRoot();

Outcome RunMoxtru(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                  const RunOptions& options = {});
// Starts copies runs at once and waits for them all.
std::vector<Outcome> RunMoxtruTogether(const Sandbox& sandbox,
                                       const std::vector<std::string>& arguments,
                                       const RunOptions& options, int copies);

// The line end of the program's screen and standard output: a line feed on
// POSIX, CR LF when the program under test is the Windows one.
#if defined(MOXTRU_LINE_END)
inline const std::string LineEnd = MOXTRU_LINE_END;
inline constexpr bool WindowsProgram = true;
#else
inline const std::string LineEnd = "\n";
inline constexpr bool WindowsProgram = false;
#endif

// The bytes of a CR LF text made of these lines, with a line end after each.
std::string CrLfLines(const std::vector<std::string>& lines);
// The screen text of these lines, each ended with the line end.
std::string ScreenLines(const std::vector<std::string>& lines);
// One line of standard output.
std::string OutputLine(const std::string& line);

} // namespace testing_support
