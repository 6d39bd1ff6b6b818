// Fontconfig keeps its caches for the life of the process; the leak checker
// of the sanitised tree would report them at exit.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
