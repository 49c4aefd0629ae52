// Date pictures are rendered in place: each field overwrites the run of its
// letter, one character for one character, so the result always has the
// length of the picture.
#include "calendar/calendar.h"
#include "casefold/casefold.h"

const std::array<std::string_view, 12> MonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

const std::array<std::string_view, 7> DayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

namespace {
constexpr std::size_t FieldWidth = Picture::Capacity;

bool IsLetter(const Picture& work, std::size_t position, std::uint8_t upper) {
    return FoldUpper(work.At(position)) == upper;
}

// First position of ch in work, or 0.
std::size_t Find(const Picture& work, std::uint8_t ch) {
    for (std::size_t position = 1; position <= work.Size(); ++position)
        if (work.At(position) == ch) return position;
    return 0;
}

// A number right-aligned in the whole width, blank on the left, so that the
// writing can run on over every letter next to the run.
Picture NumberField(std::int16_t value) {
    char digits[8];
    std::size_t count = 0;
    int magnitude = value < 0 ? -value : value;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[count++] = '-';
    Picture field;
    for (std::size_t i = count; i < FieldWidth; ++i) field.Append(' ');
    while (count != 0) field.Append(digits[--count]);
    return field;
}

// A name cut or padded with blanks to the width of its run.
Picture NameField(std::string_view name, std::size_t width) {
    Picture field(name.substr(0, std::min(name.size(), width)));
    while (field.Size() < width) field.Append(' ');
    return field;
}

Picture FieldText(char letter, std::int16_t value, std::size_t width) {
    if (letter == 'n')
        return NameField(value >= 1 && value <= 12 ? MonthNames[static_cast<std::size_t>(value - 1)]
                                                   : std::string_view{},
                         width);
    if (letter == 'w')
        return NameField(value >= 0 && value <= 6 ? DayNames[static_cast<std::size_t>(value)]
                                                  : std::string_view{},
                         width);
    return NumberField(value);
}

void RenderField(Picture& work, char letter, std::int16_t value) {
    const auto lower = static_cast<std::uint8_t>(letter);
    const std::uint8_t upper = FoldUpper(lower);
    // The run starts at the exact letter, the lower-case one winning, and
    // goes on over every following character that folds to it.
    std::size_t start = Find(work, lower);
    if (start == 0) start = Find(work, upper);
    if (start == 0) return;
    std::size_t end = start;
    while (end < work.Size() && IsLetter(work, end + 1, upper)) ++end;

    const Picture field = FieldText(letter, value, end - start + 1);
    const bool isName = letter == 'n' || letter == 'w';
    // Right to left: digits keep their rightmost places, and each picture
    // character picks its own fill (zero under a small letter, blank under a
    // capital) or its own case for names.
    std::size_t position = end;
    std::size_t index = field.Size();
    while (position >= 1 && index >= 1 && IsLetter(work, position, upper)) {
        const std::uint8_t pictureChar = work.At(position);
        std::uint8_t ch = field.At(index);
        if (isName) {
            if (pictureChar == 'N' || pictureChar == 'W') ch = FoldUpper(ch);
        } else if (pictureChar >= 'a' && ch == ' ') {
            ch = '0';
        }
        work.SetAt(position, ch);
        --position;
        --index;
    }
}

void ReplaceLetter(Picture& work, char letter, char fill) {
    const auto exact = static_cast<std::uint8_t>(letter);
    const std::uint8_t upper = FoldUpper(exact);
    if (Find(work, exact) == 0 && Find(work, upper) == 0) return;
    for (std::size_t position = 1; position <= work.Size(); ++position)
        if (IsLetter(work, position, upper)) work.SetAt(position, static_cast<std::uint8_t>(fill));
}
} // namespace

Picture RenderDate(const Picture& picture, DaySerial serial) {
    if (serial != BadDate) {
        const CalendarDate date = UnpackDate(serial);
        return RenderDMY(picture, date.Day, date.Month, date.Year);
    }
    Picture work = picture;
    for (const char letter : {'m', 'n', 'd', 'y', 'w'}) ReplaceLetter(work, letter, ' ');
    ReplaceLetter(work, '/', DateSlash);
    return work;
}

Picture RenderDMY(const Picture& picture, std::int16_t day, std::int16_t month, std::int16_t year) {
    Picture work = picture;
    year = ExpandYear(year);
    const Weekday weekday = WeekdayOfDMY(day, month, year);
    RenderField(work, 'm', month);
    RenderField(work, 'd', day);
    RenderField(work, 'y', year);
    RenderField(work, 'n', month);
    RenderField(work, 'w', static_cast<std::int16_t>(weekday));
    ReplaceLetter(work, '/', DateSlash);
    return work;
}
