#pragma once
// Conducted runs on the simulated bench, through the window: the real TarvoQ51 on the generator
// simulator and the bench's meter program, both started by the program through its driver link.
#include "conducted/tests/runtest.h"
#include "model/calreport.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "testbench/benchmodel/benchmodel.h"
#include "tests/support/rowsagree.h"

#include <QDirIterator>
#include <cmath>
#include <optional>
#include <vector>

namespace tarvo::conducted::testing {

// The generator as the simulator was told, at every frequency it was sent.
struct GeneratorStep {
    double mhz = 0;
    double dbm = 0;
};

class CondBench : public CondRunTest {
protected:
    bool withSimulator() const override { return true; }
    QString benchText() const override { return benchFile; }

    QString benchFile;
    float start = 0.15f, stop = 230;
    float genMin = -100, genMax = 10;
    float dwell = 1000, dwell2 = 1500;
    bool saturationTest = false;
    qint16 cpMode = 0, cpStep = 0;
    QString tableName = QStringLiteral("None");
    // The modulation (the settings' index) a test started by startTest runs with (none: the method's).
    std::optional<qint16> modulationIndex;

    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        s.StartFreq = start;
        s.StopFreq = stop;
        s.GenMinLevel = genMin;
        s.GenMaxLevel = genMax;
        s.Dwell = dwell;
        s.Dwell2Step = dwell2;
        s.TestLevel = 10;
        s.Toller = 2.5f;
        d.SatTest = saturationTest ? 1 : 0;
        d.CPMode = cpMode;
        d.CPModeStep = cpStep;
        s.TableName.set(tableName);
    }

    // The generator range a device gives the set-up when it is chosen (its list entry's levels).
    void setDeviceLevels(const QString& device, float lowest, float highest) {
        const QString list = path("Var/CondInstrumentsData.asc");
        QStringList lines = files::readTextLines(list);
        bool inDevice = false;
        for (QString& l : lines) {
            if (l.startsWith("<NAME>")) inDevice = l == "<NAME>" + device;
            if (inDevice && l.startsWith("<UPLEV>")) l = "<UPLEV>" + QString::number(highest);
            if (inDevice && l.startsWith("<LOWLEV>")) l = "<LOWLEV>" + QString::number(lowest);
        }
        ASSERT_TRUE(files::writeTextLines(list, lines));
    }

    // Opens the window on the files the test set up and chooses the bench's instruments.
    void openOnBench(const QString& device = QStringLiteral("BENCH CDN")) {
        writeDefaultFiles();
        open();
        choose(0, "BENCH Q51");
        choose(1, "BENCH CDN METER");
        choose(3, device);
    }

    // Opens the window on the bench and starts a method-0 test from the flat table tabc_10 (10-30 MHz), or
    // the operator's calibration, without waiting for it.
    void startOnBench(bool calibration) {
        if (!calibration) {
            writeTable("tabc_10", -22, 10, 30);
            tableName = QStringLiteral("tabc_10");
        }
        openOnBench();
        if (calibration) {
            window->tabStrip("SSTMain")->setTab(0);
            window->option("optTable", 1)->setValue(true);
            click("optTable", 1);
            click("cmdMakeExec");
        } else {
            startTest(0);
        }
    }

    // The operator's calibration: the set-up table tab, the calibration option (its name "tabc_10"),
    // Start Cal; the sweep runs to its table.
    void calibrate() {
        window->tabStrip("SSTMain")->setTab(0);
        window->option("optTable", 1)->setValue(true);
        click("optTable", 1);
        ASSERT_EQ(window->textBox("tbMakeFile")->text(), "tabc_10");
        dialogs.whenText("Calibration Finished").answer(vbOK);
        click("cmdMakeExec");
        ASSERT_NE(phase(), RunPhase::Idle) << messages().join(" / ").toStdString();
        // the data view, then the chart: the points are drawn as they are measured
        click("cmdMakeChart");
        click("cmdMakeChart");
        ASSERT_TRUE(runUntil([&] { return count("Calibration Finished") == 1; }))
            << messages().join(" / ").toStdString();
    }

    // The operator's test from the table: the test tab, the coupling option of the method, START with
    // the named table kept, the test-information dialog's Done.
    void startTest(int method) {
        window->tabStrip("SSTMain")->setTab(1);
        window->option("optCond", method)->setValue(true);
        click("optCond", method);
        store().TestMethod = method;
        if (modulationIndex) store().CondSettings.ModIndex = *modulationIndex;  // after the method's presets
        dialogs.whenText("Selected Calibration Table is").answer(vbNo);
        click("cmdExec");
        doneInInfo();
    }

    model::CondTable readTable(const QString& name) {
        model::CondTable t;
        EXPECT_TRUE(model::CondReadTableFile(path("Calibrations/"), name + ".FCT", t));
        return t;
    }
    // The *.WHL report made for a table name (the one there is).
    QStringList reportOf(const QString& name) {
        QDirIterator it(path("Reports"), {name + " *.WHL"}, QDir::Files);
        if (!it.hasNext()) return {};
        return files::readTextLines(it.next());
    }

    // Every frequency the generator was sent, with the level in effect while it stood there.
    std::vector<GeneratorStep> generatorSteps() const {
        std::vector<GeneratorStep> steps;
        double level = -200;
        for (const QString& c : bench->simulatorCommands()) {
            if (c.startsWith("#SCLV ")) level = vb::Val(c.mid(6));
            if (c.startsWith("#SCFR ")) steps.push_back({vb::Val(c.mid(6)), level});
        }
        return steps;
    }
    // The results columns of the bench's meter (TarvoM42CdnTER: monitor|forward|reverse) as a conducted
    // run shows them: forward and reverse in dBm, a tenth, with the display's couplings.
    static std::vector<testsupport::RowColumn> meterColumns() {
        const QString meter = QStringLiteral("TarvoM42CdnTER");
        const model::DisplaySetting& d = store().CondDisplay;
        using testsupport::ReplyAs;
        return {testsupport::replyColumn("Forward", "dBm", meter, 1, ReplyAs::Dbm, d.FwdCoupling),
                testsupport::replyColumn("Reverse", "dBm", meter, 2, ReplyAs::Dbm, d.RevCoupling)};
    }
    // The levels the generator was sent.
    std::vector<double> levelsSent() const {
        std::vector<double> out;
        for (const QString& c : bench->simulatorCommands())
            if (c.startsWith("#SCLV ")) out.push_back(vb::Val(c.mid(6)));
        return out;
    }
};

}  // namespace tarvo::conducted::testing
