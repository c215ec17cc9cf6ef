#pragma once
// The one offscreen application of the forms benchmarks.

#include <QApplication>

namespace tarvo::bench {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_forms";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

}  // namespace tarvo::bench
