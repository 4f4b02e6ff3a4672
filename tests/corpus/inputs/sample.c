/* A small C program for the pretty printers: comments, strings, escapes. */
#include <stdio.h>

// Prints a table of squares; 100% of them (a "percent" test).
static const char *title = "Squares (n, n*n) \\ done\n";

int main(void) {
	printf("%s", title);
	for (int n = 1; n <= 10; ++n)
		printf("%3d %5d\t(%s)\n", n, n * n, n % 2 ? "odd" : "even");
	return 0; /* ) unbalanced ( in a comment */
}
