#pragma once
// The one style of a window's control table: a row per control, made by a
// small builder named after the control's kind, with typed setters for the
// frequent properties and prop() for the rare ones:
//
//     ControlTable t{
//         row::frame("frReport").at(60, 45, 6735, 4455).caption("Test Report"),
//         row::label("lbInfo", 0).in("frReport").at(120, 300, 1200, 255).caption("Title"),
//         row::textBox("tbTitle").in("frReport").at(1380, 270, 4680, 315).maxLength(50),
//         row::button("cmdExec").in("SSTMain", 1).at(300, 700, 1800, 585).caption("Start Test"),
//     };
//
// A layout may start from another one and change it: replace, remove (with
// everything it contains), insert after or before, or edit a row in place.
// Rows keep their creation order (LockFormControls walks it). An edit that
// finds no row is a problem of the table; check() also builds the table into a
// hidden window and reports every duplicate name, unknown parent and property
// the window does not know, so each window's test can assert it is empty.

#include "platform/forms/control.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QStringList>
#include <QVariantMap>
#include <initializer_list>
#include <optional>
#include <vector>

namespace tarvo::forms {

class ControlSpec {
public:
    ControlSpec() = default;
    ControlSpec(ControlKind kind, const QString& name, int index = -1) : kind_(kind), name_(name), index_(index) {}

    // --- where: geometry in the container's units (twips unless the container is a picture box with a scale) ---
    ControlSpec& at(double left, double top, double width, double height);
    ControlSpec& at(double left, double top);
    ControlSpec& size(double width, double height);
    // The container: "" the window, "frRad", "frSetups(4)", a menu; a tab strip with the page the control sits on.
    ControlSpec& in(const QString& parent, int tabPage = -1);
    ControlSpec& ends(double x1, double y1, double x2, double y2);  // a line control

