/*
 * Runs a text editor window for reports, which loads, edits, prints and saves RTF or plain
 * Windows-1252 text. A control table describes the window, buildWindow() creates it, and
 * attachHandlers() ties menus, toolbar and keys to the methods that do the work, so one command
 * often has several ways in. The flag modified_ records unsaved changes: edits of the document set
 * it unless loading_ is on, and a successful write clears it. New, Open and the ways of closing go
 * through saveQuestion() before they drop the text. fileName_ is the target of Save and the base
 * of the PDF report's name; while it is empty, Save asks for one.
 */
#include "shell/editor.h"
#include "shell/pdfjob.h"

#include "model/numtext.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/files/textcodec.h"
#include "platform/forms/dialogs.h"
#include "shell/launcher.h"
#include "shell/rtf.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>
#include <QMenu>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QTime>

namespace tarvo::shell {

namespace {

const QString kUntitled = QStringLiteral("Editor [ Untitled ]");
// Each entry is a description and its pattern, separated by bars, and the last pattern is followed
// by a bar as well.
const QString kOpenFilter = QStringLiteral(
    "All Files (*.*)|*.*|Calibration log Files (*.WHL)|*.WHL|Text Files (*.txt)|*.txt|RichText Files (*.rtf)|*.rtf|");
const QString kSaveFilter =
    QStringLiteral("RichText Files (*.rtf)|*.rtf|Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");

// Offered in points. Loading selects the first entry, so a new window starts at 8.
const int kFontSizes[] = {8, 10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48, 56, 64, 72, 80};

// The key links a button to its command: the click handler in attachHandlers() looks it up in its
// own table, so a key changed here must be changed there too.
struct ToolButtonSpec {
    const char* key;
    const char* toolTip;
    QStyle::StandardPixmap icon;
};

// The name decides the format only when writing. On loading, setDocumentText() looks at the bytes
// instead, so RTF content under another extension still opens as RTF.
bool isRtfName(const QString& path) { return path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive); }

QString nameOnly(const QString& path) { return QFileInfo(path).fileName(); }

void errorBox(const files::FileError& err) {
    MsgBox(QStringLiteral("Error: ") + QString::number(err.number) + QStringLiteral(" - ") + err.description,
           vbCritical, DefaultMsgTitle);
}

// Shows the wait cursor for as long as the object lives. Qt stacks override cursors, so each set
// needs one restore; doing that in the destructor covers the early returns of the methods that use
// it.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Describes the menus and controls of the window. The names are the keys by which the rest of the
// class finds them, so renaming a row means changing its lookups as well. Some shortcuts differ
// from common habit: Ctrl+A is Save As, Ctrl+P is Paste and Ctrl+T is Print. mnuUtil is hidden in
// the menu bar because it serves as the popup menu of the right mouse button.
ControlTable editorTable() {
    return {
        row::menu("mnuFile").caption("&File"),
        row::menu("mnuNew").in("mnuFile").caption("&New").shortcut("Ctrl+N"),
        row::menu("mnuOpen").in("mnuFile").caption("&Open").shortcut("Ctrl+O"),
        row::menu("mnuSave").in("mnuFile").caption("&Save").shortcut("Ctrl+S"),
        row::menu("mnuSaveAs").in("mnuFile").caption("Save &As").shortcut("Ctrl+A"),
        row::menu("mnu_line3").in("mnuFile").caption("-"),
        row::menu("mnu_insertfile").in("mnuFile").caption("&Insert File"),
        row::menu("mnu_writefile").in("mnuFile").caption("&Write File"),
        row::menu("mnu_line5").in("mnuFile").caption("-"),
        row::menu("mnu_pagesetup").in("mnuFile").caption("Page S&etup").hidden(),
        row::menu("mnu_print").in("mnuFile").caption("&Print").shortcut("Ctrl+T"),
        row::menu("mnuPdfReport").in("mnuFile").caption("PDF report"),
        row::menu("mnu_line4").in("mnuFile").caption("-"),
        row::menu("mnuExit").in("mnuFile").caption("E&xit").shortcut("Ctrl+Q"),
        row::menu("mnuedit").caption("&Edit"),
        row::menu("mnu_undo").in("mnuedit").caption("Undo").shortcut("Ctrl+Z"),
        row::menu("mnu_line").in("mnuedit").caption("-"),
        row::menu("mnuCut").in("mnuedit").caption("&Cut").shortcut("Ctrl+X"),
        row::menu("mnupaste").in("mnuedit").caption("&Paste").shortcut("Ctrl+P"),
        row::menu("mnucopy").in("mnuedit").caption("&Copy").shortcut("Ctrl+C"),
        row::menu("mnuclear").in("mnuedit").caption("Clea&r").shortcut("Ctrl+D"),
        row::menu("mnu_tab1").in("mnuedit").caption("-"),
        row::menu("mnuselect").in("mnuedit").caption("&Select All"),
        row::menu("mnuoption").caption("&Option").hidden().disabled(),
        row::menu("mnubold").in("mnuoption").caption("&Bold").shortcut("Ctrl+B"),
        row::menu("mnuunderline").in("mnuoption").caption("&Underline").shortcut("Ctrl+U"),
        row::menu("mnuitalics").in("mnuoption").caption("&Italics").shortcut("Ctrl+I"),
        row::menu("mnu_clour").in("mnuoption").caption("&Colour").shortcut("Ctrl+L"),
        row::menu("mnu_search").caption("&Search").hidden(),
        row::menu("mnu_find").in("mnu_search").caption("&Find"),
        row::menu("mnureplace").in("mnu_search").caption("Replace Text").shortcut("F3"),
        row::menu("mnuUtil").caption("Editor Utility").hidden(),
        row::menu("mnuUtilCut").in("mnuUtil").caption("Cut"),
        row::menu("mnuUtilPaste").in("mnuUtil").caption("Paste"),
        row::menu("mnuUtilCopy").in("mnuUtil").caption("Copy"),
        row::menu("mnuSpace0").in("mnuUtil").caption("-"),
        row::menu("mnuUtilClear").in("mnuUtil").caption("Clear"),
        row::toolbar("Toolbar").at(0, 0, 11700, 420).caption(""),
        row::comboBox("cbofont").at(4665, 15, 2085, 315).text("").style(0),
        row::comboBox("cbosize").at(6945, 15, 645, 315).text("").style(0),
        row::richText("tbEditor").at(0, 450, 11700, 7400).text("").font("Courier New", 8.25),
        row::statusBar("StatusBar1").at(0, 7900, 11700, 300).caption(""),
        row::timer("tmrStatus").interval(1000).enabled(),
    };
}

}  // namespace

