// Starts the built program as a child process, its standard streams,
// limits and user set up as a test asks.
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {
namespace {

std::string Drain(int handle) {
    std::string bytes;
    ::lseek(handle, 0, SEEK_SET);
    char chunk[4096];
    for (ssize_t got; (got = ::read(handle, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<std::size_t>(got));
    ::close(handle);
    return bytes;
}

std::vector<std::string> ChildEnvironment(const RunOptions& options, const std::string& preload) {
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    // Another processor's program runs under qemu, which finds the target's
    // libraries through this.
    if (const char* prefix = std::getenv("QEMU_LD_PREFIX"))
        environment.push_back(std::string("QEMU_LD_PREFIX=") + prefix);
    if (!options.Today.empty()) {
        environment.push_back("LD_PRELOAD=" + preload);
        environment.push_back("FAKETIME=@" + options.Today + " 12:00:00");
        environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    }
    // An extra setting replaces one of the same name made above.
    for (const auto& extra : options.ExtraEnvironment) {
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(environment,
                      [&](const std::string& entry) { return entry.starts_with(name); });
        environment.push_back(extra);
    }
    return environment;
}

// What a run as the unprivileged user starts: copies of the program and of
// the date preload in a directory of their own that every user may enter,
// since the build may lie where only its owner can reach (a clone under a
// mode-0700 home, or root's). Made once, at the first such run, and removed
// with the test process. Another system's program runs through its launcher
// and its own files, and is started where it is.
class ReachableCopies {
  public:
    ReachableCopies() {
        std::string pattern = (fs::temp_directory_path() / "moxtru-program-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        Dir = pattern;
        fs::permissions(Dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        Program = CopyOf(MOXTRU_BINARY, "moxtru");
        Preload = CopyOf(MOXTRU_FAKETIME, fs::path(MOXTRU_FAKETIME).filename().string());
    }
    ~ReachableCopies() {
        std::error_code ignored;
        fs::remove_all(Dir, ignored);
    }
    ReachableCopies(const ReachableCopies&) = delete;
    ReachableCopies& operator=(const ReachableCopies&) = delete;

    std::string Program;
    std::string Preload;

  private:
    std::string CopyOf(const fs::path& from, const std::string& name) const {
        const fs::path to = Dir / name;
        fs::copy_file(from, to);
        fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
        return to.string();
    }
    fs::path Dir;
};

#if defined(MOXTRU_PROGRAM_UNDER_TEST)
constexpr bool CopiesForAnotherUser = false;
#else
constexpr bool CopiesForAnotherUser = true;
#endif

const ReachableCopies& Reachable() {
    static const ReachableCopies copies;
    return copies;
}

// Everything the child needs, made before it is forked: after the fork, in
// a process that may have other threads, only async-signal-safe calls run.
struct Launch {
    std::string Program;
    std::vector<std::string> Words;
    std::vector<std::string> Environment;
    std::vector<char*> Argv;
    std::vector<char*> Envp;
    std::string WorkDir;
    const RunOptions* Options = nullptr;
};

Launch Prepare(const Sandbox& sandbox, const std::vector<std::string>& arguments,
               const RunOptions& options) {
    Launch launch;
    launch.Options = &options;
    launch.WorkDir =
        (options.WorkDir.empty() ? sandbox.Dir() : sandbox.Dir() / options.WorkDir).string();
    const bool copied = options.AsNobody && RunsAsRoot() && CopiesForAnotherUser;
    launch.Program = copied ? Reachable().Program : MOXTRU_BINARY;
    launch.Words.push_back(launch.Program);
    launch.Words.insert(launch.Words.end(), arguments.begin(), arguments.end());
    launch.Environment = ChildEnvironment(options, copied ? Reachable().Preload : MOXTRU_FAKETIME);
    for (auto& word : launch.Words) launch.Argv.push_back(word.data());
    launch.Argv.push_back(nullptr);
    for (auto& entry : launch.Environment) launch.Envp.push_back(entry.data());
    launch.Envp.push_back(nullptr);
    return launch;
}

void Limit(int resource, long value) {
    if (value <= 0) return;
    const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    if (::setrlimit(resource, &limit) != 0) ::_exit(126);
}

// A start that failed says why on the run's standard error, which the test
// shows with its failure: a program that never started is then told apart
// from one that ended 127. Only async-signal-safe calls, as after a fork.
void NoteStartFailure(int error) {
    char line[] = "launch: execve failed, errno 000\n";
    const std::size_t digits = sizeof line - 3; // the last of the three digits
    for (std::size_t i = 0; i < 3; ++i, error /= 10)
        line[digits - i] = static_cast<char>('0' + error % 10);
    [[maybe_unused]] const auto written = ::write(2, line, sizeof line - 1);
}

// In the child. Standard streams are moved into place unless they are
// already (a terminal); then the limits, the user and the directory.
[[noreturn]] void BecomeProgram(const Launch& launch, const int* streams) {
    const RunOptions& options = *launch.Options;
    if (streams != nullptr) {
        for (int target = 0; target < 3; ++target) {
            if (streams[target] >= 0)
                ::dup2(streams[target], target);
            else
                ::close(target);
        }
        ::close_range(3, ~0U, 0);
    }
    // A shell starts its commands with the default dispositions.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    Limit(RLIMIT_FSIZE, options.FileSizeLimit);
    Limit(RLIMIT_NOFILE, options.DescriptorLimit);
    // A run that is not root's is unprivileged already, and stays its own.
    if (options.AsNobody && RunsAsRoot() && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(126);
    if (::chdir(launch.WorkDir.c_str()) != 0) ::_exit(126);
    if (options.WorkDirGone && ::rmdir(launch.WorkDir.c_str()) != 0) ::_exit(126);
    ::execve(launch.Program.c_str(), launch.Argv.data(), launch.Envp.data());
    NoteStartFailure(errno);
    ::_exit(127);
}

// The descriptor a stream is given, and the capture that reads it back.
struct Plumbing {
    int Streams[3] = {-1, -1, -1};
    int Out = -1; // captures, read after the run
    int Err = -1;
};

int GonePipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    ::close(ends[0]);
    return ends[1];
}

int StreamFor(Stream stream, int& capture, const char* name) {
    switch (stream) {
    case Stream::Captured:
        return capture = ::memfd_create(name, MFD_CLOEXEC);
    case Stream::GonePipe:
        return GonePipe();
    case Stream::Full:
        return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    case Stream::Closed:
        break;
    }
    return -1;
}

Plumbing Plumb(const Sandbox& sandbox, const RunOptions& options) {
    Plumbing plumbing;
    if (options.Input != Stream::Closed)
        plumbing.Streams[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    plumbing.Streams[1] = StreamFor(options.Output, plumbing.Out, "stdout");
    if (!options.ScreenAppendTo.empty())
        plumbing.Streams[2] = ::open(sandbox.PathOf(options.ScreenAppendTo).c_str(),
                                     O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    else
        plumbing.Streams[2] = StreamFor(options.Screen, plumbing.Err, "stderr");
    return plumbing;
}

int WaitFor(pid_t child, double timeout) {
    const auto started = std::chrono::steady_clock::now();
    int waitStatus = 0;
    while (::waitpid(child, &waitStatus, timeout > 0 ? WNOHANG : 0) == 0) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >
            timeout) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &waitStatus, 0);
            break;
        }
        ::usleep(5000);
    }
    return waitStatus;
}

// The time-faking preload leaves these behind when a run ends through the
// run-time error report; a later child with the same id would then fail.
void RemoveFaketimeLeftovers(pid_t child) {
    const std::string id = std::to_string(child);
    std::error_code ignored;
    fs::remove("/dev/shm/faketime_shm_" + id, ignored);
    fs::remove("/dev/shm/sem.faketime_sem_" + id, ignored);
}

int StatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    return 1000 + WTERMSIG(waitStatus);
}

std::vector<Outcome> StartTogether(const Sandbox& sandbox,
                                   const std::vector<std::string>& arguments,
                                   const RunOptions& options, int copies);

// Where the program runs under an emulator whose own start can fail, the
// file that counts the runs started again; none where it runs itself.
#if defined(MOXTRU_START_TALLY)
constexpr const char* StartTally = MOXTRU_START_TALLY;
#else
constexpr const char* StartTally = nullptr;
#endif

// Under Wine about one start in a few thousand ends with status 1 before
// the program's first instruction, having written nothing on either stream,
// which the program never does on any path of its own: with both streams
// captured, that run is a start that did not happen.
bool StartNeverHappened(const Outcome& outcome, const RunOptions& options) {
    return StartTally != nullptr && outcome.Status == 1 && outcome.Out.empty() &&
           outcome.Err.empty() && options.Output == Stream::Captured &&
           options.Screen == Stream::Captured && options.ScreenAppendTo.empty() &&
           !options.OnTerminal;
}

// Says so in the test's output and adds a line to the tally, which the
// suite's end shows.
void CountRestart(const std::vector<std::string>& arguments) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string words;
    for (const auto& word : arguments) words += " " + word;
    const std::string name =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "?";
    std::printf("restart: the emulator did not start the run%s; started it again\n", words.c_str());
    std::ofstream(StartTally, std::ios::app) << name << ":" << words << "\n";
}

} // namespace

bool RunsAsRoot() {
    return ::geteuid() == 0;
}

Outcome RunMoxtru(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                  const RunOptions& options) {
    return RunMoxtruTogether(sandbox, arguments, options, 1).front();
}

// A run whose start did not happen is started once more, alone; what that
// start gives stands, so a second failure fails the test as any other.
std::vector<Outcome> RunMoxtruTogether(const Sandbox& sandbox,
                                       const std::vector<std::string>& arguments,
                                       const RunOptions& options, int copies) {
    std::vector<Outcome> outcomes = StartTogether(sandbox, arguments, options, copies);
    for (Outcome& outcome : outcomes) {
        if (!StartNeverHappened(outcome, options)) continue;
        CountRestart(arguments);
        outcome = StartTogether(sandbox, arguments, options, 1).front();
    }
    return outcomes;
}

namespace {

std::vector<Outcome> StartTogether(const Sandbox& sandbox,
                                   const std::vector<std::string>& arguments,
                                   const RunOptions& options, int copies) {
    const Launch launch = Prepare(sandbox, arguments, options);
    const auto started = std::chrono::steady_clock::now();
    std::vector<Outcome> outcomes(static_cast<std::size_t>(copies));
    std::vector<pid_t> children;
    std::vector<Plumbing> plumbing;
    std::vector<int> terminals;
    for (int copy = 0; copy < copies; ++copy) {
        if (options.OnTerminal) {
            int terminal = -1;
            const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
            if (child == 0) BecomeProgram(launch, nullptr);
            children.push_back(child);
            terminals.push_back(terminal);
            continue;
        }
        plumbing.push_back(Plumb(sandbox, options));
        const pid_t child = ::fork();
        if (child == 0) BecomeProgram(launch, plumbing.back().Streams);
        children.push_back(child);
        for (int& stream : plumbing.back().Streams)
            if (stream != plumbing.back().Out && stream != plumbing.back().Err) ::close(stream);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        Outcome& outcome = outcomes[i];
        if (options.OnTerminal) {
            char chunk[4096];
            for (ssize_t got; (got = ::read(terminals[i], chunk, sizeof chunk)) > 0;)
                outcome.Out.append(chunk, static_cast<std::size_t>(got));
            ::close(terminals[i]);
        }
        const int waitStatus = WaitFor(children[i], options.TimeoutSeconds);
        if (!options.OnTerminal) {
            if (plumbing[i].Out >= 0) outcome.Out = Drain(plumbing[i].Out);
            if (plumbing[i].Err >= 0) outcome.Err = Drain(plumbing[i].Err);
        }
        outcome.Seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        RemoveFaketimeLeftovers(children[i]);
        outcome.Status = StatusOf(waitStatus);
    }
    return outcomes;
}

} // namespace
} // namespace testing_support
