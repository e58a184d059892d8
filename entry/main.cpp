// STUB: the terminal bring-up replaces this.
int main() { return 0; }
