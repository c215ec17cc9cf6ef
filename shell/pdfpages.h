#pragma once
// The pages of the PDF report, drawn with a QPainter on a QPdfWriter (on any one thread: nothing here
// touches a widget): A4 with 15 mm margins, each section on a page of the orientation it needs, text in
// the report's type, pictures across the page, and tables that fit the page's width whatever their
// columns, their header row on every page.
//
//   pdf::Pages pages(writer);
//   pages.title("RAD1");
//   const pdf::TableFit fit = pages.fit(table);   // the orientation and type the columns need
//   pages.newPage(fit.orientation);
//   pages.heading("Results");
//   pages.table(table, fit);
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tarvo::shell::pdf {

// How a column's cells are set.
enum class Cells {
    Number,  // to the right, never broken
    Words,   // to the left, broken at its spaces only when no page takes the table with its words whole
    Note,    // to the left, broken into lines within the width the other columns leave
};

struct Column {
    QString heading;  // broken at its spaces when the column is narrower
    Cells cells = Cells::Number;
};

struct Table {
    std::vector<Column> columns;
    std::vector<QStringList> rows;  // a text per column
    // The column set again at the left of each part when even a landscape page in the smallest type
    // cannot take every column (the frequency, so each part reads on its own); -1: none.
    int keyColumn = -1;
};

// How a table is set: the first that takes every column across the page of portrait in the body's type,
// portrait with the headings broken at their spaces, landscape the same two ways, landscape in smaller
// type; then the same ways with the words of its cells broken into lines as a note's are; when none does,
// the columns are set in parts one after the other, each as wide as the page. No cell is drawn past its
// column, nor a table past its page: a cell wider than its column is broken into lines.
struct TableFit {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    qreal typePt = 8;
    bool brokenHeadings = false;
    bool brokenWords = false;             // the words columns broken into lines as the notes are
    std::vector<qreal> widths;            // each column's width, in points
    std::vector<std::vector<int>> parts;  // the columns of each part (one part when they all fit)
    // The rows the table takes to draw: its rows in every part, for the progress.
    qsizetype work(const Table& t) const { return qsizetype(t.rows.size()) * qsizetype(parts.size()); }
};

class Pages {
public:
    static constexpr qreal kBodyPt = 8;      // the type of the text and of tables that fit in it
    static constexpr qreal kSmallestPt = 6;  // the smallest type a table is set in
    static constexpr qreal kMarginMm = 15;
    static constexpr qreal kFooterPt = 16;  // the room kept at the foot of every page for its footer

    // Starts painting the first page, portrait.
    explicit Pages(QPdfWriter& writer);
    ~Pages();
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    // Ends the document; false when the writer could not end it.
    bool finish();

    // The footer of every page: `left` (the report's number) at the left, "Page x of y" at the right
    // (`totalPages` 0: "Page x"). Set before the first page ends.
    void setFooter(const QString& left, int totalPages);
    // The pages begun so far.
    int pageCount() const { return page_; }

    void newPage(QPageLayout::Orientation orientation);
    // A new page unless this one has the orientation and room for `heightPt` more.
    void keepTogether(QPageLayout::Orientation orientation, qreal heightPt);

    void title(const QString& text);
    void heading(const QString& text);
    // Words broken into lines within the page's width.
    void paragraph(const QString& text);
    // Lines as they stand in a fixed-width type (the report file's text), a line longer than the page
    // broken at its width.
    void fixedText(const QString& text);
    // The lab's logo at the page's top right, at most 40 mm wide and 20 mm high, its proportions kept;
    // the cursor stays where it is.
    void logo(const QImage& image);
    // A chart across the page's width (at most half the page high), its proportions kept.
    void chart(const QImage& image);
    // The picture as large as the rest of the page takes it, its proportions kept, centred.
    void picture(const QImage& image);

    TableFit fit(const Table& table);
    // The table on this page, or from a new one when this one is of another orientation than the fit's or
    // has no room for its header and first row.
    void table(const Table& table, const TableFit& fit);
    // Called after each table row drawn (the progress).
    void onRowDrawn(std::function<void()> rowDrawn) { rowDrawn_ = std::move(rowDrawn); }

    // The content's width and what is left of the page's height, in points.
    qreal widthPt() const;
    qreal roomPt() const;

private:
    struct Type;
    Type& type(qreal pt, bool bold = false, bool fixed = false);
    qreal dots(qreal pt) const { return pt * dpi_ / 72.0; }
    void advance(qreal pt) { yPt_ += pt; }
    void lines(const QStringList& lines, Type& t);
    // The widest text of each column in the body's type (a type's widths scale with its size: the texts
    // are measured again in the type tried).
    std::vector<QString> widestTexts(const Table& table);
    // Each column's width in points in the fit's type, its heading whole or broken at its spaces; a note
    // column (a words column too, with the fit's words broken) at its least (`notesWidest`: at its widest).
    std::vector<qreal> columnWidths(const Table& table, const std::vector<QString>& widest, const TableFit& fit,
                                    std::vector<qreal>& notesWidest);
    void drawFooter();
    void tablePart(const Table& table, const TableFit& fit, const std::vector<int>& columns, int part);

    QPdfWriter& writer_;
    QPainter painter_;
    std::function<void()> rowDrawn_;
    int dpi_;
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    qreal yPt_ = 0;  // the cursor, down from the content's top
    int page_ = 1;
    QString footerLeft_;
    int totalPages_ = 0;
    std::vector<std::unique_ptr<Type>> types_;
};

}  // namespace tarvo::shell::pdf
