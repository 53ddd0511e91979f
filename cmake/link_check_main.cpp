// The program of a library's link check: it links every object of one
// library with only the libraries below it, so that a call that runs up the
// graph stays undefined and the link fails.
int main() { return 0; }
