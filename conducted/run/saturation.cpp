// The amplifier saturation test after a conducted calibration: at every point of the calibration grid
// the generator goes to the new table's level and then 5.1 dB higher, and the forward power must rise
// by 3.1 to 7.1 dB. Every point's figures are appended to "\Temp\CondVx Saturation Test.txt".
#include "conducted/run/conductedrun.h"
#include "conducted/run/levelsteps.h"
#include "driverlink/windowadapter.h"
#include "model/calreport.h"
#include "model/runsteps.h"
#include "model/textfiles.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "runcore/runresults.h"
#include "runcore/saturationstage.h"
#include "shell/progresswindow.h"
#include "store/store.h"

#include <QDateTime>

namespace tarvo::conducted {

namespace {

const QString kTab = QStringLiteral("\t");
const QString kBlanks20(20, QLatin1Char(' '));

QString number(double value) { return vb::RSetK(vb::Format(value, QStringLiteral("##0.00")), 10); }

QString pointLine(const QString& freq, const QString& pc, const QString& pt, const QString& diff) {
    return freq + kTab + pc + kTab + QStringLiteral(" - ") + kTab + pt + kTab + QStringLiteral(" = ") + kTab + diff;
}

}  // namespace

QString saturationFile() { return files::programPath(QStringLiteral("\\Temp\\CondVx Saturation Test.txt")); }

SaturationTest::Outcome SaturationTest::CondSaturationTest() {
    GlobalStore& g = ctx_.store();
    const model::CondCalVector& v = g.CondCalVectorData;
    const std::array<qint16, model::TablePoints>& points = g.CondTableData.Levels;
    const model::CalGrid grid{v.StartFreq, v.StopFreq, v.Step, v.StepType != 0};
    const auto levelAt = [&points](int i) { return float(points[std::size_t(i)]) / 10.0f; };

    shell::ProgressWindow* waiting = shell::WaitingUi();
    waiting->SetLimit(vb::CInt(v.StartFreq), vb::CInt(v.StopFreq));
    waiting->setCaption(QStringLiteral("Amplifier saturation Test"));
    waiting->SetLabel(QStringLiteral("Start Test"));
    waiting->showForm();
    g.SatTestRunning = kTrue;

    const QString path = saturationFile();
    const QDateTime now = QDateTime::currentDateTime();
    model::AppendToFile(path,
                        vb::LSetK(ctx_.settings().TableName.value(), 50) + QStringLiteral(": Saturation test - ") +
                            model::shortDateText(now.date()) + QStringLiteral(" - ") + model::clockTimeText(now.time()),
                        false);
    model::AppendToFile(path,
                        pointLine(vb::RSetK(QStringLiteral("Freq."), 10), vb::RSetK(QStringLiteral("Pc"), 10),
                                  vb::RSetK(QStringLiteral("Pt"), 10), vb::RSetK(QStringLiteral("Dif."), 10)),
                        false);
    model::AppendToFile(
        path,
        pointLine(vb::RSetK(QStringLiteral("(MHz)"), 10), vb::RSetK(QStringLiteral("(dBm)"), 10),
                  vb::RSetK(QStringLiteral("(dBm)"), 10), vb::RSetK(QStringLiteral("(5.1dB +/-2dB)"), 20)),
        false);

    float f = v.StartFreq;
    bool failedPoint = false, ranToItsEnd = false;
    runcore::SaturationStage stage(ctx_, run_, int(grid.points().size()), v.StopFreq);
    stage.heading(f, levelAt(0));
    bool goesOn = startAt(stage, f, levelAt(0));
    for (int i = 0; goesOn && i < model::TablePoints; ++i) {
        DoEventsOnce();
        if (shell::ProgressWindow* open = shell::openWaitingUi()) {
            open->SetValue(vb::CInt(f));
            open->SetLabel(QStringLiteral("Test @ ") + vb::Format(f, QStringLiteral("###0.000")) +
                           QStringLiteral(" MHz"));
        }
        // a communication error ends the test (RF off, the table saved all the same), as its button does
        const std::optional<bool> passed = CondSaturationPoint(f, levelAt(i), stage);
        if (!passed) break;
        if (!*passed) failedPoint = true;
        stage.pointDone();
        const float tested = f;
        f = grid.next(f);
        if (f > v.StopFreq) f = v.StopFreq;
        ranToItsEnd = !(tested < v.StopFreq) || i + 1 == model::TablePoints;
        if (!ranToItsEnd) stage.heading(f, levelAt(i + 1));
        DoEventsOnce();
        // the calibration button stops the test once the point under way is read
        goesOn = !ranToItsEnd && runcore::saturationTestRuns(ctx_);
    }
    shell::closeWaitingUi();
    // RF off at the end of the test whatever came before
    runcore::goesOn(ctx_.link().rfOff());
    const std::optional<QString> stopped = stage.end(ranToItsEnd);
    if (stopped) model::AppendToFile(path, *stopped, false);
    model::AppendToFile(path, QStringLiteral("\r\n"), false);
    tellResult(failedPoint, stopped ? std::optional(stage.stoppedStatus()) : std::nullopt);
    g.SatTestRunning = kFalse;
    if (auto* cal = w_.find(QStringLiteral("cmdMakeExec"))) cal->setCaption(QStringLiteral("Start Cal"));
    return {.passed = ranToItsEnd && !failedPoint, .stopped = stopped ? stage.stoppedStatus() : QString()};
}

// The first point, then RF on: a failure on the way ends the test there, RF never on after it; a pause
// taken here has put RF on with its continue, and the interlock refusing RF on pauses the test there.
bool SaturationTest::startAt(runcore::SaturationStage& stage, float freq, float level) {
    driverlink::DriverLink& link = ctx_.link();
    for (;;) {
        if (!stage.pointBegins()) return false;
        if (link.setFreq(freq, true) != driverlink::Outcome::Done) return false;
        if (stage.interrupted()) continue;
        if (link.setLevel(level) != driverlink::Outcome::Done) return false;
        Wait(10);
        (void)link.powerMeterReading(true);  // the first reading, shown
        if (stage.interrupted()) continue;
        if (stage.switchesRfOn()) return true;
    }
}

// The status line and, when a point failed, the box; a test stopped before its last point says where.
void SaturationTest::tellResult(bool failedPoint, const std::optional<QString>& stoppedStatus) {
    if (!failedPoint && !stoppedStatus) {
        run_.SetStatus(QStringLiteral("   END SATURATION TEST ") + kBlanks20);
        return;
    }
    driverlink::LockFormControls(w_, true, ctx_.store().KeepEnabledNames);
    run_.SetStatus(stoppedStatus.value_or(QStringLiteral("   FAILED SATURATION TEST ") + kBlanks20));
    if (!failedPoint) return;
    MsgBox(QStringLiteral("Amplifer not suitable for testing.") + QStringLiteral("\r\n") +
               QStringLiteral("See \\Temp\\CondVx Saturation Test.txt for detail."),
           vbCritical, DefaultMsgTitle);
}

std::optional<bool> SaturationTest::CondSaturationPoint(float freq, float level, runcore::SaturationStage& stage) {
    driverlink::DriverLink& link = ctx_.link();
    for (;;) {
        run_.SetStatus(QStringLiteral("   SATURATION TEST ") + kBlanks20);
        if (!stage.pointBegins()) return std::nullopt;
        if (runcore::ended(link.setFreq(freq, true))) return std::nullopt;
        if (stage.interrupted()) continue;
        if (!stage.sendsLevel(level)) continue;
        const float pt = link.powerMeterReading(true).legacy();
        if (stage.interrupted()) continue;
        const float higher = static_cast<float>(double(level) + 5.1);
        const QString f = number(freq);
        if (higher > ctx_.settings().GenMaxLevel) {
            // the generator's maximum is never exceeded: the point fails unmeasured
            if (!stage.readWhole()) continue;
            const QString none = vb::RSetK(QStringLiteral("-----"), 10);
            model::AppendToFile(saturationFile(), pointLine(f, none, number(pt), none), false);
            return false;
        }
        if (!stage.sendsLevel(higher)) continue;
        const float pc = link.powerMeterReading(true).legacy();
        if (!stage.readWhole()) continue;
        const float d = static_cast<float>(double(pc) - double(pt));
        model::AppendToFile(saturationFile(), pointLine(f, number(pc), number(pt), number(d)), false);
        return saturationPointPasses(pt, pc);
    }
}

}  // namespace tarvo::conducted
