#pragma once
// Readable values in the tests' failure messages: texts in quotes, run phases by name.
#include <QString>

#include <ostream>

#include "runcore/runphase.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tarvo::runcore {
inline void PrintTo(RunPhase phase, std::ostream* os) { *os << phaseName(phase); }
}  // namespace tarvo::runcore
