/*
 * Shows the program's message, input, file, colour and printer boxes behind one DialogService,
 * reached through dialogs(). The desktop service opens real Qt boxes. The scripted one answers
 * from rules and queues, and keeps a Record of each box it showed. Both reduce a VB style number
 * with the same msgBox helpers and report file, colour and printer results into the CommonDialog
 * passed in, the outcome first and the chosen value only when accepted. Boxes can nest, so code
 * around an open box must expect windows, rules and other boxes to change before it returns.
 */
#include "platform/forms/dialogs.h"

#include "platform/forms/clock.h"
#include "platform/forms/units.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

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
    // The low four bits choose the button set, the next bits the icon and bits 8 and 9 the default
    // button. With VB's values, vbYesNo + vbQuestion + 256 is 4 + 32 + 256 = 292, and 292 & 15
    // gives 4, so the answers are vbYes and vbNo. The order matters: msgBoxDefaultAnswer counts
    // through this list.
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
    // The mask leaves multiples of 16 up to 112, so a value that is none of the four icons becomes
    // 0, no icon.
    return icon == vbCritical || icon == vbQuestion || icon == vbExclamation || icon == vbInformation ? icon : 0;
}

int msgBoxDefaultAnswer(int style) {
    const QList<int> answers = msgBoxAnswers(style);
    const int which = (style & 0x300) >> 8;
    // The index is zero-based and held to the last button. Style 292 gives (292 & 0x300) >> 8 = 1,
    // so vbNo; a vbYesNo box asking for index 3 also gets vbNo.
    return answers.value(std::min(which, int(answers.size()) - 1));
}

// ---------------------------------------------------------------- service in use

namespace {

// Not owned here: whoever sets it must keep it alive until another service or null is set. Null
// means the desktop service.
DialogService* g_override = nullptr;

DialogService& desktop() {
    // Built at the first call, so while an override is in place dialogs() does not create it.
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
    // Leaves the cancelled and error state alone; callers run setOutcome first.
    FileName = path;
    FileTitle = QFileInfo(path).fileName();
}

void CommonDialog::setOutcome(bool accepted) {
    cancelled_ = !accepted;
    // A cancel becomes an error only if the caller asked for that with CancelError. An accepted
    // box sets the error back to 0, so none lingers from an earlier call.
    error_ = !accepted && CancelError ? cdlCancel : 0;
}

QStringList CommonDialog::qtFilters(const QString& vbFilter) {
    // "Text (*.txt)|*.txt|All (*.*)|*.*": description and pattern in pairs.
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    QStringList out;
    // Stepping in pairs with i + 1 in range drops a last description that has no pattern, and an
    // empty filter gives an empty list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // As a wildcard, *.* asks for a dot in the name, while in VB filters it stands for all
        // files.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // The description is cut at its first bracket because the patterns are added again in Qt's
        // form: "Pictures (*.bmp)|*.bmp;*.jpg" becomes "Pictures (*.bmp *.jpg)". Both places are
        // filled in one call, so a %2 inside a description stays as typed.
        out << QStringLiteral("%1 (%2)").arg(parts.at(i).section(QLatin1Char('('), 0, 0).trimmed(), patterns);
    }
    return out;
}

// ---------------------------------------------------------------- desktop

DesktopDialogs::DesktopDialogs() = default;
DesktopDialogs::~DesktopDialogs() = default;

namespace {

// The window a box belongs to: the modal window open now, else the active window (a dialog whose
// button opened the box). The box shows above it, centred on it, and never under it.
QWidget* boxOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// A box stays on top when one of the program's windows does (the test-information dialog): a box
// opened under it could hold the focus unseen.
void keepAboveOurWindows(QWidget* box) {
    // Must run before the box is shown, since changing a window flag hides a window that is
    // already visible.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != box && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) {
            box->setWindowFlag(Qt::WindowStaysOnTopHint);
            return;
        }
    }
}

// The boxes take only keys pressed while they are open. A key held down since before a box opened
// (a Return that answered the box before and whose release never came: the key stays down and the
// X server repeats it) reaches the box as repeats: a press flagged as a repeat, or, as the X server
// sends them, a release and a press of the same key with the same timestamp. Such a press is
// swallowed, so no box is answered by a key the operator pressed for another.
class HeldKeyGuard : public QObject {
public:
    static HeldKeyGuard& instance() {
        static HeldKeyGuard* guard = new HeldKeyGuard;  // lives as long as the program
        return *guard;
    }
    // While `box` is open, its repeated key presses are swallowed.
    class Scope {
    public:
        // The first box opened creates the guard and installs its filter on the application. Boxes
        // are kept in a list because one can open while another is still up.
        explicit Scope(QWidget* box) : box_(box) { instance().boxes_.append(box); }
        // If the box is already destroyed, this pointer and its entry in the list are both null,
        // so they still compare equal and the entry goes.
        ~Scope() { instance().boxes_.removeAll(box_); }

