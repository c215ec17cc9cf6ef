#pragma once
// Message boxes, input boxes and the common dialogs (open, save, colour,
// printer) through one replaceable service with VB semantics. The desktop
// service shows Qt dialogs; tests install ScriptedDialogs, which records every
// box and answers it by rule or from queues without ever blocking.

#include "platform/forms/vbconstants.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <list>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace tarvo {

// Common-dialog flags the windows use.
enum : int {
    cdlOFNReadOnly = 0x1,
    cdlOFNOverwritePrompt = 0x2,
    cdlOFNHideReadOnly = 0x4,
    cdlOFNNoChangeDir = 0x8,
    cdlOFNPathMustExist = 0x800,
    cdlOFNFileMustExist = 0x1000,
    cdlOFNCreatePrompt = 0x2000,
    cdlCCRGBInit = 0x1,
    cdlCCFullOpen = 0x2,
    cdlPDReturnDC = 0x100,
    cdlPDNoSelection = 0x4,
    cdlPDHidePrintToFile = 0x100000
};
// The error a cancelled common dialog raises when CancelError is set.
constexpr int cdlCancel = 32755;

inline const QString DefaultMsgTitle = QStringLiteral("Tarvo Fendra");

// The buttons of a MsgBox style, as the answers they give, in order.
QList<int> msgBoxAnswers(int style);
int msgBoxIcon(int style);           // 0, vbCritical, vbQuestion, vbExclamation, vbInformation
int msgBoxDefaultAnswer(int style);  // the answer of the default button

// The common dialog object of a window: its properties persist from one use to
// the next (filter, folder, file name, and the cancel-error flag).
class CommonDialog {
public:
    QString Filter;  // VB form: "Text (*.txt)|*.txt|All files (*.*)|*.*"
    int FilterIndex = 1;
    QString FileName;   // full path
    QString FileTitle;  // file name only
    QString InitDir;
    QString DialogTitle;
    QString DefaultExt;
    int Flags = 0;
    bool CancelError = false;
    int Color = 0;  // Windows colour value
    int Copies = 1;

    // Each answers true when the operator accepted. A cancelled dialog leaves
    // FileName / Color unchanged, sets cancelled(), and errorNumber() is
    // cdlCancel when CancelError is set (else 0).
    bool ShowOpen();
    bool ShowSave();
    bool ShowColor();
    bool ShowPrinter();
    bool cancelled() const { return cancelled_; }
    int errorNumber() const { return error_; }
    // The printer chosen by the last accepted ShowPrinter (owned by the service).
    QPrinter* printer() const { return printer_; }

    // Used by the services.
    void setOwner(QWidget* owner) { owner_ = owner; }
    QWidget* owner() const { return owner_; }
    void accept(const QString& path);  // sets FileName and FileTitle
    void setOutcome(bool accepted);
    void setPrinter(QPrinter* p) { printer_ = p; }
    static QStringList qtFilters(const QString& vbFilter);  // "Text (*.txt)" ... for Qt dialogs

private:
    QWidget* owner_ = nullptr;
    QPrinter* printer_ = nullptr;
    bool cancelled_ = false;
    int error_ = 0;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = DefaultMsgTitle) = 0;
    // VB InputBox: the entered text, or "" when cancelled (*cancelled tells them apart).
    virtual QString InputBox(const QString& prompt, const QString& title = DefaultMsgTitle,
                             const QString& defaultText = {}, bool* cancelled = nullptr) = 0;
    virtual bool showOpen(CommonDialog& d) = 0;  // fills FileName/FileTitle on accept
    virtual bool showSave(CommonDialog& d) = 0;
    virtual bool showColor(CommonDialog& d) = 0;    // fills Color on accept
    virtual bool showPrinter(CommonDialog& d) = 0;  // sets d's printer on accept
};

// The service in use (a desktop one unless a test installed another).
DialogService& dialogs();
// Installs a service (nullptr: back to the desktop one). The caller keeps ownership.
void setDialogService(DialogService* service);
// Short forms for the window code.
inline int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = DefaultMsgTitle) {
    return dialogs().MsgBox(text, style, title);
}
inline QString InputBox(const QString& prompt, const QString& title = DefaultMsgTitle, const QString& def = {}) {
    return dialogs().InputBox(prompt, title, def);
}

class DesktopDialogs : public DialogService {
public:
    DesktopDialogs();
    ~DesktopDialogs() override;
    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* cancelled) override;
    bool showOpen(CommonDialog& d) override;
    bool showSave(CommonDialog& d) override;
    bool showColor(CommonDialog& d) override;
    bool showPrinter(CommonDialog& d) override;

private:
    std::unique_ptr<QPrinter> printer_;
};

