# Time against log size, from bench/run's medians: one line a size, the
# size in bytes, then moxtru's search, cat, grep and ripgrep on the same
# log, moxtru's report and the mawk script's, and the two floors: the log
# mapped and each byte loaded once, and the report's 128-byte writes.
#   gnuplot -e "figures='figures.dat'; output='plot.svg'; machine='...'" plot.gp
set terminal svg size 720,520 dynamic font "sans,13" background "white"
set output output
set logscale xy
set xlabel "log size"
set ylabel "seconds (median)"
set xtics ("1 MiB" 1048576, "64 MiB" 67108864, "1 GiB" 1073741824)
# The axis ends at the smallest and the largest log measured.
set autoscale xfix
set offsets graph 0.03, graph 0.03, 0, 0
set format y "%g"
set key below horizontal maxcols 2 width -4
set grid
set title "Wanted day last (search) and in the middle (report); ".machine
plot figures using 1:2 with linespoints lw 2 title "moxtru, search", \
     ''      using 1:3 with linespoints title "cat", \
     ''      using 1:4 with linespoints title "grep -m1", \
     ''      using 1:5 with linespoints title "rg -m1 -N", \
     ''      using 1:6 with linespoints lw 2 title "moxtru, report", \
     ''      using 1:7 with linespoints title "mawk script, report", \
     ''      using 1:8 with linespoints dt 2 title "floor: log mapped, each byte loaded once", \
     ''      using 1:9 with linespoints dt 2 title "floor: the report's 128-byte writes"
