#pragma once
// What the walkthroughs of README "A real bench" share: the lab's program folder beside the bench's (laid
// out by the README's own commands), tarvo-scpisim playing each of the lab's instruments on a TCP port of
// 127.0.0.1 with the simulated bench's model behind it, the lab's edit of a model file, and the operator's
// hands on the instrument grids and the program's instrument, device and current-probe dialogs.
#include <gtest/gtest.h>

#include "instrdialogs/devcpprops.h"
#include "instrdialogs/instrsprops.h"
#include "platform/exchange/process.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/forms/grid.h"
#include "testbench/fixture/testbench.h"
#include "tests/readme_e2e/walkthrough.h"
#include "tests/realbench_e2e/readmeblocks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QThread>

namespace tarvo::realbench {

using namespace tarvo::readme;

// The lab's program folder ("~/tarvo-lab" of the README), beside the bench's.
class LabFolder {
public:
    explicit LabFolder(testbench::TestBench& bench)
        : bench_(bench), folder_(QDir(bench.folder()).absoluteFilePath(QStringLiteral("../tarvo-lab"))) {}
    const QString& folder() const { return folder_; }
    QString path(const QString& relative) const { return folder_ + QLatin1Char('/') + relative; }

    // Runs the README's command block `name` on this folder; a failure names the block and what it said.
    ::testing::AssertionResult runs(const QString& name) const {
        const QStringList block = commandBlock(name);
        if (block.isEmpty())
            return ::testing::AssertionFailure() << "README.md has no block \"" << name.toStdString() << "\"";
        const BlockRun run = runBlock(block, folder_);
        if (!run.finished || run.exitCode != 0 || !run.leftNothingRunning)
            return ::testing::AssertionFailure()
                   << "the block \"" << name.toStdString() << "\" ended " << run.exitCode
                   << (run.leftNothingRunning ? "" : ", leaving a program running") << ": " << run.err.toStdString();
        return ::testing::AssertionSuccess();
    }

    // tarvo-scpisim as one of the lab's instruments, on the simulated bench; its TCP port ("" when it did
    // not come up).
    QString startInstrument(const QString& name, const QStringList& options) const {
        const QString portFile = bench_.path(QStringLiteral("Temp/") + name + QStringLiteral(".port"));
        const QStringList arguments =
            options + QStringList{QStringLiteral("--port-file"),
                                  portFile,
                                  QStringLiteral("--bench"),
                                  bench_.benchFile(),
                                  QStringLiteral("--log"),
                                  bench_.path(QStringLiteral("Temp/") + name + QStringLiteral(".scpisim.log"))};
        QString why;
        EXPECT_TRUE(exchange::startProgram(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-scpisim"), arguments, &why))
            << qPrintable(why);
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(portFile) && t.elapsed() < 5000) QThread::msleep(5);
        return QString::fromLatin1(files::readFileWhole(portFile).value_or(QByteArray()).trimmed());
    }

    // The lab's edit of a model file: the key's line says `value`.
    ::testing::AssertionResult setModelValue(const QString& relative, const QString& key, const QString& value) const {
        QStringList lines =
            QString::fromLatin1(files::readFileWhole(path(relative)).value_or(QByteArray())).split('\n');
        bool found = false;
        for (QString& line : lines)
            if (line.startsWith(key + QStringLiteral(" ="))) {
                line = key + QStringLiteral(" = ") + value;
                found = true;
            }
        if (!found) return ::testing::AssertionFailure() << relative.toStdString() << " has no " << key.toStdString();
        if (!files::writeFileWhole(path(relative), lines.join('\n').toLatin1()))
            return ::testing::AssertionFailure() << "cannot write " << relative.toStdString();
        return ::testing::AssertionSuccess();
    }
    // The lab's edit pointing a LAN instrument's model file at the simulated instrument's port.
    ::testing::AssertionResult pointAt(const QString& relative, const QString& port) const {
        if (port.isEmpty()) return ::testing::AssertionFailure() << "the simulated instrument did not come up";
        const auto host = setModelValue(relative, QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        return host ? setModelValue(relative, QStringLiteral("port"), port) : host;
    }

    // The entry of `name` in an instrument list, as its lines.
    QStringList listEntryOf(const QString& list, const QString& name) const {
        const QStringList lines = files::readTextLines(path(list));
        const qsizetype at = lines.indexOf(QStringLiteral("<NAME>") + name);
        if (at < 2) return {};
        const qsizetype end = lines.indexOf(QStringLiteral("</INSTR>"), at);
        return lines.mid(at - 2, end - at + 3);
    }

private:
    testbench::TestBench& bench_;
    QString folder_;
};

// The operator right-clicks the grid on its tab of Components (kind: the grid's index) and chooses `item`
// from the pop-up menu.
inline void popUpItem(const Form& window, const QString& tab, int kind, const QString& item) {
    ASSERT_TRUE(clickTab(window, QStringLiteral("Components")));
    ASSERT_TRUE(clickTab(window, tab));
    auto* g = qobject_cast<forms::Grid*>(window.find(QStringLiteral("GridComps"), kind));
    ASSERT_NE(g, nullptr);
    g->operatorClick(g->rows() - 1, 1, Qt::RightButton);
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no pop-up menu on " << qPrintable(tab);
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions())
        if (plainCaption(a->text()) == item && a->isVisible() && a->isEnabled()) chosen = a;
    ASSERT_NE(chosen, nullptr) << "no \"" << qPrintable(item) << "\" in the pop-up menu";
    menu->close();
    chosen->trigger();
    QApplication::processEvents();
}

// The instrument dialog on screen; nullptr when none.
inline instrdialogs::InstrsPropsUi* instrumentDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<instrdialogs::InstrsPropsUi*>(w); d && d->isVisible() && !d->closed()) return d;
    return nullptr;
}
// The device and current-probe dialog on screen; nullptr when none.
inline instrdialogs::DevCPPropsUi* deviceDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<instrdialogs::DevCPPropsUi*>(w); d && d->isVisible() && !d->closed()) return d;
    return nullptr;
}

