#pragma once
// How the set-up dialogs reach the main window of their application: by its window name through the
// launcher, and its public methods by name (mnuSaveSetting, SaveSettings, SetLimit, setPowerLimit,
// SetUpTable, RadShowScanParameters ...). A window or method that is not there is told in the log and
// skipped, never a crash.

#include "model/app.h"
#include "platform/forms/form.h"

#include <QVariant>

namespace tarvo::setup {

// The main window of the application: the launcher's child window of that name ("AerixMainUi",
// "WirixMainUi", "VurizorMainUi"); without one, a top-level window of that name; else nullptr.
Form* mainWindowOf(model::App app);

// Calls a public method of the application's main window by name. False (and a warning in the log)
// when the window or the method is missing.
bool callMainWindow(model::App app, const QString& method, const QVariantList& args = {});

}  // namespace tarvo::setup
