#pragma once

#include <QtGlobal>

// TSG_BENCH_SCALE multiplies every bench's table sizes (10: a million books),
// so the figures can be read at a large library's size too.
inline int benchScale()
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("TSG_BENCH_SCALE", &ok);
    return ok && scale > 0 ? scale : 1;
}
