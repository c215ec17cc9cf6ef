/*
 * Answers the boxes and file dialogs raised while a plan runs, or passes them to the dialog
 * service installed before. MsgBox tries the starting step's own questions first, then the closing
 * window's default, then the unattended stop, and last the operator; of the other dialogs only
 * showOpen looks at the start. beginStart must come before a start's first box, since it loads the
 * answers and clears the notes. The boxes leave their last text, last fault and a missing table
 * behind, from which faultText builds its line.
 */
#include "shell/plan/plandialogs.h"

#include "model/leveltables.h"
#include "model/methodrules.h"
#include "model/tablenames.h"
#include "platform/files/programfolder.h"
#include "shell/infodialog.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace tarvo::shell {

namespace {

// The START's questions a step answers itself, by a part of their text.
const QString kChangeTable = QStringLiteral("would you like to change it?");
const QString kNoTable = QStringLiteral("No Calibration Table selected");
const QString kUseTableSettings = QStringLiteral("Would you like to use this setting for the test?");
const QString kOldReport = QStringLiteral("Would you like to cancel the old file?");

void toStderr(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString oneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

// The table the question names ("Selected Calibration Table is "TA", would you like ..."), without a
// folder or an extension.
QString tableNamed(const QString& question) {
    const int open = int(question.indexOf(QLatin1Char('"')));
    // In `Selected Calibration Table is "TA", ...` the quotes stand at 30 and 33, so two
    // characters from 31 are taken. Without a closing quote the result is empty.
    const int close = open < 0 ? -1 : int(question.indexOf(QLatin1Char('"'), open + 1));
    return close < 0 ? QString() : question.mid(open + 1, close - open - 1).trimmed();
}

}  // namespace

bool PlanDialogs::keepsTable(const QString& question) const {
    if (start_.table.isEmpty()) return true;
    // the table the step's name reads as ("Run.FCT" is the table "Run"), letter for letter
    const QString written = QFileInfo(start_.table).fileName();
    // Case counts: a question naming "RUN" does not match a step's "Run", and MsgBox then answers
    // that the table be changed.
    return tableNamed(question) == model::readTableName(written, tableExtensionOf(start_.app)).name;
}

void PlanDialogs::keepingTable() {
    const model::TestSettings& s = settingsOf(start_.app);
    const model::TableFile kept =
        model::findTableFile(model::tableFolderOf(s), s.TableName.value(), tableExtensionOf(start_.app));
    // A clash is not noted as missing, so faultText falls back on the boxes' own text for it.
    if (!kept.exists && !kept.clash()) missingTable_ = kept.path;
}

QString PlanDialogs::chosenTable(const CommonDialog& d) {
    // ".FAC" and "FAC" both give "FAC"; a dialog without a default extension takes that of the
    // starting application's tables.
    QString ext = d.DefaultExt.trimmed();
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    if (ext.isEmpty()) ext = tableExtensionOf(start_.app);
    // a name in the dialog's folder, or a path
    const QFileInfo written(chosenFileName(start_.table, d.InitDir, QString()));
    const QString folder = written.absolutePath() + QLatin1Char('/');
    const model::TableNameRead read = model::readTableName(written.fileName(), ext, folder);
    // Only a note for faultText: the path is still returned and the dialog accepted with it.
    if (read.taken() && !read.file.exists) missingTable_ = read.file.path;
    // the stem with the extension once: the window's reader takes the same name off it (and tells its refusal)
    return folder + model::tableFileName(read.stem, ext);
}

int stoppingAnswer(int style) {
    const QList<int> answers = msgBoxAnswers(style);
    // The order decides where a box has several of these: Yes/No/Cancel gives Cancel, Yes/No gives
    // No, Abort/Retry/Ignore gives Abort. A box with OK alone falls through to its first button.
    for (int stop : {vbCancel, vbNo, vbAbort})
        if (answers.contains(stop)) return stop;
    return answers.value(0, vbOK);
}

PlanDialogs::PlanDialogs(bool unattended, bool tellOnStderr)
    : inner_(&dialogs()), unattended_(unattended), tell_(tellOnStderr) {
    // The service in use is taken into inner_ before this call; taken afterwards it would be this
    // object, and every forwarded box would call itself without end.
    setDialogService(this);
}

PlanDialogs::~PlanDialogs() {
    // If another service has been installed since, it stays in place.
    if (&dialogs() == this) setDialogService(inner_);
}

void PlanDialogs::beginStart(const StepStart& start) {
    // A copy, because showOpen empties its settingsFile once that is handed out.
    start_ = start;
    starting_ = true;
    lastBox_.clear();
    lastFault_.clear();
    missingTable_.clear();
}

// The notes stay, so faultText can still be asked after the start has ended.
void PlanDialogs::endStart() { starting_ = false; }

QString PlanDialogs::faultText() const {
    if (!missingTable_.isEmpty()) {
        const QString program = files::programFolder();
        const QString shown = files::isInsideFolder(missingTable_, program)
                                  ? QDir(program).relativeFilePath(missingTable_)
                                  : QDir::cleanPath(missingTable_);
        return QStringLiteral("the table file %1 is not there").arg(QDir::toNativeSeparators(shown));
    }
    return oneLine(lastFault_.isEmpty() ? lastBox_ : lastFault_);
}

int PlanDialogs::MsgBox(const QString& text, int style, const QString& title) {
    lastBox_ = text;
    // A later box without either icon replaces lastBox_ but leaves this one, which faultText
    // prefers.
    if (msgBoxIcon(style) == vbCritical || msgBoxIcon(style) == vbExclamation) lastFault_ = text;
    if (starting_) {
        if (text.contains(kChangeTable)) {
            if (!keepsTable(text)) return vbYes;
            keepingTable();
            return vbNo;
        }
        // Without a table in the step the box gets no answer here and goes on to the general rules
        // below.
        if (text.contains(kNoTable) && !start_.table.isEmpty()) return vbOK;
        if (text.contains(kUseTableSettings)) return vbNo;  // the step's settings stand
        if (text.contains(kOldReport)) return vbYes;        // a step run again starts its report anew
        // Each warning needs its own acceptance: one accepted for the carrier does not answer the
        // modulation-off warning. A warning not accepted is treated as any other box.
        const bool cwAsItsMethodAllows = (text.contains(model::kModulationOffWarning) && start_.unmodulatedAccepted) ||
                                         (text.contains(model::kCarrierOnlyWarning) && start_.onCarrierAccepted);
        if (cwAsItsMethodAllows) {
            if (tell_)
                toStderr(QStringLiteral("Tarvo Fendra plan: box \"%1\" answered Yes: the step's method tests "
                                        "unmodulated (CW)")
                             .arg(oneLine(text)));
            return vbYes;
        }
    }
    // Stands before the unattended rule, which would answer a Yes/No exit question with No.
    if (closing_) return msgBoxDefaultAnswer(style);
    if (unattended_) return unattendedAnswer(text, style);
    return toOperator([&](DialogService& d) { return d.MsgBox(text, style, title); });
}

int PlanDialogs::unattendedAnswer(const QString& text, int style) {
    const int answer = stoppingAnswer(style);
    if (tell_) toStderr(QStringLiteral("Tarvo Fendra plan: box \"%1\" answered %2").arg(oneLine(text)).arg(answer));
    return answer;
}

QString PlanDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                              bool* cancelled) {
    lastBox_ = prompt;
    if (!unattended_)
        return toOperator([&](DialogService& d) { return d.InputBox(prompt, title, defaultText, cancelled); });
    if (tell_) toStderr(QStringLiteral("Tarvo Fendra plan: input box \"%1\" cancelled").arg(oneLine(prompt)));
    // Tells a cancelled box from an empty text typed in, as both return an empty string.
    if (cancelled) *cancelled = true;
    return {};
}

