// PLACEHOLDER entry point until the terminal backend is built: runs nothing.
int main() { return 0; }
