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
inline Outcome CondRFON() { return cond().rfOn(); }
inline Outcome CondRFOFF() { return cond().rfOff(); }
inline bool CondCheckILok() { return cond().checkILok(); }
inline Outcome CondMODON() { return cond().modOn(); }
inline Outcome CondMODOFF() { return cond().modOff(); }
inline Outcome CondMODINT() { return cond().sendModulationWord(1); }
inline Outcome CondMODAM50() { return cond().sendModulationWord(2); }
inline Outcome CondMODAM2() { return cond().sendModulationWord(3); }
inline Outcome CondMOD400() { return cond().sendModulationWord(4); }
inline Outcome CondMODPULSE() { return cond().sendModulationWord(5); }
inline Outcome CondMOD1HZPULSE() { return cond().sendModulationWord(6); }
inline Outcome CondMOD100PLS2() { return cond().sendModulationWord(7); }
inline Outcome CondMOD100PLS24() { return cond().sendModulationWord(8); }
inline Outcome CondMOD200PLS8() { return cond().sendModulationWord(9); }
inline Outcome CondMOD217PLS8() { return cond().sendModulationWord(10); }
inline Outcome CondMOD1KPLS2() { return cond().sendModulationWord(11); }
inline Outcome CondMODEXT() { return cond().sendModulationWord(12); }
inline Outcome Condsetmodul(int resend) { return cond().setModul(resend); }
inline Outcome CondGENCLEAR() { return cond().genClear(); }
inline Outcome CondSetLevel(float level) { return cond().setLevel(level); }
inline int CondChkDev() { return cond().chkDev(); }
inline void CondExitDrivers() { cond().exitDrivers(); }
inline void CondCommunicationError(const QString& title, const QString& message) {
    cond().communicationError(title, message);
}

// ---- automotive
inline int AutoLinkGenerator(const QString& /*unused*/ = {}) { return autom().linkGenerator(); }
inline Outcome AutoRFON() { return autom().rfOn(); }
inline Outcome AutoRFOFF() { return autom().rfOff(); }
inline bool AutoCheckILok() { return autom().checkILok(); }
inline Outcome AutoMODON() { return autom().modOn(); }
inline Outcome AutoMODOFF() { return autom().modOff(); }
inline Outcome AutoMODINT() { return autom().sendModulationWord(1); }
inline Outcome AutoMODAM50() { return autom().sendModulationWord(2); }
inline Outcome AutoMODAM2() { return autom().sendModulationWord(3); }
inline Outcome AutoMOD400() { return autom().sendModulationWord(4); }
inline Outcome AutoMODPULSE() { return autom().sendModulationWord(5); }
inline Outcome AutoMOD1HZPULSE() { return autom().sendModulationWord(6); }
inline Outcome AutoMOD100PLS2() { return autom().sendModulationWord(7); }
inline Outcome AutoMOD100PLS24() { return autom().sendModulationWord(8); }
inline Outcome AutoMOD200PLS8() { return autom().sendModulationWord(9); }
inline Outcome AutoMOD217PLS8() { return autom().sendModulationWord(10); }
inline Outcome AutoMOD1KPLS2() { return autom().sendModulationWord(11); }
inline Outcome AutoMODEXT() { return autom().sendModulationWord(12); }
inline Outcome Autosetmodul(int resend) { return autom().setModul(resend); }
inline Outcome AutoGENCLEAR() { return autom().genClear(); }
inline Outcome AutoSetLevel(float level) { return autom().setLevel(level); }
inline Outcome AutoSetLevelInterlockAsked(float level) { return autom().setLevelInterlockAsked(level); }
inline int AutoChkDev() { return autom().chkDev(); }
inline void AutoExitDrivers() { autom().exitDrivers(); }
inline void AutoCommunicationError(const QString& title, const QString& message) {
    autom().communicationError(title, message);
}

// ---- radiated
inline int RadLinkGenerator(const QString& /*unused*/ = {}) { return rad().linkGenerator(); }
inline Outcome RadRFON() { return rad().rfOn(); }
inline Outcome RadRFOFF() { return rad().rfOff(); }
inline bool RadCheckILok() { return rad().checkILok(); }
inline Outcome RadMODON() { return rad().modOn(); }
inline Outcome RadMODOFF() { return rad().modOff(); }
inline Outcome RadMODINT() { return rad().sendModulationWord(1); }
inline Outcome RadMODAM50() { return rad().sendModulationWord(2); }
inline Outcome RadMODAM2() { return rad().sendModulationWord(3); }
inline Outcome RadMOD400() { return rad().sendModulationWord(4); }
inline Outcome RadMODPULSE() { return rad().sendModulationWord(5); }
inline Outcome RadMOD1HZPULSE() { return rad().sendModulationWord(6); }
inline Outcome RadMOD100PLS2() { return rad().sendModulationWord(7); }
inline Outcome RadMOD100PLS24() { return rad().sendModulationWord(8); }
inline Outcome RadMOD200PLS8() { return rad().sendModulationWord(9); }
inline Outcome RadMOD217PLS8() { return rad().sendModulationWord(10); }
inline Outcome RadMOD1KPLS2() { return rad().sendModulationWord(11); }
inline Outcome RadMODEXT() { return rad().sendModulationWord(12); }
inline Outcome Radsetmodul(int resend) { return rad().setModul(resend); }
inline Outcome RadGENCLEAR() { return rad().genClear(); }
inline Outcome RadSetLevel(float level) { return rad().setLevel(level); }
inline int RadChkDev() { return rad().chkDev(); }
inline void RadExitDrivers() { rad().exitDrivers(); }
inline void RadCommunicationError(const QString& title, const QString& message) {
    rad().communicationError(title, message);
}

inline int CondLinkPowerMeter(const QString& driverName) { return cond().linkMeter(Meter::One, driverName); }
inline Outcome CondSetFreq(float freq, bool force) { return cond().setFreq(freq, force); }
inline float CondStartLevel() { return cond().startLevel(); }
inline float CondReadPowerMeter(bool wantForwardDbm) { return cond().readPowerMeter(wantForwardDbm); }
inline int CondChkPmDRV() { return cond().chkMeterDriver(Meter::One); }

inline int AutoLinkFieldMeter(const QString& driverName) { return autom().linkMeter(Meter::One, driverName); }
inline int AutoLinkPowerMeter(const QString& driverName) { return autom().linkMeter(Meter::Two, driverName); }
inline Outcome AutoSetFreq(float freq) { return autom().setFreq(freq); }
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
inline Outcome RadSetFreq(float freq) { return rad().setFreq(freq); }
inline Outcome RadSetFreq2(float freq) { return rad().setFreq2(freq); }
inline QString RadSetSwitchOffTime() { return rad().setSwitchOffTime(); }
inline float RadReadFieldMeter() { return rad().readFieldMeter(); }
inline float ReadPowerMeter2() { return rad().readPowerMeter2(); }
inline int RadChkPmDRV() { return rad().chkMeterDriver(Meter::One); }
inline int ExitPowerMeter2() { return rad().chkMeterDriver(Meter::Two); }

}  // namespace tarvo::driverlink
