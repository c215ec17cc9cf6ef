/*
 * Builds and edits the rows that describe a window's controls. A ControlSpec collects geometry,
 * caption and named properties through setters that return the row itself, so calls chain.
 * ControlTable keeps such rows in order and finds them through one path: the text is parsed to
 * name and index, then compared with the rows from the front. An edit that finds no row leaves the
 * rows alone and notes a problem, so a chain of edits runs on to its end. Checking a table builds
 * it into a throwaway Form.
 */
#include "platform/forms/table.h"

#include "platform/forms/form.h"

#include <QSet>
#include <algorithm>

namespace tarvo::forms {

// Writes the results just before returning true; on false both outputs keep what they held. A
// plain name gives index -1, and spaces around the name or the number are accepted.
bool parseControlName(const QString& text, QString* name, int* index) {
    const QString t = text.trimmed();
    const qsizetype open = t.indexOf(QLatin1Char('('));
    const QString base = (open < 0 ? t : t.left(open)).trimmed();
    if (base.isEmpty() || base.contains(QLatin1Char(')')) || base.contains(QLatin1Char(' '))) return false;
    int i = -1;
    if (open >= 0) {
        if (!t.endsWith(QLatin1Char(')'))) return false;
        bool ok = false;
        // For "optRad(1)" the size is 9 and the bracket is at 6, so one character from position 7
        // is read. Empty brackets fail in toInt.
        i = t.mid(open + 1, t.size() - open - 2).trimmed().toInt(&ok);
        if (!ok) return false;
    }
    *name = base;
    *index = i;
    return true;
}

// ---------------------------------------------------------------- ControlSpec

ControlSpec& ControlSpec::at(double left, double top, double width, double height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    return *this;
}

ControlSpec& ControlSpec::at(double left, double top) {
    left_ = left;
    top_ = top;
    return *this;
}

ControlSpec& ControlSpec::size(double width, double height) {
    width_ = width;
    height_ = height;
    return *this;
}

ControlSpec& ControlSpec::in(const QString& parent, int tabPage) {
    parent_ = parent;
    tab_ = tabPage;
    return *this;
}

ControlSpec& ControlSpec::ends(double x1, double y1, double x2, double y2) {
    prop(QStringLiteral("X1"), x1);
    prop(QStringLiteral("Y1"), y1);
    prop(QStringLiteral("X2"), x2);
    return prop(QStringLiteral("Y2"), y2);
}

ControlSpec& ControlSpec::caption(const QString& text) {
    caption_ = text;
    return *this;
}

// Zero points and a false bold mean "not given": they write no property, so an earlier size or
// bold setting on the row stays.
ControlSpec& ControlSpec::font(const QString& name, double points, bool bold) {
    fontName(name);
    if (points > 0) fontSize(points);
    if (bold) fontBold(true);
    return *this;
}

ControlSpec& ControlSpec::cells(int rows, int cols, int fixedRows, int fixedCols) {
    prop(QStringLiteral("Rows"), rows);
    prop(QStringLiteral("Cols"), cols);
    prop(QStringLiteral("FixedRows"), fixedRows);
    return prop(QStringLiteral("FixedCols"), fixedCols);
}

ControlSpec& ControlSpec::range(double min, double max) {
    prop(QStringLiteral("Min"), min);
    return prop(QStringLiteral("Max"), max);
}

// The map tells upper from lower case, so setting the same spelling again replaces the value,
// while another spelling adds a second entry.
ControlSpec& ControlSpec::prop(const QString& vbName, const QVariant& value) {
    props_.insert(vbName, value);
    return *this;
}

// Walks the whole map because its own lookup would respect case. With two spellings present, the
// first in key order wins.
QVariant ControlSpec::propValue(const QString& vbName, const QVariant& fallback) const {
    for (auto it = props_.constBegin(); it != props_.constEnd(); ++it)
        if (it.key().compare(vbName, Qt::CaseInsensitive) == 0) return it.value();
    return fallback;
}

QString ControlSpec::displayName() const {
    return index_ >= 0 ? QStringLiteral("%1(%2)").arg(name_).arg(index_) : name_;
}

// Rows that name this one as their parent are not touched. Leaving out the index turns an array
// element into a plain control.
ControlSpec& ControlSpec::rename(const QString& name, int index) {
    name_ = name;
    index_ = index;
    return *this;
}

// ---------------------------------------------------------------- ControlTable

namespace {

bool sameControl(const ControlSpec& row, const QString& name, int index) {
    return row.index() == index && row.name().compare(name, Qt::CaseInsensitive) == 0;
}

// Lower-cased so that set lookups agree with sameControl; a plain "frRad" becomes "frrad(-1)",
// distinct from "frrad(0)".
QString key(const QString& name, int index) { return QStringLiteral("%1(%2)").arg(name.toLower()).arg(index); }

}  // namespace

// With duplicate names the first row is the one found, so edits reach that one.
int ControlTable::position(const QString& which) const {
    QString name;
    int index = -1;
    if (!parseControlName(which, &name, &index)) return -1;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (sameControl(rows_[i], name, index)) return int(i);
    return -1;
}

// Editing methods call this first; once it returns false, position() is sure to give a valid row
// for the cast to size_t.
bool ControlTable::missing(const QString& which, const char* edit) {
    if (position(which) >= 0) return false;
    problems_ << QStringLiteral("%1: no control %2 in the table").arg(QLatin1String(edit), which);
    return true;
}

ControlTable& ControlTable::add(const ControlSpec& row) {
    rows_.push_back(row);
    return *this;
}

ControlTable& ControlTable::add(const ControlTable& more) {
    rows_.insert(rows_.end(), more.rows_.begin(), more.rows_.end());
    problems_ << more.problems_;
    return *this;
}

// The new row may carry another name, but children keep the parent text they had.
ControlTable& ControlTable::replace(const QString& which, const ControlSpec& row) {
    if (missing(which, "replace")) return *this;
    rows_[std::size_t(position(which))] = row;
    return *this;
}

ControlTable& ControlTable::remove(const QString& which) {
    if (missing(which, "remove")) return *this;
    // A container comes before what it holds, so one pass in order finds the whole tree.
    const std::size_t at = std::size_t(position(which));
    // Holds the keys of the rows taken out so far. Removing "frA" also drops "frB" inside it,
    // whose key then catches a label inside "frB".
    QSet<QString> gone{key(rows_[at].name(), rows_[at].index())};
    std::vector<ControlSpec> kept;
    kept.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        QString parentName;
        int parentIndex = -1;
        const bool inside = !rows_[i].parent().isEmpty() &&
                            parseControlName(rows_[i].parent(), &parentName, &parentIndex) &&
                            gone.contains(key(parentName, parentIndex));
        if (i == at || inside)
            gone.insert(key(rows_[i].name(), rows_[i].index()));
        else
            kept.push_back(std::move(rows_[i]));
    }
    rows_ = std::move(kept);
    return *this;
}

