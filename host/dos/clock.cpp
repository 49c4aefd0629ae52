#include "host/dos/internal.h"

namespace host {

SystemDate LocalToday() {
    dos::Registers call;
    call.AX = 0x2A00;
    DosInterrupt21(call);
    return {call.CX, call.DX >> 8, call.DX & 0xFF};
}

} // namespace host
