// The operator's controls of a paused radiated run (step buttons, RF and modulation toggles, the
// Measures button), the RF and modulation captions, and the store and display of a calibration point.
#include "charts/graphlib.h"
#include "driverlink/driverlink.h"
#include "instrdialogs/formops.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/run/radiatedrun.h"
#include "store/store.h"

#include <limits>

namespace tarvo::radiated {

namespace {

// A value in tenths, as the vector stores it (nearest, halves to even), kept within 16 bits.
qint16 tenths(float value) {
    const double t = std::nearbyint(double(value) * 10.0);
    return qint16(
        std::clamp(t, double(std::numeric_limits<qint16>::min()), double(std::numeric_limits<qint16>::max())));
}

void copyInstrument(const model::Instrument& i, model::TestSettings& s, char role) {
    if (role == 'G') {
        s.GenDriver.set(i.FileName);
        s.GenName.set(i.InstrName);
        s.GenBusType.set(i.BusType);
        s.GenComPort = i.ComPNum;
        s.GenBusAddr = i.BusAddr;
    } else if (role == 'F') {
        s.MeterDriver.set(i.FileName);
        s.MeterName.set(i.InstrName);
        s.MeterBusType.set(i.BusType);
        s.MeterComPort = i.ComPNum;
        s.MeterBusAddr = i.BusAddr;
    } else {
        s.PmDriver.set(i.FileName);
        s.PmName.set(i.InstrName);
        s.PmBusType.set(i.BusType);
        s.PmComPort = i.ComPNum;
        s.PmBusAddr = i.BusAddr;
    }
}

}  // namespace

void RadRun::cmdRFClick() {
    const auto* rf = w_.check(QStringLiteral("cmdRF"));
    // the operator's button
    if (rf && rf->value() == 1)
        runcore::lastCommand(ctx_.link().rfOn());
    else
        runcore::lastCommand(ctx_.link().rfOff());
}

void RadRun::cmdModClick() {
    const auto* mod = w_.check(QStringLiteral("cmdMod"));
    // the operator's button
    if (mod && mod->value() == 1)
        runcore::lastCommand(ctx_.link().modOn());
    else
        runcore::lastCommand(ctx_.link().modOff());
}

void RadRun::ShowRFState() {
    const bool on = ctx_.link().boxes().box(QStringLiteral("TxtRFOnOFF")).text().contains(QLatin1String("ON"));
    if (auto* rf = w_.check(QStringLiteral("cmdRF"))) rf->setValue(on ? 1 : 0);
    setCaption(QStringLiteral("cmdRF"), on ? QStringLiteral("RF ON") : QStringLiteral("RF OFF"));
}

void RadRun::ShowModState() {
    const bool on = ctx_.link().boxes().box(QStringLiteral("TxtModOnOff")).text().contains(QLatin1String("ON"));
    if (auto* mod = w_.check(QStringLiteral("cmdMod"))) mod->setValue(on ? 1 : 0);
    setCaption(QStringLiteral("cmdMod"), on ? QStringLiteral("MOD ON") : QStringLiteral("MOD OFF"));
}

void RadRun::cmdMeasuresClick() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const model::InstrumentSet& set = model::instruments();
    g.ManualMeasure = toFlag(!isSet(g.SweepActive));
    if (isSet(g.ManualMeasure)) {
        if (!set.SelGenerator) {
            MsgBox(QStringLiteral("Generator is not selected"), vbOKOnly, DefaultMsgTitle);
            return;
        }
        copyInstrument(*set.SelGenerator, s, 'G');
        if (!set.SelPowerMeter && !set.SelFieldMeter) return;
        if (set.SelFieldMeter) {
            copyInstrument(*set.SelFieldMeter, s, 'F');
            s.MeterKind = 0;
            g.RunSettings = s;  // the readers take the instruments from the run's snapshot
            g.RunDisplay = ctx_.display();
            (void)ctx_.link().fieldMeterReading();  // shown on the read-outs
        }
        if (set.SelPowerMeter) {
            copyInstrument(*set.SelPowerMeter, s, 'P');
            g.RunSettings = s;
            g.RunDisplay = ctx_.display();
            (void)ctx_.link().powerMeter2Reading();  // shown on the read-outs
        }
    }
    g.RunSettings = s;
    g.RunDisplay = ctx_.display();
}

void RadRun::RadStoreCalPoint(float freq) {
    GlobalStore& g = ctx_.store();
    RadRunState& r = state_;
    const int p = r.CalPosition - 1, i = g.PointIndex - 1;
    auto* grid = w_.grid(QStringLiteral("gridMakeTable"), 0);
    const QString frame = w_.find(QStringLiteral("frTable"), 0) ? QStringLiteral("frTable") : QString();
    if (p >= 0 && p < model::CalPositionsMax && i >= 0 && i < model::TablePoints) {
        if (p == 0) state_.FirstPositionPoints = std::max<qint16>(state_.FirstPositionPoints, qint16(i + 1));
        model::RadCalVector& v = g.RadCalVectorData;
        if (ctx_.settings().CalMethod) {
            v.Readings[std::size_t(p)][std::size_t(i)] = tenths(g.CurLevel);
            g.RadCalLevelsData.Levels[std::size_t(p)][std::size_t(i)] = tenths(g.MeasuredValue);
            if (!frame.isEmpty()) setCaption(frame, QStringLiteral("Measures(dBm)"), 0);
            instrdialogs::SetGridCell(grid, g.CurLevel, r.CalPosition, g.PointIndex);
        } else {
            v.Readings[std::size_t(p)][std::size_t(i)] = tenths(g.MeasuredValue);
            v.GenLevels[std::size_t(i)] = tenths(g.CurLevel);
            g.RadCalLevelsData.Levels[std::size_t(p)][std::size_t(i)] = tenths(g.CurLevel);
            if (!frame.isEmpty()) setCaption(frame, QStringLiteral("Measures(V/m)"), 0);
            instrdialogs::SetGridCell(grid, g.MeasuredValue, r.CalPosition, g.PointIndex);
        }
    }
    driverlink::services().yield();
    charts::PlotPoint(w_, freq, g.CurLevel);
    charts::PlotPointVM(w_, freq, g.CurLevel, g.MeasuredValue);
    model::AddTracePoint(model::theTrace(), freq, g.CurLevel, -9999.0f, -9999.0f, g.MeasuredValue);
    model::FormatFreqLevelLine(freq, g.CurLevel, g.MeasuredValue, model::NoReading, model::NoReading,
                               QStringLiteral("V/m"), QString(), QString());
    if (freq >= ctx_.settings().StopFreq) {
        charts::ClearTrace(2);
        charts::ClearTrace(1);
    }
}

}  // namespace tarvo::radiated
