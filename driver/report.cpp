// The report: a framed title, a credit line and the column headings, one
// coloured row per event, and a trailer. Display codes (a backslash and two
// letters) are written as plain characters for the host to show.
#include "driver/driver.h"
#include "driver/logreader.h"
#include "driver/scan.h"
#include "host/line_in_place.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace {

// Code page 437 frame and shading characters.
constexpr char TopLeft = '\xC9';
constexpr char Horizontal = '\xCD';
constexpr char TopRight = '\xBB';
constexpr char Vertical = '\xBA';
constexpr char BottomLeft = '\xC8';
constexpr char BottomRight = '\xBC';
constexpr char Shade = '\xB1';

template <char Ch, std::size_t Count> struct Run {
    static constexpr auto Chars = [] {
        std::array<char, Count> chars{};
        chars.fill(Ch);
        return chars;
    }();
    static constexpr std::string_view View{Chars.data(), Count};
};

constexpr std::string_view Blanks = Run<' ', 40>::View;
constexpr std::string_view Bar = Run<Horizontal, 40>::View;
constexpr std::string_view Shading = Run<Shade, 4>::View;
constexpr std::string_view One(const char& ch) {
    return {&ch, 1};
}

// A line of fixed texts, put together where the report's file holds it;
// every such line is far shorter than the room a line has there.
void WriteLine(RunState& run, std::initializer_list<std::string_view> pieces, Site site) {
    char* const line = host::LineSpace(run.ActivityReport);
    std::size_t length = 0;
    for (const std::string_view piece : pieces) {
        assert(piece.size() <= host::LineRoom - 2 - length);
        std::memcpy(line + length, piece.data(), piece.size());
        length += piece.size();
    }
    Check(run, host::EndLineOf(run.ActivityReport, length), site);
}

Site Following(Site first, unsigned line) {
    return static_cast<Site>(static_cast<std::uint32_t>(first) + line - 1);
}

constexpr std::string_view ColourCode(std::int16_t colourStep) {
    if (colourStep <= 3) return "\\lc ";
    if (colourStep <= 6) return "\\gr ";
    return "\\mg ";
}

// The colour codes of the steps 0 to 9, then the uploads' yellow; a step
// below 0 or above 9 has the colour of 0 or 9.
constexpr std::size_t UploadColour = 10;
constexpr auto Colours = [] {
    std::array<std::array<char, 4>, UploadColour + 1> codes{};
    for (std::size_t step = 0; step < UploadColour; ++step)
        for (std::size_t i = 0; i < 4; ++i)
            codes[step][i] = ColourCode(static_cast<std::int16_t>(step))[i];
    const std::string_view yellow = "\\ye ";
    for (std::size_t i = 0; i < 4; ++i) codes[UploadColour][i] = yellow[i];
    return codes;
}();
std::size_t ColourIndex(std::int16_t colourStep) {
    return static_cast<std::size_t>(std::clamp<std::int16_t>(colourStep, 0, 9));
}

// A row's fields, as they stand in its line. A row is only ever made from a
// line that reaches the caller, so every field before it is there in full.
struct RowFields {
    const char* Month;
    const char* Day;
    const char* Year;
    const char* Hour;
    const char* Minute;
    const char* File;     // 12 characters
    const char* Activity; // 3 characters
    const char* Caller;   // readable for CallerReach bytes, whatever its size
    std::size_t CallerSize;
};

RowFields FieldsOfLine(const char* line, std::size_t length) {
    using namespace log_column;
    return {.Month = line + Month,
            .Day = line + Day,
            .Year = line + Year,
            .Hour = line + Hour,
            .Minute = line + Minute,
            .File = line + File,
            .Activity = line + Activity,
            .Caller = line + Caller,
            .CallerSize = length - Caller};
}

// The part of a row after the caller: every field has its fixed width, so
// the pieces go in by copies whose sizes are known when compiling, over a
// pattern of 64 bytes whatever the tail's length. Each field's place is
// where the pattern holds its letters; an upload's pattern holds "U/L"
// already, where the activity goes.
constexpr std::string_view PlainTail = "  MM-DD-YY        hh:mm       ffffffffffff      aaa\\no";
constexpr std::string_view UploadTail =
    "  MM-DD-YY        hh:mm       ffffffffffff\\ye\\bi      U/L\\no";

