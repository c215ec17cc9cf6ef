#pragma once
// The radiated window opened from the real launcher on a program folder laid out on the simulated
// bench: the real TarvoQ51 driver on the generator simulator, the bench's meter programs started by the
// test program through the driver link, the replaceable clock (fake: a whole calibration runs in
// seconds) and scripted message boxes that act while they are open (the operator moves the field probe
// at "Move to position").
#include <gtest/gtest.h>

#include "driverlink/driverlink.h"
#include "driverlink/hooks.h"
#include "model/calvector.h"
#include "model/displaysetting.h"
#include "model/instruments.h"
#include "model/radtable.h"
#include "model/settingsload.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/timers.h"
#include "radiated/run/radiatedrun.h"
#include "radiated/window/aerixmainui.h"
#include "shell/infodialog.h"
#include "shell/launcher.h"
#include "store/processstate.h"
#include "store/store.h"
#include "testbench/fixture/testbench.h"
#include "tests/support/rowsagree.h"
#include "tests/support/wholerunbench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <ostream>

namespace tarvo::radiated::e2e {

using testsupport::artifactPath;

// An amplifier that stays linear far beyond what the bench needs (p1db 60 dBm).
inline const QString LinearBench = QStringLiteral("[amplifier]\np1db = 60\npsat = 63\n");

// The settings a test starts from (the window loads them from Var/RadDefault.tst).
struct RadSetup {
    float start = 80, stop = 200, stepPercent = 1;
    float testLevel = 10, tolerance = 1;
    float dwell = 1000;
    qint16 positions = 16;
    bool constantField = true;
    bool tableStandard = true;  // false: 801-3-84, closed loop
    qint16 modIndex = 1;
    qint16 meterKind = 0;  // 0 field probe, 1 power meter
    QString tableName = QStringLiteral("None");
    bool saturationTest = false;
    bool fieldUnit = true;  // the read-outs in V/m (else dBm)
    // The positions option of the window: 16 positions 0, 4 positions 1, 9 positions 3, 801-3-84 4.
    int presetOption() const { return !tableStandard ? 4 : positions == 4 ? 1 : positions == 9 ? 3 : 0; }
};

// A table over 80-1000 MHz in 1 % steps whose level climbs 0.1 dB a point from `base` dBm, so every
// point (and every table) has a level of its own.
inline model::RadTable climbingTable(float testLevel, double base) {
    model::RadTable t;
    t.StartFreq = 80;
    t.StopFreq = 1000;
    t.Step = 1;
    t.StepInPercent = -1;
    t.Level = testLevel;
    t.Kind.set(QStringLiteral("RAD"));
    t.Words.fill(model::TableWordEmpty);
    for (int i = 0; i < 260; ++i) t.Words[std::size_t(i)] = model::encodeTableWord(base + 0.1 * i);
    return t;
}

struct Row {
    float start, stop;  // a CW row: the CW frequency in start, stop -1
    const char* table;
    float testLevel;
};

// The rows into the settings, each with its own table, in 1 % steps.
inline void setRows(model::TestSettings& s, const QList<Row>& rows, qint16 cwTime) {
    s.MultiScan = -1;
    s.MsRowCount = qint16(rows.size());
    s.StepInPercent = -1;
    s.CWTime = cwTime;
    for (int k = 0; k < rows.size(); ++k) {
        const std::size_t i = std::size_t(k);
        const Row& row = rows[k];
        const bool cw = row.stop < 0;
        s.MsCWOn[i] = cw ? -1 : 0;
        s.MsCWFreq[i] = cw ? row.start : -1;
        s.MsStartFreq[i] = cw ? -1 : row.start;
        s.MsStopFreq[i] = cw ? -1 : row.stop;
        s.MsStepFreq[i] = cw ? -1 : 1;
        s.MsStepPercent[i] = cw ? -1 : 1;
        s.MsDwell[i] = 1000;
        s.MsModIndex[i] = 1;
        s.MsDepth[i] = 80;
        s.MsTableName[i].set(QString::fromLatin1(row.table));
        s.MsTestLevel[i] = row.testLevel;
    }
}

// The results columns of the bench's meters, as a radiated run shows their readings: the probe's field
// as it answers it (two decimals), the coupler pair's reverse in dBm (a tenth) and its forward in dBm
// or, as a field in V/m, paired with its reading without comparing the value.
inline testsupport::RowColumn probeFieldColumn() {
    return testsupport::replyColumn(QStringLiteral("Field"), QStringLiteral("V/m"), QStringLiteral("TarvoHx75"), 0,
                                    testsupport::ReplyAs::Number, 0, 0.0051);
}
inline std::vector<testsupport::RowColumn> couplerPairColumns(const QString& forwardUnit) {
    const QString pair = QStringLiteral("TarvoM42Pair");
    using testsupport::ReplyAs;
    return {forwardUnit == QLatin1String("dBm")
                ? testsupport::replyColumn(QStringLiteral("Forward"), forwardUnit, pair, 0, ReplyAs::Dbm)
                : testsupport::pairedColumn(QStringLiteral("Forward"), forwardUnit, pair),
            testsupport::replyColumn(QStringLiteral("Reverse"), QStringLiteral("dBm"), pair, 1, ReplyAs::Dbm)};
}

class RadBench : public testsupport::WholeRunBench {
protected:
    AerixMainUi* window = nullptr;
    // The "Move to position" boxes seen, with the vector file as it stood then.
    struct MovePrompt {
        int position = 0;
        qint64 vectorBytes = -1, levelBytes = -1;
        qint16 positionsDone = -1;
    };
    QList<MovePrompt> moves;
    // Run at each "Move to position" box after the probe has moved (a fault, a close ...).
    std::function<void(int position)> atMove;

