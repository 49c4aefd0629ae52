// What the process sets up before it opens anything: a critical-error
// handler that fails the operation, so a write-protected disk or an empty
// drive gives its error number instead of DOS's "Abort, Retry, Fail?".
// DOS puts the caller's handler back when the process ends.
#include "host/dos/dos.h"
#include "host/internal.h"

namespace host {

void StartProcess() {
    dos::Registers version;
    version.AX = 0x3000;
    DosInterrupt21(version);
    if ((version.AX & 0xFF) < 3) CriticalErrorAnswer = 0;
    dos::Registers call;
    call.AX = 0x2524; // set the vector of int 24h to DS:DX
    call.DX = dos::Offset(reinterpret_cast<const void*>(&FailCriticalError));
    DosInterrupt21(call);
}

} // namespace host
