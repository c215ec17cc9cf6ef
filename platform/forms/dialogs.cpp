#include "platform/forms/dialogs.h"

#include "platform/forms/units.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace tarvo {

// ---------------------------------------------------------------- MsgBox styles

QList<int> msgBoxAnswers(int style) {
    switch (style & 15) {
        case vbOKCancel: return {vbOK, vbCancel};
        case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
        case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
        case vbYesNo: return {vbYes, vbNo};
        case vbRetryCancel: return {vbRetry, vbCancel};
        default: return {vbOK};
    }
}

int msgBoxIcon(int style) {
    const int icon = style & 0x70;
    return icon == vbCritical || icon == vbQuestion || icon == vbExclamation || icon == vbInformation ? icon : 0;
}

int msgBoxDefaultAnswer(int style) {
    const QList<int> answers = msgBoxAnswers(style);
    const int which = (style & 0x300) >> 8;
    return answers.value(std::min(which, int(answers.size()) - 1));
}

// ---------------------------------------------------------------- service in use

namespace {

DialogService* g_override = nullptr;

DialogService& desktop() {
    static DesktopDialogs service;
    return service;
}

}  // namespace

DialogService& dialogs() { return g_override ? *g_override : desktop(); }
void setDialogService(DialogService* service) { g_override = service; }

// ---------------------------------------------------------------- CommonDialog

bool CommonDialog::ShowOpen() { return dialogs().showOpen(*this); }
bool CommonDialog::ShowSave() { return dialogs().showSave(*this); }
bool CommonDialog::ShowColor() { return dialogs().showColor(*this); }
bool CommonDialog::ShowPrinter() { return dialogs().showPrinter(*this); }

void CommonDialog::accept(const QString& path) {
    FileName = path;
    FileTitle = QFileInfo(path).fileName();
}

void CommonDialog::setOutcome(bool accepted) {
    cancelled_ = !accepted;
    error_ = !accepted && CancelError ? cdlCancel : 0;
}

QStringList CommonDialog::qtFilters(const QString& vbFilter) {
    // "Text (*.txt)|*.txt|All (*.*)|*.*": description and pattern in pairs.
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        out << QStringLiteral("%1 (%2)").arg(parts.at(i).section(QLatin1Char('('), 0, 0).trimmed(), patterns);
    }
    return out;
}

// ---------------------------------------------------------------- desktop

DesktopDialogs::DesktopDialogs() = default;
DesktopDialogs::~DesktopDialogs() = default;

int DesktopDialogs::MsgBox(const QString& text, int style, const QString& title) {
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    switch (msgBoxIcon(style)) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    static const QMap<int, QMessageBox::StandardButton> qtButton = {
        {vbOK, QMessageBox::Ok},       {vbCancel, QMessageBox::Cancel}, {vbAbort, QMessageBox::Abort},
        {vbRetry, QMessageBox::Retry}, {vbIgnore, QMessageBox::Ignore}, {vbYes, QMessageBox::Yes},
        {vbNo, QMessageBox::No}};
    for (int answer : msgBoxAnswers(style)) box.addButton(qtButton.value(answer));
    box.setDefaultButton(qtButton.value(msgBoxDefaultAnswer(style)));
    if (style & vbSystemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    const int answer = qtButton.key(clicked, 0);
    if (answer) return answer;
    // Closed with Escape or the title bar: Cancel when the box has it, else its only answer.
    const QList<int> answers = msgBoxAnswers(style);
    return answers.contains(vbCancel) ? vbCancel : answers.last();
}

QString DesktopDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                 bool* cancelled) {
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (cancelled) *cancelled = !ok;
    return ok ? text : QString();
}

bool DesktopDialogs::showOpen(CommonDialog& d) {
    const QString path = QFileDialog::getOpenFileName(
        d.owner(), d.DialogTitle.isEmpty() ? QStringLiteral("Open") : d.DialogTitle,
        d.InitDir.isEmpty() ? d.FileName : d.InitDir, CommonDialog::qtFilters(d.Filter).join(QStringLiteral(";;")));
    d.setOutcome(!path.isEmpty());
    if (!path.isEmpty()) d.accept(path);
    return !path.isEmpty();
}

bool DesktopDialogs::showSave(CommonDialog& d) {
    QFileDialog::Options options;
    if (!(d.Flags & cdlOFNOverwritePrompt)) options |= QFileDialog::DontConfirmOverwrite;
    const QString start = d.InitDir.isEmpty() ? d.FileName : QDir(d.InitDir).filePath(QFileInfo(d.FileName).fileName());
    const QString path = QFileDialog::getSaveFileName(
        d.owner(), d.DialogTitle.isEmpty() ? QStringLiteral("Save As") : d.DialogTitle, start,
        CommonDialog::qtFilters(d.Filter).join(QStringLiteral(";;")), nullptr, options);
    d.setOutcome(!path.isEmpty());
    if (!path.isEmpty()) d.accept(path);
    return !path.isEmpty();
}

bool DesktopDialogs::showColor(CommonDialog& d) {
    const QColor c = QColorDialog::getColor(vbColorToQColor(d.Color), d.owner());
    d.setOutcome(c.isValid());
    if (c.isValid()) d.Color = qColorToVbColor(c);
    return c.isValid();
}

