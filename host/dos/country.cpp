// The country case map: DOS's country information (38h) gives the far
// address of the country's upper-case routine; the near routine the case
// walk of 128..165 reaches it through CallCountryCaseMap.
#include "host/dos/internal.h"

extern "C" {
std::uint16_t CountryCaseMapAddress[2] = {0, 0};
}

// The country's routine is DOS's own code, which may change any register:
// all are kept around the far call, as the interrupt calls keep them.
asm(R"(
    .text
    .globl CallCountryCaseMap
CallCountryCaseMap:
    pushal
    pushw %ds
    pushw %es
    movb 40(%esp), %al
    lcallw *CountryCaseMapAddress
    movzwl %sp, %esp
    popw %es
    popw %ds
    movb %al, 28(%esp)
    popal
    movzbl %al, %eax
    cld
    retl
)");

namespace host {

// Whether DOS names a routine for the current country; its address is kept
// for CallCountryCaseMap.
bool OffersCountryMap() {
    // DOS 2's country information has no routine's address: the built-in
    // case map serves there.
    if (dos::DosVersion() < 0x0300) return false;
    dos::CountryInformation information = {};
    if (Calls.Country(information).Error != 0) return false;
    CountryCaseMapAddress[0] = static_cast<std::uint16_t>(information[18] | information[19] << 8);
    CountryCaseMapAddress[1] = static_cast<std::uint16_t>(information[20] | information[21] << 8);
    return CountryCaseMapAddress[0] != 0 || CountryCaseMapAddress[1] != 0;
}

// The routine's answer for ch, taken as it comes.
std::uint8_t SystemUpperCase(std::uint8_t ch) {
    return CallCountryCaseMap(ch);
}

} // namespace host
