#pragma once
// What the level-table cases of the results benches share: a table's level words seen and changed, the set-up's
// sweep as the only multi-scan row, the window's multi-scan dialog and the levels the generator was sent.
#include "automotive/window/autodialogs.h"
#include "dialogs/multiscan.h"
#include "model/app.h"
#include "model/leveltables.h"
#include "model/testsettings.h"
#include "platform/forms/form.h"
#include "store/store.h"

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

namespace tarvo::tablebench {

// The level words of the application's table at `from` (tenths of a dBm), seen and changed by `change`, then
// written to `to` when one is given; false when it cannot be read or written.
inline bool throughTableWords(model::App app, const QString& from, const std::function<void(std::span<qint16>)>& change,
                              const QString& to = {}) {
    auto use = [&](auto& table, auto& words, bool read, auto save) {
        if (!read) return false;
        change(words);
        return to.isEmpty() || save(to, table);
    };
    const QFileInfo file(from);
    switch (app) {
        case model::App::Radiated: {
            model::RadTable t;
            return use(t, t.Words, model::RadReadTableFile(from, t),
                       [](const QString& p, const model::RadTable& x) { return model::RadSaveTableFile(p, x); });
        }
        case model::App::Conducted: {
            model::CondTable t;
            return use(t, t.Levels, model::CondReadTableFile(file.path(), file.fileName(), t),
                       [](const QString& p, const model::CondTable& x) { return model::CondSaveTableFile(p, x); });
        }
        case model::App::Automotive: {
            model::AutoTable t;
            return use(t, t.Levels, model::AutoReadTableFile(file.path(), file.fileName(), t),
                       [](const QString& p, const model::AutoTable& x) { return model::AutoSaveTableFile(p, x); });
        }
    }
    return false;
}
inline bool holdsLevel(qint16 word) { return word != model::TableWordEmpty && word > -2000; }

// The set-up's sweep as the only multi-scan row, its table not chosen yet (the automotive row with the
// set-up's current limit; the conducted set-up with the step type of the table last taken into use, the bench's
// tables' percent).
inline void sweepAsTheRow(model::App app, model::TestSettings& s) {
    s.MsStartFreq[0] = s.StartFreq;
    s.MsStopFreq[0] = s.StopFreq;
    s.MsStepFreq[0] = s.StepFreq;
    s.MsStepPercent[0] = s.StepPercent;
    s.MsDwell[0] = s.Dwell;
    s.MsModIndex[0] = s.ModIndex;
    s.MsDepth[0] = s.Depth;
    s.MsTestLevel[0] = s.TestLevel;
    s.MsCWOn[0] = 0;
    s.MsCWFreq[0] = -1;
    s.MsTableName[0].set(QString());
    s.MsRowCount = 1;
    if (app == model::App::Automotive) store().AutoDisplay.MsLimitFile[0].set(s.LimitFile.value());
    if (app == model::App::Conducted) s.StepInPercent = 1;
}

// The window's multi-scan set-up button (wired as the program's main wires it) and the dialog it opened.
inline setup::MultiScanDialog* openMultiScanDialog(Form& window, model::App app) {
    automotive::automotiveDialogs().multiScan = [](Form&) -> Form* {
        return setup::showMultiScanDialog(model::App::Automotive);
    };
    window.runClick(QStringLiteral("cmdSetupMultiscan"));
    return setup::multiScanDialog(app);
}

// The levels the generator was sent from command `from` on, dBm.
inline QList<double> levelsSent(const QStringList& commands, int from) {
    QList<double> levels;
    for (const QString& c : commands.mid(from))
        if (c.startsWith(QLatin1String("#SCLV ")))
            levels << c.mid(6).remove(QLatin1Char('*')).section(' ', 0, 0).toDouble();
    return levels;
}

}  // namespace tarvo::tablebench