// Picks a fixed-pitch family for new text. The design font may not be installed, so the family
// that the system resolves it to is tested, and the system's own fixed font is taken when that one
// is proportional.
QString monospaceFamily(const QFont& designFont) {
    QFont wanted = designFont;
    wanted.setStyleHint(QFont::TypeWriter);
    const QFontInfo found(wanted);  // the family the system really draws for the design font
    if (found.fixedPitch()) return found.family();
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

// Compares in lower case and looks for the extension anywhere in the file name, not just at its
// end: "run1.DAT" is refused, and so is "run1.dat.txt". The folder part is cut off first, so a
// folder named "x.dat" does not matter.
bool editorRefusesName(const QString& fileName) {
    const QString name = nameOnly(fileName).toLower();
    for (const char* ext : {".asc", ".dat", ".tst", ".fac", ".vec"}) {
        if (name.contains(QLatin1String(ext))) return true;
    }
    return false;
}

// The order matters: the controls must exist before handlers are attached to them, and load()
// comes last so that the load handler registered here is already in place.
EditorWindow::EditorWindow(QWidget* parent) : Form(QStringLiteral("EditorUi"), parent) {
    buildWindow();
    attachHandlers();
    onLoad([this] {
        auto* sizes = combo("cbosize");
        for (int size : kFontSizes) sizes->addItem(QString::number(size));
        sizes->setListIndex(0);
        applyFontSizeText(sizes->text());
        auto* fonts = combo("cbofont");
        fonts->setList(QFontDatabase::families());
        // New text starts in the editor's monospace font, not in the first font of the list,
        // so that the columns of a report line up.
        const QString mono = monospaceFamily(richText("tbEditor")->font());
        // The position is valid for the combo box because the box was filled from the same list of
        // families. indexOf() gives -1 for a family that is not listed, and then its name is
        // written as text.
        const int index = int(QFontDatabase::families().indexOf(mono));
        if (index >= 0)
            fonts->setListIndex(index);
        else
            fonts->setText(mono);
        applyFontName(mono);
        // Setting the fonts above can count as a change of the document, so the flag is cleared
        // last and a fresh window closes without a question.
        modified_ = false;
    });
    onResize([this] {
        // A minimized window has no useful size to lay the controls out by.
        if (isMinimized()) return;
        auto* box = richText("tbEditor");
        box->setWidth(qMax(0.0, scaleWidth() - 100));
        // The box starts at 450 and ends a little above the status bar: at a height of 8200 it
        // gets 7330 and ends at 7780, while the bar starts at 7900. Below a height of 870 the
        // difference is negative, and qMax turns it into zero.
        box->setHeight(qMax(0.0, scaleHeight() - 1320 + 450));
        if (auto* bar = statusBar("StatusBar1")) bar->move(0, qMax(0.0, scaleHeight() - 300), scaleWidth(), 300);
    });
    // Asks about unsaved text however the window is closed. Exit() and EndButton() have already
    // asked by then, but both a successful save and a No with clearOnNo leave modified_ false, so
    // the question does not come twice.
    onQueryUnload([this](bool& cancel, int) {
        if (saveQuestion(QStringLiteral("File not Saved ! Save it now ? "), vbYesNoCancel, DefaultMsgTitle, true) ==
            SaveAnswer::Stop) {
            cancel = true;
            return;
        }
        // Reached only when the window may really close; a cancelled close has returned above and
        // leaves the launcher as it is. There may be no launcher, hence the test.
        if (Launcher* l = launcher()) l->EnableButton();
    });
    setCaption(kUntitled);
    load();
}

void EditorWindow::buildWindow() {
    build(editorTable());
    auto* bar = toolbar("Toolbar");
    const ToolButtonSpec buttons[] = {
        {"open", "Open the report", QStyle::SP_DialogOpenButton},
        {"save", "Save the report", QStyle::SP_DialogSaveButton},
        {"print", "Print", QStyle::SP_FileIcon},
        {"undo", "Undo", QStyle::SP_ArrowBack},
        {"cut", "Cut", QStyle::SP_DialogDiscardButton},
        {"copy", "Copy", QStyle::SP_FileDialogContentsView},
        {"paste", "Paste", QStyle::SP_FileDialogListView},
        {"bold", "Bold", QStyle::SP_TitleBarMaxButton},
        {"italics", "Italics", QStyle::SP_TitleBarNormalButton},
        {"under", "Underline", QStyle::SP_TitleBarMinButton},
        {"strike", "Strike Through", QStyle::SP_TitleBarCloseButton},
        {"clour", "Clour To Text", QStyle::SP_DesktopIcon},
        {"bullet", "Bullets", QStyle::SP_FileDialogDetailedView},
        {"image", "Insert Image", QStyle::SP_DirIcon},
        {"end", "", QStyle::SP_DialogCloseButton},
    };
    // Keys of the buttons that begin a new group; the loop puts a separator in front of each.
    const QStringList separatorBefore{"open", "undo", "bold", "bullet", "image", "end"};
    for (const ToolButtonSpec& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        if (separatorBefore.contains(key)) bar->addSeparator();
        bar->addButton(key, QString::fromLatin1(b.toolTip), style()->standardPixmap(b.icon).toImage());
    }
    // The panels must exist before the first refresh, which writes to numbers up to 7, counted
    // from zero.
    statusBar("StatusBar1")->setPanels(8);
    refreshStatusBar();
    richText("tbEditor")->editor()->setAcceptRichText(true);
    // Qt sends this signal for applied formatting as well as for typed or deleted text, so both
    // count as changes. While loading_ is set the document is being filled by the program, not
    // edited, and the flag stays as it was.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (!loading_ && (removed > 0 || added > 0)) markModified();
    });
}

