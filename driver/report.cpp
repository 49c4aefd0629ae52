// The report: a framed title, a credit line and the column headings, one
// coloured row per event, and a trailer. Display codes (a backslash and two
// letters) are written as plain characters for the host to show.
#include "driver/driver.h"

#include <algorithm>
#include <array>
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

// A line put together in place, so that it reaches the file in one piece;
// a row is at most 319 characters.
class LineText {
  public:
    LineText(std::initializer_list<std::string_view> pieces) {
        for (const std::string_view piece : pieces) {
            const std::size_t taken = std::min(piece.size(), sizeof Chars - Length);
            std::memcpy(Chars + Length, piece.data(), taken);
            Length += taken;
        }
    }
    [[nodiscard]] std::string_view View() const { return {Chars, Length}; }

  private:
    char Chars[384];
    std::size_t Length = 0;
};

void WriteLine(RunState& run, std::initializer_list<std::string_view> pieces, Site site) {
    host::WriteText(run.ActivityReport, LineText(pieces).View());
    Check(run, host::EndLine(run.ActivityReport), site);
}

Site Following(Site first, unsigned line) {
    return static_cast<Site>(static_cast<std::uint32_t>(first) + line - 1);
}

std::string_view ColourCode(std::int16_t colourStep) {
    if (colourStep <= 3) return "\\lc ";
    if (colourStep <= 6) return "\\gr ";
    return "\\mg ";
}

// The part of a row after the caller: every field has its fixed width, as
// it does in every record cut from a line that reaches the caller's column,
// so the pieces go in by copies whose sizes are known when compiling.
std::size_t PutFixedTail(char* at, const ActivityRecord& record, bool upload) {
    constexpr std::string_view Ordinary = "  dd-mm-yy        hh:mm       ffffffffffff      aaa\\no";
    constexpr std::string_view Upload =
        "  dd-mm-yy        hh:mm       ffffffffffff\\ye\\bi      U/L\\no";
    const std::string_view tail = upload ? Upload : Ordinary;
    std::memcpy(at, tail.data(), tail.size());
    std::memcpy(at + 2, record.RowDate.Data(), 8);
    std::memcpy(at + 18, record.RowTime.Data(), 5);
    std::memcpy(at + 30, record.RowFile.Data(), 12);
    if (!upload) std::memcpy(at + 48, record.Activity.Data(), 3);
    return tail.size();
}

// The caller, filled out with blanks to its column's width, in 16-byte
// moves: the last one ends at the caller's end, and a caller shorter than
// that is read from the room of its own text; the blanks then cover what
// was moved past it. Gives the width written.
constexpr std::size_t Move = 16;
static_assert(Text::Capacity >= Move && CallerWidth >= Move);

std::size_t PutCaller(char* at, const Text& caller) {
    const std::size_t size = caller.Size();
    const char* from = caller.Data();
    if (size <= Move) {
        std::memcpy(at, from, Move);
    } else {
        for (std::size_t done = 0; done < size - Move; done += Move)
            std::memcpy(at + done, from + done, Move);
        std::memcpy(at + size - Move, from + size - Move, Move);
    }
    if (size >= CallerWidth) return size;
    std::memcpy(at + size, Blanks.data(), CallerWidth);
    return CallerWidth;
}

// A line with no caller, only blanks where it would stand, is no event
// worth a row.
bool HasCaller(const Text& caller) {
    return caller.Size() > CallerWidth ||
           caller.View().find_first_not_of(' ') != std::string_view::npos;
}

// Built in place in the rows' loop: a call fewer between the loop and each
// hand-over to the system, whose return is mispredicted every time.
[[gnu::always_inline]] inline void PutEventRow(RunState& run, const ActivityRecord& record) {
    // Uploads stand out in yellow and leave the colour cycle where it was.
    const bool upload = record.Activity == std::string_view("U/L");
    const std::string_view colour = upload ? "\\ye " : ColourCode(run.ColourStep);
    // The colour, the caller with the blanks it is filled out with, and the tail.
    char row[4 + MaxTextLength + CallerWidth + 64];
    std::memcpy(row, colour.data(), 4);
    const std::size_t caller = PutCaller(row + 4, record.Caller);
    const std::size_t length = 4 + caller + PutFixedTail(row + 4 + caller, record, upload);
    host::WriteText(run.ActivityReport, {row, length});
    Check(run, host::EndLine(run.ActivityReport), Site::WriteEventRow);
    if (!upload) run.ColourStep = static_cast<std::int16_t>(run.ColourStep % 9 + 1);
}

const char* ReportName(const RunState& run) {
    return host::ArgumentWord(run.Args, 2).data();
}

} // namespace

void OpenReport(RunState& run) {
    // Opened once and written through that handle: an earlier report of the
    // same name is emptied first, never extended, and a pipe or a console
    // named as the report gets the whole of it from its one open.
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

void WriteEventRow(RunState& run, const ActivityRecord& record) {
    PutEventRow(run, record);
}

void WriteReportRows(RunState& run) {
    do {
        const ActivityRecord record = ParseActivityLine(run.CurrentLine);
        if (!run.HeaderWritten) {
            run.HeaderWritten = true;
            WriteHeaderBlock(run, record.RowDate);
        }
        if (HasCaller(record.Caller)) PutEventRow(run, record);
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
