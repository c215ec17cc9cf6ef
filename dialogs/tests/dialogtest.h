#pragma once
// The dialogs' tests run on Qt's offscreen platform in a fresh program folder, with scripted boxes and
// the real launcher hosting a recording main window of the application: a window that registers, by
// name, the methods the dialogs call back and records each call in order. Its save methods ask the
// main window's question and, on Yes, write the settings (and display settings) to their files.

#include "model/app.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tarvo::shell {
class Launcher;
}

namespace tarvo::setup::testing {

using model::App;

// "RadiatedMultiScan" style names for parameterised cases.
QString appName(App app);

// The main window stand-in the dialogs call back.
class RecordingHost : public Form {
    Q_OBJECT
public:
    RecordingHost(App app, QStringList* calls);
    App app() const { return app_; }

private:
    void saveSettings();
    App app_;
    QStringList* calls_;
};

class DialogsTest : public ::testing::Test {
public:
    DialogsTest();
    ~DialogsTest() override;
    void SetUp() override;
    void TearDown() override;

    // Opens the application in the launcher: its recording host becomes the application's main window.
    RecordingHost* openHost(App app);
    QString path(const QString& relative) const { return dir.path() + '/' + relative; }
    // Where the host's save writes the settings of each application.
    static QString settingsFile(App app);
    static QString displayFile(App app);

    // Makes `form` the program's active window, as the operator's click on it would.
    static void bringUp(Form* form);
    // The launcher (and so the application's main window in it) becomes the active window.
    void switchToHost();
    // Lets deferred deletions run (a closed dialog deletes itself).
    static void settle();

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    QStringList calls;
    std::unique_ptr<shell::Launcher> launcher;
};

// Writes `bytes` into a file of the program folder, creating its folder.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

}  // namespace tarvo::setup::testing
