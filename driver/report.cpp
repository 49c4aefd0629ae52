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

// The part of a row after the caller, when every field has its fixed width,
// as it does in every row written: filled by copies whose sizes are known
// when compiling, so no call is made for any piece.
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

bool HasFixedWidths(const ActivityRecord& record) {
    return record.RowDate.Size() == 8 && record.RowTime.Size() == 5 &&
           record.RowFile.Size() == 12 && record.Activity.Size() == 3;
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
    // Uploads stand out in yellow and leave the colour cycle where it was.
    const bool upload = record.Activity == std::string_view("U/L");
    const std::string_view colour = upload ? "\\ye " : ColourCode(run.ColourStep);
    if (HasFixedWidths(record)) { // every row of a log line, which has all its columns
        char row[4 + MaxTextLength + 64];
        std::memcpy(row, colour.data(), 4);
        std::memcpy(row + 4, record.Caller.Data(), record.Caller.Size());
        const std::size_t length =
            4 + record.Caller.Size() + PutFixedTail(row + 4 + record.Caller.Size(), record, upload);
        host::WriteText(run.ActivityReport, {row, length});
        Check(run, host::EndLine(run.ActivityReport), Site::WriteEventRow);
    } else {
        WriteLine(run,
                  {colour, record.Caller.View(), "  ", record.RowDate.View(), Blanks.substr(0, 8),
                   record.RowTime.View(), Blanks.substr(0, 7), record.RowFile.View(),
                   upload ? "\\ye\\bi      " : Blanks.substr(0, 6),
                   upload ? "U/L" : record.Activity.View(), "\\no"},
                  Site::WriteEventRow);
    }
    if (!upload) run.ColourStep = static_cast<std::int16_t>(run.ColourStep % 9 + 1);
}

void WriteReportRows(RunState& run) {
    const Text blankCaller(Blanks.substr(0, CallerWidth));
    do {
        ActivityRecord record = ParseActivityLine(run.CurrentLine);
        if (record.Caller.Size() < CallerWidth)
            record.Caller.Append(Blanks.substr(0, CallerWidth - record.Caller.Size()));
        if (!run.HeaderWritten) {
            run.HeaderWritten = true;
            WriteHeaderBlock(run, record.RowDate);
        }
        // A line with no caller is no event worth a row.
        if (!(record.Caller == blankCaller)) WriteEventRow(run, record);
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