// Connects every command to its method. The names must match the rows of editorTable() and the
// button keys of buildWindow().
void EditorWindow::attachHandlers() {
    onClick("mnuNew", [this] { New(); });
    onClick("mnuOpen", [this] { Open(); });
    onClick("mnuSave", [this] { Save(); });
    onClick("mnuSaveAs", [this] { SaveAs(); });
    onClick("mnu_insertfile", [this] { InsertFile(); });
    onClick("mnu_writefile", [this] { WriteFile(); });
    onClick("mnu_pagesetup", [this] { PageSetup(); });
    onClick("mnu_print", [this] { Print(); });
    onClick("mnuPdfReport", [this] { SavePdfReport(); });
    onClick("mnuExit", [this] { Exit(); });
    onClick("mnu_undo", [this] { Undo(); });
    onClick("mnuCut", [this] { Cut(); });
    onClick("mnupaste", [this] { Paste(); });
    onClick("mnucopy", [this] { Copy(); });
    onClick("mnuclear", [this] { Clear(); });
    onClick("mnuselect", [this] { SelectAll(); });
    // opening the Edit menu: Cut, Copy and Clear only with a selection; opening the Option menu:
    // Bold, Underline and Italics checked when the whole selection has that style
    connect(menu("mnuedit")->subMenu(), &QMenu::aboutToShow, this, [this] { refreshEditMenu(); });
    connect(menu("mnuoption")->subMenu(), &QMenu::aboutToShow, this, [this] { refreshOptionMenu(); });
    // The argument says that the call came from the menu, and the menu path marks the text as
    // modified itself. The toolbar passes false and relies on the document's change signal.
    onClick("mnubold", [this] { toggleBold(true); });
    onClick("mnuitalics", [this] { toggleItalic(true); });
    onClick("mnuunderline", [this] { toggleUnderline(true); });
    onClick("mnu_clour", [this] { Colour(); });
    onClick("mnu_find", [this] { Find(); });
    onClick("mnureplace", [this] { Replace(); });
    onClick("mnuUtilCut", [this] { Cut(); });
    onClick("mnuUtilPaste", [this] { Paste(); });
    onClick("mnuUtilCopy", [this] { Copy(); });
    onClick("mnuUtilClear", [this] { Clear(); });
    onClick("cbofont", [this] { applyFontName(combo("cbofont")->text()); });
    onClick("cbosize", [this] { applyFontSizeText(combo("cbosize")->text()); });
    onKeyPress("cbosize", [this](EventArgs& e) {
        // 13 is the Enter key: it applies the typed size, is swallowed by the zero, and hands the
        // focus back so that typing goes on in the text.
        if (e.keyAscii == 13) {
            applyFontSizeText(combo("cbosize")->text());
            e.keyAscii = 0;
            editor()->setFocus();
        }
    });
    // Drops typed characters, so a font is chosen from the list and not written by hand.
    onKeyPress("cbofont", [](EventArgs& e) { e.keyAscii = 0; });
    on("tbEditor", Event::KeyDown, [this](EventArgs& e) {
        if (skipEvent_) {
            skipEvent_ = false;
            e.keyCode = 0;  // the first key after a picture insertion does nothing else
            return;
        }
        if (e.keyCode == vbKeyF6)
            upperCaseSelection();
        else if (e.keyCode == vbKeyF7)
            lowerCaseSelection();
    });
    on("tbEditor", Event::KeyPress, [this](EventArgs&) {
        // the typed character takes the font the two lists show
        markModified();
        QTextCharFormat f;
        QString size = combo("cbosize")->text();
        const double points = model::FixDecimal(size).toDouble();
        if (points > 0) f.setFontPointSize(points);
        if (!combo("cbofont")->text().isEmpty()) f.setFontFamilies(QStringList{combo("cbofont")->text()});
        // Merging changes only the properties set in f, so bold, colour and the rest of the
        // current format stay.
        editor()->mergeCurrentCharFormat(f);
    });
    // A key may have moved the cursor into text with another font, so the two lists are brought up
    // to date after it.
    on("tbEditor", Event::KeyUp, [this](EventArgs&) { refreshLists(); });
    onTimer("tmrStatus", [this] { refreshStatusBar(); });
    onMouseDown("tbEditor", [this](EventArgs& e) {
        if (e.button == vbRightButton) {
            popupMenu(QStringLiteral("mnuUtil"));
            return;
        }
        // skipEvent_ works once and is shared with the key handler: whichever comes first after a
        // picture insertion, a key or a click other than the right button, uses it up. The right
        // button has returned above and leaves it set.
        if (skipEvent_) {
            skipEvent_ = false;
            return;
        }
        refreshLists();
    });
    onButtonClick("Toolbar", [this](const QString& key) {
        // Built once and shared by all editor windows. That is why each command takes the window
        // as an argument: a captured this would keep pointing to the window that was clicked
        // first.
        static const QHash<QString, std::function<void(EditorWindow*)>> commands{
            {"open", [](EditorWindow* w) { w->Open(); }},
            {"save", [](EditorWindow* w) { w->Save(); }},
            {"print", [](EditorWindow* w) { w->Print(); }},
            {"undo", [](EditorWindow* w) { w->Undo(); }},
            {"cut", [](EditorWindow* w) { w->Cut(); }},
            {"copy", [](EditorWindow* w) { w->Copy(); }},
            {"paste", [](EditorWindow* w) { w->Paste(); }},
            {"bold", [](EditorWindow* w) { w->toggleBold(false); }},
            {"italics", [](EditorWindow* w) { w->toggleItalic(false); }},
            {"under", [](EditorWindow* w) { w->toggleUnderline(false); }},
            {"strike", [](EditorWindow* w) { w->toggleStrike(); }},
            {"clour", [](EditorWindow* w) { w->Colour(); }},
            {"bullet", [](EditorWindow* w) { w->toggleBullet(); }},
            {"image", [](EditorWindow* w) { w->InsertPicture(); }},
            {"end", [](EditorWindow* w) { w->EndButton(); }},
        };
        // A key without an entry is ignored.
        if (auto it = commands.constFind(key); it != commands.constEnd()) (*it)(this);
    });
    // Makes ShowDataFile callable by name. A missing argument becomes an empty string, on which
    // ShowDataFile() returns without doing anything.
    registerMethod(QStringLiteral("ShowDataFile"), [this](const QVariantList& args) {
        ShowDataFile(args.value(0).toString());
        return QVariant();
    });
}

