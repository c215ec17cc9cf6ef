#pragma once
// Shared set-up of the instrument dialog tests: Qt's offscreen platform, a fresh program folder, a
// fresh process state and scripted message boxes per test, and the folder screenshots go to.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <ostream>

#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "store/processstate.h"
#include "store/store.h"

// Readable strings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tarvo::instrdialogs::testing {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "instrdialogs_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// Where screenshots go: $TARVO_TEST_ARTIFACTS, else the build's test-artifacts folder.
inline QString artifactsFolder() {
    const QString folder =
        qEnvironmentVariable("TARVO_TEST_ARTIFACTS", QStringLiteral(TARVO_BINARY_DIR "/test-artifacts"));
    QDir().mkpath(folder);
    return folder;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        resetProcessState();
        ASSERT_TRUE(dir.isValid());
        files::setProgramFolder(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("Var"));
        setDialogService(&boxes);
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        setDialogService(nullptr);
        resetProcessState();
        files::setProgramFolder({});
    }
    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    void putFile(const QString& relative, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString fileText(const QString& relative) const {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    ScriptedDialogs boxes;
};

}  // namespace tarvo::instrdialogs::testing
