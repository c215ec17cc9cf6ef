#pragma once
// The report and text editor EditorUi: one rich-text box with a toolbar, font lists, a status bar,
// menus and a context menu. It reads, edits, saves and prints test reports (*.txt), calibration
// reports (*.WHL) and rich text (*.rtf). Rich text is stored as RTF in files named *.rtf; any other
// name gets the document's plain text (Windows-1252, CR LF).

#include "platform/forms/form.h"

#include <functional>

class QFont;
class QTextEdit;
class QTextDocument;
class QTextCharFormat;

namespace tarvo::shell {

class EditorWindow : public Form {
    Q_OBJECT
public:
    explicit EditorWindow(QWidget* parent = nullptr);

    // ---- files (the save question first where the command asks it)
    void New();
    void Open();
    void InsertFile();
    bool Save();  // true when the document reached its file
    void SaveAs();
    void WriteFile();
    void ShowDataFile(const QString& fileName);
    void Print();
    // Starts making the PDF report of the report open, as edited (shell/pdfjob.h): beside it, with the
    // results file beside it; false when it is not started (a document not saved as a report, another
    // PDF being made: told so).
    bool SavePdfReport();
    void PageSetup();
    void Exit();       // File > Exit
    void EndButton();  // the toolbar's "end" button

    // ---- editing
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    void Undo();
    void SelectAll();
    void toggleBold(bool fromMenu);
    void toggleItalic(bool fromMenu);
    void toggleUnderline(bool fromMenu);
    void toggleStrike();
    void toggleBullet();
    void Colour();
    void upperCaseSelection();                    // F6
    void lowerCaseSelection();                    // F7
    void applyFontSizeText(const QString& text);  // the size list's text (a comma reads as a point)
    void applyFontName(const QString& name);
    void Find();
    void Replace();
    void InsertPicture();

    // ---- state
    QString fileName() const { return fileName_; }
    bool modified() const { return modified_; }
    QTextEdit* editor() const;
    QTextDocument* document() const;
    void refreshLists();
    void refreshStatusBar();
    void refreshEditMenu();    // as the Edit menu opens
    void refreshOptionMenu();  // as the Option menu opens

private:
    enum class SaveAnswer { GoOn, Stop };
    SaveAnswer saveQuestion(const QString& question, int style, const QString& title, bool clearOnNo = false);
    bool writeDocument(const QString& path, bool lineEndAfter);
    bool loadDocument(const QString& path);
    void setDocumentText(const QByteArray& bytes, const QString& path);
    void setEditorCaption(const QString& name);
    void markModified();
    void mergeFormat(const std::function<void(QTextCharFormat&, const QTextCharFormat& current)>& change);
    void buildWindow();
    void attachHandlers();

    QString fileName_;
    bool modified_ = false;
    bool loading_ = false;
    bool skipEvent_ = false;
    QString replaceFind_;
    QString replaceWith_;
};

// The family the editor writes in: the design font's when the system draws it with a fixed pitch
// (a name such as "Courier New" resolves to the system's own monospace font), else the system's
// fixed-pitch font.
QString monospaceFamily(const QFont& designFont);

// True when the file name (without its folder) holds, in any letter case, one of the extensions the
// editor refuses to open: ".asc", ".dat", ".tst", ".FAC", ".VEC".
bool editorRefusesName(const QString& fileName);

}  // namespace tarvo::shell
