// The process entry of every program built on the virtual PC.
extern int DosMain(int argc, char** argv);

int main(int argc, char** argv) { return DosMain(argc, argv); }
