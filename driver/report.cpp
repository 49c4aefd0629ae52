// The report: a framed title, a credit line and the column headings, one
// coloured row per event, and a trailer. Display codes (a backslash and two
// letters) are written as plain characters for the host to show.
#include "driver/driver.h"

namespace {

// Code page 437 frame and shading characters.
constexpr char TopLeft = '\xC9';
constexpr char Horizontal = '\xCD';
constexpr char TopRight = '\xBB';
constexpr char Vertical = '\xBA';
constexpr char BottomLeft = '\xC8';
constexpr char BottomRight = '\xBC';
constexpr char Shade = '\xB1';

constexpr std::string_view Blanks = "                                        "; // 40

struct Repeat {
    char Ch;
    std::size_t Count;
};

// One line of a fixed layout, built in place; it is never longer than this.
class LayoutLine {
  public:
    LayoutLine& operator<<(std::string_view text) {
        for (const char ch : text) Put(ch);
        return *this;
    }
    LayoutLine& operator<<(char ch) {
        Put(ch);
        return *this;
    }
    LayoutLine& operator<<(Repeat repeat) {
        for (std::size_t i = 0; i < repeat.Count; ++i) Put(repeat.Ch);
        return *this;
    }
    [[nodiscard]] std::string_view View() const { return {Chars, Length}; }

  private:
    char Chars[96] = {};
    std::size_t Length = 0;
    void Put(char ch) {
        if (Length < sizeof Chars) Chars[Length++] = ch;
    }
};

void WriteLine(RunState& run, std::initializer_list<std::string_view> pieces, Site site) {
    for (const std::string_view piece : pieces) host::WriteText(run.ActivityReport, piece);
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

const char* ReportName(const RunState& run) {
    return host::ArgumentWord(run.Args, 2).data();
}

} // namespace

void OpenReport(RunState& run) {
    // Created anew, then reopened for appending: an earlier report of the
    // same name is replaced, never extended.
    Check(run, host::CreateText(run.ActivityReport, ReportName(run), run.ActivityLog),
          Site::CreateReport);
    Check(run, host::CloseText(run.ActivityReport), Site::CloseCreatedReport);
    Check(run, host::OpenForAppending(run.ActivityReport, ReportName(run)), Site::AppendReport);
}

void WriteHeaderBlock(RunState& run, const BoundedString<8>& date) {
    const Site line1 = Site::WriteHeaderLine1;
    WriteLine(run, {}, line1);
    WriteLine(run,
              {(LayoutLine() << Repeat{' ', 16} << "\\ye  " << TopLeft << Repeat{Horizontal, 40}
                             << TopRight)
                   .View()},
              Following(line1, 2));
    const LayoutLine shading = LayoutLine() << "\\lg " << Repeat{Shade, 4};
    WriteLine(run,
              {Blanks.substr(0, 18),
               {&Vertical, 1},
               shading.View(),
               "\\wh FILE ACTIVITY SINCE ",
               date.View(),
               shading.View(),
               "\\ye ",
               {&Vertical, 1}},
              Following(line1, 3));
    WriteLine(run,
              {(LayoutLine() << Repeat{' ', 18} << BottomLeft << Repeat{Horizontal, 40}
                             << BottomRight << "\\no")
                   .View()},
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
    WriteLine(run,
              {upload ? "\\ye " : ColourCode(run.ColourStep), record.Caller.View(), "  ",
               record.RowDate.View(), Blanks.substr(0, 8), record.RowTime.View(),
               Blanks.substr(0, 7), record.RowFile.View(),
               upload ? "\\ye\\bi      " : Blanks.substr(0, 6),
               upload ? "U/L" : record.Activity.View(), "\\no"},
              Site::WriteEventRow);
    if (!upload)
        run.ColourStep = static_cast<std::int16_t>(run.ColourStep == 9 ? 1 : run.ColourStep + 1);
}

void WriteReportRows(RunState& run) {
    const Text blankCaller(Blanks.substr(0, CallerWidth));
    do {
        ActivityRecord record = ParseActivityLine(run.CurrentLine);
        while (record.Caller.Size() < CallerWidth) record.Caller.Append(' ');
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
