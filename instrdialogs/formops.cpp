/*
 * Carries out small window operations that share little state: the only value kept between calls
 * is the pointer kind last set. Helpers that take a nullable control or grid do nothing with a
 * null one. Number cells go through one formatter, so the table grid and single cells look alike.
 * The help viewer opens its window first, reads the file line by line while a callback drives the
 * book picture, and reveals the text box last.
 */
#include "instrdialogs/formops.h"

#include <QFile>
#include <QGuiApplication>

#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "platform/files/textcodec.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"
#include "shell/helpwindow.h"

namespace tarvo::instrdialogs {

namespace {

constexpr qint64 Red = 255;
constexpr qint64 Black = 0;
constexpr qint64 BookFrameMs = 500;

int g_pointer = 0;  // the kind SetMousePointer set last (0: no override of ours)

QString oneDecimal(float value) { return model::fixedDecimal(vb::FormatSingle(value, QStringLiteral("##0.0"))); }

}  // namespace

void SetMousePointer(int kind) {
    static const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::PointingHandCursor, Qt::WaitCursor};
    if (kind < 0 || kind > 2) return;
    // Qt keeps override cursors on a stack. One entry is pushed when leaving kind 0 and merely
    // changed between 1 and 2, so a single restore brings the arrow back. Without the test on
    // g_pointer, a second call with 0 could pop an override set elsewhere.
    if (kind == 0) {
        if (g_pointer != 0) QGuiApplication::restoreOverrideCursor();
    } else if (g_pointer != 0) {
        QGuiApplication::changeOverrideCursor(QCursor(shapes[kind]));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shapes[kind]));
    }
    g_pointer = kind;
}

int MousePointer() { return g_pointer; }

void EnableInstrMenus(Form& window, int gridKind, bool enable) {
    QStringList items;
    if (gridKind >= 0 && gridKind <= 2)
        items = {QStringLiteral("mnuModify"), QStringLiteral("mnuRemove")};
    else if (gridKind == 3 || gridKind == 4)
        items = {QStringLiteral("mnuModifyDev"), QStringLiteral("mnuRemoveDev")};
    for (const QString& name : items)
        if (forms::Control* item = window.find(name)) item->setEnabled(enable);
}

void SetGridCell(forms::Grid* grid, float value, int column, int row) {
    // The tests run left to right: a refused column leaves the row unselected and the text
    // unwritten.
    if (!grid || !grid->setCol(column) || !grid->setRow(row)) return;
    grid->setText(oneDecimal(value));
}

void SetGridCellChecked(forms::Grid* grid, float value, int column, int row) {
    // Testing the upper bounds first keeps the grid's current cell where it was when the target
    // lies past the end.
    if (!grid || column >= grid->cols() || row >= grid->rows()) return;
    SetGridCell(grid, value, column, row);
}

void FillMakeTableGrid(Form& window, const model::RadTable& table, int points) {
    forms::Grid* grid = window.grid(QStringLiteral("gridMakeTable"), 1);
    if (!grid) return;
    grid->setEnabled(true);
    const forms::Image* marker = window.image(QStringLiteral("Image1"), 1);
    // Three limits apply: with points 10 and a grid of 6 rows, rows 1 to 5 are filled. TablePoints
    // keeps the index into Words within the table.
    for (int i = 1; i <= points && i < grid->rows() && i <= model::TablePoints; ++i) {
        grid->setCol(1);
        grid->setRow(i);
        const qint16 word = table.Words[std::size_t(i - 1)];
        grid->setText(oneDecimal(float(word) / 10.0f));
        if (word >= -1299 && word <= 149 && marker) grid->setCellPicture(marker->picture());
    }
}

bool MarkIfDifferent(forms::Control* control, float a, float b) {
    // The comparison is exact, so even a tiny rounding difference counts as different. The answer
    // is given without a control too.
    const bool differ = a != b;
    if (control) control->setForeColor(differ ? Red : Black);
    return differ;
}

void SelectAllText(forms::TextBox* box) {
    if (box) box->selectAll();
}

QStringList SplitWords(const QString& text, QChar separator) {
    if (text.isEmpty()) return {};
    return text.split(separator);
}

QString readHelpText(QIODevice& in, const std::function<void()>& afterLine) {
    QString text;
    while (!in.atEnd() && text.size() <= HelpTextLimit) {
        // A line is read no further than the text's limit: past it the reading ends anyway.
        QByteArray line = in.readLine(HelpTextLimit + 3);
        if (line.isEmpty() && !in.atEnd()) break;  // a read error
        // LF goes before CR, so "abc\r\n" and "abc\n" both become "abc" and get the same CR LF
        // below.
        if (line.endsWith('\n')) line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        text += files::fromCp1252(line) + QStringLiteral("\r\n");
        if (afterLine) afterLine();
    }
    return text;
}

void ShowHelp(const QString& fileName, const QString& title) {
    shell::HelpWindow* help = shell::HlpForm();
    const QString caption = QStringLiteral("Tarvo Aerix ") + title + QStringLiteral(" Help ");
    help->setCaption(caption);
    help->showBookFrame(0);
    help->showNormal();
    help->showForm();
    help->setBookVisible(true);
    help->textBox(QStringLiteral("textHlp"))->setVisible(false);

    // Padding after the name would end up before the extension: "RAD  " becomes "RAD.HLP".
    QString name = fileName;
    while (name.endsWith(QLatin1Char(' '))) name.chop(1);
    name += QStringLiteral(".HLP");
    QFile file(files::programPath(name));
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        MsgBox(QStringLiteral("Help file  '") + name + QStringLiteral("'  not found"), vbExclamation);
        help->hide();
        return;
    }

    Clock& clock = Clock::instance();
    qint64 frameAt = clock.nowMs();
    const QString text = readHelpText(file, [&] {
        // The interval restarts after each picture change, so a file read in under 500 ms shows no
        // change at all.
        if (clock.nowMs() - frameAt >= BookFrameMs) {
            help->BookAnim();
            frameAt = clock.nowMs();
        }
    });

    help->setCaption(caption);
    help->setBookVisible(false);
    help->setHelpText(text);
    // Only a window still at its design height is enlarged, and it is hidden while its size
    // changes.
    if (help->atDesignHeight()) {
        help->hide();
        help->enlargeForText();
        help->showForm();
    }
    help->textBox(QStringLiteral("textHlp"))->setVisible(true);
}

}  // namespace tarvo::instrdialogs
