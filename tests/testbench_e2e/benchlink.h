#pragma once
// A test on the simulated bench through the test program's driver link: the fixture's program folder,
// a recording main window whose settings name the bench's instruments, recording message boxes.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "driverlink/driverlink.h"
#include "driverlink/tests/linkbench.h"
#include "model/leveltables.h"
#include "store/processstate.h"
#include "store/store.h"
#include "testbench/fixture/testbench.h"

namespace tarvo::testbench::testing {

using driverlink::App;
using driverlink::testing::Box;
using driverlink::testing::pad;

// The main window and its run: every call is recorded.
using BenchWindow = driverlink::testing::RecordingWindow;

inline driverlink::DriverRecord record(const char* driver, int com, const char* name) {
    return {pad(QString::fromLatin1(driver), 20), pad(QStringLiteral("RS232"), 5), com, 0, QString::fromLatin1(name)};
}

class BenchLink : public ::testing::Test {
protected:
    std::unique_ptr<TestBench> bench;
    driverlink::BoxSet boxes;
    BenchWindow window;
    std::unique_ptr<driverlink::DriverLink> link;
    std::vector<Box> messages;

    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "testbench_e2e_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        bench = TestBench::layOut();
        ASSERT_TRUE(bench->ok()) << qPrintable(bench->error());
        resetProcessState();
        driverlink::LinkServices& s = driverlink::services();
        s.ownArguments = [] { return QStringList{"/LOG"}; };
        s.msgBox = [this](const QString& text, int flags, const QString& title) {
            messages.push_back({title, text, flags});
            return vbOK;
        };
        s.wait = [](double) {};  // the prescribed waits are the link's, not the bench's
        s.random = [] { return 0.5; };
        boxes.setTimeoutMs(10000);
        store().DdeLinkMode = driverlink::LinkManual;
    }

    void TearDown() override {
        for (driverlink::ClientBox* b : boxes.all()) b->setLinkMode(driverlink::LinkNone);
        link.reset();
        bench->tearDown();
        resetProcessState();
    }

    // The application's link, its settings naming the bench's instruments as the windows copy them.
    driverlink::DriverLink& use(App app) {
        driverlink::LinkSettings& s = window.linkSettings;
        s.generator = record("TARVOQ51", 1, "BENCH Q51");
        s.genMinLevel = -107;
        s.genMaxLevel = 10;
        s.testLevel = 10;
        s.tolerance = 1;
        switch (app) {
            case App::Radiated:
                s.meter1 = record("TARVOHX75", 2, "BENCH FIELD PROBE");
                s.meter2 = record("TARVOM42PAIR", 3, "BENCH COUPLER PAIR");
                s.selPowerMeter = {true, "BENCH COUPLER PAIR", "TARVOM42PAIR", "power meter", "RS232", 3, 0,
                                   0,    "RF101|RR102"};
                s.selFieldMeter = {true, "BENCH FIELD PROBE", "TARVOHX75", "field meter", "RS232", 2, 0, 180, ""};
                break;
            case App::Conducted:
                s.meter1 = record("TARVOM42CDNTER", 3, "BENCH CDN METER");
                s.selPowerMeter = {true, "BENCH CDN METER",  "TARVOM42CDNTER", "power meter", "RS232", 3, 0,
                                   0,    "CM201|CF202|CR203"};
                loadProbe("benchcp.cpf");
                break;
            case App::Automotive:
                s.meter1 = record("TARVOK81STRIP", 2, "BENCH STRIPLINE PROBE");
                s.meter2 = record("TARVOM42TER", 3, "BENCH BCI METER");
                s.selPowerMeter = {true, "BENCH BCI METER",  "TARVOM42TER", "power meter", "RS232", 3, 0,
                                   0,    "AM301|AF302|AR303"};
                s.selFieldMeter = {true, "BENCH STRIPLINE PROBE", "TARVOK81STRIP", "field meter", "RS232", 2, 0, 0, ""};
                loadProbe("benchbci.cpf");
                break;
        }
        link = std::make_unique<driverlink::DriverLink>(app, boxes);
        link->setWindow(&window);
        return *link;
    }

    // The chosen current probe's factor file, read as the runs read it.
    void loadProbe(const char* file) {
        ASSERT_EQ(model::LoadCurrentProbe(QString::fromLatin1(file), store().ProbeData), 1) << file;
    }

    // Links the real TarvoQ51 (started by the link) and sets the generator as a run step does.
    void generatorAt(float mhz, float dbm) {
        if (!isSet(store().GenDriverOk)) store().GenDriverOk = static_cast<qint16>(link->linkGenerator());
        ASSERT_EQ(store().GenDriverOk, 1);
        store().MeasureActive = kTrue;
        store().SweepActive = kTrue;
        store().CurFreq = mhz;  // the run's current frequency (the probe factor is read at it)
        (void)link->setFreq(mhz);
        (void)link->setLevel(dbm);
        (void)link->rfOn();
        ASSERT_EQ(commErrors(), 0) << "generator step";
    }

    int commErrors() const {
        int n = 0;
        for (const Box& b : messages)
            if (b.text.startsWith("Instruments comunication error is occurred.")) ++n;
        return n;
    }
    QString lastStatus() const { return window.statuses.isEmpty() ? QString() : window.statuses.last(); }
    bool statusSeen(const QString& text) const { return window.statuses.contains(text); }
};

// Ratio in dB.
inline double db(double a, double b) { return 20 * std::log10(a / b); }

}  // namespace tarvo::testbench::testing