// The status bar's panels: Caps Lock, Num Lock, Insert, three empty panels, the time, the date.
void EditorWindow::refreshStatusBar() {
    // (the lock-key states are not readable on every platform; their panels stay empty)
    auto* bar = statusBar("StatusBar1");
    bar->setPanelText(2, editor()->overwriteMode() ? QStringLiteral("OVR") : QStringLiteral("INS"));
    bar->setPanelText(6, QTime::currentTime().toString(QStringLiteral("HH:mm")));
    bar->setPanelText(7, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

// Runs just before the Edit menu opens, so the state is worked out on demand and need not follow
// each change of the selection.
void EditorWindow::refreshEditMenu() {
    const bool any = editor()->textCursor().hasSelection();
    for (const char* item : {"mnuCut", "mnucopy", "mnuclear"}) menu(QString::fromLatin1(item))->setEnabled(any);
}

void EditorWindow::refreshOptionMenu() {
    const QTextCursor c = editor()->textCursor();
    bool bold = true, italic = true, underline = true;
    if (c.hasSelection()) {
        // every character of the selection decides, so a mixed selection shows unchecked
        for (int pos = c.selectionStart(); pos < c.selectionEnd(); ++pos) {
            QTextCursor one(document());
            // A cursor's charFormat() describes the character before it, hence pos + 1: for a
            // selection from 4 to 7 the cursor stands at 5, 6 and 7 and reads the characters 4, 5
            // and 6.
            one.setPosition(pos + 1);
            const QTextCharFormat f = one.charFormat();
            // Weights heavier than Bold count as bold too, the same test that toggleBold() uses.
            bold = bold && f.fontWeight() >= QFont::Bold;
            italic = italic && f.fontItalic();
            underline = underline && f.fontUnderline();
        }
    } else {
        const QTextCharFormat f = c.charFormat();
        bold = f.fontWeight() >= QFont::Bold;
        italic = f.fontItalic();
        underline = f.fontUnderline();
    }
    menu("mnubold")->setChecked(bold);
    menu("mnuitalics")->setChecked(italic);
    menu("mnuunderline")->setChecked(underline);
}

QTextEdit* EditorWindow::editor() const { return richText("tbEditor")->editor(); }

QTextDocument* EditorWindow::document() const { return editor()->document(); }

void EditorWindow::markModified() { modified_ = true; }

void EditorWindow::setEditorCaption(const QString& name) { setCaption(QStringLiteral("Editor [") + name + ']'); }

// Makes the font and size lists show the format at the cursor. A property that the text does not
// set explicitly leaves its list as it was, so the list may go on showing the previous value.
void EditorWindow::refreshLists() {
    const QTextCharFormat f = editor()->textCursor().charFormat();
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty()) combo("cbofont")->setText(families.first());
    if (f.fontPointSize() > 0) combo("cbosize")->setText(QString::number(f.fontPointSize()));
}

// ---------------------------------------------------------------------------------------------------
// Files

EditorWindow::SaveAnswer EditorWindow::saveQuestion(const QString& question, int style, const QString& title,
                                                    bool clearOnNo) {
    // Decides whether the caller may drop the current text. Unmodified text passes without a
    // question, No passes without saving, and Cancel or a failed or cancelled save stops the
    // caller.
    if (!modified_) return SaveAnswer::GoOn;
    const int answer = MsgBox(question, style, title);
    if (answer == vbYes) return Save() ? SaveAnswer::GoOn : SaveAnswer::Stop;  // go on only after a successful save
    if (answer == vbNo) {
        // The closing paths ask for this so that the unload handler does not ask again. New and
        // Open do not: after a No the user can still cancel the file dialog, and the text that
        // stays must still count as unsaved.
        if (clearOnNo) modified_ = false;
        return SaveAnswer::GoOn;
    }
    return SaveAnswer::Stop;
}

void EditorWindow::New() {
    if (saveQuestion(QStringLiteral("File not Saved ! Save it now ? "), vbYesNoCancel, DefaultMsgTitle) ==
        SaveAnswer::Stop)
        return;
    // Keeps the change signal from marking the emptied document as modified.
    loading_ = true;
    editor()->clear();
    loading_ = false;
    refreshLists();
    editor()->setFocus();
    setCaption(kUntitled);
    // Without a name, the next Save asks for one and cannot overwrite the file edited before.
    fileName_.clear();
    modified_ = false;
    refreshLists();
}

void EditorWindow::setDocumentText(const QByteArray& bytes, const QString& path) {
    loading_ = true;
    // Bytes that do not look like RTF, or that the RTF reader rejects, are shown as plain
    // Windows-1252 text. setPlainText() replaces the whole content, so nothing of a failed RTF
    // attempt remains.
    if (!(looksLikeRtf(bytes) && rtfToDocument(bytes, document()))) editor()->setPlainText(files::fromCp1252(bytes));
    loading_ = false;
    Q_UNUSED(path);
}

// Reads the whole file before touching the document, so a file that cannot be read costs an error
// box and the old text stays. Name, caption and modified_ are left to the caller.
bool EditorWindow::loadDocument(const QString& path) {
    files::FileError err;
    WaitCursor wait;
    const auto bytes = files::readFileWhole(path, &err);
    if (!bytes) {
        errorBox(err);
        return false;
    }
    setDocumentText(*bytes, path);
    return true;
}

void EditorWindow::Open() {
    if (saveQuestion(QStringLiteral("File not Saved ! Save it now ? "), vbYesNoCancel, DefaultMsgTitle) ==
        SaveAnswer::Stop)
        return;
    CommonDialog& d = commonDialog();
    d.InitDir = files::programPath(QStringLiteral("\\Reports"));
    d.Filter = kOpenFilter;
    if (d.ShowOpen()) {
        const QString path = d.FileName;
        // Tested before the file is read; the document and its name stay as they were.
        if (editorRefusesName(path)) {
            MsgBox(QStringLiteral("This file will not be opened."), vbExclamation, DefaultMsgTitle);
            return;
        }
        // Name and caption change only after a successful load, so Save still goes to the old file
        // when the new one could not be read.
        if (loadDocument(path)) {
            setEditorCaption(nameOnly(path));
            fileName_ = path;
            modified_ = false;
        }
    }
    editor()->setFocus();
    refreshLists();
}

void EditorWindow::InsertFile() {
    CommonDialog& d = commonDialog();
    d.InitDir = files::programFolder();
    if (d.ShowOpen()) {
        WaitCursor wait;
        const auto bytes = files::readFileWhole(d.FileName);
        if (!bytes) {
            MsgBox(QStringLiteral("Error opening File"), vbOKOnly);
        } else {
            // Goes in as plain text in place of the selection, if there is one; the markup of an
            // RTF file would appear as text. fileName_ stays, since the content becomes part of
            // the current document.
            editor()->textCursor().insertText(files::fromCp1252(*bytes));
        }
    }
    editor()->setFocus();
}

// Writes the whole document, as RTF when the name ends in .rtf and as Windows-1252 text otherwise;
// formatting is lost in the second case. Returns false after showing the error, which lets Save()
// and saveQuestion() stop what was to follow.
bool EditorWindow::writeDocument(const QString& path, bool lineEndAfter) {
    WaitCursor wait;
    QByteArray bytes;
    if (isRtfName(path)) {
        bytes = documentToRtf(*document());
    } else {
        QString text = document()->toPlainText();
        // Soft line breaks are first turned into the same character as paragraph ends, so that the
        // next step makes CR LF of both: "a\nb" is written as "a\r\nb".
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        bytes = files::toCp1252(text);
    }
    // SaveAs() asks for this extra line end and Save() does not. It is added after either format,
    // RTF included.
    if (lineEndAfter) bytes += "\r\n";
    files::FileError err;
    if (!files::writeFileWhole(path, bytes, &err)) {
        errorBox(err);
        return false;
    }
    editor()->setFocus();
    // Reached only after a successful write; after a failure the text still counts as unsaved and
    // closing asks again.
    modified_ = false;
    return true;
}

bool EditorWindow::Save() {
    if (fileName_.isEmpty()) {
        CommonDialog& d = commonDialog();
        d.Filter = kSaveFilter;
        d.Flags |= cdlOFNOverwritePrompt;
        if (!d.ShowSave()) {
            editor()->setFocus();
            // A cancelled dialog counts as not saved, so a close or an Open that began with the
            // save question stops here.
            return false;
        }
        fileName_ = d.FileName;
    }
    return writeDocument(fileName_, false);
}

void EditorWindow::SaveAs() {
    CommonDialog& d = commonDialog();
    d.InitDir = files::programPath(QStringLiteral("\\Reports"));
    d.Filter = kSaveFilter;
    d.Flags |= cdlOFNOverwritePrompt;
    if (!d.ShowSave()) return;
    const QString path = d.FileName;
    // The document takes the new name only once the file is written; after a failure Save still
    // goes to the previous file.
    if (writeDocument(path, true)) {
        setEditorCaption(nameOnly(path));
        fileName_ = path;
    }
}

// Exports the selected text alone, as plain text with a line end added. This is not a save of the
// document: fileName_, the caption and modified_ stay as they are.
void EditorWindow::WriteFile() {
    CommonDialog& d = commonDialog();
    if (!d.ShowSave()) {
        editor()->setFocus();
        return;
    }
    WaitCursor wait;
    // Going through the fragment gives ordinary line feeds; the cursor's selectedText() would give
    // Unicode paragraph separators, which the replacement below does not match.
    QString text = editor()->textCursor().selection().toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!files::writeFileWhole(d.FileName, files::toCp1252(text + QStringLiteral("\r\n"))))
        MsgBox(QStringLiteral("Error Saving File"), vbOKOnly);
    editor()->setFocus();
}

