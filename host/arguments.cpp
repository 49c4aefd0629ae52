// The command line's words, the same on every host once they are UTF-8.
#include "host/host.h"

namespace host {

std::string_view ArgumentWord(const Arguments& arguments, int n) {
    if (n < 1 || n > arguments.Count || arguments.Words[n - 1] == nullptr) return {};
    return arguments.Words[n - 1];
}

} // namespace host
