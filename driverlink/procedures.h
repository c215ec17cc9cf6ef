#pragma once
// The driver-link procedures under the names the runs and windows know them by; each calls the
// application's DriverLink (driverlink.h). The window given to a DriverLink with setWindow() is the
// window these procedures report to.

#include "driverlink/driverlink.h"

namespace tarvo::driverlink {

inline DriverLink& cond() { return driverLink(App::Conducted); }
inline DriverLink& autom() { return driverLink(App::Automotive); }
inline DriverLink& rad() { return driverLink(App::Radiated); }

// ---- conducted
inline int CondLinkGenerator(const QString& /*unused*/ = {}) { return cond().linkGenerator(); }
inline void CondRFON() { cond().rfOn(); }
inline void CondRFOFF() { cond().rfOff(); }
inline bool CondCheckILok() { return cond().checkILok(); }
inline void CondMODON() { cond().modOn(); }
inline void CondMODOFF() { cond().modOff(); }
inline void CondMODINT() { cond().sendModulationWord(1); }
inline void CondMODAM50() { cond().sendModulationWord(2); }
inline void CondMODAM2() { cond().sendModulationWord(3); }
inline void CondMOD400() { cond().sendModulationWord(4); }
inline void CondMODPULSE() { cond().sendModulationWord(5); }
inline void CondMOD1HZPULSE() { cond().sendModulationWord(6); }
inline void CondMOD100PLS2() { cond().sendModulationWord(7); }
inline void CondMOD100PLS24() { cond().sendModulationWord(8); }
inline void CondMOD200PLS8() { cond().sendModulationWord(9); }
inline void CondMOD217PLS8() { cond().sendModulationWord(10); }
inline void CondMOD1KPLS2() { cond().sendModulationWord(11); }
inline void CondMODEXT() { cond().sendModulationWord(12); }
inline void Condsetmodul(int resend) { cond().setModul(resend); }
inline void CondGENCLEAR() { cond().genClear(); }
inline void CondSetLevel(float level) { cond().setLevel(level); }
inline int CondChkDev() { return cond().chkDev(); }
inline void CondExitDrivers() { cond().exitDrivers(); }
inline void CondCommunicationError(const QString& title, const QString& message) {
    cond().communicationError(title, message);
}

// ---- automotive
inline int AutoLinkGenerator(const QString& /*unused*/ = {}) { return autom().linkGenerator(); }
inline void AutoRFON() { autom().rfOn(); }
inline void AutoRFOFF() { autom().rfOff(); }
inline bool AutoCheckILok() { return autom().checkILok(); }
inline void AutoMODON() { autom().modOn(); }
inline void AutoMODOFF() { autom().modOff(); }
inline void AutoMODINT() { autom().sendModulationWord(1); }
inline void AutoMODAM50() { autom().sendModulationWord(2); }
inline void AutoMODAM2() { autom().sendModulationWord(3); }
inline void AutoMOD400() { autom().sendModulationWord(4); }
inline void AutoMODPULSE() { autom().sendModulationWord(5); }
inline void AutoMOD1HZPULSE() { autom().sendModulationWord(6); }
inline void AutoMOD100PLS2() { autom().sendModulationWord(7); }
inline void AutoMOD100PLS24() { autom().sendModulationWord(8); }
inline void AutoMOD200PLS8() { autom().sendModulationWord(9); }
inline void AutoMOD217PLS8() { autom().sendModulationWord(10); }
inline void AutoMOD1KPLS2() { autom().sendModulationWord(11); }
inline void AutoMODEXT() { autom().sendModulationWord(12); }
inline void Autosetmodul(int resend) { autom().setModul(resend); }
inline void AutoGENCLEAR() { autom().genClear(); }
inline void AutoSetLevel(float level) { autom().setLevel(level); }
inline int AutoChkDev() { return autom().chkDev(); }
inline void AutoExitDrivers() { autom().exitDrivers(); }
inline void AutoCommunicationError(const QString& title, const QString& message) {
    autom().communicationError(title, message);
}

// ---- radiated
inline int RadLinkGenerator(const QString& /*unused*/ = {}) { return rad().linkGenerator(); }
inline void RadRFON() { rad().rfOn(); }
inline void RadRFOFF() { rad().rfOff(); }
inline bool RadCheckILok() { return rad().checkILok(); }
inline void RadMODON() { rad().modOn(); }
inline void RadMODOFF() { rad().modOff(); }
inline void RadMODINT() { rad().sendModulationWord(1); }
inline void RadMODAM50() { rad().sendModulationWord(2); }
inline void RadMODAM2() { rad().sendModulationWord(3); }
inline void RadMOD400() { rad().sendModulationWord(4); }
inline void RadMODPULSE() { rad().sendModulationWord(5); }
inline void RadMOD1HZPULSE() { rad().sendModulationWord(6); }
inline void RadMOD100PLS2() { rad().sendModulationWord(7); }
inline void RadMOD100PLS24() { rad().sendModulationWord(8); }
inline void RadMOD200PLS8() { rad().sendModulationWord(9); }
inline void RadMOD217PLS8() { rad().sendModulationWord(10); }
inline void RadMOD1KPLS2() { rad().sendModulationWord(11); }
inline void RadMODEXT() { rad().sendModulationWord(12); }
inline void Radsetmodul(int resend) { rad().setModul(resend); }
inline void RadGENCLEAR() { rad().genClear(); }
inline void RadSetLevel(float level) { rad().setLevel(level); }
inline int RadChkDev() { return rad().chkDev(); }
inline void RadExitDrivers() { rad().exitDrivers(); }
inline void RadCommunicationError(const QString& title, const QString& message) {
    rad().communicationError(title, message);
}

inline int CondLinkPowerMeter(const QString& driverName) { return cond().linkMeter(Meter::One, driverName); }
inline void CondSetFreq(float freq, bool force) { cond().setFreq(freq, force); }
inline float CondStartLevel() { return cond().startLevel(); }
inline float CondReadPowerMeter(bool wantForwardDbm) { return cond().readPowerMeter(wantForwardDbm); }
inline int CondChkPmDRV() { return cond().chkMeterDriver(Meter::One); }

inline int AutoLinkFieldMeter(const QString& driverName) { return autom().linkMeter(Meter::One, driverName); }
inline int AutoLinkPowerMeter(const QString& driverName) { return autom().linkMeter(Meter::Two, driverName); }
inline void AutoSetFreq(float freq) { autom().setFreq(freq); }
inline float AutoStartLevel() { return autom().startLevel(); }
inline QString AutoSetSwitchOffTime() { return autom().setSwitchOffTime(); }
inline float AutoReadPowerMeter() { return autom().readPowerMeter(); }
inline float AutoReadFieldMeter() { return autom().readFieldMeter(); }
inline int AutoChkPmDRV() { return autom().chkMeterDriver(Meter::Two); }
inline int AutoChkFmDRV() { return autom().chkMeterDriver(Meter::One); }

inline int RadLinkMeter(const QString& driverName) { return rad().linkMeter(Meter::One, driverName); }
inline int LinkPowerMeter2(const QString& driverName) { return rad().linkMeter(Meter::Two, driverName); }
inline int LinkGenerator(const InstrumentView& inst) { return rad().linkGeneratorInstrument(inst); }
inline int LinkMeter(const InstrumentView& inst) { return rad().linkMeterInstrument(inst); }
inline void RadSetFreq(float freq) { rad().setFreq(freq); }
inline void RadSetFreq2(float freq) { rad().setFreq2(freq); }
inline QString RadSetSwitchOffTime() { return rad().setSwitchOffTime(); }
inline float RadReadFieldMeter() { return rad().readFieldMeter(); }
inline float ReadPowerMeter2() { return rad().readPowerMeter2(); }
inline int RadChkPmDRV() { return rad().chkMeterDriver(Meter::One); }
inline int ExitPowerMeter2() { return rad().chkMeterDriver(Meter::Two); }

}  // namespace tarvo::driverlink
