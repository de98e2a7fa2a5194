// The program's entry point lives in the engine; this file only exists so the game's libraries
// are linked into one program.
int KestraneMain();
int main() { return KestraneMain(); }