// The places of the fields before the activity, alike in both patterns.
struct FieldPlaces {
    std::size_t Month, Day, Year, Hour, Minute, File;
    constexpr bool operator==(const FieldPlaces&) const = default;
};
constexpr FieldPlaces PlacesIn(std::string_view pattern) {
    return {pattern.find("MM"), pattern.find("DD"), pattern.find("YY"),
            pattern.find("hh"), pattern.find("mm"), pattern.find("ffffffffffff")};
}
constexpr FieldPlaces Places = PlacesIn(PlainTail);
static_assert(PlacesIn(UploadTail) == Places);
static_assert(Places.Month < Places.Day && Places.Day < Places.Year && Places.Year < Places.Hour &&
              Places.Hour < Places.Minute && Places.Minute < Places.File &&
              Places.File <= PlainTail.size() - 12); // find gives npos for letters not there

struct Tail {
    char Pattern[64];
    std::size_t Length;
    std::size_t ActivityAt;
};
constexpr Tail MakeTail(std::string_view pattern, std::string_view activity) {
    Tail tail{};
    for (std::size_t i = 0; i < pattern.size(); ++i) tail.Pattern[i] = pattern[i];
    tail.Length = pattern.size();
    tail.ActivityAt = pattern.find(activity);
    return tail;
}
constexpr Tail Tails[2] = {MakeTail(PlainTail, "aaa"), MakeTail(UploadTail, "U/L")};
static_assert(Tails[0].ActivityAt <= Tails[0].Length - 3 &&
              Tails[1].ActivityAt <= Tails[1].Length - 3);

[[gnu::always_inline]] inline std::size_t PutFixedTail(char* at, const RowFields& fields,
                                                       bool upload) {
    const Tail& tail = Tails[upload ? 1 : 0];
    std::memcpy(at, tail.Pattern, sizeof tail.Pattern);
    std::memcpy(at + Places.Month, fields.Month, 2);
    std::memcpy(at + Places.Day, fields.Day, 2);
    std::memcpy(at + Places.Year, fields.Year, 2);
    std::memcpy(at + Places.Hour, fields.Hour, 2);
    std::memcpy(at + Places.Minute, fields.Minute, 2);
    std::memcpy(at + Places.File, fields.File, 12);
    std::memcpy(at + tail.ActivityAt, fields.Activity, 3);
    return tail.Length;
}

// The caller, filled out with blanks to its column's width, in 16-byte
// moves, four of them whatever its size, more for a longer one: what is
// moved past the caller is covered by the blanks and the tail that follow.
// Gives the width written.
constexpr std::size_t Move = 16;
constexpr std::size_t CallerMoves = 4;
constexpr std::size_t LongestCaller = MaxTextLength - log_column::Caller;
constexpr std::size_t CallerReach = (LongestCaller + Move - 1) / Move * Move;
static_assert(CallerWidth <= 2 * Move);

[[gnu::always_inline]] inline std::size_t PutCaller(char* at, const char* from, std::size_t size) {
    for (std::size_t done = 0; done < CallerMoves * Move; done += Move)
        std::memcpy(at + done, from + done, Move);
    for (std::size_t done = CallerMoves * Move; done < size; done += Move)
        std::memcpy(at + done, from + done, Move);
    std::memcpy(at + size, Blanks.data(), 2 * Move);
    return size > CallerWidth ? size : CallerWidth;
}

// A line with no caller, only blanks where it would stand, is no event
// worth a row.
bool HasCaller(std::string_view caller) {
    // Nearly every caller begins with a letter: that is looked at first, as
    // a caller's length follows no pattern.
    if (!caller.empty() && caller.front() != ' ') return true;
    return caller.size() > CallerWidth || caller.find_first_not_of(' ') != std::string_view::npos;
}

// The longest row, and all that its moves reach, fits the room for a line
// that the report's file has, with the line end.
static_assert(4 + CallerReach <= host::LineRoom && 4 + LongestCaller + 2 * Move <= host::LineRoom &&
              4 + LongestCaller + sizeof Tails[0].Pattern + 2 <= host::LineRoom);

// Put together where the report's file holds it, so that each piece of the
// row is copied once, into the bytes that go to the system.
[[gnu::always_inline]] inline void PutEventRow(RunState& run, const RowFields& fields) {
    // Uploads stand out in yellow and leave the colour cycle where it was.
    // The colour comes from a table rather than from branches on the
    // activity, which changes from row to row with no pattern to predict.
    const bool upload = std::string_view(fields.Activity, 3) == "U/L";
    const std::int16_t step = run.ColourStep;
    char* row = host::LineSpace(run.ActivityReport);
    std::memcpy(row, Colours[upload ? UploadColour : ColourIndex(step)].data(), 4);
    const std::size_t caller = PutCaller(row + 4, fields.Caller, fields.CallerSize);
    const std::size_t length = 4 + caller + PutFixedTail(row + 4 + caller, fields, upload);
    Check(run, host::EndLineOf(run.ActivityReport, length), Site::WriteEventRow);
    run.ColourStep = upload ? step : static_cast<std::int16_t>(step % 9 + 1);
}