bool DesktopDialogs::showPrinter(CommonDialog& d) {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer_.get(), d.owner());
    const bool ok = dialog.exec() == QDialog::Accepted;
    d.setOutcome(ok);
    if (ok) {
        d.setPrinter(printer_.get());
        d.Copies = printer_->copyCount();
    }
    return ok;
}

// ---------------------------------------------------------------- scripted

ScriptedDialogs::ScriptedDialogs() = default;
ScriptedDialogs::~ScriptedDialogs() = default;

void ScriptedDialogs::queueAnswer(int vbAnswer) { answers_.append(vbAnswer); }
void ScriptedDialogs::queueInput(const QString& text) { inputs_.append(std::make_pair(true, text)); }
void ScriptedDialogs::queueInputCancel() { inputs_.append(std::make_pair(false, QString())); }
void ScriptedDialogs::queueFile(const QString& path) { files_.append(std::make_pair(true, path)); }
void ScriptedDialogs::queueFileCancel() { files_.append(std::make_pair(false, QString())); }
void ScriptedDialogs::queueColor(int vbColor) { colors_.append(std::make_pair(true, vbColor)); }
void ScriptedDialogs::queueColorCancel() { colors_.append(std::make_pair(false, 0)); }
void ScriptedDialogs::queuePrinterCancel() { ++printerCancels_; }

void ScriptedDialogs::setPrinterOutput(const QString& pdfPath) { printerOutput_ = pdfPath; }

QList<ScriptedDialogs::Record> ScriptedDialogs::recordsOf(const QString& kind) const {
    QList<Record> out;
    for (const Record& r : records_)
        if (r.kind == kind) out.append(r);
    return out;
}

ScriptedDialogs::Record ScriptedDialogs::last() const { return records_.isEmpty() ? Record{} : records_.last(); }

int ScriptedDialogs::count(const QString& kind) const {
    return kind.isEmpty() ? int(records_.size()) : int(recordsOf(kind).size());
}

int ScriptedDialogs::pendingAnswers() const {
    return int(answers_.size() + inputs_.size() + files_.size() + colors_.size()) + printerCancels_;
}

int ScriptedDialogs::MsgBox(const QString& text, int style, const QString& title) {
    Record r;
    r.kind = QStringLiteral("MsgBox");
    r.title = title;
    r.text = text;
    r.style = style;
    r.buttons = style & 15;
    r.icon = msgBoxIcon(style);
    r.defaultButton = (style & 0x300) >> 8;
    if (!answers_.isEmpty())
        r.answer = answers_.takeFirst();
    else
        r.answer = defaultAnswer_ ? defaultAnswer_ : msgBoxDefaultAnswer(style);
    records_.append(r);
    return r.answer;
}

QString ScriptedDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                  bool* cancelled) {
    Record r;
    r.kind = QStringLiteral("InputBox");
    r.title = title;
    r.text = prompt;
    r.defaultText = defaultText;
    const auto answer = inputs_.isEmpty() ? std::pair<bool, QString>{false, {}} : inputs_.takeFirst();
    r.answer = answer.first ? 1 : 0;
    r.answerText = answer.second;
    records_.append(r);
    if (cancelled) *cancelled = !answer.first;
    return answer.first ? answer.second : QString();
}

bool ScriptedDialogs::showFile(CommonDialog& d, const QString& kind) {
    Record r;
    r.kind = kind;
    r.title = d.DialogTitle;
    r.text = d.DialogTitle;
    r.defaultText = d.FileName;
    r.filter = d.Filter;
    const auto answer = files_.isEmpty() ? std::pair<bool, QString>{false, {}} : files_.takeFirst();
    r.answer = answer.first ? 1 : 0;
    r.answerText = answer.second;
    records_.append(r);
    d.setOutcome(answer.first);
    if (answer.first) d.accept(answer.second);
    return answer.first;
}

bool ScriptedDialogs::showOpen(CommonDialog& d) { return showFile(d, QStringLiteral("Open")); }
bool ScriptedDialogs::showSave(CommonDialog& d) { return showFile(d, QStringLiteral("Save")); }

bool ScriptedDialogs::showColor(CommonDialog& d) {
    Record r;
    r.kind = QStringLiteral("Color");
    r.title = d.DialogTitle;
    const auto answer = colors_.isEmpty() ? std::pair<bool, int>{false, 0} : colors_.takeFirst();
    r.answer = answer.first ? 1 : 0;
    r.answerText = QString::number(answer.second);
    records_.append(r);
    d.setOutcome(answer.first);
    if (answer.first) d.Color = answer.second;
    return answer.first;
}

bool ScriptedDialogs::showPrinter(CommonDialog& d) {
    Record r;
    r.kind = QStringLiteral("Printer");
    r.title = d.DialogTitle;
    const bool ok = printerCancels_ == 0 && !printerOutput_.isEmpty();
    if (printerCancels_ > 0) --printerCancels_;
    r.answer = ok ? 1 : 0;
    r.answerText = ok ? printerOutput_ : QString();
    records_.append(r);
    d.setOutcome(ok);
    if (ok) {
        printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(printerOutput_);
        d.setPrinter(printer_.get());
    }
    return ok;
}

}  // namespace tarvo