    private:
        QPointer<QWidget> box_;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyRelease) {
            // Noted for every window, not just for boxes, since the release that pairs with a
            // repeated press may be delivered before the box has the focus. It is always passed
            // on.
            lastRelease_ = {key->key(), key->timestamp()};
            return false;
        }
        // A release and a press of Return both stamped 5000 are one held key; a press stamped 5040
        // after that release is a new one and goes through. Timestamp 0 is left out because events
        // made in code may carry no time, and they would all seem to match.
        const bool repeat = key->isAutoRepeat() || (key->timestamp() != 0 && lastRelease_.key == key->key() &&
                                                    lastRelease_.timestamp == key->timestamp());
        // Any repeat inside a box is swallowed, so a key held down there acts once.
        return repeat && inOpenBox(watched);
    }

private:
    HeldKeyGuard() {
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    }
    bool inOpenBox(QObject* watched) const {
        // An application filter also sees events sent to objects that are not widgets, such as the
        // native window; these fail the cast and pass, and the widget's own event is judged later.
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys go to the focused child, such as a button or the text field, so its top-level
        // window is what is looked up.
        return widget && boxes_.contains(widget->window());
    }
    struct Release {
        int key = 0;
        quint64 timestamp = 0;
    } lastRelease_;
    QList<QPointer<QWidget>> boxes_;
};

}  // namespace

int DesktopDialogs::MsgBox(const QString& text, int style, const QString& title) {
    // Owned by its window; held by a guard, as the window may go while the box is open.
    QPointer<QMessageBox> box = new QMessageBox(boxOwner());
    box->setWindowTitle(title);
    box->setText(text);
    switch (msgBoxIcon(style)) {
        case vbCritical: box->setIcon(QMessageBox::Critical); break;
        case vbQuestion: box->setIcon(QMessageBox::Question); break;
        case vbExclamation: box->setIcon(QMessageBox::Warning); break;
        case vbInformation: box->setIcon(QMessageBox::Information); break;
        default: break;
    }
    static const QMap<int, QMessageBox::StandardButton> qtButton = {
        {vbOK, QMessageBox::Ok},       {vbCancel, QMessageBox::Cancel}, {vbAbort, QMessageBox::Abort},
        {vbRetry, QMessageBox::Retry}, {vbIgnore, QMessageBox::Ignore}, {vbYes, QMessageBox::Yes},
        {vbNo, QMessageBox::No}};
    for (int answer : msgBoxAnswers(style)) box->addButton(qtButton.value(answer));
    box->setDefaultButton(qtButton.value(msgBoxDefaultAnswer(style)));
    if (style & vbSystemModal) box->setWindowFlag(Qt::WindowStaysOnTopHint);
    keepAboveOurWindows(box);
    {
        // The inner block ends the guard as soon as the box closes, before the box is deleted.
        HeldKeyGuard::Scope onlyNewKeys(box);
        box->exec();
    }
    // The box is null here if its owner window was destroyed during exec; NoButton is not in the
    // map, so the lookup below gives 0.
    const auto clicked = box ? box->standardButton(box->clickedButton()) : QMessageBox::NoButton;
    delete box.data();
    const int answer = qtButton.key(clicked, 0);
    if (answer) return answer;
    // Closed with Escape or the title bar: Cancel when the box has it, else its only answer.
    const QList<int> answers = msgBoxAnswers(style);
    // Also the answer when the box vanished with its owner: vbYesNoCancel then gives vbCancel and
    // vbYesNo gives vbNo, the last in its list.
    return answers.contains(vbCancel) ? vbCancel : answers.last();
}

QString DesktopDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                 bool* cancelled) {
    QPointer<QInputDialog> box = new QInputDialog(boxOwner());
    box->setWindowTitle(title);
    box->setLabelText(prompt);
    box->setTextValue(defaultText);
    keepAboveOurWindows(box);
    HeldKeyGuard::Scope onlyNewKeys(box);
    // The pointer is tested after exec has returned, because the owner may have taken the box with
    // it; that counts as a cancel.
    const bool ok = box->exec() == QDialog::Accepted && box;
    const QString text = ok ? box->textValue() : QString();
    delete box.data();
    // The flag is what tells a cancel from OK on an empty field, as the text is empty in both
    // cases. Callers that don't care pass null.
    if (cancelled) *cancelled = !ok;
    return text;
}

