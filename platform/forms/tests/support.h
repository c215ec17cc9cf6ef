#pragma once
// Shared set-up of the forms tests: one offscreen application, a fake clock
// and scripted dialogs installed per test.

#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <ostream>

// Texts print as texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tarvo::test {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "forms_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// A test with scripted dialogs and, when asked, a fake clock.
class FormsTest : public ::testing::Test {
protected:
    FormsTest() { app(); }  // before the fixture's own windows are made
    void SetUp() override { setDialogService(&scripted); }
    void TearDown() override {
        setDialogService(nullptr);
        setClock(nullptr);
    }
    void useFakeClock() { setClock(&fake); }
    ScriptedDialogs scripted;
    FakeClock fake;
};

}  // namespace tarvo::test
