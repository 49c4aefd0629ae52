#include "host/internal.h"

namespace host {

// The same table on every host: each system's files define the services.
const Services& SystemServices() {
    static const Services system = {StartProcess,   ClearScreen,     WriteScreenLine,
                                    Pause,          WriteOutputLine, LocalToday,
                                    CountryCaseMap, EndProcess,      RuntimeError};
    return system;
}

} // namespace host