// Shows a file on behalf of a caller, without the save question or a file dialog. A file that
// cannot be read leaves the window unchanged. The caption gets the whole name as passed, while
// Open() shows just the file name.
void EditorWindow::ShowDataFile(const QString& fileName) {
    if (fileName.isEmpty()) return;
    const bool wasModified = modified_;
    if (!loadDocument(fileName)) return;
    modified_ = wasModified;
    setEditorCaption(fileName);
    fileName_ = fileName;
    showForm(false);
}

void EditorWindow::Print() {
    CommonDialog& d = commonDialog();
    const QTextCursor cursor = editor()->textCursor();
    d.Flags = 0x108 + (cursor.hasSelection() ? 1 : 0);
    if (!d.ShowPrinter() || !d.printer()) return;
    // The selection is put into a temporary document and printed from there. It takes over the
    // default font, so that text without a font of its own prints as it does in the full document.
    if (cursor.hasSelection()) {
        QTextDocument part;
        part.setDefaultFont(document()->defaultFont());
        QTextCursor(&part).insertFragment(cursor.selection());
        part.print(d.printer());
    } else {
        document()->print(d.printer());
    }
}

// Builds the PDF report from the saved file's name but with the text now in the window, so edits
// not yet saved are included. It needs a name because the PDF is placed beside the report: without
// one it shows a message and returns false.
bool EditorWindow::SavePdfReport() {
    if (fileName_.isEmpty()) {
        MsgBox(QStringLiteral("Save the report first: its PDF report is written beside it."), vbInformation,
               QStringLiteral("PDF report"));
        return false;
    }
    PdfReport report = pdfReportOf(fileName_, ResultsFileRead::WhenMade);
    // Must follow pdfReportOf(), whose report it changes, and come before the move below, after
    // which the report may no longer be used.
    takeReportText(report, document()->toPlainText());  // the report as edited
    return startPdfReport(std::move(report), model::fileBesideReport(fileName_, QStringLiteral("pdf")), this);
}

