// The floor under the report's cost: hands a file's bytes to the system in
// 128-byte writes, as the report's buffer does, to a new file beside the
// target, then makes it durable and renames it over the target, and does
// nothing else.
//
//   writeprobe FROM TO
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: writeprobe FROM TO\n");
        return 2;
    }
    const std::string beside = std::string(argv[2]) + ".probe.tmp";
    const int from = ::open(argv[1], O_RDONLY);
    const int to = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (from < 0 || to < 0) return 1;
    // A whole number of blocks: a regular file fills every read but the last.
    static char buffer[1024 * 128];
    for (ssize_t got; (got = ::read(from, buffer, sizeof buffer)) > 0;) {
        for (ssize_t done = 0; done < got; done += 128) {
            const auto block = static_cast<size_t>(got - done < 128 ? got - done : 128);
            if (::write(to, buffer + done, block) != static_cast<ssize_t>(block)) return 1;
        }
    }
    if (::fdatasync(to) != 0 || ::close(to) != 0) return 1;
    return ::rename(beside.c_str(), argv[2]) == 0 ? 0 : 1;
}
