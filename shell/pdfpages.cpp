#include "shell/pdfpages.h"

#include <QFontMetricsF>
#include <QPageSize>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>

namespace tarvo::shell::pdf {

// A type (family, size, weight) and the widths of its characters, in dots of the writer. A text's width
// is the sum of its characters' advances: the numbers and words of a table are measured thousands of
// times, and Qt's shaping of each would cost more than drawing it.
struct Pages::Type {
    QFont font;
    qreal pt = 0;
    bool bold = false;
    bool fixed = false;
    qreal ascent = 0;      // dots
    qreal lineHeight = 0;  // dots
    QFontMetricsF metrics;
    std::array<qreal, 128> ascii{};
    QHash<QChar, qreal> others;

    Type(qreal size, bool isBold, bool isFixed, QPaintDevice* device)
        : font(makeFont(size, isBold, isFixed)), pt(size), bold(isBold), fixed(isFixed), metrics(font, device) {
        ascent = metrics.ascent();
        lineHeight = metrics.height();
        for (std::size_t c = 0; c < ascii.size(); ++c) ascii[c] = metrics.horizontalAdvance(QChar(char16_t(c)));
    }

    static QFont makeFont(qreal size, bool isBold, bool isFixed) {
        QFont f(isFixed ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
        f.setStyleHint(isFixed ? QFont::Monospace : QFont::SansSerif);
        f.setPointSizeF(size);
        f.setBold(isBold);
        // No kerning nor ligatures: the widths measured are the widths drawn, and a reader's search finds
        // "file" as typed.
        f.setKerning(false);
        f.setStyleStrategy(QFont::PreferNoShaping);
        return f;
    }

    qreal width(QStringView text) {
        qreal w = 0;
        for (const QChar c : text) {
            if (c.unicode() < ascii.size()) {
                w += ascii[c.unicode()];
                continue;
            }
            auto it = others.find(c);
            if (it == others.end()) it = others.insert(c, metrics.horizontalAdvance(c));
            w += *it;
        }
        return w;
    }
};

namespace {

constexpr QPageLayout::Orientation kPortrait = QPageLayout::Portrait;
constexpr QPageLayout::Orientation kLandscape = QPageLayout::Landscape;

// The ways a table may be set, tried in this order.
struct Setting {
    QPageLayout::Orientation orientation;
    qreal typePt;
    bool brokenHeadings;
};
constexpr Setting kSettings[] = {
    {kPortrait, Pages::kBodyPt, false},
    {kPortrait, Pages::kBodyPt, true},
    {kLandscape, Pages::kBodyPt, false},
    {kLandscape, Pages::kBodyPt, true},
    {kLandscape, 7, true},
    {kLandscape, Pages::kSmallestPt, true},
};

constexpr qreal kNoteLeastEm = 10;  // a note column is at least this many widths of "M" wide

// The space between a cell's text and its rules, points.
qreal padPt(qreal typePt) { return typePt / 4; }
// What a column has beyond its widest text and its spaces, points: the widths go from dots to points
// and back, and a text must never find its column a hair too narrow.
constexpr qreal kSlackPt = 0.5;

QPageLayout pageLayout(QPageLayout::Orientation orientation) {
    return QPageLayout(QPageSize(QPageSize::A4), orientation,
                       QMarginsF(Pages::kMarginMm, Pages::kMarginMm, Pages::kMarginMm, Pages::kMarginMm),
                       QPageLayout::Millimeter);
}

qreal contentWidthPt(QPageLayout::Orientation orientation) {
    return pageLayout(orientation).paintRect(QPageLayout::Point).width();
}

// The longest start of `word` no wider than `width` by `widthOf`, at least one character; its width in
// `taken`.
template <typename WidthOf>
qsizetype fittingStart(QStringView word, qreal width, WidthOf widthOf, qreal& taken) {
    qsizetype n = 0;
    taken = 0;
    for (; n < word.size(); ++n) {
        const qreal w = widthOf(word.mid(n, 1));
        if (n > 0 && taken + w > width) break;
        taken += w;
    }
    return n;
}

// Words into lines no wider than `width` by `widthOf`; a word wider than that is broken where it must be.
// Each character is measured once or twice, never a line again: `widthOf` is a type's (Pages::Type), whose
// width of a text is the sum of its characters', so the time grows with the text and no faster.
template <typename WidthOf>
QStringList brokenIntoLines(const QString& text, qreal width, WidthOf widthOf) {
    QStringList lines;
    const qreal space = widthOf(u" ");
    for (const QStringView paragraph : QStringView(text).split(u'\n')) {
        QString line;
        qreal lineWidth = 0;
        for (QStringView word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            qreal wordWidth = widthOf(word);
            const qreal joined = line.isEmpty() ? wordWidth : lineWidth + space + wordWidth;
            if (joined <= width) {
                if (!line.isEmpty()) line += QLatin1Char(' ');
                line += word;
                lineWidth = joined;
                continue;
            }
            if (!line.isEmpty()) lines << line;
            while (wordWidth > width && word.size() > 1) {
                qreal taken = 0;
                const qsizetype n = fittingStart(word, width, widthOf, taken);
                if (n >= word.size()) break;
                lines << word.left(n).toString();
                word = word.mid(n);
                wordWidth -= taken;
            }
            line = word.toString();
            lineWidth = wordWidth;
        }
        lines << line;
    }
    return lines;
}

qreal sumOf(const std::vector<qreal>& widths, const std::vector<int>& columns) {
    qreal w = 0;
    for (const int c : columns) w += widths[std::size_t(c)];
    return w;
}

// Columns too many for any page: parts no wider than the page, each led by the table's key column; a
// column wider than a page alone is made as wide as the page (its cells are broken into lines).
std::vector<std::vector<int>> partsAcross(const Table& table, std::vector<qreal>& widths, qreal page) {
    const int n = int(widths.size());
    const int key = table.keyColumn >= 0 && table.keyColumn < n ? table.keyColumn : -1;
    const qreal keyWidth = key >= 0 ? widths[std::size_t(key)] : 0;
    std::vector<std::vector<int>> parts;
    std::vector<int> part;
    qreal used = keyWidth;
    for (int c = 0; c < n; ++c) {
        if (c == key) continue;
        qreal& w = widths[std::size_t(c)];
        w = std::min(w, page - keyWidth);
        if (!part.empty() && used + w > page) {
            parts.push_back(part);
            part.clear();
            used = keyWidth;
        }
        if (part.empty() && key >= 0) part.push_back(key);
        part.push_back(c);
        used += w;
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// What is left of the page goes to the notes in equal shares, each up to its widest: a note that lacks less
// than its share is whole, and what it leaves is shared among the others.
void shareAmongNotes(std::vector<qreal>& widths, const std::vector<qreal>& notesWidest, qreal spare) {
    std::vector<std::size_t> lacking;
    for (std::size_t c = 0; c < widths.size(); ++c)
        if (notesWidest[c] > widths[c]) lacking.push_back(c);
    std::sort(lacking.begin(), lacking.end(),
              [&](std::size_t a, std::size_t b) { return notesWidest[a] - widths[a] < notesWidest[b] - widths[b]; });
    for (std::size_t i = 0; i < lacking.size(); ++i) {
        const std::size_t c = lacking[i];
        const qreal more = std::min(notesWidest[c] - widths[c], spare / qreal(lacking.size() - i));
        widths[c] += more;
        spare -= more;
    }
}

QString tabsExpanded(const QString& line) {
    if (!line.contains(QLatin1Char('\t'))) return line;
    QString out;
    for (const QChar c : line) {
        if (c != QLatin1Char('\t')) {
            out += c;
            continue;
        }
        do out += QLatin1Char(' ');
        while (out.size() % 8 != 0);
    }
    return out;
}

}  // namespace

Pages::Pages(QPdfWriter& writer) : writer_(writer), dpi_(writer.resolution()) {
    writer_.setPageLayout(pageLayout(kPortrait));
    painter_.begin(&writer_);
}

Pages::~Pages() {
    if (painter_.isActive()) painter_.end();
}

bool Pages::finish() {
    drawFooter();
    return painter_.end();
}

void Pages::setFooter(const QString& left, int totalPages) {
    footerLeft_ = left;
    totalPages_ = totalPages;
}

void Pages::drawFooter() {
    Type& t = type(kBodyPt);
    painter_.save();
    painter_.setFont(t.font);
    painter_.setPen(Qt::black);
    const qreal baseline = dots(writer_.height() * 72.0 / dpi_ - 4);
    const QString page = totalPages_ > 0 ? QStringLiteral("Page %1 of %2").arg(page_).arg(totalPages_)
                                         : QStringLiteral("Page %1").arg(page_);
    if (!footerLeft_.isEmpty()) painter_.drawText(QPointF(0, baseline), footerLeft_);
    painter_.drawText(QPointF(dots(widthPt()) - t.width(page), baseline), page);
    painter_.restore();
}

Pages::Type& Pages::type(qreal pt, bool bold, bool fixed) {
    for (const auto& t : types_)
        if (t->pt == pt && t->bold == bold && t->fixed == fixed) return *t;
    types_.push_back(std::make_unique<Type>(pt, bold, fixed, &writer_));
    return *types_.back();
}

qreal Pages::widthPt() const { return contentWidthPt(orientation_); }

qreal Pages::roomPt() const { return writer_.height() * 72.0 / dpi_ - kFooterPt - yPt_; }

void Pages::newPage(QPageLayout::Orientation orientation) {
    drawFooter();
    ++page_;
    if (orientation != orientation_) {
        writer_.setPageLayout(pageLayout(orientation));
        orientation_ = orientation;
    }
    writer_.newPage();
    yPt_ = 0;
}

void Pages::keepTogether(QPageLayout::Orientation orientation, qreal heightPt) {
    if (orientation != orientation_ || roomPt() < heightPt) newPage(orientation);
}

void Pages::lines(const QStringList& text, Type& t) {
    painter_.setFont(t.font);
    const qreal lineHeightPt = t.lineHeight * 72.0 / dpi_;
    for (const QString& line : text) {
        if (roomPt() < lineHeightPt) newPage(orientation_);
        painter_.drawText(QPointF(0, dots(yPt_) + t.ascent), line);
        advance(lineHeightPt);
    }
}

void Pages::title(const QString& text) {
    Type& t = type(16, true);
    lines(brokenIntoLines(text, dots(widthPt()), [&t](QStringView s) { return t.width(s); }), t);
    advance(8);
}

void Pages::heading(const QString& text) {
    Type& t = type(12, true);
    keepTogether(orientation_, 3 * t.lineHeight * 72.0 / dpi_);
    lines({text}, t);
    advance(4);
}

void Pages::paragraph(const QString& text) {
    Type& t = type(kBodyPt);
    lines(brokenIntoLines(text, dots(widthPt()), [&t](QStringView s) { return t.width(s); }), t);
    advance(6);
}

void Pages::fixedText(const QString& text) {
    Type& t = type(kBodyPt, false, true);
    const qsizetype perLine = std::max<qsizetype>(1, qsizetype(dots(widthPt()) / t.width(u"M")));
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString expanded = tabsExpanded(line);
        if (expanded.isEmpty()) out << expanded;
        for (qsizetype i = 0; i < expanded.size(); i += perLine) out << expanded.mid(i, perLine);
    }
    lines(out, t);
    advance(6);
}

void Pages::logo(const QImage& image) {
    if (image.isNull()) return;
    const qreal most = 40 / 25.4 * 72, high = 20 / 25.4 * 72;
    const qreal scale = std::min(most / image.width(), high / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.drawImage(QRectF(dots(widthPt() - size.width()), dots(yPt_), dots(size.width()), dots(size.height())),
                       image);
}

void Pages::chart(const QImage& image) {
    if (image.isNull()) return;
    const qreal scale = std::min(widthPt() / image.width(), (writer_.height() * 72.0 / dpi_) / 2 / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    keepTogether(orientation_, size.height() + 6);
    const QRectF target(dots((widthPt() - size.width()) / 2), dots(yPt_), dots(size.width()), dots(size.height()));
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.drawImage(target, image);
    advance(size.height() + 6);
}

void Pages::picture(const QImage& image) {
    if (image.isNull()) return;
    const qreal scale = std::min(widthPt() / image.width(), roomPt() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    const QRectF target(dots((widthPt() - size.width()) / 2), dots(yPt_), dots(size.width()), dots(size.height()));
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.drawImage(target, image);
    advance(size.height() + 6);
}

// ---- tables ---------------------------------------------------------------------------------------------------

std::vector<QString> Pages::widestTexts(const Table& table) {
    Type& body = type(kBodyPt);
    std::vector<QString> widest(table.columns.size());
    std::vector<qreal> widths(table.columns.size(), 0);
    for (const QStringList& row : table.rows)
        for (std::size_t c = 0; c < widest.size() && c < std::size_t(row.size()); ++c) {
            const qreal w = body.width(row[qsizetype(c)]);
            if (w <= widths[c]) continue;
            widths[c] = w;
            widest[c] = row[qsizetype(c)];
        }
    return widest;
}

std::vector<qreal> Pages::columnWidths(const Table& table, const std::vector<QString>& widest, const TableFit& fit,
                                       std::vector<qreal>& notesWidest) {
    Type& cells = type(fit.typePt);
    Type& headings = type(fit.typePt, true);
    const qreal spaces = 2 * padPt(fit.typePt) + kSlackPt;
    auto inPoints = [this, spaces](qreal d) { return d * 72.0 / dpi_ + spaces; };
    std::vector<qreal> widths(table.columns.size(), 0);
    notesWidest.assign(table.columns.size(), 0);
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const Column& col = table.columns[c];
        const bool broken = col.cells == Cells::Note || (fit.brokenWords && col.cells == Cells::Words);
        qreal heading = 0;
        if (fit.brokenHeadings) {
            for (const QString& word : col.heading.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                heading = std::max(heading, headings.width(word));
        } else {
            heading = headings.width(col.heading);
        }
        const qreal cell = cells.width(widest[c]);
        widths[c] = inPoints(std::max(heading, cell));
        if (!broken) continue;
        notesWidest[c] = widths[c];
        widths[c] = std::min(widths[c], inPoints(std::max(heading, kNoteLeastEm * cells.width(u"M"))));
    }
    return widths;
}

TableFit Pages::fit(const Table& table) {
    const std::vector<QString> widest = widestTexts(table);
    std::vector<int> all(table.columns.size());
    std::iota(all.begin(), all.end(), 0);
    std::vector<qreal> notesWidest;
    for (const bool brokenWords : {false, true})
        for (const Setting& s : kSettings) {
            TableFit fit{s.orientation, s.typePt, s.brokenHeadings, brokenWords, {}, {}};
            fit.widths = columnWidths(table, widest, fit, notesWidest);
            const qreal page = contentWidthPt(s.orientation);
            const qreal spare = page - sumOf(fit.widths, all);
            if (spare < 0) continue;
            shareAmongNotes(fit.widths, notesWidest, spare);
            fit.parts = {all};
            return fit;
        }
    const Setting& smallest = kSettings[std::size(kSettings) - 1];
    TableFit fit{smallest.orientation, smallest.typePt, smallest.brokenHeadings, false, {}, {}};
    fit.widths = columnWidths(table, widest, fit, notesWidest);
    fit.parts = partsAcross(table, fit.widths, contentWidthPt(fit.orientation));
    return fit;
}

void Pages::table(const Table& table, const TableFit& fit) {
    for (std::size_t p = 0; p < fit.parts.size(); ++p) tablePart(table, fit, fit.parts[p], int(p));
}

void Pages::tablePart(const Table& table, const TableFit& fit, const std::vector<int>& columns, int part) {
    Type& cells = type(fit.typePt);
    Type& bold = type(fit.typePt, true);
    const qreal pad = padPt(fit.typePt);
    const qreal cellLine = cells.lineHeight * 72.0 / dpi_;
    const qreal headLine = bold.lineHeight * 72.0 / dpi_;
    auto cellWidth = [&cells](QStringView s) { return cells.width(s); };
    auto headWidth = [&bold](QStringView s) { return bold.width(s); };

    // The columns' left edges and the heading's lines, in points.
    std::vector<qreal> left;
    qreal x = 0;
    std::vector<QStringList> headingLines;
    int headLines = 1;
    for (const int c : columns) {
        left.push_back(x);
        const qreal inner = dots(fit.widths[std::size_t(c)] - 2 * pad);
        const QString& h = table.columns[std::size_t(c)].heading;
        headingLines.push_back(fit.brokenHeadings ? brokenIntoLines(h, inner, headWidth) : QStringList{h});
        headLines = std::max(headLines, int(headingLines.back().size()));
        x += fit.widths[std::size_t(c)];
    }
    left.push_back(x);
    const qreal headHeight = headLines * headLine + 2 * pad;

    if (fit.parts.size() > 1) paragraph(QStringLiteral("Columns, part %1 of %2").arg(part + 1).arg(fit.parts.size()));

    QPen rule(QColor(96, 96, 96));
    rule.setWidthF(dots(0.4));
    qreal top = 0;                  // the header's top on this page
    std::vector<qreal> rowBottoms;  // the rows' bottoms on this page
    // The rules of the page's part of the table, drawn once its rows are: a pen change for each row
    // would cost as much as its text.
    auto drawRules = [&] {
        painter_.setPen(rule);
        for (const qreal l : left) painter_.drawLine(QPointF(dots(l), dots(top)), QPointF(dots(l), dots(yPt_)));
        painter_.drawLine(QPointF(0, dots(top)), QPointF(dots(x), dots(top)));
        for (const qreal b : rowBottoms) painter_.drawLine(QPointF(0, dots(b)), QPointF(dots(x), dots(b)));
        painter_.setPen(Qt::black);
        rowBottoms.clear();
    };
    auto drawHeader = [&] {
        top = yPt_;
        painter_.fillRect(QRectF(0, dots(top), dots(x), dots(headHeight)), QColor(224, 224, 224));
        painter_.setFont(bold.font);
        for (std::size_t i = 0; i < columns.size(); ++i)
            for (qsizetype l = 0; l < headingLines[i].size(); ++l)
                painter_.drawText(QPointF(dots(left[i] + pad), dots(top + pad + l * headLine) + bold.ascent),
                                  headingLines[i][l]);
        advance(headHeight);
        rowBottoms.push_back(yPt_);
        painter_.setFont(cells.font);
    };

    // A cell wider than its column (a note, or a text no page is wide enough for) is broken into lines, and a
    // text of several lines (a plan's steps, each on its own) into its own.
    auto cellLines = [&](const QString& text, std::size_t i) {
        const qreal inner = dots(left[i + 1] - left[i] - 2 * pad);
        return cells.width(text) <= inner && !text.contains(QLatin1Char('\n'))
                   ? QStringList{text}
                   : brokenIntoLines(text, inner, cellWidth);
    };

    keepTogether(fit.orientation, headHeight + cellLine + 2 * pad);
    drawHeader();
    std::vector<QStringList> broken(columns.size());
    for (const QStringList& row : table.rows) {
        int rowLines = 1;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            broken[i] = cellLines(columns[i] < row.size() ? row[columns[i]] : QString(), i);
            rowLines = std::max(rowLines, int(broken[i].size()));
        }
        if (roomPt() < rowLines * cellLine + 2 * pad) {
            drawRules();
            newPage(orientation_);
            drawHeader();
        }
        // A row taller than a page goes on over the pages it needs, the header on each: none of its lines
        // is drawn past a page's foot.
        for (int from = 0;;) {
            const int upTo = std::min(rowLines, from + std::max(1, int((roomPt() - 2 * pad) / cellLine + 1e-6)));
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const bool right = table.columns[std::size_t(columns[i])].cells == Cells::Number;
                for (qsizetype l = from; l < std::min<qsizetype>(upTo, broken[i].size()); ++l) {
                    const QString& text = broken[i][l];
                    if (text.isEmpty()) continue;
                    const qreal textX = right ? dots(left[i + 1] - pad) - cells.width(text) : dots(left[i] + pad);
                    painter_.drawText(QPointF(textX, dots(yPt_ + pad + (l - from) * cellLine) + cells.ascent), text);
                }
            }
            advance((upTo - from) * cellLine + 2 * pad);
            rowBottoms.push_back(yPt_);
            from = upTo;
            if (from >= rowLines) break;
            drawRules();
            newPage(orientation_);
            drawHeader();
        }
        if (rowDrawn_) rowDrawn_();
    }
    drawRules();
    advance(8);
}

}  // namespace tarvo::shell::pdf
