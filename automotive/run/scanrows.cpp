// The multi-scan rows of an automotive run: the single-scan set-up saved at the start and given back at
// the end, and each row's settings and limit file taken in turn (the store's MultiScanRow counts them).
#include "automotive/run/parts.h"
#include "model/levelling.h"
#include "model/limitrecord.h"
#include "model/modelmessages.h"
#include "model/runsteps.h"
#include "model/textfiles.h"

namespace tarvo::automotive {

// Takes the limit file of a multi-scan row (or the single-scan one) into LimitData.
void ScanRows::loadLimit(const QString& name) {
    QString trimmed = name;
    trimmed.remove(QChar(0));
    trimmed = trimmed.trimmed();
    if (trimmed.isEmpty() || !model::isSafeFileStem(trimmed)) return;
    model::LoadLimitFile(model::limitFilePath(trimmed), ctx_.store().LimitData);
}

void ScanRows::AutoSelectScanParams(Row mode) {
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
            if (!setupSaved_) return;  // nothing of this run to give back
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
            loadLimit(s.LimitFile.value());
            rowsLoaded_ = true;
            g.NewScanRow = kTrue;
            ++g.MultiScanRow;
            run_.parts().reports.nextRow();
            break;
        }
    }
}

}  // namespace tarvo::automotive
