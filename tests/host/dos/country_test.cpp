// The country case map's call path: DOS's far routine is reached from the
// near routine the case folding calls. A fake far routine stands in for
// the country's, as DOSBox's answers every code with itself.
#include "casefold/casefold.h"
#include "host/dos/internal.h"
#include "host/internal.h"
#include "tests/host/dos/check.h"

extern "C" {
// What the fake was asked, in order, and how often.
std::uint8_t FakeCaseMapAsked[64];
std::uint16_t FakeCaseMapCalls;
void FakeCaseMap();
}

// A far routine as DOS's are: the code in AL, its upper case back in AL,
// the 16-bit registers kept. It makes é (130) its capital É (144) and
// every other code 1 more, and it leaves junk in every high half, as
// 16-bit code may.
asm(R"(
    .text
    .globl FakeCaseMap
FakeCaseMap:
    pushw %bx
    movw FakeCaseMapCalls, %bx
    andw $63, %bx
    movb %al, FakeCaseMapAsked(%bx)
    incw FakeCaseMapCalls
    popw %bx
    cmpb $130, %al
    jne 1f
    movb $144, %al
    jmp 2f
1:  incb %al
2:  rorl $16, %eax
    movw $0xDEAD, %ax
    rorl $16, %eax
    rorl $16, %ebx
    movw $0xBEEF, %bx
    rorl $16, %ebx
    rorl $16, %ecx
    movw $0xDEAD, %cx
    rorl $16, %ecx
    rorl $16, %edx
    movw $0xBEEF, %dx
    rorl $16, %edx
    rorl $16, %esi
    movw $0xDEAD, %si
    rorl $16, %esi
    rorl $16, %edi
    movw $0xBEEF, %di
    rorl $16, %edi
    rorl $16, %ebp
    movw $0xDEAD, %bp
    rorl $16, %ebp
    lretw
)");

namespace dos_tests {

void CountrySuite() {
    const CaseMapRoutine routine = host::CountryCaseMap();
    CHECK(routine != nullptr); // DOSBox has a routine
    if (routine == nullptr) return;

    // What this DOS's own routine gives, for the log of the run.
    int unchanged = 0;
    for (unsigned ch = FirstHighCode; ch <= LastHighCode; ++ch)
        unchanged += routine(static_cast<std::uint8_t>(ch)) == ch;
    Note("country case map: codes 128..165 this DOS answers with themselves: ",
         static_cast<std::uint32_t>(unchanged));

    CountryCaseMapAddress[0] = host::dos::Offset(reinterpret_cast<const void*>(&FakeCaseMap));
    std::uint16_t segment = 0;
    asm("movw %%cs, %0" : "=r"(segment));
    CountryCaseMapAddress[1] = segment;
    FakeCaseMapCalls = 0;
    StartCaseFolding(routine);

    CHECK_EQ(FakeCaseMapCalls, HighCodeCount);
    bool inOrder = true;
    for (std::size_t i = 0; i < HighCodeCount; ++i)
        inOrder = inOrder && FakeCaseMapAsked[i] == 128 + i;
    CHECK(inOrder);
    CHECK_EQ(FoldUpper(130), 144);
    CHECK_EQ(FoldUpper(129), 130);
    CHECK_EQ(FoldUpper(165), 166);
    CHECK_EQ(FoldUpper('a'), 'A');
    CHECK_EQ(FoldLower(144), 130); // lower case stays built in
    // Folding asks the routine no more.
    CHECK_EQ(FakeCaseMapCalls, HighCodeCount);
}

} // namespace dos_tests
