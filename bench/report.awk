# The report written the way an operator would script it, for comparison:
#   LC_ALL=C mawk -v key=YYMMDD -f report.awk LOG > REPORT
# It assumes what the benchmark's logs hold: CR LF line ends, no byte 26,
# no line over 255 characters.
BEGIN {
    ORS = "\r\n"; step = 1
    bar = ""; for (i = 0; i < 40; i++) bar = bar "\315"
    blank20 = sprintf("%20s", "")
}
{ sub(/\r$/, "") }
!started { if (substr($0, 1, 6) != key) next; started = 1 }
$0 == "" { exit }
{
    caller = substr($0, 30)
    if (length(caller) < 20) caller = sprintf("%-20s", caller)
    date = substr($0, 3, 2) "-" substr($0, 5, 2) "-" substr($0, 1, 2)
    if (!header) {
        header = 1
        print ""
        print "                \\ye  \311" bar "\273"
        print "                  \272\\lg \261\261\261\261\\wh FILE ACTIVITY SINCE " date "\\lg \261\261\261\261\\ye \272"
        print "                  \310" bar "\274\\no"
        print "                 \\br Created by MOXTRU V1.2b from Dremmoth"
        print ""
        print "\\wh    Caller               Date          Time         Filename       Activity\\no "
    }
    if (caller == blank20) next
    time = substr($0, 8, 2) ":" substr($0, 10, 2)
    activity = substr($0, 13, 3)
    if (activity == "U/L") {
        print "\\ye " caller "  " date "        " time "       " substr($0, 17, 12) "\\ye\\bi      U/L\\no"
    } else {
        colour = step <= 3 ? "\\lc " : step <= 6 ? "\\gr " : "\\mg "
        print colour caller "  " date "        " time "       " substr($0, 17, 12) "      " activity "\\no"
        step = step == 9 ? 1 : step + 1
    }
}
END {
    if (header) {
        print ""
        print "\\br                 Created by MOXTRU V1.2b from Dremmoth"
        print "\\br              Uploads are shown in yellow - thank you for sharing your files!\\no"
        print ""
    }
}
