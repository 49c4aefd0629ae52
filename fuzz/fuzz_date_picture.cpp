// Date pictures of any bytes with any serial and any day, month and year:
// the result keeps the picture's length (cut to 40), and every character
// that is no picture letter stays where it was.
#include "calendar/calendar.h"
#include "casefold/casefold.h"

#include <cstdlib>
#include <cstring>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsPictureLetter(std::uint8_t ch) {
    const std::uint8_t upper = FoldUpper(ch);
    return upper == 'M' || upper == 'D' || upper == 'Y' || upper == 'N' || upper == 'W';
}

void CheckShape(const Picture& picture, const Picture& result) {
    Require(result.Size() == picture.Size());
    for (std::size_t at = 1; at <= picture.Size(); ++at)
        if (!IsPictureLetter(picture.At(at))) Require(result.At(at) == picture.At(at));
}

std::int16_t Int16(const std::uint8_t* at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | at[1] << 8));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    // Byte 0 picks the case map; a country map is asked for every code.
    const CaseMapRoutine countryMap = [](std::uint8_t ch) {
        return static_cast<std::uint8_t>(ch ^ 0x55);
    };
    StartCaseFolding(data[0] & 1 ? nullptr : countryMap);
    const auto serial = static_cast<DaySerial>(data[1] | data[2] << 8);
    const std::int16_t day = Int16(data + 3), month = Int16(data + 5), year = Int16(data + 7);
    const Picture picture(std::string_view(reinterpret_cast<const char*>(data + 9), size - 9));

    const Picture byDate = RenderDate(picture, serial);
    CheckShape(picture, byDate);
    CheckShape(picture, RenderDMY(picture, day, month, year));
    if (serial != BadDate) {
        const CalendarDate date = UnpackDate(serial);
        Require(byDate == RenderDMY(picture, date.Day, date.Month, date.Year));
    }
    return 0;
}
