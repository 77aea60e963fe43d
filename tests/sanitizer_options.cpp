// Built into the test and fuzz programs under the sanitizers (and into the game under
// ThreadSanitizer), so that a run by hand reports as CTest's does: UBSan with the stack that led
// to the fault, LeakSanitizer with the list of system libraries whose own leaks are known (the
// environment may still add to these), and ThreadSanitizer ending the program at its first
// report, with both stacks of a lock-order inversion.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
extern "C" const char* __lsan_default_options() { return "suppressions=" QV_LSAN_SUPPRESSIONS; }
extern "C" const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }
