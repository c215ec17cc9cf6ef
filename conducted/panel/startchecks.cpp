// The start checks of a conducted test and calibration that the window runs too, the read-out frames,
// the default name of the table to make and the exit question.
#include "conducted/panel/condpanel.h"
#include "driverlink/procedures.h"
#include "model/levelling.h"
#include "platform/files/vbnum.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/units.h"
#include "shell/launcher.h"
#include "store/store.h"

#include <cmath>

namespace tarvo::conducted {

void CondTakeGenerator(model::TestSettings& s, const model::Instrument& generator) {
    s.GenDriver.set(generator.FileName);
    s.GenName.set(generator.InstrName);
    s.GenBusType.set(generator.BusType);
    s.GenComPort = generator.ComPNum;
    s.GenBusAddr = generator.BusAddr;
}

// The port goes into MeterComPort, the one target here whose name lacks the CondPm prefix.
void CondTakePowerMeter(model::TestSettings& s, const model::Instrument& meter) {
    s.CondPmDriver.set(meter.FileName);
    s.CondPmName.set(meter.InstrName);
    s.CondPmBusType.set(meter.BusType);
    s.MeterComPort = meter.ComPNum;
    s.CondPmBusAddr = meter.BusAddr;
}

bool CondCheckStepCount() {
    const model::TestSettings& s = store().CondSettings;
    // The points are counted in the unit the sweep steps in: a MHz step on its linear grid, a percent
    // step on its logarithmic one.
    int steps = 0;
    if (s.CondStepInPercent) {
        // A percent step is relative to the frequency reached, so the count cannot come from
        // dividing the range by the step as in the MHz branch.
        steps = model::CountSweepSteps(s.StartFreq, s.StopFreq, s.StepPercent);
    } else if (s.StepFreq > 0) {
        // The small allowance absorbs the rounding of a float step. From 1 to 8 MHz in steps of
        // 0.7, the stored step lies just under 0.7 and the quotient just over 10; without the
        // allowance ceil would make that 11 steps instead of 10.
        const double n = std::ceil((double(s.StopFreq) - double(s.StartFreq)) / double(s.StepFreq) - 1e-6);
        // The cap is applied while the count is still a double, because converting one too large
        // for an int is undefined.
        steps = n > 32767 ? 32767 : int(n);
    } else {
        // A step of zero or less would never reach the stop, so it gets the highest count and is
        // refused below.
        steps = 32767;
    }
    // A sweep has one point more than it has steps. From 1 to 171 MHz in 0.1 MHz steps makes 1700
    // steps and 1701 points, which just fills a table.
    if (steps <= model::TablePoints - 1) return true;
    MsgBox(QStringLiteral("Too many STEPs!") + QStringLiteral("\r\n") +
               QStringLiteral("Reduce the RANGE or increase STEP value"),
           vbCritical, DefaultMsgTitle);
    return false;
}

bool CheckInstrumentsSelected(Form& w, model::TestMethod testMethod) {
    const model::InstrumentSet& set = model::instruments();
    // Returns false itself, so that a check can report and leave in one statement. The page is the
    // SSTComp tab turned to once the message has been answered.
    auto refuse = [&](const char* text, int page) {
        MsgBox(QLatin1String(text), vbExclamation, DefaultMsgTitle);
        if (auto* config = w.tabStrip("SSTConfig")) config->setTab(1);
        if (auto* comp = w.tabStrip("SSTComp")) comp->setTab(page);
        return false;
    };
    const bool monitorMethod = testMethod == model::TestMethod::ConductedProbe ||
                               testMethod == model::TestMethod::BciClosedLoop ||
                               testMethod == model::TestMethod::MakeTable;
    if (!set.SelGenerator) return refuse("No Generator selected", 0);
    // A chosen power meter settles the check here: the device and the current probe are not asked
    // for, and only the monitor methods demand its monitor channel too.
    if (set.SelPowerMeter) {
        if (monitorMethod && !set.SelPowerMeter->MonitorOK())
            return refuse("No Power Meter in Monitor position selected", 1);
        return true;
    }
    if (monitorMethod) return refuse("No Power Meter selected", 1);
    // Reached only without a power meter and for a method that needs no monitor.
    if (!set.SelDevice) return refuse("No Device selected", 2);
    if (!set.SelCurrentProbe &&
        (testMethod == model::TestMethod::ConductedProbe || testMethod == model::TestMethod::BciClosedLoop))
        return refuse("No Current Probe selected", 3);
    return true;
}

// One loop serves all three channels. Row i of `channels` names the controls and entry i of
// `usable` tells whether the meter provides the channel, so both lists must keep the same order.
void ArrangeMeasureFrames(Form& w, model::TestMethod testMethod) {
    struct Channel {
        const char* frame;
        const char* label;
        const char* box;
        // -1 is for a box that is no member of a control array.
        int boxIndex;
        int makeFrame;
        int dot;    // shDotCol and shMakeDotCol member
        int trace;  // trace slot of its colour
    };
    const Channel channels[] = {
        {"frMonitor", "lbMonitorMeas", "tbMakeMonitor", -1, 1, 3, 3},
        {"frFwd", "lbFwdMeas", "tbMakePM", 0, 2, 1, 1},
        {"frRvs", "lbRevMeas", "tbMakePM", 1, 3, 2, 2},
    };
    const model::InstrumentPtr& meter = model::instruments().SelPowerMeter;
    // The test of `meter` comes first in each entry, so without a chosen meter all three are false
    // and nothing is called through the null pointer.
    const bool usable[] = {
        meter && (testMethod == model::TestMethod::ConductedProbe || testMethod == model::TestMethod::MakeTable) &&
            meter->MonitorOK(),
        meter && meter->ForwardOK(),
        meter && meter->ReverseOK(),
    };
    for (int i = 0; i < 3; ++i) {
        const Channel& c = channels[i];
        const bool on = usable[i];
        for (forms::Control* ctl : {w.find(QLatin1String(c.frame)), w.find(QLatin1String(c.box), c.boxIndex),
                                    w.find(QStringLiteral("frMakeData"), c.makeFrame)})
            if (ctl) ctl->setEnabled(on);
        if (auto* label = w.find(QLatin1String(c.label))) {
            label->setEnabled(on);
            // The label vanishes with its channel, while the frames and the box are only greyed.
            label->setVisible(on);
        }
        // An unusable channel gets a light grey dot in place of its trace colour.
        const qint64 colour = on ? store().CondDisplay.TraceStyles[std::size_t(c.trace)].Color : 0xE0E0E0;
        for (const char* dot : {"shDotCol", "shMakeDotCol"})
            if (auto* shape = w.shape(QLatin1String(dot), c.dot)) shape->setFillColor(colour);
    }
}

void SetUpTable(Form& w) {
    if (auto* box = w.textBox("tbMakeFile"))
        box->setText(model::CondTableName(QString(), store().CondSettings).trimmed());
    const model::InstrumentPtr& device = model::instruments().SelDevice;
    // Without a device the comment box keeps the text it had.
    if (device)
        if (auto* comment = w.textBox("tbMakeComment"))
            comment->setText(QStringLiteral("Table Automatic DEVICE=") + device->InstrName);
}

bool CondConfirmExit(bool ask) {
    // An exit already accepted lets the window close at once, without a second question and
    // without ending the run or restoring the buttons again.
    if (isSet(store().ExitAccepted)) return false;
    // Preset to OK, so a call that does not ask takes the same path as a confirmed one.
    int answer = vbOK;
    if (ask)
        answer = MsgBox(QStringLiteral("Are You Sure you ") + QChar(13) + QStringLiteral("  want to EXIT  ?"),
                        vbOKCancel | vbQuestion, DefaultMsgTitle);
    // Whatever is not OK, such as Cancel, keeps the window open and leaves a run untouched.
    if (answer != vbOK) return true;
    // a run still on ends first, RF off, before its drivers go
    driverlink::cond().exitWithRfOff();
    if (shell::Launcher* l = shell::launcher()) l->EnableButton();
    return false;
}

}  // namespace tarvo::conducted
