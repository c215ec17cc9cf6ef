#pragma once
// The folder a fuzz target writes its files in. The bounded run (scripts/fuzz.sh) makes one for each
// target and names it in TARVO_FUZZ_FOLDER: the same absolute path on every machine, so that the
// target's path through the code (a loop over a path's characters or its folders runs as often as the
// path is long or deep) never moves with where the checkout lies. Run by hand, or replayed by the test
// build, a target makes a temporary folder of its own.
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace tarvo::fuzzing {

inline QString fuzzTargetFolder() {
    const QString given = qEnvironmentVariable("TARVO_FUZZ_FOLDER");
    if (!given.isEmpty()) {
        QDir().mkpath(given);
        return given;
    }
    static QTemporaryDir own;
    return own.path();
}

}  // namespace tarvo::fuzzing
