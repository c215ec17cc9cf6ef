#pragma once
// A multi-scan row's checks (its level table, its limit, its CW frequency in the table ...), alike in the
// three runs: at the START of its test, before the generator is taken, every row is checked as its own start
// will check it, so a row that does not fit is refused before the test begins; at the row's own start the
// same checks run again (a file can change during the test), with RF and modulation off since the row before
// ended (runend.h endRowFieldOff). Every box the checks show names the row; a row they refuse at its start
// ends the test as refused: its report and its results say so (noteRowRefused), nothing is left for the
// next start to file as a run killed.
//
//   START, after the test information, before the generator is taken:
//   if (!runcore::everyRowFits(ctx_, [this](model::TestSettings& row, int index) { return rowFits(row, index); }))
//       return refuseTest();   // the report of a test that never had RF on taken back, the window given back
//
//   a row's start (its checks, the refusal noted before the run's end):
//   const runcore::RowChecks checks(ctx_);
//   if (!model::CondFindMatchingTable(s, g.CondTableData)) {
//       runcore::noteRowRefused(ctx_);
//       CondEndRun();
//   }
#include "model/testsettings.h"
#include "runcore/runcontext.h"

#include <QString>

#include <functional>
#include <memory>

namespace tarvo::runcore {

// A multi-scan row as its boxes and its test's end name it: "Multi-scan row 2 (12.000 - 14.000 MHz)", a CW
// row "Multi-scan row 3 (CW 15.000 MHz)"; `index` from 0.
QString multiScanRowName(const model::TestSettings& s, int index);

// The heading of a box a multi-scan row's checks show: the row named, and for a box that tells why the row
// cannot run (OK alone) what follows for the test (`consequence`: "the test ends here"). A question names
// the row alone: its answer decides.
QString rowBoxHeading(const QString& rowName, int style, const QString& consequence);

// While it lives, the boxes of the start of the multi-scan row under way (the row the run's progress is at)
// name the row first (rowBoxHeading: "the test ends here"), and a fault noted (noteFaultEnd) is the row's
// refusal at its start. A single scan, a calibration, or checks already under way: nothing changes.
class RowChecks {
public:
    explicit RowChecks(RunContext& ctx);
    ~RowChecks();
    RowChecks(const RowChecks&) = delete;
    RowChecks& operator=(const RowChecks&) = delete;

    // "Multi-scan row 2 (12.000 - 14.000 MHz) refused at its start: why" (`why` on one line when given).
    QString refusal(const QString& why) const;
    // The text of the last box the checks showed, as the check gave it (without the row's heading).
    QString lastBox() const;

private:
    class Boxes;
    RunContext& ctx_;
    QString rowName_;
    std::unique_ptr<Boxes> boxes_;  // none when inactive
};

// The checks of the row under way refused it (the last of their boxes says why): the run's end states
// "Multi-scan row 2 (...) refused at its start: <the box>" (noteFaultEnd). Nothing without a row's checks
// under way (a single scan's start is refused before RF ever came on), nor once the run has ended.
void noteRowRefused(RunContext& ctx);

// Every multi-scan row in use checked before the test begins: `fits` gets each row's settings (the
// settings with the row's values, model::loadScanRow) and its index, and checks them as the row's start
// will, its boxes naming the row (rowBoxHeading: "the test does not start"); each row refused is followed by
// " Check Line n in MULTISCAN Setup" (title "Checking Tables"). Every row is looked at; true when all fit
// (always for a single scan).
using RowFits = std::function<bool(model::TestSettings& row, int index)>;
bool everyRowFits(RunContext& ctx, const RowFits& fits);

}  // namespace tarvo::runcore
