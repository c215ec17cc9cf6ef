#pragma once
// The amplifier saturation test after a calibration (radiated or conducted), watched from within: at each
// yield of the driver link (where the window's events, and the operator's presses, come in) the watch looks
// at what the generator was sent and the meter read, and presses once at the moment of a point asked for.
// A point sends its frequency and a level, is read, sends its second level (5.1 dB off) and is read again;
// the test's start sends the first point's frequency and level and reads once before RF on.
//
//   SaturationWatch watch(*bench, "TarvoM42Pair", path("Temp/Saturation Test.txt"), 2, 88.2,
//                         SaturationMoment::AfterFirstReading, [&] { click("cmdMakePause"); });
//   ... start the calibration, run it ...
//   ASSERT_TRUE(watch.pressed());
//   const QStringList sent = bench->simulatorCommands();   // sent.mid(watch.pressedAt()): after the press
#include "testbench/fixture/testbench.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace tarvo::testsupport {

enum class SaturationMoment {
    BeforeRfOn,         // the test's start: its first frequency and level out, RF not on yet
    AfterFrequency,     // the point's frequency out
    AskingFirstLevel,   // the interlock asked before the point's level goes out (its question's event pass)
    AfterFirstLevel,    // the point's level out, its first reading not taken
    AfterFirstReading,  // within the first reading: the meter has measured, the second level not sent yet
    AskingSecondLevel,  // the first reading taken, the interlock asked before the second level goes out
    AfterSecondLevel,   // the second level sent, its reading not taken
    BetweenPoints,      // the line of the point before written, the point's frequency not sent yet
};
const char* saturationMomentName(SaturationMoment moment);

// ---- the generator's commands as the simulator logged them ------------------------------------------------
// A command's value: "#SCFR 88.2*" its MHz, "#SCLV -.8 dBm*" its dBm.
double commandValue(const QString& command);
bool isFrequencyCommand(const QString& c);
bool isLevelCommand(const QString& c);
bool isRfOnCommand(const QString& c);
bool isRfOffCommand(const QString& c);
// A frequency, a level or RF (not a query).
bool isSettingCommand(const QString& c);
// The first command from `from` on that is one; -1: none.
qsizetype firstCommand(const QStringList& sent, qsizetype from, bool (*is)(const QString&));
// The frequency (MHz) and the level (dBm) in force before command `at` (0 and -200: none sent).
std::pair<double, double> inForceBefore(const QStringList& sent, qsizetype at);

// A point line of a saturation test's file: frequency, Pc, Pt, Pc - Pt ("-----" reads as 0).
struct SaturationLine {
    double freq = 0, pc = 0, pt = 0, dif = 0;
};
QList<SaturationLine> saturationLines(const QString& file);
// The file's line saying where a test stopped ("Saturation test ... at ..."); empty: none.
QString saturationStopLine(const QString& file);

class SaturationWatch {
public:
    // Presses once at `moment` of the test's point `index` (from 0) at `pointMhz` (BeforeRfOn: of its start),
    // reading `meter`'s log and the test's `file`.
    SaturationWatch(const testbench::TestBench& bench, QString meter, QString file, int index, double pointMhz,
                    SaturationMoment moment, std::function<void()> press);
    ~SaturationWatch();
    SaturationWatch(const SaturationWatch&) = delete;
    SaturationWatch& operator=(const SaturationWatch&) = delete;

    bool pressed() const { return pressedAt_ >= 0; }
    // The generator's commands, and the run's clock, when it pressed.
    qsizetype pressedAt() const { return pressedAt_; }
    qint64 pressedAtMs() const { return pressedAtMs_; }

private:
    void look();
    void lookAt();
    void pressNow(const QStringList& sent);
    int readings() const;

    const testbench::TestBench& bench_;
    QString meter_, file_;
    int index_ = 0;
    double pointMhz_ = 0;
    SaturationMoment moment_;
    std::function<void()> press_;
    std::function<void()> yieldBefore_;
    bool looking_ = false;
    qsizetype begun_ = -1;
    int readingsAtLevel_ = -1;
    qsizetype pressedAt_ = -1;
    qint64 pressedAtMs_ = -1;
};

}  // namespace tarvo::testsupport
