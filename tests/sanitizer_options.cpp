// Built into the test and fuzz programs under the sanitizers, so that a run by hand reports as
// CTest's does: UBSan with the stack that led to the fault, and LeakSanitizer with the list of
// system libraries whose own leaks are known (the environment may still add to these).
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
extern "C" const char* __lsan_default_options() { return "suppressions=" QV_LSAN_SUPPRESSIONS; }
