// The multi-scan rows of an automotive run: the single-scan set-up saved at the start and given back at
// the end, every row checked before the generator is taken, and each row's settings and limit file taken
// in turn (the store's MultiScanRow counts them).
#include "automotive/run/parts.h"
#include "model/levelling.h"
#include "model/limitrecord.h"
#include "model/modelmessages.h"
#include "model/runsteps.h"
#include "model/textfiles.h"
#include "runcore/rowchecks.h"
#include "runcore/runend.h"

namespace tarvo::automotive {

bool ScanRows::takeLimit(const QString& name, model::LimitRecord& limit) {
    QString trimmed = name;
    trimmed.remove(QChar(0));
    trimmed = trimmed.trimmed();
    if (trimmed.isEmpty() || !model::isSafeFileStem(trimmed)) return true;
    return model::LoadLimitFile(model::limitFilePath(trimmed), limit);
}

// Takes the limit file of a multi-scan row (or the single-scan one) into LimitData.
void ScanRows::loadLimit(const QString& name) { takeLimit(name, ctx_.store().LimitData); }

bool ScanRows::rowsFitAtStart() {
    GlobalStore& g = ctx_.store();
    if (isSet(g.MakingTable)) return true;
    // each row runs with its own limit file, a row that names none with the limit in force before it
    model::LimitRecord inForce = g.LimitData;
    const auto fits = [this, &inForce](model::TestSettings& row, int index) {
        row.LimitFile.set(ctx_.display().MsLimitFile[std::size_t(index)].value());
        return takeLimit(row.LimitFile.value(), inForce) && run_.parts().steps.rowFitsItsTable(row, inForce);
    };
    if (runcore::everyRowFits(ctx_, fits)) return true;
    runcore::takeBackReportOfTestNeverOn(ctx_);
    ctx_.endSweep();
    run_.parts().start.AbilitaControlliAttuali();
    return false;
}

bool ScanRows::AutoSelectScanParams(Row mode) {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    auto& names = ctx_.display().MsLimitFile;
    switch (mode) {
        case Row::Save:
            g.MultiScanRow = 0;
            model::saveSingleScan(s);
            names[model::SingleScanSlot].set(s.LimitFile.value());
            setupSaved_ = true;
            break;
        case Row::Restore:
            if (!setupSaved_) return true;  // nothing of this run to give back
            g.MultiScanRow = 0;
            model::restoreSingleScan(s);
            s.LimitFile.set(names[model::SingleScanSlot].value());
            // the single-scan limit comes back when a row had taken another one in its place
            if (rowsLoaded_) loadLimit(s.LimitFile.value());
            setupSaved_ = false;
            rowsLoaded_ = false;
            break;
        case Row::Load: {
            const int row = std::clamp<int>(g.MultiScanRow, 0, model::SingleScanSlot - 1);
            model::loadScanRow(s, row);
            s.LimitFile.set(names[std::size_t(row)].value());
            rowsLoaded_ = true;
            g.NewScanRow = kTrue;
            ++g.MultiScanRow;
            run_.parts().reports.nextRow();
            return rowTakesItsLimit();
        }
    }
    return true;
}

// The row's limit file into LimitData, its box naming the row: a row whose limit file cannot be read runs
// with no other row's limit in its place, it is refused (the run ended).
bool ScanRows::rowTakesItsLimit() {
    bool taken = false;
    {
        const runcore::RowChecks checks(ctx_);
        taken = takeLimit(ctx_.settings().LimitFile.value(), ctx_.store().LimitData);
        if (!taken) runcore::noteRowRefused(ctx_);
    }
    if (!taken) run_.endRun();
    return taken;
}

}  // namespace tarvo::automotive
