/*
 * Copies the open application's settings, display couplings and chosen instruments into one
 * LinkSettings value. linkSettingsFromStore first picks the application's records, fills the
 * generator and meter drivers from them, then adds the shared fields and the instruments through
 * viewOf. The result is a snapshot: a later change in the store shows up only after another call.
 */
#include "driverlink/storesettings.h"

#include "model/instruments.h"
#include "store/store.h"

namespace tarvo::driverlink {

namespace {

// A fixed text as the link reads it: the bytes as stored, a never-set text (all NUL) as blanks.
QString fixed(const files::FixedText& text) {
    QString s = text.value();
    // Replaces NUL by NUL, so the length stays the same and nothing is trimmed. The start line
    // needs the filler blanks at the end of a driver name.
    s.replace(QChar(0), QLatin1Char(' '));
    return s;
}

DriverRecord record(const files::FixedText& driver, const files::FixedText& bus, int port, float address,
                    const files::FixedText& name) {
    return {fixed(driver), fixed(bus), port, address, fixed(name)};
}

}  // namespace

InstrumentView viewOf(const model::Instrument* i) {
    InstrumentView v;
    // Returns the default view, with nothing read from the pointer.
    if (!i) return v;
    v.chosen = true;
    v.instrName = i->InstrName;
    v.fileName = i->FileName;
    v.instrType = i->InstrType;
    v.busType = i->BusType;
    v.comPort = i->ComPNum;
    v.busAddress = i->BusAddr;
    v.switchOffTime = i->SwitchOFFTime;
    v.serialNumbers = i->GetSN2String();
    return v;
}

LinkSettings linkSettingsFromStore(App app) {
    const GlobalStore& g = store();
    // Radiated and conducted are named; whatever else comes in takes the automotive records, and
    // the display record below is picked the same way.
    const model::TestSettings& s = app == App::Radiated    ? g.RadSettings
                                   : app == App::Conducted ? g.CondSettings
                                                           : g.AutoSettings;
    const model::DisplaySetting& d = app == App::Radiated    ? g.RadDisplay
                                     : app == App::Conducted ? g.CondDisplay
                                                             : g.AutoDisplay;
    LinkSettings l;
    l.generator = record(s.GenDriver, s.GenBusType, s.GenComPort, s.GenBusAddr, s.GenName);
    switch (app) {
        case App::Conducted:
            l.meter1 = record(s.CondPmDriver, s.CondPmBusType, s.MeterComPort, s.CondPmBusAddr, s.CondPmName);
            break;
        case App::Automotive:
            l.meter1 = record(s.MeterDriver, s.MeterBusType, s.MeterComPort, s.MeterBusAddr, s.MeterName);
            l.meter2 = record(s.PmDriver, s.PmBusType, s.PmComPort, s.PmBusAddr, s.PmName);
            break;
        case App::Radiated: {
            // The second meter's driver, distance, modulation and attenuation come from the run's
            // record, whereas meter 1 and the shared fields below come from RadSettings.
            const model::TestSettings& run = g.RunSettings;
            l.meter1 = record(s.MeterDriver, s.MeterBusType, s.MeterComPort, s.MeterBusAddr, s.MeterName);
            l.meter2 = record(run.PmDriver, run.PmBusType, run.PmComPort, run.PmBusAddr, run.PmName);
            l.meter2Distance = run.SeptumDistance;
            l.meter2ModIndex = run.ModIndex;
            // A stored attenuation counts only while it is switched on. With 20 stored and the
            // switch off, the link sees 0.
            l.meter2AttenuationDb = run.PmAttOn ? run.PmAttenuation : 0;
            break;
        }
    }
    l.meter1IsPowerMeter = s.MeterKind == 1;
    l.modIndex = s.ModIndex;
    l.modDepth = s.Depth;
    l.testLevel = s.TestLevel;
    l.tolerance = s.Toller;
    l.envImp150 = s.EnvImpedance != 0;
    l.distance = s.SeptumDistance;
    l.pmAttenuationDb = s.PmAttOn ? s.PmAttenuation : 0;
    l.genMinLevel = s.GenMinLevel;
    l.genMaxLevel = s.GenMaxLevel;
    l.fwdCouplingDb = d.FwdCoupling;
    l.revCouplingDb = d.RevCoupling;
    const model::InstrumentSet& chosen = model::instruments();
    // The pointers are just read during the call and ownership stays with the set. An empty slot
    // gives a view that is not chosen.
    l.selGenerator = viewOf(chosen.SelGenerator.get());
    l.selPowerMeter = viewOf(chosen.SelPowerMeter.get());
    l.selFieldMeter = viewOf(chosen.SelFieldMeter.get());
    return l;
}

}  // namespace tarvo::driverlink