    // --- the frequent properties ---
    ControlSpec& caption(const QString& text);  // Caption, or Text of text, combo and rich-text boxes
    ControlSpec& text(const QString& text) { return caption(text); }
    ControlSpec& visible(bool on = true) { return prop(QStringLiteral("Visible"), on); }
    ControlSpec& hidden() { return visible(false); }
    ControlSpec& enabled(bool on = true) { return prop(QStringLiteral("Enabled"), on); }
    ControlSpec& disabled() { return enabled(false); }
    ControlSpec& font(const QString& name, double points = 0, bool bold = false);
    ControlSpec& fontName(const QString& name) { return prop(QStringLiteral("FontName"), name); }
    ControlSpec& fontSize(double points) { return prop(QStringLiteral("FontSize"), points); }
    ControlSpec& fontBold(bool on = true) { return prop(QStringLiteral("FontBold"), on); }
    ControlSpec& fontItalic(bool on = true) { return prop(QStringLiteral("FontItalic"), on); }
    ControlSpec& foreColor(qint64 vbColor) { return prop(QStringLiteral("ForeColor"), vbColor); }
    ControlSpec& backColor(qint64 vbColor) { return prop(QStringLiteral("BackColor"), vbColor); }
    ControlSpec& toolTip(const QString& text) { return prop(QStringLiteral("ToolTipText"), text); }
    ControlSpec& tag(const QString& text) { return prop(QStringLiteral("Tag"), text); }
    // Option (0/1), check box (0, 1, 2 greyed), progress bar.
    ControlSpec& value(int v) { return prop(QStringLiteral("Value"), v); }
    ControlSpec& locked(bool on = true) { return prop(QStringLiteral("Locked"), on); }
    ControlSpec& multiLine(bool on = true) { return prop(QStringLiteral("MultiLine"), on); }
    ControlSpec& maxLength(int n) { return prop(QStringLiteral("MaxLength"), n); }
    ControlSpec& alignment(int a) { return prop(QStringLiteral("Alignment"), a); }  // 0 left, 1 right, 2 centre
    ControlSpec& wordWrap(bool on = true) { return prop(QStringLiteral("WordWrap"), on); }
    ControlSpec& autoSize(bool on = true) { return prop(QStringLiteral("AutoSize"), on); }
    ControlSpec& borderStyle(int style) { return prop(QStringLiteral("BorderStyle"), style); }
    ControlSpec& backStyle(int style) { return prop(QStringLiteral("BackStyle"), style); }
    ControlSpec& style(int style) { return prop(QStringLiteral("Style"), style); }  // combo: 0 editable, 2 list
    ControlSpec& list(const QStringList& items) { return prop(QStringLiteral("List"), items); }
    ControlSpec& listIndex(int i) { return prop(QStringLiteral("ListIndex"), i); }
    ControlSpec& multiSelect(bool on = true) { return prop(QStringLiteral("MultiSelect"), on ? 1 : 0); }
    ControlSpec& interval(int ms) { return prop(QStringLiteral("Interval"), ms); }
    ControlSpec& shortcut(const QString& keys) { return prop(QStringLiteral("Shortcut"), keys); }
    ControlSpec& checked(bool on = true) { return prop(QStringLiteral("Checked"), on); }
    ControlSpec& tabs(const QStringList& captions) { return prop(QStringLiteral("TabCaptions"), captions); }
    ControlSpec& currentTab(int i) { return prop(QStringLiteral("Tab"), i); }
    ControlSpec& cells(int rows, int cols, int fixedRows = 1, int fixedCols = 1);  // a grid
    ControlSpec& range(double min, double max);                                    // a progress bar
    ControlSpec& scaleMode(int mode) { return prop(QStringLiteral("ScaleMode"), mode); }
    ControlSpec& picture(const QString& path) { return prop(QStringLiteral("Picture"), path); }
    ControlSpec& picture(const QImage& image) { return prop(QStringLiteral("Picture"), image); }
    ControlSpec& stretch(bool on = true) { return prop(QStringLiteral("Stretch"), on); }
    ControlSpec& shape(int kind) { return prop(QStringLiteral("Shape"), kind); }
    ControlSpec& fillStyle(int style) { return prop(QStringLiteral("FillStyle"), style); }
    ControlSpec& fillColor(qint64 vbColor) { return prop(QStringLiteral("FillColor"), vbColor); }
    ControlSpec& borderColor(qint64 vbColor) { return prop(QStringLiteral("BorderColor"), vbColor); }
    ControlSpec& borderWidth(int px) { return prop(QStringLiteral("BorderWidth"), px); }

    // --- the rare ones, by VB property name; a name the control does not know is a problem of the table ---
    ControlSpec& prop(const QString& vbName, const QVariant& value);

    // --- read back ---
    ControlKind kind() const { return kind_; }
    const QString& name() const { return name_; }
    int index() const { return index_; }
    QString displayName() const;  // "name" or "name(index)"
    const QString& parent() const { return parent_; }
    int tabPage() const { return tab_; }
    QRectF place() const { return QRectF(left_, top_, width_, height_); }
    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }
    bool hasCaption() const { return caption_.has_value(); }
    QString captionText() const { return caption_.value_or(QString()); }
    const QVariantMap& props() const { return props_; }
    QVariant propValue(const QString& vbName, const QVariant& fallback = {}) const;

    // Changes the name or index (a copied row placed under another name).
    ControlSpec& rename(const QString& name, int index = -1);

private:
    ControlKind kind_ = ControlKind::Label;
    QString name_;
    int index_ = -1;
    QString parent_;
    int tab_ = -1;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::optional<QString> caption_;
    QVariantMap props_;
};


// A window's rows in creation order, with the edits that make one layout from another.
// Rows are named as in a parent: "cmdExec", "optRad(1)". Names match without regard to case.
class ControlTable {
public:
    ControlTable() = default;
    ControlTable(std::initializer_list<ControlSpec> rows) : rows_(rows) {}
    explicit ControlTable(std::vector<ControlSpec> rows) : rows_(std::move(rows)) {}

