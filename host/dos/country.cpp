// The country case map: DOS's country information (38h) gives the far
// address of the country's upper-case routine; the near routine the case
// folding calls reaches it through CallCountryCaseMap.
#include "host/dos/dos.h"
#include "host/internal.h"

namespace host {
namespace {

// Whether DOS names a routine for the current country; its address is kept
// for CallCountryCaseMap.
bool OffersCountryMap() {
    std::uint8_t information[34] = {};
    dos::Registers call;
    call.AX = 0x3800; // the current country
    call.DX = dos::Offset(information);
    DosInterrupt21(call);
    if (dos::Failed(call)) return false;
    CountryCaseMapAddress[0] = static_cast<std::uint16_t>(information[18] | information[19] << 8);
    CountryCaseMapAddress[1] = static_cast<std::uint16_t>(information[20] | information[21] << 8);
    return CountryCaseMapAddress[0] != 0 || CountryCaseMapAddress[1] != 0;
}

// The routine's answer for ch, taken as it comes.
std::uint8_t SystemUpperCase(std::uint8_t ch) {
    return CallCountryCaseMap(ch);
}

} // namespace

CaseMapRoutine CountryCaseMap() {
    return OffersCountryMap() ? SystemUpperCase : nullptr;
}

} // namespace host
