# An image plot: gnuplot writes the pixels as image data.
set title "Heat map"
set view map
unset key
plot '-' matrix with image
0 1 2 3 4 5 6 7
1 2 3 4 5 6 7 8
2 3 4 5 6 7 8 9
3 4 5 6 7 8 9 8
4 5 6 7 8 9 8 7
5 6 7 8 9 8 7 6
e