// The row of a line, when the line reaches the caller and has one. The
// line's bytes must be readable for CallerReach bytes past the caller's
// start, whatever the line's length. Tells whether it wrote one.
[[gnu::always_inline]] inline bool WriteRowOf(RunState& run, const char* line, std::size_t length) {
    if (length <= log_column::Caller) return false;
    const RowFields fields = FieldsOfLine(line, length);
    if (!HasCaller({fields.Caller, fields.CallerSize})) return false;
    PutEventRow(run, fields);
    return true;
}

// Rows made straight from the log's buffer for as long as the reader can
// take its lines in place: each row is put together from its line's own
// bytes. The reader leaves any other line to ReadLogLine. Out of line, so
// that the loop has the registers to itself: it is entered once for each
// line left to ReadLogLine, mostly once a buffer, and then runs every row.
static_assert(LineWindow >= log_column::Caller + CallerReach);

[[gnu::noinline]] void WriteRowsInPlace(RunState& run) {
    TakeLinesInPlace(run.Reader, [&run](std::string_view line) {
        if (WriteRowOf(run, line.data(), line.size())) ++run.RowsFromBuffer;
    });
}

const char* ReportName(const RunState& run) {
    return host::ArgumentWord(run.Args, 2).data();
}

} // namespace

void OpenReport(RunState& run) {
    // Opened once and written through that handle: an earlier report is
    // replaced whole at the close or, where it cannot be, emptied first,
    // never extended; a pipe or a console named as the report gets the
    // whole of it from its one open.
    Check(run, host::CreateText(run.ActivityReport, ReportName(run), run.ActivityLog),
          Site::CreateReport);
}

void WriteHeaderBlock(RunState& run, const BoundedString<8>& date) {
    const Site line1 = Site::WriteHeaderLine1;
    WriteLine(run, {}, line1);
    WriteLine(run, {Blanks.substr(0, 16), "\\ye  ", One(TopLeft), Bar, One(TopRight)},
              Following(line1, 2));
    WriteLine(run,
              {Blanks.substr(0, 18), One(Vertical), "\\lg ", Shading, "\\wh FILE ACTIVITY SINCE ",
               date.View(), "\\lg ", Shading, "\\ye ", One(Vertical)},
              Following(line1, 3));
    WriteLine(run, {Blanks.substr(0, 18), One(BottomLeft), Bar, One(BottomRight), "\\no"},
              Following(line1, 4));
    WriteLine(run, {Blanks.substr(0, 17), "\\br Created by ", ProgramName, " from Dremmoth"},
              Following(line1, 5));
    WriteLine(run, {}, Following(line1, 6));
    WriteLine(run,
              {"\\wh    Caller               Date          Time         Filename       "
               "Activity\\no "},
              Following(line1, 7));
}

bool WriteEventRow(RunState& run, std::string_view line) {
    // The line copied where the caller's moves can read their whole reach.
    char reach[log_column::Caller + CallerReach] = {};
    const std::size_t length = std::min(line.size(), MaxTextLength);
    std::memcpy(reach, line.data(), length);
    return WriteRowOf(run, reach, length);
}

void WriteReportRows(RunState& run) {
    do {
        if (!run.HeaderWritten) {
            run.HeaderWritten = true;
            WriteHeaderBlock(run, ParseActivityLine(run.CurrentLine).RowDate);
        }
        if (WriteEventRow(run, run.CurrentLine.View())) ++run.RowsFromLines;
        WriteRowsInPlace(run);
        ReadLogLine(run);
    } while (!run.CurrentLine.Empty());
}

void FinishReport(RunState& run) {
    const Site line1 = Site::WriteTrailerLine1;
    WriteLine(run, {}, line1);
    WriteLine(run, {"\\br", Blanks.substr(0, 17), "Created by ", ProgramName, " from Dremmoth"},
              Following(line1, 2));
    WriteLine(run, {"\\br", Blanks.substr(0, 14), NoticeText, "\\no"}, Following(line1, 3));
    WriteLine(run, {}, Following(line1, 4));
    Check(run, host::CloseText(run.ActivityReport), Site::CloseReport);
    Check(run, host::CloseText(run.ActivityLog), Site::CloseLog);
    run.Host->WriteScreenLine({ProgramName, " by Dremmoth is now finished!"});
    run.Host->WriteScreenLine({NoticeText});
}
