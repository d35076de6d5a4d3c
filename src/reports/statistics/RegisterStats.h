#pragma once

// The statistics windows and the commands that open them: today's
// figures, rent and fine totals, rankings, grouped and class statistics,
// and the book list's totals.
namespace reports {
void registerStatistics();
}
