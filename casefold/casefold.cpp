#include "casefold/casefold.h"

#include <cstring>

// Small letters with a capital of their own in the code page map to it; the
// other accented small letters map to the plain ASCII capital (é to E).
const HighMap HighUpperMap = {
    128, 154, 69, 65, 142, 65, 143, 128, 69,  69,  69,  73,  73,  73, 142, 143, 144, 146, 146,
    79,  153, 79, 85, 85,  89, 153, 154, 155, 156, 157, 158, 159, 65, 73,  79,  85,  165, 165,
};

// Only the code page's own capitals have a lower case here.
const HighMap HighLowerMap = {
    135, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 132, 134, 130, 145, 145,
    147, 148, 149, 150, 151, 152, 148, 129, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 164,
};

HighMap ActiveUpperMap = {};

void StartCaseFolding(CaseMapRoutine osCaseMap) {
    ActiveUpperMap = HighUpperMap;
    if (osCaseMap == nullptr) return;
    // The answers are taken as they come: the country decides.
    for (unsigned code = FirstHighCode; code <= LastHighCode; ++code)
        ActiveUpperMap[code - FirstHighCode] = osCaseMap(static_cast<std::uint8_t>(code));
}

std::uint8_t FoldUpper(std::uint8_t ch) {
    if (ch >= 'a' && ch <= 'z') return static_cast<std::uint8_t>(ch - 32);
    if (ch >= FirstHighCode && ch <= LastHighCode) return ActiveUpperMap[ch - FirstHighCode];
    return ch;
}

std::uint8_t FoldLower(std::uint8_t ch) {
    if (ch >= 'A' && ch <= 'Z') return static_cast<std::uint8_t>(ch + 32);
    if (ch >= FirstHighCode && ch <= LastHighCode) return HighLowerMap[ch - FirstHighCode];
    return ch;
}

namespace {
template <std::uint8_t (*Fold)(std::uint8_t)> Text FoldText(const Text& text) {
    Text folded = text;
    for (std::size_t position = 1; position <= folded.Size(); ++position)
        folded.SetAt(position, Fold(folded.At(position)));
    return folded;
}
} // namespace

Text FoldUpperText(const Text& text) {
    return FoldText<FoldUpper>(text);
}
Text FoldLowerText(const Text& text) {
    return FoldText<FoldLower>(text);
}

void MoveBlock(const void* source, void* destination, std::uint16_t count) {
    // memmove copies downward when the destination lies above the source.
    if (count != 0) std::memmove(destination, source, count);
}
