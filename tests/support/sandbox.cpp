#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <sys/mman.h>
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

std::vector<std::string> ChildEnvironment(const RunOptions& options) {
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    if (!options.Today.empty()) {
        environment.push_back(std::string("LD_PRELOAD=") + MOXTRU_FAKETIME);
        environment.push_back("FAKETIME=@" + options.Today + " 12:00:00");
        environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    }
    for (const auto& extra : options.ExtraEnvironment) environment.push_back(extra);
    return environment;
}

[[noreturn]] void BecomeProgram(const fs::path& workDir, const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment, bool asNobody) {
    if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
    if (::chdir(workDir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(MOXTRU_BINARY));
    for (const auto& word : arguments) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    ::execve(MOXTRU_BINARY, argv.data(), envp.data());
    ::_exit(127);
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

} // namespace

Sandbox::Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "moxtru-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Root = pattern;
    fs::permissions(Root, fs::perms::all); // an unprivileged run must reach it
}

Sandbox::~Sandbox() {
    std::error_code ignored;
    for (auto& entry : fs::recursive_directory_iterator(Root, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(Root, ignored);
}

std::string Sandbox::PathOf(std::string_view name) const {
    return (Root / name).string();
}

void Sandbox::Write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(Root / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + std::string(name));
}

std::string Sandbox::Read(std::string_view name) const {
    std::ifstream in(Root / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Sandbox::Exists(std::string_view name) const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(Root / name, ignored));
}

std::vector<std::string> Sandbox::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(Root))
        names.push_back(fs::relative(entry.path(), Root).string());
    std::sort(names.begin(), names.end());
    return names;
}

Outcome RunMoxtru(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                  const RunOptions& options) {
    const fs::path workDir =
        options.WorkDir.empty() ? sandbox.Dir() : sandbox.Dir() / options.WorkDir;
    const std::vector<std::string> environment = ChildEnvironment(options);
    Outcome outcome;
    const auto started = std::chrono::steady_clock::now();
    int waitStatus = 0;
    pid_t child;
    if (options.OnTerminal) {
        int terminal = -1;
        child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        if (child == 0) BecomeProgram(workDir, arguments, environment, options.AsNobody);
        char chunk[4096];
        for (ssize_t got; (got = ::read(terminal, chunk, sizeof chunk)) > 0;)
            outcome.Out.append(chunk, static_cast<std::size_t>(got));
        ::close(terminal);
        ::waitpid(child, &waitStatus, 0);
    } else {
        const int out = ::memfd_create("stdout", 0);
        const int err = ::memfd_create("stderr", 0);
        child = ::fork();
        if (child == 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            const int nothing = ::open("/dev/null", O_RDONLY);
            ::dup2(nothing, STDIN_FILENO);
            BecomeProgram(workDir, arguments, environment, options.AsNobody);
        }
        ::waitpid(child, &waitStatus, 0);
        outcome.Out = Drain(out);
        outcome.Err = Drain(err);
    }
    outcome.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RemoveFaketimeLeftovers(child);
    outcome.Status = StatusOf(waitStatus);
    return outcome;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
}

std::string ScreenLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\n";
    return bytes;
}

} // namespace testing_support
