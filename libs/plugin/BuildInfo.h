#pragma once

namespace qlib::plugin::build_info
{
/** The source revision this binary was configured from, or "unknown". */
const char* commitHash();
/** When this binary was compiled. */
const char* buildDate();
} // namespace qlib::plugin::build_info
