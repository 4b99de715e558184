# The growth plot: cost per file of the catalogue load and cost per entry of the browser's
# list, against the number of issues (150 records each). Flat lines mean the cost grows in
# proportion to the catalogue.
# Below them: the modelled start from a cover CD against the number of issues, and the cost of
# one indexed add against the records the table holds (adds: growth-add.tsv).
# Usage: gnuplot -e "data='growth.tsv'; adds='growth-add.tsv'; out='growth.svg'" growth.gp
set terminal svg size 960,900 dynamic font "DejaVu Sans,12" background rgb "white"
set output out
set multiplot layout 2,2
set logscale x
set xrange [70:14000]
set xtics ("100" 100, "1,000" 1000, "10,000" 10000)
set xlabel "issues of 150 records"
set grid ytics lc rgb "#dddddd"
set key below box
set logscale y
set title "Catalogue load, per file"
set ylabel "µs per file"
plot data using 1:6 with linespoints lw 2 pt 7 title "mdb-reader", \
     data using 1:5 with linespoints lw 2 pt 5 title "libmdb", \
     data using 1:2 with linespoints lw 3 pt 9 title "our DAO path", \
     data using 1:3 with linespoints lw 2 pt 11 title "our table scan", \
     data using 1:4 with linespoints lw 2 pt 13 title "page-read baseline"
unset logscale y
set yrange [0:*]
set title "Browser, per entry of the list"
set ylabel "ns per entry"
plot data using 1:7 with linespoints lw 2 pt 7 title "start-up to a filled list", \
     data using 1:8 with linespoints lw 3 pt 9 title "list all", \
     data using 1:9 with linespoints lw 2 pt 5 title "search \"a\""
set title "Start from a cover CD (modelled 48x drive)"
set ylabel "seconds to a filled list"
set logscale y
set yrange [0.1:*]
plot data using 1:10 with linespoints lw 3 pt 9 title "program and catalogue", \
     data using 1:11 with linespoints lw 2 pt 7 title "catalogue alone", \
     data using 1:12 with linespoints lw 3 pt 5 title "with the catalogue index", \
     data using 1:13 with linespoints lw 2 pt 13 title "its catalogue alone"
unset logscale y
set yrange [0:*]
set title "Indexed add, one change each (no syncs)"
set xlabel "records in the table"
set xrange [700:300000]
set xtics ("1,000" 1000, "20,000" 20000, "200,000" 200000)
set ylabel "µs per add"
plot adds using 1:2 with linespoints lw 3 pt 9 title "our engine"
unset multiplot
