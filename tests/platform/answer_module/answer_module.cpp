// A module for the loading tests, with one exported function.
extern "C" int qs_answer() { return 42; }