// An instrument added as the README's steps 5 and 6 add one: "Add new" on its grid, its name typed, its
// driver chosen (the dialog asks the driver for its buses and ranges), the sensors' serial numbers typed
// into the role boxes the dialog shows for them (in the boxes' order), Save. The dialog's title is checked.
inline void addInstrument(const Form& window, const QString& tab, int kind, const QString& title, const QString& name,
                          const QString& driver, const QStringList& serials = {}) {
    popUpItem(window, tab, kind, QStringLiteral("Add new"));
    instrdialogs::InstrsPropsUi* dialog = instrumentDialog();
    ASSERT_NE(dialog, nullptr) << "no instrument dialog for " << qPrintable(name);
    EXPECT_EQ(dialog->windowTitle(), title);
    typeBeside(*dialog, QStringLiteral("Instruments name"), name);
    pick(besideLabel(*dialog, QStringLiteral("Instr. driver name")), driver);
    ASSERT_TRUE(dialog->busOk()) << qPrintable(driver) << " did not answer its capability query";
    int next = 0;
    for (const QString& serial : serials) {
        // the role boxes shown, in order (a "DUAL" driver's Forward and Reverse, a "TER" driver's three)
        forms::TextBox* box = nullptr;
        for (; next < 7 && !box; ++next)
            if (auto* b = dialog->textBox(QStringLiteral("tbSN"), next); b && b->enabled() && onScreen(b)) box = b;
        ASSERT_NE(box, nullptr) << "no box for " << qPrintable(serial);
        typeInto(box, serial);
    }
    ASSERT_TRUE(clickButton(*dialog, QStringLiteral("Save")));
    EXPECT_EQ(instrumentDialog(), nullptr) << qPrintable(name) << ": the dialog closes";
}

// A device added in the device dialog ("Fendra - add Device"): its name, its type, the level limits.
inline void addDevice(const Form& window, const QString& tab, const QString& name, const QString& type,
                      const QString& from, const QString& to) {
    popUpItem(window, tab, 3, QStringLiteral("Add new"));
    instrdialogs::DevCPPropsUi* dialog = deviceDialog();
    ASSERT_NE(dialog, nullptr) << "no device dialog";
    EXPECT_EQ(dialog->windowTitle(), "Fendra - add Device");
    typeBeside(*dialog, QStringLiteral("Name"), name);
    pick(besideLabel(*dialog, QStringLiteral("Type")), type);
    typeBeside(*dialog, QStringLiteral("From"), from);
    typeBeside(*dialog, QStringLiteral("to"), to);
    ASSERT_TRUE(clickButton(*dialog, QStringLiteral("Save")));
    EXPECT_EQ(deviceDialog(), nullptr) << "the device dialog closes";
}

}  // namespace tarvo::realbench