    QString benchText() const override { return LinearBench; }
    runcore::RunPhase runPhase() const override { return window->run().phase(); }

    void SetUp() override {
        WholeRunBench::SetUp();
        if (HasFatalFailure()) return;
        dialogs.setEventsWhileOpen(true);  // as a real modal box's loop, the window's timers may tick
        // answered by its default button (OK), or by an answer a test queued
        dialogs.whenText(QStringLiteral("Move to position")).whileOpen([this] { moved(); });
    }

    // ---- the program folder ------------------------------------------------------------------------
    void writeSettings(const RadSetup& r) {
        model::TestSettings s;
        model::DisplaySetting d;
        model::setDefaultSettings(model::App::Radiated, s, QStringLiteral("\\Var\\RadDisplaySetting.rid"),
                                  path(QStringLiteral("Calibrations/")));
        s.StartFreq = r.start;
        s.StopFreq = r.stop;
        s.StepPercent = r.stepPercent;
        s.StepInPercent = -1;
        s.CondStepInPercent = 0;
        s.TestLevel = r.testLevel;
        s.Toller = r.tolerance;
        s.Dwell = r.dwell;
        s.Positions = r.positions;
        s.CalMethod = r.constantField ? -1 : 0;
        s.StandardMode = r.tableStandard ? -1 : 0;
        s.ModIndex = r.modIndex;
        s.MeterKind = r.meterKind;
        s.GenMinLevel = -100;
        s.GenMaxLevel = 10;
        s.TableName.set(r.tableName);
        s.TablePath.set(path(QStringLiteral("Calibrations/")));
        ASSERT_TRUE(model::RadSaveTestSettings(path(QStringLiteral("Var/RadDefault.tst")), s));
        d = model::defaultDisplaySetting(model::App::Radiated);
        d.PresetOption = qint16(r.presetOption());
        d.SatTest = r.saturationTest ? -1 : 0;
        d.VmUnitSelected = r.fieldUnit ? -1 : 0;
        ASSERT_EQ(model::SaveDisplaySetting(model::defaultDisplayFile(model::App::Radiated), d), 0);
    }

    // A level table over 80-1000 MHz in 1 % steps for the test level 10, every point `dbm`, saved as
    // Calibrations/<name>.FAC.
    void writeFlatTable(const QString& name, double dbm) {
        model::RadTable t;
        t.StartFreq = 80;
        t.StopFreq = 1000;
        t.Step = 1;
        t.StepInPercent = -1;
        t.Level = 10;
        t.Kind.set(QStringLiteral("RAD"));
        t.Words.fill(model::encodeTableWord(dbm));
        ASSERT_TRUE(model::RadSaveTableFile(path(QStringLiteral("Calibrations/") + name + QStringLiteral(".FAC")), t));
    }

    // ---- the window --------------------------------------------------------------------------------
    AerixMainUi& open() {
        shell::AppWindowMakers makers;
        makers.radiated = makeRadiatedWindow;
        window = qobject_cast<AerixMainUi*>(
            openApplication(model::App::Radiated, makers, QStringLiteral("AerixMainUi"), QSize(1280, 860)));
        if (window) window->showMaximized();  // the window takes the launcher's area, the chart its size
        QApplication::processEvents();
        return *window;
    }
    RadRun& run() { return window->run(); }

