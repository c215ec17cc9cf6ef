/*
 * Keeps the lab's table name and sweep settings in two separate optionals, so that giveBack can
 * return the sweep at a run's end while the table name waits for endTableMaking.
 */
#include "model/labsettings.h"

namespace tarvo::model {

void LabSettingsHeld::hold(const TestSettings& s) {
    tableName_ = s.TableName;
    sweep_ = Sweep{s.ModIndex, s.CWOn, s.MultiScan};
    tableMaking_ = false;
}

TestSettings LabSettingsHeld::lab(const TestSettings& live) const {
    TestSettings kept = live;
    if (tableName_) kept.TableName = *tableName_;
    if (sweep_) {
        kept.ModIndex = sweep_->modIndex;
        kept.CWOn = sweep_->cwOn;
        kept.MultiScan = sweep_->multiScan;
    }
    return kept;
}

void LabSettingsHeld::tableIs(TestSettings& s, const QString& name) {
    s.TableName.set(name);
    // Updated only when a name is already held; setting it otherwise would make holds() true with
    // no calibration running.
    if (tableName_) tableName_ = s.TableName;
}

bool LabSettingsHeld::giveBack(TestSettings& s) {
    // Asked before the resets below, which would make it false.
    const bool held = holds();
    if (sweep_) {
        s.ModIndex = sweep_->modIndex;
        s.CWOn = sweep_->cwOn;
        s.MultiScan = sweep_->multiScan;
        sweep_.reset();
    }
    if (tableName_ && !tableMaking_) {
        s.TableName = *tableName_;
        tableName_.reset();
    }
    return held;
}

void LabSettingsHeld::endTableMaking(TestSettings& s) {
    // Cleared first, as giveBack skips the table name while the flag is set.
    tableMaking_ = false;
    giveBack(s);
}

}  // namespace tarvo::model
