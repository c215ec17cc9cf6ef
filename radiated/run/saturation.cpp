// The amplifier saturation test on the bench: one point, and the whole grid after table making.
#include "radiated/run/saturation.h"
#include "driverlink/procedures.h"
#include "driverlink/windowadapter.h"
#include "model/numtext.h"
#include "model/textfiles.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/run/radiatedrun.h"
#include "shell/progresswindow.h"
#include "store/store.h"

#include <QDateTime>

namespace tarvo::radiated {

namespace {

QString saturationFile() { return files::programPath(QStringLiteral("\\Temp\\Saturation Test.txt")); }

const QString Blanks20 = QString(20, QLatin1Char(' '));

}  // namespace

bool RadRun::RadSaturationPoint(float freq, float level) {
    SetStatus(QStringLiteral("   SATURATION TEST ") + Blanks20);
    auto& link = driverlink::services();
    if (runcore::ended(driverlink::RadSetFreq2(freq))) return false;
    if (runcore::ended(driverlink::RadSetLevel(level))) return false;
    link.wait(10);
    const float pc = driverlink::ReadPowerMeter2();
    link.wait(10);
    if (runcore::ended(driverlink::RadSetLevel(float(double(level) - SaturationStepDb)))) return false;
    link.wait(10);
    const float pt = driverlink::ReadPowerMeter2();
    link.yield();
    model::AppendToFile(saturationFile(), saturationLine(freq, pc, pt), false);
    return saturationPointPasses(pc, pt);
}

bool RadRun::RadSaturationTest(std::array<qint16, 1701>& levels, int points) {
    GlobalStore& g = store();
    const model::RadCalVector& v = g.RadCalVectorData;
    auto& link = driverlink::services();
    shell::ProgressWindow* progress = shell::WaitingUi();
    progress->showForm();
    progress->SetLimit(vb::CInt(v.StartFreq), vb::CInt(v.StopFreq));
    progress->setCaption(QStringLiteral("Amplifier saturation Test"));
    progress->SetLabel(QStringLiteral("Start Test"));
    g.SatTestRunning = kTrue;
    for (const QString& line : saturationHead(g.RadSettings.TableName.value(), QDateTime::currentDateTime()))
        model::AppendToFile(saturationFile(), line, false);
    bool result = true;
    float f = v.StartFreq;
    int i = 0;
    bool started = !runcore::ended(driverlink::RadSetFreq2(f)) &&
                   !runcore::ended(driverlink::RadSetLevel(float(levels[0]) / 10.0f));
    if (started) {
        link.wait(500);
        driverlink::ReadPowerMeter2();
        started = !runcore::ended(driverlink::RadRFON());
    }
    const int count = std::min(points, model::TablePoints);
    while (started && isSet(g.SatTestRunning) && i < count) {
        link.yield();
        if (auto* open = shell::openWaitingUi()) {
            open->SetValue(vb::CInt(f));
            open->SetLabel(QStringLiteral("Test @ ") +
                           model::fixedDecimal(vb::FormatSingle(f, QStringLiteral("###0.000"))) +
                           QStringLiteral(" MHz"));
        }
        if (!RadSaturationPoint(f, float(levels[std::size_t(i)]) / 10.0f)) result = false;
        const float tested = f;
        ++i;
        f = v.StepInPercent ? float(double(f) * (1.0 + double(v.Step) * 0.01)) : float(double(f) + double(v.Step));
        if (f > v.StopFreq) f = v.StopFreq;
        link.yield();
        if (!(tested < v.StopFreq)) break;
    }
    shell::closeWaitingUi();
    runcore::goesOn(driverlink::RadRFOFF());  // the test ends here either way
    model::AppendToFile(saturationFile(), QStringLiteral("\r\n"), false);
    if (!started) result = false;
    if (result) {
        SetStatus(QStringLiteral("   END SATURATION TEST ") + Blanks20);
    } else {
        unlock();
        SetStatus(QStringLiteral("   FAILED SATURATION TEST ") + Blanks20);
        MsgBox(QStringLiteral("Amplifer not suitable for testing.") + QStringLiteral("\r\n") +
                   QStringLiteral("See \\Temp\\Saturation Test.txt for detail."),
               vbCritical | vbOKOnly, DefaultMsgTitle);
    }
    g.SatTestRunning = kFalse;
    setCaption(QStringLiteral("cmdMakeExec"), QStringLiteral("Start Cal"));
    return result;
}

}  // namespace tarvo::radiated
