// The read side of the search's floor: reads a file through a buffer of
// the log reader's size, as the search does, and looks at none of it.
//
//   readprobe FILE
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: readprobe FILE\n");
        return 2;
    }
    const int from = ::open(argv[1], O_RDONLY);
    if (from < 0) return 1;
    alignas(64) static char buffer[MOXTRU_LOG_BUFFER_SIZE];
    ssize_t got = 0;
    while ((got = ::read(from, buffer, sizeof buffer)) > 0) {}
    return got == 0 && ::close(from) == 0 ? 0 : 1;
}