void EditorWindow::PageSetup() { WaitCursor wait; }

// Asks with its own wording before closing. Clearing the flag on No is what keeps close() from
// asking a second time through the unload handler.
void EditorWindow::Exit() {
    if (saveQuestion(QStringLiteral("Do You Want To Save Changes ? "), vbYesNoCancel + vbQuestion,
                     QStringLiteral("File Save"), true) == SaveAnswer::Stop)
        return;
    close();
}

void EditorWindow::EndButton() {
    if (saveQuestion(QStringLiteral("File not Saved ! Save it now ? "), vbYesNoCancel, DefaultMsgTitle, true) ==
        SaveAnswer::Stop)
        return;
    close();
}

// ---------------------------------------------------------------------------------------------------
// Editing

void EditorWindow::Cut() {
    QTextCursor c = editor()->textCursor();
    // The copy must come before the removal, which empties the selection. Only plain text goes to
    // the clipboard, so fonts and colours are not carried along.
    QApplication::clipboard()->setText(c.selection().toPlainText());
    c.removeSelectedText();
    markModified();
}

void EditorWindow::Copy() { QApplication::clipboard()->setText(editor()->textCursor().selection().toPlainText()); }

void EditorWindow::Paste() {
    // Inserts the clipboard's text without its formatting; it replaces a selection and takes the
    // format at the cursor.
    editor()->textCursor().insertText(QApplication::clipboard()->text());
    markModified();
}