    // The operator chooses an instrument by a double click on its row (0 generators, 1 power meters,
    // 2 field meters).
    void choose(int kind, const QString& name) {
        auto* grid = window->grid(QStringLiteral("GridComps"), kind);
        ASSERT_NE(grid, nullptr);
        for (int r = 1; r < grid->rows(); ++r) {
            if (grid->textMatrix(r, 0).trimmed() == name || grid->textMatrix(r, 1).trimmed() == name) {
                grid->setRow(r);
                grid->fire(Event::DblClick);
                return;
            }
        }
        FAIL() << "no row " << name.toStdString();
    }
    void chooseBench(bool powerMeter, bool fieldMeter = true) {
        choose(0, QStringLiteral("BENCH Q51"));
        if (fieldMeter) choose(2, QStringLiteral("BENCH FIELD PROBE"));
        if (powerMeter) choose(1, QStringLiteral("BENCH COUPLER PAIR"));
    }
    // A closed-loop test (801-3-84, no table) from 80 MHz to `stop` in 1 % steps at 10 V/m, the window open
    // with the bench's generator and field probe chosen.
    void openClosedLoopTest(float stop) {
        RadSetup r;
        r.tableStandard = false;
        r.stop = stop;
        writeSettings(r);
        open();
        chooseBench(false);
    }
    // The operator opens the calibration panel: the table tab, "Make automatic table".
    void openCalibrationPanel() {
        window->tabStrip(QStringLiteral("SSTMain"))->setTab(0);
        if (auto* o = window->option(QStringLiteral("optTable"), 1)) o->setValue(true);
        click(QStringLiteral("optTable"), 1);
        QApplication::processEvents();
    }
    // The window opened on the bench and the operator's four-position calibration of 80-84 MHz, of the table
    // `name`, started from the calibration panel.
    void startFourPositionCalibration(const QString& name) {
        RadSetup r;
        r.stop = 84;
        r.positions = 4;
        writeSettings(r);
        open();
        chooseBench(true);
        openCalibrationPanel();
        setText(QStringLiteral("tbMakeFile"), name);
        click(QStringLiteral("cmdMakeExec"));
    }
    void click(const QString& name, int index = -1) {
        auto* c = window->find(name, index);
        ASSERT_NE(c, nullptr) << name.toStdString();
        c->fire(Event::Click);
    }
    void setText(const QString& name, const QString& text) {
        auto* box = window->textBox(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        box->setText(text);
    }
    QString caption(const QString& name, int index = -1) const {
        auto* c = window->find(name, index);
        return c ? c->caption() : QString();
    }

    void saveTable(const QString& name, const model::RadTable& t) {
        ASSERT_TRUE(model::RadSaveTableFile(path(QStringLiteral("Calibrations/") + name + QStringLiteral(".FAC")), t));
    }
    // START of a single scan that keeps the table named in the settings.
    void startKeepingTable() {
        dialogs.whenText(QStringLiteral("would you like to change it?")).answer(vbNo);
        dialogs.whenText(QStringLiteral("Would you like to use this setting for the test?")).answer(vbNo);
        click(QStringLiteral("cmdExec"));
        infoDone();
    }
    // The test-information dialog's Done (it calls EseguiScansione on the window).
    void infoDone() {
        auto* info = shell::existingInfoUi();
        ASSERT_NE(info, nullptr);
        info->button(QStringLiteral("cmdDone"))->fire(Event::Click);
    }

    // ---- the operator at "Move to position" ------------------------------------------------------------
    void moved() {
        const QString text = dialogs.openBox().text;
        const int position = text.mid(text.indexOf(QLatin1String("position")) + 8).trimmed().toInt();
        bench->setProbePosition(position);
        MovePrompt m;
        m.position = position;
        m.vectorBytes = sizeOf(QStringLiteral("Temp/OLDVECT.OVT"));
        m.levelBytes = sizeOf(QStringLiteral("Temp/OLDVECT.OVT.lev"));
        if (m.vectorBytes > 0) {
            model::RadCalVector v;
            model::RadCalLevels l;
            if (model::RadLoadCalVector(path(QStringLiteral("Temp/OLDVECT.OVT")), v, l) != 0)
                m.positionsDone = v.PositionsDone;
        }
        moves << m;
        if (atMove) atMove(position);
    }

    // ---- what the bench did --------------------------------------------------------------------------
    // RF is off as far as the generator knows: its last RF command switched it off.
    bool rfLastOff() const { return rfOffAtGenerator(); }
    // Readings a meter program has answered since it last started.
    int readingsSinceStart(const QString& meter) const {
        int n = 0;
        for (const QStringList& e : bench->meterLog(meter)) {
            if (e.value(0) == QLatin1String("READY")) n = 0;
            if (e.value(0) == QLatin1String("READING")) ++n;
        }
        return n;
    }
    // Runs the chain until the calibration measures position `position` (its dwell or levelling).
    bool runToPosition(int position) {
        return runUntil([this, position] {
            return run().state().CalPosition == position &&
                   (phase() == RunPhase::Dwelling || phase() == RunPhase::Levelling) && store().PointIndex >= 2;
        });
    }
    int count(const QString& part) const { return countHolding(part); }
    void screenshot(const QString& file) {
        QApplication::processEvents();
        QWidget* frame = window->parentWidget() ? window->parentWidget() : window;
        EXPECT_TRUE(frame->grab().save(artifactPath(file)));
    }
};

}  // namespace tarvo::radiated::e2e
