// The program of each layer_check target: it links one layer's objects with
// the layers below them, and succeeds only when nothing reaches above.
int main() { return 0; }
