// A fresh temporary directory for a test's files, and the texts the
// program writes, line by line.
#include "tests/support/sandbox.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace testing_support {

Sandbox::Sandbox() {
    // A fresh directory of its own: create_directory fails on one that exists.
    std::random_device seed;
    // A false result means the name is taken, so another number is drawn; other failures, such as
    // a missing temporary directory, throw and so end the loop.
    for (;;) {
        Root = fs::temp_directory_path() / ("moxtru-test-" + std::to_string(seed()));
        if (fs::create_directory(Root)) break;
    }
    fs::permissions(Root, fs::perms::all); // an unprivileged run must reach it
}

Sandbox::~Sandbox() {
    std::error_code ignored;
    // The walk enters a directory only when the loop advances, after its owner's rights are
    // restored, so one that a test had locked can still be listed and emptied.
    for (auto& entry : fs::recursive_directory_iterator(Root, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(Root, ignored);
}

std::string Sandbox::PathOf(std::string_view name) const {
    return (Root / name).string();
}

void Sandbox::Write(std::string_view name, std::string_view bytes) const {
    // Binary mode adds no CR to a line feed on Windows; earlier contents are replaced.
    std::ofstream out(Root / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + std::string(name));
}

// A file that cannot be opened reads as an empty text, the same as an empty file; Exists tells the
// two apart.
std::string Sandbox::Read(std::string_view name) const {
    std::ifstream in(Root / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Sandbox::Exists(std::string_view name) const {
    std::error_code ignored;
    // The link itself is looked at, so a link with no target still counts as existing.
    return fs::exists(fs::symlink_status(Root / name, ignored));
}

std::vector<std::string> Sandbox::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(Root))
        names.push_back(fs::relative(entry.path(), Root).string());
    // Directories come in no fixed order, so only a sorted list can be compared whole.
    std::sort(names.begin(), names.end());
    return names;
}

// The ending is CR LF on every platform, unlike ScreenLines; no lines give no bytes.
std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
}

std::string ScreenLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + LineEnd;
    return bytes;
}

std::string OutputLine(const std::string& line) {
    return line + LineEnd;
}

} // namespace testing_support
