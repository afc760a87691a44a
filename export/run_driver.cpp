#include "export/run_driver.h"

namespace fenmark {
int RunBookmarkJob(const char*, char*) { return 0; }  // stub: being written
}  // namespace fenmark