ControlTable& ControlTable::insertAfter(const QString& which, const ControlTable& rows) {
    if (missing(which, "insert after")) return *this;
    // The new rows land directly behind the named row, so ahead of its children when it is a
    // container.
    rows_.insert(rows_.begin() + position(which) + 1, rows.rows_.begin(), rows.rows_.end());
    problems_ << rows.problems_;
    return *this;
}

ControlTable& ControlTable::insertBefore(const QString& which, const ControlTable& rows) {
    if (missing(which, "insert before")) return *this;
    rows_.insert(rows_.begin() + position(which), rows.rows_.begin(), rows.rows_.end());
    problems_ << rows.problems_;
    return *this;
}

// The reference points into the row vector, so use it before the next add, insert or remove.
ControlSpec& ControlTable::row(const QString& which) {
    if (missing(which, "edit")) {
        // Reset on each miss, so that settings from an earlier failed edit do not show up in this
        // one.
        scratch_ = ControlSpec();
        return scratch_;
    }
    return rows_[std::size_t(position(which))];
}

QStringList ControlTable::check() const { return checkTable(*this); }

// The form lives just for this call; its problem list is returned by value.
QStringList checkTable(const ControlTable& table) {
    Form scratch(QStringLiteral("TableCheck"));
    scratch.setProblemWarnings(false);  // the caller reads them
    scratch.build(table);
    return scratch.buildProblems();
}

}  // namespace tarvo::forms
