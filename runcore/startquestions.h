#pragma once
// The questions every START asks alike before a test, each written once and asked by each application in
// one line at its place in its order: a test that would run a scan with the modulation off, a test whose
// scans would not get the modulation set, and a test whose method's run does not watch the EUT although its
// monitoring is set up (model/methodrules.h). A plan's step answers them by their texts
// (shell/plan/plandialogs.h), and the check before an unattended plan runs names the steps that would be
// asked (model::planUnattendedProblem).
#include "model/methodrules.h"
#include "model/testsettings.h"

#include <QString>

namespace tarvo::runcore {

class RunContext;

// A test that would run a scan unmodulated (model::unmodulatedScans: the modulation each multi-scan row
// runs with, else the one sweep's) asks "Warning, the modulation is off." / "             Continue?"
// (Yes / No, the exclamation icon, `title`). True when the start goes on: every scan modulated, or Yes.
bool unmodulatedTestGoesOn(const model::TestSettings& s, const QString& title);

// A test whose swept scans the run levels and dwells on the unmodulated carrier although a modulation is set
// for them (model::modulationNotAppliedScans: the automotive closed loop on the current probe without "Level on
// the carrier") asks "Warning, this closed loop levels and dwells on the unmodulated carrier: the EUT gets CW in
// its sweep, not the Int AM 1KHz 80 % set." / "\"Level on the carrier\" (the levelling choices) switches the
// modulation on for each dwell." / "Continue?" (Yes / No, the exclamation icon, the run's title; the modulation
// by the window's names). True when the start goes on: no such scan, or Yes.
bool carrierOnlyTestGoesOn(const RunContext& ctx, model::TestMethod method, bool calibration);

// A test of a method whose run does not watch the EUT, with EUT monitoring set up beside the settings file in
// use, asks "This test does not watch the EUT: <model::unwatchedEutReason>. Its report states it not
// monitored.\r\nContinue?" (Yes / No, the exclamation icon, the run's title). True when the start goes on:
// a method that watches it, no monitoring set up, or Yes.
bool unwatchedEutGoesOn(const RunContext& ctx, model::BudgetMethod method);

// A START that chose its table in the browse goes on in the test information the browse opened (its Done
// begins the run, its Abort gives the window back). True while that dialog waits for its Done; false when
// the browse chose no table: the START has ended there, and its run is back at rest.
bool testInformationOpen();

}  // namespace tarvo::runcore