// Removes the selected text only, not the whole document, and leaves the clipboard alone.
void EditorWindow::Clear() {
    editor()->textCursor().removeSelectedText();
    markModified();
}

void EditorWindow::Undo() { editor()->textCursor().insertText(QApplication::clipboard()->text()); }

void EditorWindow::SelectAll() { editor()->selectAll(); }

// Common path of the format commands. The callback gets an empty format to fill and the current
// one to read, and only what it sets is merged, so other properties survive. The current format is
// that of the character before the cursor, so a mixed selection is switched as a whole according
// to that one character.
void EditorWindow::mergeFormat(const std::function<void(QTextCharFormat&, const QTextCharFormat&)>& change) {
    QTextCursor c = editor()->textCursor();
    QTextCharFormat f;
    change(f, c.charFormat());
    c.mergeCharFormat(f);
    // Makes the text typed next take the new format too, also when nothing is selected.
    editor()->mergeCurrentCharFormat(f);
}

void EditorWindow::toggleBold(bool fromMenu) {
    mergeFormat([](QTextCharFormat& f, const QTextCharFormat& cur) {
        // Anything from Bold upwards goes back to Normal, and lighter weights become Bold.
        f.setFontWeight(cur.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    });
    if (fromMenu) markModified();
}

void EditorWindow::toggleItalic(bool fromMenu) {
    mergeFormat([](QTextCharFormat& f, const QTextCharFormat& cur) { f.setFontItalic(!cur.fontItalic()); });
    if (fromMenu) markModified();
}

void EditorWindow::toggleUnderline(bool fromMenu) {
    mergeFormat([](QTextCharFormat& f, const QTextCharFormat& cur) { f.setFontUnderline(!cur.fontUnderline()); });
    if (fromMenu) markModified();
}

void EditorWindow::toggleStrike() {
    mergeFormat([](QTextCharFormat& f, const QTextCharFormat& cur) { f.setFontStrikeOut(!cur.fontStrikeOut()); });
}

void EditorWindow::toggleBullet() {
    QTextCursor c = editor()->textCursor();
    if (QTextList* list = c.currentList()) {
        QTextBlockFormat bf = c.blockFormat();
        list->remove(c.block());
        bf.setIndent(0);
        c.setBlockFormat(bf);
    } else {
        c.createList(QTextListFormat::ListDisc);
    }
}

void EditorWindow::Colour() {
    CommonDialog& d = commonDialog();
    d.ShowColor();
    const int c = d.Color;
    mergeFormat([c](QTextCharFormat& f, const QTextCharFormat&) {
        // The colour number holds red in its lowest byte, then green, then blue: 0xFF8040 gives
        // red 64, green 128 and blue 255.
        f.setForeground(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    });
}

void EditorWindow::upperCaseSelection() {
    QTextCursor c = editor()->textCursor();
    // insertText() replaces the selection with its changed copy. Paragraph separators in
    // selectedText() become paragraph breaks again on insertion, so a selection over several lines
    // keeps its lines.
    c.insertText(c.selectedText().toUpper());
    markModified();
}

void EditorWindow::lowerCaseSelection() {
    QTextCursor c = editor()->textCursor();
    c.insertText(c.selectedText().toLower());
    markModified();
}

void EditorWindow::applyFontSizeText(const QString& text) {
    QString t = text;
    const double size = model::FixDecimal(t).toDouble();
    if (size <= 0) return;  // not a font size: the selection keeps its size
    mergeFormat([size](QTextCharFormat& f, const QTextCharFormat&) { f.setFontPointSize(size); });
}

// Sets the family list, the same property that refreshLists() reads back. An empty name is ignored
// and the text keeps its font.
void EditorWindow::applyFontName(const QString& name) {
    if (name.isEmpty()) return;
    mergeFormat([name](QTextCharFormat& f, const QTextCharFormat&) { f.setFontFamilies(QStringList{name}); });
}

void EditorWindow::Find() {
    const QString word = InputBox(QStringLiteral("Enter text to be find :"), QStringLiteral("Search Word"), QString());
    if (word.isEmpty()) return;
    const QTextCursor sel = editor()->textCursor();
    // Matches whole words in either case: "cal" finds "Cal" but not "scale". Escaping makes signs
    // such as "." or "(" stand for themselves and not act as pattern syntax.
    const QRegularExpression re(QStringLiteral("\\b") + QRegularExpression::escape(word) + QStringLiteral("\\b"),
                                QRegularExpression::CaseInsensitiveOption);
    // A selection limits the search to itself; otherwise the whole document is searched from the
    // start.
    const int from = sel.hasSelection() ? sel.selectionStart() : 0;
    const int to = sel.hasSelection() ? sel.selectionEnd() : document()->characterCount();
    QTextCursor found = document()->find(re, from);
    // find() knows only the start, so the end is tested here: with 10 to 20 selected, a match from
    // 18 to 23 counts as not found.
    if (found.isNull() || found.selectionEnd() > to) {
        MsgBox(QStringLiteral("Word not found."), vbOKOnly);
        return;
    }
    editor()->setTextCursor(found);
    MsgBox(QStringLiteral("Word found on line ") + QString::number(found.block().blockNumber()), vbOKOnly);
}

void EditorWindow::Replace() {
    const QString title = QStringLiteral("Search And Replace");
    // The last pair of texts is kept in the window and offered again. An empty search text skips
    // the loop and leads straight to the closing message.
    replaceFind_ = InputBox(QStringLiteral("Enter text to be find :"), title, replaceFind_);
    replaceWith_ = InputBox(QStringLiteral("Enter text to be Replace :"), title, replaceWith_);
    while (!replaceFind_.isEmpty()) {
        // Read again in each round, because a replacement of another length shifts the positions
        // behind it.
        const QString plain = document()->toPlainText();
        // After a No the match is still selected, and starting one past its beginning keeps the
        // search from finding it again.
        const int p = editor()->textCursor().selectionStart() + 1;
        if (p >= plain.size()) break;
        const int at = plain.indexOf(replaceFind_, p, Qt::CaseInsensitive);
        if (at < 0) break;
        QTextCursor c(document());
        c.setPosition(at);
        c.setPosition(at + int(replaceFind_.size()), QTextCursor::KeepAnchor);
        // Selects the match before the question so that the user can see which one is meant.
        editor()->setTextCursor(c);
        const int answer = MsgBox(
            QStringLiteral("Replace string ") + replaceFind_ + QStringLiteral(" with ") + replaceWith_, vbYesNoCancel);
        if (answer == vbYes) {
            c.insertText(replaceWith_);
            // Puts the cursor behind the inserted text, so the replacement itself is not searched:
            // changing "a" to "aa" comes to an end.
            editor()->setTextCursor(c);
        } else if (answer != vbNo) {
            // Cancel ends the search; replacements already made stay in the text.
            break;
        }
    }
    MsgBox(QStringLiteral("Replace Over "), vbOKOnly, QStringLiteral(" Search And Replace Results"));
}

void EditorWindow::InsertPicture() {
    CommonDialog& d = commonDialog();
    d.InitDir = files::programPath(QStringLiteral("\\Reports"));
    d.Filter = QStringLiteral("bitmap (*.bmp)|*.bmp");
    if (!d.ShowOpen()) return;
    const QImage picture(d.FileName);
    // QImage is null when the file cannot be read or decoded; nothing has been changed at this
    // point.
    if (picture.isNull()) {
        MsgBox(QStringLiteral("Image Retrieve Error"), vbOKOnly);
        return;
    }
    // The picture also replaces what was on the clipboard, so text copied earlier can no longer be
    // pasted.
    QApplication::clipboard()->setImage(picture);
    editor()->textCursor().insertImage(picture);
    skipEvent_ = true;  // the event that follows an inserted picture is not taken as typing
    markModified();
    raise();
}

}  // namespace tarvo::shell
