# A line plot with a legend and a filled curve.
set title "Squares and roots (0% to 100%)"
set xlabel "x"
set ylabel "f(x)"
set key left top
set samples 50
plot [0:10] x**2 title "x^2" with lines, 10*sqrt(x) title "10 sqrt(x)" with linespoints, 5*sin(x)+20 with filledcurves y1=15 title "fill"
