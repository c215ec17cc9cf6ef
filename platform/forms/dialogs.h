#pragma once
// Message boxes, input boxes and the common dialogs (open, save, colour,
// printer) through one replaceable service with VB semantics. The desktop
// service shows Qt dialogs; tests install ScriptedDialogs, which records every
// box and answers from a queue without ever blocking.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;

namespace tarvo {

// MsgBox buttons, icons and default button.
enum : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096
};
// MsgBox answers.
enum : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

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

// Records every box and answers from queues; an empty queue gives the default
// (still recorded). Never blocks.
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
        int answer = 0;         // MsgBox answer given; 1 accepted / 0 cancelled for the others
        QString answerText;     // InputBox text or chosen file
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void queueAnswer(int vbAnswer);        // next MsgBox answers
    void queueInput(const QString& text);  // next InputBox answers
    void queueInputCancel();
    void queueFile(const QString& path);  // next Open/Save chooses path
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

    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* cancelled) override;
    bool showOpen(CommonDialog& d) override;
    bool showSave(CommonDialog& d) override;
    bool showColor(CommonDialog& d) override;
    bool showPrinter(CommonDialog& d) override;

private:
    bool showFile(CommonDialog& d, const QString& kind);
    QList<Record> records_;
    QList<int> answers_;
    QList<std::pair<bool, QString>> inputs_;
    QList<std::pair<bool, QString>> files_;
    QList<std::pair<bool, int>> colors_;
    int printerCancels_ = 0;
    int defaultAnswer_ = 0;
    QString printerOutput_;
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace tarvo
