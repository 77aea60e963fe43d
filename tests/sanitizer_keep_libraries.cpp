// Built into the tests only under the sanitizers. SDL loads the system's graphics libraries at
// run time and unloads them when the display closes. What those libraries still hold in their
// own globals then looks leaked to LeakSanitizer, and their frames have no module name left
// that a suppression could match. Keeping every run-time library mapped until the process ends
// lets LeakSanitizer see those references and name the library of any block that is really
// lost. None of our own code is loaded at run time, so nothing of ours is hidden by this.
#include <dlfcn.h>

extern "C" int dlclose(void*) { return 0; }
