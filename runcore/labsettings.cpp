#include "runcore/labsettings.h"

#include "store/store.h"

namespace tarvo::runcore {

void holdLabSettings(RunContext& ctx) { labSettingsHeld(ctx.app()).hold(ctx.settings()); }

void labTableIs(RunContext& ctx, const QString& name) {
    labSettingsHeld(ctx.app()).tableIs(ctx.settings(), name);
    if (ctx.saveDefaultSettings) ctx.saveDefaultSettings();
}

void keepTableForItsMaking(RunContext& ctx) { labSettingsHeld(ctx.app()).keepTableForItsMaking(); }

bool giveLabSettingsBack(RunContext& ctx) { return labSettingsHeld(ctx.app()).giveBack(ctx.settings()); }

void endTableMaking(RunContext& ctx) { labSettingsHeld(ctx.app()).endTableMaking(ctx.settings()); }

}  // namespace tarvo::runcore
