/*
 * Returns the build's commit macro, or "unknown", and the compiler's date and time.
 */
#include "BuildInfo.h"

#ifndef QUENZ_GIT_COMMIT
#define QUENZ_GIT_COMMIT "unknown"
#endif

namespace qlib::plugin::build_info
{
const char* commitHash() { return QUENZ_GIT_COMMIT; }
const char* buildDate() { return __DATE__ " " __TIME__; }
} // namespace qlib::plugin::build_info
