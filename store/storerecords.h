#pragma once
// The record instances of the global store (one each; the record types belong to the instrument
// model). GlobalStore derives from StoreRecords, so code names them directly: store().RadSettings.

#include "model/calvector.h"
#include "model/conversions.h"
#include "model/displaysetting.h"
#include "model/labsettings.h"
#include "model/leveltables.h"
#include "model/limitrecord.h"
#include "model/radtable.h"
#include "model/testsettings.h"

#include <array>

namespace tarvo {

struct StoreRecords {
    // settings of the three applications, the copy a radiated scan keeps, and the run's snapshot
    model::TestSettings RadSettings;
    model::TestSettings RadSettingsSaved;
    model::TestSettings CondSettings;
    model::TestSettings AutoSettings;
    model::TestSettings RunSettings;
    // what a calibration of each application (by model::appIndex) holds of the lab's settings while it runs
    std::array<model::LabSettingsHeld, 3> HeldLabSettings;

    // display settings: read from their files at start, else the launcher's defaults
    model::DisplaySetting RadDisplay;
    model::DisplaySetting CondDisplay;
    model::DisplaySetting AutoDisplay;
    model::DisplaySetting RunDisplay;
    model::DisplaySetting ChartDisplay;

    // the radiated level table in use and the table editor's buffer
    model::RadTable RadTableData;
    model::RadTable RadTableEdit;

    // readings of a radiated calibration run and the generator levels that go with them
    model::RadCalVector RadCalVectorData;
    model::RadCalLevels RadCalLevelsData;

    // the automotive level table in use and the table editor's buffer
    model::AutoTable AutoTableData;
    model::AutoTable AutoTableEdit;

    // the automotive current-limit table and the current-probe factor table in use
    model::LimitRecord LimitData;
    model::ProbeTable ProbeData;

    // the conducted level table in use, the table editor's load buffer and the copy a conducted
    // sweep takes when it starts
    model::CondTable CondTableData;
    model::CondTable CondTableEdit;
    model::CondTable CondTableCopy;
    // the readings of a conducted calibration (memory only: no file is written)
    model::CondCalVector CondCalVectorData;
    // The run trace (TraceHeaderData with its limits, points and events) is model::theTrace().
};

}  // namespace tarvo
