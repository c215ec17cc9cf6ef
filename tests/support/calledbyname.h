#pragma once
// The main windows' methods the lower layers call by name (Form::callMethod): a window that lacks one
// is told only when the call comes, in the middle of a run. Each application's window test checks its
// table: the rows every main window answers, and its own.
#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include "charts/chartrows.h"
#include "dialogs/multiscan.h"
#include "model/app.h"
#include "platform/forms/form.h"

namespace tarvo::testsupport {

struct CalledByName {
    const char* caller;  // who calls it, for the failure message
    QString method;
};

// What every main window is called by name.
inline QList<CalledByName> calledOnEveryMainWindow(model::App app) {
    return {
        {"the test-information dialog's Done", QStringLiteral("EseguiScansione")},
        {"the test-information dialog's Cancel", QStringLiteral("AbilitaControlliAttuali")},
        {"the test-information dialog's table choice", QStringLiteral("loadTableFile")},
        {"the event log's Save and Close", QStringLiteral("setPause")},
        {"the instrument dialogs' save", QStringLiteral("initComponentsGrid")},
        {"the multi-scan dialog's OK", setup::multiScanProfile(app).saveMethod},
        {"the multi-scan dialog's refresh", setup::multiScanProfile(app).refreshMethod},
        {"the chart's scan panel", charts::chartRows(app).scanPanelMethod},
    };
}

// Every method of the table is there.
inline void expectAnswers(const Form& window, const QList<CalledByName>& table) {
    for (const CalledByName& row : table)
        EXPECT_TRUE(window.hasMethod(row.method)) << window.name().toStdString() << " has no method "
                                                  << row.method.toStdString() << ", which " << row.caller << " calls";
}

}  // namespace tarvo::testsupport