// Records every box and answers it without ever blocking, as a real box would be
// answered by the operator:
// - rules keyed by the box's text or title come first:
//       scripted.whenText("Move to position").answer(vbOK).whileOpen([&] {
//           clock.advance(1000);  // the operator takes a second
//           DoEventsOnce();       // the box's own loop lets the timers tick
//       });
//       scripted.whenTitle("OPENING FILE").answer(vbOK).times(1);
// - then the queues (queueAnswer, queueInput, queueFile ...), in order;
// - then the default (the box's default button; cancel for the other boxes).
// While a box is "open" a small box window is the active window and has the
// focus, as with a real modal box; closing it gives both back to the window that
// had them. So the windows' focus and activation rules meet the boxes for real.
class ScriptedDialogs : public DialogService {
public:
    struct Record {
        QString kind;  // "MsgBox", "InputBox", "Open", "Save", "Color", "Printer"
        QString title;
        QString text;           // message, prompt, or the dialog title of a common dialog
        int style = 0;          // MsgBox style as given
        int buttons = 0;        // style & 15
        int icon = 0;           // vbCritical, vbQuestion, vbExclamation, vbInformation or 0
        int defaultButton = 0;  // 0, 1 or 2 (from vbDefaultButton2/3)
        QString defaultText;    // InputBox default, common dialog FileName before
        QString filter;         // common dialog filter
        QString folder;         // common dialog InitDir
        int flags = 0;          // common dialog Flags
        QString defaultExt;     // common dialog DefaultExt
        int answer = 0;         // MsgBox answer given; 1 accepted / 0 cancelled for the others
        QString answerText;     // InputBox text or chosen file (as the dialog handed it back)
    };

    // How the boxes that match one rule are answered. Unset parts fall back to the queues.
    class Rule {
    public:
        Rule& answer(int vbAnswer);                     // a message box's answer
        Rule& input(const QString& text);               // an input box's text
        Rule& file(const QString& path);                // the name chosen in an open or save dialog
        Rule& color(int vbColor);                       // the colour chosen
        Rule& cancel();                                 // an input box or common dialog cancelled
        Rule& whileOpen(std::function<void()> action);  // runs while the box is open
        Rule& times(int n);                             // answers n boxes, then steps aside

    private:
        friend class ScriptedDialogs;
        bool matches(const QString& text, const QString& title) const;
        QString text_, title_;
        std::optional<int> answer_;
        std::optional<QString> input_, file_;
        std::optional<int> color_;
        bool cancel_ = false;
        std::function<void()> action_;
        int left_ = -1;  // -1: no limit
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // A rule for the boxes whose text (message, prompt) contains `part`.
    Rule& whenText(const QString& part);
    // A rule for the boxes with this title (a common dialog's DialogTitle).
    Rule& whenTitle(const QString& title);
    // Every box lets the event loop run once while it is open (a real box's loop does).
    void setEventsWhileOpen(bool on) { eventsWhileOpen_ = on; }

    void queueAnswer(int vbAnswer);        // next MsgBox answers
    void queueInput(const QString& text);  // next InputBox answers
    void queueInputCancel();
    // Next Open/Save chooses path: a name without a folder is taken in the dialog's InitDir,
    // and the dialog's DefaultExt is added to a name without an extension, as the desktop's
    // dialog does.
    void queueFile(const QString& path);
    void queueFileCancel();
    void queueColor(int vbColor);
    void queueColorCancel();
    void queuePrinterCancel();
    // Empty MsgBox queue: answers this, or the box's own default button when 0.
    void setDefaultAnswer(int vbAnswer) { defaultAnswer_ = vbAnswer; }
    // Empty Open/Save/Color/InputBox queues count as cancel.
    // The printer dialog accepts with a PDF printer writing to this file.
    void setPrinterOutput(const QString& pdfPath);

    const QList<Record>& records() const { return records_; }
    QList<Record> recordsOf(const QString& kind) const;
    Record last() const;  // an empty record when none
    int count(const QString& kind = {}) const;
    void clearRecords() { records_.clear(); }
    int pendingAnswers() const;
    // The box open now (kind "" when none): an action can look at it.
    const Record& openBox() const { return open_; }
    // The window that stands for the open box, nullptr when none is open.
    QWidget* boxWindow() const;

    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* cancelled) override;
    bool showOpen(CommonDialog& d) override;
    bool showSave(CommonDialog& d) override;
    bool showColor(CommonDialog& d) override;
    bool showPrinter(CommonDialog& d) override;

private:
    class BoxWindow;
    Rule* ruleFor(const QString& text, const QString& title);
    void runOpen(Record& r, Rule* rule);  // shows the box window and runs what happens while it is open
    bool showFile(CommonDialog& d, const QString& kind);
    QList<Record> records_;
    std::list<Rule> rules_;
    QList<int> answers_;
    QList<std::pair<bool, QString>> inputs_;
    QList<std::pair<bool, QString>> files_;
    QList<std::pair<bool, int>> colors_;
    int printerCancels_ = 0;
    int defaultAnswer_ = 0;
    bool eventsWhileOpen_ = false;
    QString printerOutput_;
    std::unique_ptr<QPrinter> printer_;
    Record open_;
    QList<QPointer<QWidget>> boxes_;  // the box windows open now, innermost last
};

// The name a file dialog hands back for what the operator chose: a name without a folder is
// taken in `folder`, and `defaultExt` ("tst" or ".tst") is added to a name without an extension.
QString chosenFileName(const QString& chosen, const QString& folder, const QString& defaultExt);

}  // namespace tarvo