bool PlanDialogs::showOpen(CommonDialog& d) {
    if (starting_) {
        // the first file the start opens is the settings file, the next the level table
        QString chosen;
        if (!start_.settingsFile.isEmpty()) {
            chosen = start_.settingsFile;
            // Emptied so that the next open dialog of this start gets the table. The table is not
            // emptied: a further dialog gets it again.
            start_.settingsFile.clear();
        } else if (!start_.table.isEmpty()) {
            chosen = chosenTable(d);
        }
        if (!chosen.isEmpty()) {
            d.setOutcome(true);
            d.accept(chosen);
            return true;
        }
    }
    if (unattended_) {
        d.setOutcome(false);
        return false;
    }
    return toOperator([&](DialogService& inner) { return inner.showOpen(d); });
}

bool PlanDialogs::showSave(CommonDialog& d) {
    // A start has no answer for saving, so even then an attended run asks the operator.
    if (unattended_) {
        d.setOutcome(false);
        return false;
    }
    return toOperator([&](DialogService& inner) { return inner.showSave(d); });
}

bool PlanDialogs::showColor(CommonDialog& d) {
    if (unattended_) {
        d.setOutcome(false);
        return false;
    }
    return toOperator([&](DialogService& inner) { return inner.showColor(d); });
}

bool PlanDialogs::showPrinter(CommonDialog& d) {
    if (unattended_) {
        d.setOutcome(false);
        return false;
    }
    return toOperator([&](DialogService& inner) { return inner.showPrinter(d); });
}

}  // namespace tarvo::shell
