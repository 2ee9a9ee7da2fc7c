// Entry point of binpop.
int main() { return 0; }