    ControlTable& add(const ControlSpec& row);
    ControlTable& add(const ControlTable& more);
    // Puts `row` in the place of `which` (creation order kept).
    ControlTable& replace(const QString& which, const ControlSpec& row);
    // Takes out `which` and every row it contains (its children, their children ...).
    ControlTable& remove(const QString& which);
    ControlTable& insertAfter(const QString& which, const ControlTable& rows);
    ControlTable& insertBefore(const QString& which, const ControlTable& rows);
    // The row of `which` to edit in place: table.row("cmdExec").caption("Start").
    // A missing row is a problem; the edit then goes to a scratch row.
    ControlSpec& row(const QString& which);

    bool has(const QString& which) const { return position(which) >= 0; }
    const std::vector<ControlSpec>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

    // The edits that found no row.
    const QStringList& problems() const { return problems_; }
    // problems() and what building the table would refuse or not know (a hidden window is built).
    QStringList check() const;

private:
    int position(const QString& which) const;
    bool missing(const QString& which, const char* edit);
    std::vector<ControlSpec> rows_;
    QStringList problems_;
    ControlSpec scratch_;
};

// What building these rows into a window would refuse or not know; empty when the table is sound.
QStringList checkTable(const ControlTable& table);

// Reads "name" or "name(3)"; false for anything else.
bool parseControlName(const QString& text, QString* name, int* index);

}  // namespace tarvo::forms

namespace tarvo {

using forms::ControlSpec;
using forms::ControlTable;

// One builder per control kind, always written qualified (row::label ...), so
// a window class's own look-ups (label(), frame() ...) never stand in the way.
namespace row {
inline forms::ControlSpec label(const QString& name, int index = -1) {
    return {forms::ControlKind::Label, name, index};
}
inline forms::ControlSpec textBox(const QString& name, int index = -1) {
    return {forms::ControlKind::TextBox, name, index};
}
inline forms::ControlSpec button(const QString& name, int index = -1) {
    return {forms::ControlKind::CommandButton, name, index};
}
inline forms::ControlSpec option(const QString& name, int index = -1) {
    return {forms::ControlKind::OptionButton, name, index};
}
inline forms::ControlSpec checkBox(const QString& name, int index = -1) {
    return {forms::ControlKind::CheckBox, name, index};
}
inline forms::ControlSpec comboBox(const QString& name, int index = -1) {
    return {forms::ControlKind::ComboBox, name, index};
}
inline forms::ControlSpec listBox(const QString& name, int index = -1) {
    return {forms::ControlKind::ListBox, name, index};
}
inline forms::ControlSpec frame(const QString& name, int index = -1) {
    return {forms::ControlKind::Frame, name, index};
}
inline forms::ControlSpec pictureBox(const QString& name, int index = -1) {
    return {forms::ControlKind::PictureBox, name, index};
}
inline forms::ControlSpec image(const QString& name, int index = -1) {
    return {forms::ControlKind::Image, name, index};
}
inline forms::ControlSpec timer(const QString& name, int index = -1) {
    return {forms::ControlKind::Timer, name, index};
}
inline forms::ControlSpec menu(const QString& name, int index = -1) { return {forms::ControlKind::Menu, name, index}; }
inline forms::ControlSpec line(const QString& name, int index = -1) { return {forms::ControlKind::Line, name, index}; }
inline forms::ControlSpec shape(const QString& name, int index = -1) {
    return {forms::ControlKind::Shape, name, index};
}
inline forms::ControlSpec tabStrip(const QString& name, int index = -1) {
    return {forms::ControlKind::TabStrip, name, index};
}
inline forms::ControlSpec grid(const QString& name, int index = -1) { return {forms::ControlKind::Grid, name, index}; }
inline forms::ControlSpec progressBar(const QString& name, int index = -1) {
    return {forms::ControlKind::ProgressBar, name, index};
}
inline forms::ControlSpec richText(const QString& name, int index = -1) {
    return {forms::ControlKind::RichText, name, index};
}
inline forms::ControlSpec toolbar(const QString& name, int index = -1) {
    return {forms::ControlKind::Toolbar, name, index};
}
inline forms::ControlSpec statusBar(const QString& name, int index = -1) {
    return {forms::ControlKind::StatusBar, name, index};
}
}  // namespace row

}  // namespace tarvo
