// The amplifier saturation test on the bench: one point, and the whole grid after table making.
#include "radiated/run/saturation.h"
#include "driverlink/windowadapter.h"
#include "model/numtext.h"
#include "model/textfiles.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/run/parts.h"
#include "runcore/outcome.h"
#include "runcore/runresults.h"
#include "runcore/saturationstage.h"
#include "shell/progresswindow.h"
#include "store/store.h"

#include <QDateTime>

namespace tarvo::radiated {

namespace {

const QString Blanks20 = QString(20, QLatin1Char(' '));

}  // namespace

QString saturationFile() { return files::programPath(QStringLiteral("\\Temp\\Saturation Test.txt")); }

bool SaturationTest::RadSaturationPoint(float freq, float level) {
    const std::optional<Readings> read = readPoint(freq, level, nullptr);
    if (!read) return false;
    model::AppendToFile(saturationFile(), saturationLine(freq, read->pc, read->pt), false);
    return saturationPointPasses(read->pc, read->pt);
}

// Pc at the point's level, Pt 5.1 dB under it. Within the whole test (`stage`) a point a pause or an RF
// off met is read again from its frequency; none when the test stopped within it.
std::optional<SaturationTest::Readings> SaturationTest::readPoint(float freq, float level,
                                                                  runcore::SaturationStage* stage) {
    driverlink::DriverLink& gen = ctx_.link();
    auto& link = driverlink::services();
    const auto again = [stage] { return stage && stage->interrupted(); };
    // a level of the point: within the whole test, held back by a pause asked before it goes out
    const auto levelOut = [&](float dbm) {
        return stage ? stage->sendsLevel(dbm) : !runcore::ended(gen.setLevel(dbm));
    };
    for (;;) {
        run_.SetStatus(QStringLiteral("   SATURATION TEST ") + Blanks20);
        if (stage && !stage->pointBegins()) return std::nullopt;
        if (runcore::ended(gen.setFreq2(freq))) return std::nullopt;
        if (again()) continue;
        if (!levelOut(level)) {
            if (stage) continue;
            return std::nullopt;
        }
        link.wait(10);
        const float pc = gen.powerMeter2Reading().legacy();
        if (again()) continue;
        link.wait(10);
        if (!levelOut(float(double(level) - SaturationStepDb))) {
            if (stage) continue;
            return std::nullopt;
        }
        link.wait(10);
        const float pt = gen.powerMeter2Reading().legacy();
        link.yield();
        if (again() || (stage && !stage->readWhole())) continue;
        return Readings{pc, pt};
    }
}

// The generator at the test's first point, then RF on: its frequency and level, the settling wait and a
// first reading (not used); the interlock refusing RF on pauses the test there. False when the test stopped
// there.
bool SaturationTest::startAt(runcore::SaturationStage& stage, float freq, float level) {
    driverlink::DriverLink& gen = ctx_.link();
    for (;;) {
        if (!stage.pointBegins()) return false;
        if (runcore::ended(gen.setFreq2(freq))) return false;
        if (stage.interrupted()) continue;
        if (runcore::ended(gen.setLevel(level))) return false;
        driverlink::services().wait(500);
        gen.powerMeter2Reading().legacy();
        if (stage.interrupted()) continue;
        // a pause taken here has put RF on with its continue
        if (stage.switchesRfOn()) return true;
    }
}

SaturationTest::Outcome SaturationTest::RadSaturationTest(std::array<qint16, 1701>& levels, int points) {
    GlobalStore& g = ctx_.store();
    driverlink::DriverLink& gen = ctx_.link();
    const model::RadCalVector& v = g.RadCalVectorData;
    auto& link = driverlink::services();
    shell::ProgressWindow* progress = shell::WaitingUi();
    progress->showForm();
    progress->SetLimit(vb::CInt(v.StartFreq), vb::CInt(v.StopFreq));
    progress->setCaption(QStringLiteral("Amplifier saturation Test"));
    progress->SetLabel(QStringLiteral("Start Test"));
    g.SatTestRunning = kTrue;
    for (const QString& line : saturationHead(ctx_.settings().TableName.value(), QDateTime::currentDateTime()))
        model::AppendToFile(saturationFile(), line, false);
    const int count = std::min(points, model::TablePoints);
    const auto levelAt = [&levels](int i) { return float(levels[std::size_t(i)]) / 10.0f; };
    runcore::SaturationStage stage(ctx_, run_, count, v.StopFreq);
    bool failedPoint = false, ranToItsEnd = false;
    float f = v.StartFreq;
    int i = 0;
    stage.heading(f, levelAt(0));
    bool goesOn = startAt(stage, f, levelAt(0));
    while (goesOn && i < count) {
        link.yield();
        if (auto* open = shell::openWaitingUi()) {
            open->SetValue(vb::CInt(f));
            open->SetLabel(QStringLiteral("Test @ ") +
                           model::fixedDecimal(vb::FormatSingle(f, QStringLiteral("###0.000"))) +
                           QStringLiteral(" MHz"));
        }
        const std::optional<Readings> read = readPoint(f, levelAt(i), &stage);
        if (!read) break;
        model::AppendToFile(saturationFile(), saturationLine(f, read->pc, read->pt), false);
        if (!saturationPointPasses(read->pc, read->pt)) failedPoint = true;
        stage.pointDone();
        const float tested = f;
        ++i;
        f = v.StepInPercent ? float(double(f) * (1.0 + double(v.Step) * 0.01)) : float(double(f) + double(v.Step));
        if (f > v.StopFreq) f = v.StopFreq;
        ranToItsEnd = !(tested < v.StopFreq) || i == count;
        if (!ranToItsEnd) stage.heading(f, levelAt(i));
        link.yield();
        // the calibration button stops the test once the point under way is read
        goesOn = !ranToItsEnd && runcore::saturationTestRuns(ctx_);
    }
    shell::closeWaitingUi();
    runcore::goesOn(gen.rfOff());  // the test ends here either way
    const std::optional<QString> stopped = stage.end(ranToItsEnd);
    if (stopped) model::AppendToFile(saturationFile(), *stopped, false);
    model::AppendToFile(saturationFile(), QStringLiteral("\r\n"), false);
    if (failedPoint || stopped) unlock();
    if (stopped)
        run_.SetStatus(stage.stoppedStatus());
    else
        run_.SetStatus(
            (failedPoint ? QStringLiteral("   FAILED SATURATION TEST ") : QStringLiteral("   END SATURATION TEST ")) +
            Blanks20);
    if (failedPoint)
        MsgBox(QStringLiteral("Amplifer not suitable for testing.") + QStringLiteral("\r\n") +
                   QStringLiteral("See \\Temp\\Saturation Test.txt for detail."),
               vbCritical | vbOKOnly, DefaultMsgTitle);
    g.SatTestRunning = kFalse;
    w_.setCaption(QStringLiteral("cmdMakeExec"), QStringLiteral("Start Cal"));
    return {.passed = ranToItsEnd && !failedPoint, .stopped = stopped.has_value()};
}

}  // namespace tarvo::radiated