namespace {

// The folder a file dialog opens in: InitDir, else the folder of the name it shows.
QString fileDialogFolder(const CommonDialog& d) {
    if (!d.InitDir.isEmpty()) return d.InitDir;
    const QString folder = d.FileName.isEmpty() ? QString() : QFileInfo(d.FileName).path();
    // QFileInfo gives "." as the path of a bare name such as "a.txt"; that says nothing about a
    // folder, so the dialog keeps its own choice.
    return folder == QLatin1String(".") ? QString() : folder;
}

bool runFileDialog(CommonDialog& d, bool save) {
    QFileDialog dialog(d.owner(), d.DialogTitle.isEmpty() ? (save ? QStringLiteral("Save As") : QStringLiteral("Open"))
                                                          : d.DialogTitle);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that doesn't exist yet, so the must-exist flag counts only when
    // opening.
    dialog.setFileMode(save || !(d.Flags & cdlOFNFileMustExist) ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !(d.Flags & cdlOFNOverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(CommonDialog::qtFilters(d.Filter));
    const QString folder = fileDialogFolder(d);
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    // Only the bare name is selected. A full path would move the dialog to that file's folder and
    // override the InitDir set just above.
    if (!d.FileName.isEmpty()) dialog.selectFile(QFileInfo(d.FileName).fileName());
    QString ext = d.DefaultExt.trimmed();
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    dialog.setDefaultSuffix(ext);  // added to a name typed without an extension
    const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    d.setOutcome(ok);
    // Reached only on acceptance, so a cancelled dialog leaves FileName and FileTitle as they
    // were.
    if (ok) d.accept(dialog.selectedFiles().constFirst());
    return ok;
}

}  // namespace

bool DesktopDialogs::showOpen(CommonDialog& d) { return runFileDialog(d, false); }

bool DesktopDialogs::showSave(CommonDialog& d) { return runFileDialog(d, true); }

bool DesktopDialogs::showColor(CommonDialog& d) {
    // getColor returns an invalid colour on cancel; d.Color then keeps its old value.
    const QColor c = QColorDialog::getColor(vbColorToQColor(d.Color), d.owner());
    d.setOutcome(c.isValid());
    if (c.isValid()) d.Color = qColorToVbColor(c);
    return c.isValid();
}

bool DesktopDialogs::showPrinter(CommonDialog& d) {
    // Made at the first use and then kept, so the choices stored in the printer carry over to the
    // next print dialog. The CommonDialog gets a plain pointer; this service holds the object.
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

// ---------------------------------------------------------------- file names

QString chosenFileName(const QString& chosen, const QString& folder, const QString& defaultExt) {
    // Returned as it is; otherwise an empty choice would turn into the folder's own path.
    if (chosen.isEmpty()) return chosen;
    QString path = chosen;
    if (QFileInfo(chosen).isRelative() && !folder.isEmpty()) path = QDir(folder).filePath(chosen);
    QString ext = defaultExt.trimmed();
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    // With folder "/data" and extension ".txt", "report" becomes "/data/report.txt", while
    // "report.csv" keeps its suffix. A name ending in a dot, "report.", is left alone, as the
    // typed dot says that no extension is wanted.
    if (!ext.isEmpty() && QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.')))
        path += QLatin1Char('.') + ext;
    return path;
}

// ---------------------------------------------------------------- scripted

// The window that stands for an open box: it takes the active window and the focus
// when it opens and gives both back when it closes, as a modal box does.
class ScriptedDialogs::BoxWindow {
public:
    BoxWindow(const QString& title, const QString& text) {
        // Must be read before the new window is activated below. It is held weakly, since an
        // action run while the box is open may destroy that window.
        previous_ = QApplication::activeWindow();
        widget_ = new QWidget(nullptr, Qt::Dialog);
        widget_->setAttribute(Qt::WA_DontShowOnScreen);  // nothing on a screen, no platform activation
        widget_->setObjectName(QStringLiteral("ScriptedBox"));
        widget_->setWindowTitle(title);
        auto* label = new QLabel(text, widget_);
        label->move(10, 10);
        auto* ok = new QPushButton(QStringLiteral("OK"), widget_);
        ok->move(10, 40);
        widget_->show();
        QApplication::setActiveWindow(widget_);
        ok->setFocus(Qt::ActiveWindowFocusReason);
    }
    ~BoxWindow() {
        widget_->hide();
        delete widget_;
        // A window that was hidden or destroyed meanwhile is not activated; the program is then
        // left with no active window.
        QWidget* back = previous_ && previous_->isVisible() ? previous_.data() : nullptr;
        QApplication::setActiveWindow(back);
    }
    QWidget* widget() const { return widget_; }

private:
    QPointer<QWidget> previous_;
    QWidget* widget_;
};

ScriptedDialogs::Rule& ScriptedDialogs::Rule::answer(int vbAnswer) {
    answer_ = vbAnswer;
    return *this;
}
ScriptedDialogs::Rule& ScriptedDialogs::Rule::input(const QString& text) {
    input_ = text;
    return *this;
}
ScriptedDialogs::Rule& ScriptedDialogs::Rule::file(const QString& path) {
    file_ = path;
    return *this;
}
ScriptedDialogs::Rule& ScriptedDialogs::Rule::color(int vbColor) {
    color_ = vbColor;
    return *this;
}
ScriptedDialogs::Rule& ScriptedDialogs::Rule::cancel() {
    // Wins over an input, file or colour given in the same rule. MsgBox doesn't read it and takes
    // its result from answer().
    cancel_ = true;
    return *this;
}
ScriptedDialogs::Rule& ScriptedDialogs::Rule::whileOpen(std::function<void()> action) {
    action_ = std::move(action);
    return *this;
}
ScriptedDialogs::Rule& ScriptedDialogs::Rule::times(int n) {
    // The count drops with each match, and 0 means used up, so times(0) or a negative number
    // switches the rule off.
    left_ = std::max(0, n);
    return *this;
}

bool ScriptedDialogs::Rule::matches(const QString& text, const QString& title) const {
    if (left_ == 0) return false;
    // A null text_ or title_ means no condition. The text has to contain its part, but the title
    // must be equal.
    if (!text_.isNull() && !text.contains(text_)) return false;
    if (!title_.isNull() && title != title_) return false;
    return true;
}

ScriptedDialogs::ScriptedDialogs() = default;
ScriptedDialogs::~ScriptedDialogs() = default;

ScriptedDialogs::Rule& ScriptedDialogs::whenText(const QString& part) {
    rules_.emplace_back();
    // A null argument is made non-null, or matches() would take the condition as not set.
    rules_.back().text_ = part.isNull() ? QStringLiteral("") : part;
    return rules_.back();
}

ScriptedDialogs::Rule& ScriptedDialogs::whenTitle(const QString& title) {
    rules_.emplace_back();
    rules_.back().title_ = title.isNull() ? QStringLiteral("") : title;
    return rules_.back();
}

ScriptedDialogs::Rule* ScriptedDialogs::ruleFor(const QString& text, const QString& title) {
    for (Rule& rule : rules_) {
        if (!rule.matches(text, title)) continue;
        // The first matching rule in the order added wins and loses one use, even when it holds no
        // answer for this kind of box. A negative count is never lowered, so such a rule has no
        // limit.
        if (rule.left_ > 0) --rule.left_;
        return &rule;
    }
    return nullptr;
}

// With nested boxes this is the innermost one. It is null as well when the box runs without a
// window system.
QWidget* ScriptedDialogs::boxWindow() const { return boxes_.isEmpty() ? nullptr : boxes_.last().data(); }

void ScriptedDialogs::runOpen(Record& r, Rule* rule) {
    // Saved so that a box opened by the action can use open_ for itself and the outer box's record
    // is back afterwards.
    const Record outer = open_;
    open_ = r;
    {
        // Without a window system (a test of files only) there is no focus to take.
        const bool windows = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        std::optional<BoxWindow> box;
        if (windows) box.emplace(r.title, r.text);
        // A null entry is added even without a window, to keep the removeLast below in balance.
        boxes_.append(box ? box->widget() : nullptr);
        if (eventsWhileOpen_) DoEventsOnce();
        if (rule && rule->action_) {
            const auto action = rule->action_;  // the action may add rules
            action();
        }
        // The entry goes first and the window is destroyed at the end of the block, so the focus
        // is back before the caller gets its answer.
        boxes_.removeLast();
    }
    open_ = outer;
}

void ScriptedDialogs::queueAnswer(int vbAnswer) { answers_.append(vbAnswer); }
// The bool says whether the box is accepted, so a queued OK with an empty text differs from a
// queued cancel. The queues are used up oldest first.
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
    // Counts queued replies not yet used; uses left on rules are not part of it.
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
    Rule* rule = ruleFor(text, title);
    // The order is: the rule's answer, the next queued one, the general default, then the style's
    // own default button. A rule without an answer still runs its action, while the reply comes
    // from the queue.
    if (rule && rule->answer_)
        r.answer = *rule->answer_;
    else if (!answers_.isEmpty())
        r.answer = answers_.takeFirst();
    else
        r.answer = defaultAnswer_ ? defaultAnswer_ : msgBoxDefaultAnswer(style);
    runOpen(r, rule);
    // Added once the box has closed, so boxes opened by its action stand before it in records_.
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
    Rule* rule = ruleFor(prompt, title);
    // With neither a rule nor a queued reply the box counts as cancelled, and the default text is
    // not returned.
    std::pair<bool, QString> answer{false, {}};
    if (rule && (rule->input_ || rule->cancel_))
        answer = {!rule->cancel_, rule->input_.value_or(QString())};
    else if (!inputs_.isEmpty())
        answer = inputs_.takeFirst();
    r.answer = answer.first ? 1 : 0;
    r.answerText = answer.second;
    runOpen(r, rule);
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
    r.folder = d.InitDir;
    r.flags = d.Flags;
    r.defaultExt = d.DefaultExt;
    // A file dialog has no message, so its title serves as the text too, and whenText and
    // whenTitle both test DialogTitle. An unset title isn't replaced with "Open" or "Save As"
    // here.
    Rule* rule = ruleFor(r.text, r.title);
    std::pair<bool, QString> answer{false, {}};
    if (rule && (rule->file_ || rule->cancel_))
        answer = {!rule->cancel_, rule->file_.value_or(QString())};
    else if (!files_.isEmpty())
        answer = files_.takeFirst();
    // An accepted reply with an empty path counts as a cancel, as there is no file to hand over.
    const bool accepted = answer.first && !answer.second.isEmpty();
    const QString folder = fileDialogFolder(d);
    r.answer = accepted ? 1 : 0;
    r.answerText = accepted ? chosenFileName(answer.second, folder, d.DefaultExt) : QString();
    runOpen(r, rule);
    records_.append(r);
    // The dialog is changed only after runOpen, so an action running while the box is open still
    // sees the old FileName and outcome.
    d.setOutcome(accepted);
    if (accepted) d.accept(r.answerText);
    return accepted;
}

bool ScriptedDialogs::showOpen(CommonDialog& d) { return showFile(d, QStringLiteral("Open")); }
bool ScriptedDialogs::showSave(CommonDialog& d) { return showFile(d, QStringLiteral("Save")); }

bool ScriptedDialogs::showColor(CommonDialog& d) {
    Record r;
    r.kind = QStringLiteral("Color");
    r.title = d.DialogTitle;
    r.text = d.DialogTitle;
    r.flags = d.Flags;
    Rule* rule = ruleFor(r.text, r.title);
    std::pair<bool, int> answer{false, 0};
    if (rule && (rule->color_ || rule->cancel_))
        answer = {!rule->cancel_, rule->color_.value_or(0)};
    else if (!colors_.isEmpty())
        answer = colors_.takeFirst();
    r.answer = answer.first ? 1 : 0;
    // On a cancel this reads "0", which is also a valid colour; answer tells the two apart.
    r.answerText = QString::number(answer.second);
    runOpen(r, rule);
    records_.append(r);
    d.setOutcome(answer.first);
    if (answer.first) d.Color = answer.second;
    return answer.first;
}

bool ScriptedDialogs::showPrinter(CommonDialog& d) {
    Record r;
    r.kind = QStringLiteral("Printer");
    r.title = d.DialogTitle;
    r.text = d.DialogTitle;
    r.flags = d.Flags;
    Rule* rule = ruleFor(r.text, r.title);
    // Without an output path the box can only be cancelled. Queued cancels are read here before
    // the next line uses one up: with one queued, this box is cancelled and the following one can
    // succeed. A cancel from a rule leaves the queue untouched.
    const bool ok = !(rule && rule->cancel_) && printerCancels_ == 0 && !printerOutput_.isEmpty();
    if (!(rule && rule->cancel_) && printerCancels_ > 0) --printerCancels_;
    r.answer = ok ? 1 : 0;
    r.answerText = ok ? printerOutput_ : QString();
    runOpen(r, rule);
    records_.append(r);
    d.setOutcome(ok);
    if (ok) {
        // Each accepted box gets a new printer that writes a PDF to the set path. It replaces the
        // one before, so a pointer handed out earlier is valid only until this point.
        printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(printerOutput_);
        d.setPrinter(printer_.get());
    }
    return ok;
}

}  // namespace tarvo
