/*
 * Wraps Qt widgets, menu actions and scheduled timers as form controls with named properties and
 * events. A program's setter stores the new state in the control, pushes it to the widget and,
 * where there is an event for it, calls fire(); an operator's input arrives by a Qt signal or an
 * operator method and ends in the same events. Cached copies such as text_, lastText_, lastIndex_
 * and current_, together with the showing_ and quiet_ flags, keep the program's own updates from
 * being taken for the operator's. Property names are matched without regard to case, and a name a
 * class does not know goes on to its base class.
 */
#include "platform/forms/controls.h"

#include "platform/forms/clock.h"
#include "platform/forms/form.h"
#include "platform/forms/timers.h"
#include "platform/forms/units.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <cmath>

namespace tarvo::forms {

namespace {

// Turns the CR LF breaks of stored text into the single LF that Qt's text widgets work with. Only
// the pair is replaced: "a\r\nb" becomes "a\nb", while a CR on its own stays.
QString toWidgetLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

// The way back from a widget to stored text. Text that already has CR LF comes out as it went in:
// "a\r\nb" goes to "a\nb" and back again.
QString fromWidgetLines(const QString& text) {
    QString t = toWidgetLines(text);  // normalise first, so no CR is doubled
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// 1 is right and 2 is centred; 0 and any other number fall back to left. The caller supplies the
// vertical part because Qt keeps both directions in one flag set, and setting an alignment
// replaces the whole set.
Qt::Alignment vbAlignment(int a, Qt::Alignment vertical) {
    switch (a) {
        case 1: return Qt::AlignRight | vertical;
        case 2: return Qt::AlignHCenter | vertical;
        default: return Qt::AlignLeft | vertical;
    }
}

// A widget that paints through a callback and lets the mouse through: the
// line and shape controls, drawn over their container.
class PaintedWidget : public QWidget {
public:
    PaintedWidget(QWidget* parent, std::function<void(QPainter&, const QRect&)> paint)
        : QWidget(parent), paint_(std::move(paint)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt does not erase the widget before painting, so whatever the callback leaves unpainted
        // shows the container behind it.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    // The callback is run without a test, so it must not be empty: calling an empty std::function
    // throws. The callbacks given to this class capture their control by bare this, so the control
    // has to live as long as the widget can still paint.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint_(p, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> paint_;
};

// A widget that reports its resizes (tab strip pages follow the strip).
class ResizingWidget : public QWidget {
public:
    ResizingWidget(QWidget* parent, std::function<void()> onResize) : QWidget(parent), onResize_(std::move(onResize)) {}

protected:
    // The callback must cope with a resize that comes before its owner is fully built;
    // TabStrip::layoutPages tests widget() for that.
    void resizeEvent(QResizeEvent*) override { onResize_(); }

private:
    std::function<void()> onResize_;
};

// Numbers not listed, 1 among them, give a solid line. The callers deal with 0 before they build a
// pen: Line paints nothing and Shape takes a border width of zero.
Qt::PenStyle vbPenStyle(int borderStyle) {
    switch (borderStyle) {
        case 0: return Qt::NoPen;
        case 2: return Qt::DashLine;
        case 3: return Qt::DotLine;
        case 4: return Qt::DashDotLine;
        case 5: return Qt::DashDotDotLine;
        default: return Qt::SolidLine;
    }
}

}  // namespace

// ---------------------------------------------------------------- TextBox

TextBox::TextBox(Form* form, Control* container, int tab, bool multiLine)
    : Control(ControlKind::TextBox, form, container, tab), multiLine_(multiLine) {
    // Only one of the two editors is created. The other methods test line_ to learn which one they
    // have, so the kind cannot change after construction.
    if (multiLine) {
        plain_ = new QPlainTextEdit(parentWidget());
        // textChanged also comes when the program sets the text, so showing_ has to filter it. The
        // line editor's textEdited comes only from the operator's editing and needs no such test.
        connect(plain_, &QPlainTextEdit::textChanged, this, [this] {
            if (!showing_) onWidgetEdited(plain_->toPlainText());
        });
        setWidget(plain_);
    } else {
        line_ = new QLineEdit(parentWidget());
        line_->setFrame(true);
        connect(line_, &QLineEdit::textEdited, this, [this](const QString& t) { onWidgetEdited(t); });
        setWidget(line_);
    }
}

// Copies text_ to the editor without an event. Were the flag not up, a multi-line text stored with
// bare LF breaks would come back through onWidgetEdited as CR LF, differ from text_ and overwrite
// it.
void TextBox::showText() {
    showing_ = true;
    if (line_)
        line_->setText(text_);
    else
        plain_->setPlainText(toWidgetLines(text_));
    showing_ = false;
}

// Setting the same text again does nothing, so a Change handler that writes the text back stops
// once the text settles. The text is stored and shown before the event, so the handler reads the
// new one.
void TextBox::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    showText();
    fire(Event::Change);
}

// Brings the text from the editor's form to the stored form before comparing: in a multi-line box
// "a\nb" becomes "a\r\nb". If that equals text_, no event is raised.
void TextBox::onWidgetEdited(const QString& shown) {
    const QString t = multiLine_ ? fromWidgetLines(shown) : shown;
    if (t == text_) return;
    text_ = t;
    fire(Event::Change);
}

// Replaces the whole text as if the operator had typed it, so a disabled or locked box ignores it.
// The editor is filled with showing_ up to keep the multi-line signal silent, and onWidgetEdited
// is then called by hand, which gives at most one Change with either editor.
void TextBox::operatorType(const QString& text) {
    if (!enabled() || locked_) return;
    showing_ = true;
    if (line_)
        line_->setText(text);
    else
        plain_->setPlainText(toWidgetLines(text));
    showing_ = false;
    onWidgetEdited(line_ ? text : toWidgetLines(text));
}

void TextBox::setLocked(bool on) {
    locked_ = on;
    if (line_)
        line_->setReadOnly(on);
    else
        plain_->setReadOnly(on);
}

void TextBox::setMaxLength(int n) {
    // 0 means no limit, and a negative number is taken as 0. 32767 is QLineEdit's own default, so
    // it lifts a limit set earlier.
    maxLength_ = std::max(0, n);
    if (line_) line_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TextBox::setAlignment(int a) {
    alignment_ = a;
    if (line_) line_->setAlignment(vbAlignment(a, Qt::AlignVCenter));
}

void TextBox::setPasswordChar(const QString& c) {
    if (line_) line_->setEchoMode(c.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

int TextBox::selStart() const {
    // selectionStart() gives -1 when nothing is selected, hence the fallback to the cursor. A text
    // cursor without a selection already reports its own position as the start.
    if (line_) return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
    return plain_->textCursor().selectionStart();
}

int TextBox::selLength() const {
    if (line_) return int(line_->selectedText().size());
    const QTextCursor c = plain_->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

QString TextBox::selText() const {
    if (line_) return line_->selectedText();
    return plain_->textCursor().selectedText();
}

// Moving the cursor drops the selection, so the start has to be set before the length, as
// selectAll does.
void TextBox::setSelStart(int start) {
    start = std::clamp(start, 0, int(text_.size()));
    if (line_)
        line_->setCursorPosition(start);
    else {
        QTextCursor c = plain_->textCursor();
        c.setPosition(start);
        plain_->setTextCursor(c);
    }
}

// Keeps the start and moves the end, no further than the text goes: in a single-line "hello" with
// the start at 3, a length of 10 becomes 2. A negative length becomes 0.
void TextBox::setSelLength(int length) {
    const int start = selStart();
    length = std::clamp(length, 0, int(text_.size()) - start);
    if (line_)
        line_->setSelection(start, length);
    else {
        QTextCursor c = plain_->textCursor();
        c.setPosition(start);
        // KeepAnchor leaves the anchor at start and moves only the cursor, which turns the range
        // into a selection.
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        plain_->setTextCursor(c);
    }
}

// The start is read first because setText refills the editor and moves its cursor. In a
// single-line "hello" with "ell" selected, "X" gives "hXo" with the cursor at 2. Going through
// setText raises Change if the text differs.
void TextBox::setSelText(const QString& text) {
    const int start = selStart();
    QString t = text_;
    t.replace(start, selLength(), text);
    setText(t);
    setSelStart(start + int(text.size()));
}

void TextBox::selectAll() {
    setSelStart(0);
    setSelLength(int(text_.size()));
    setFocus();
}

bool TextBox::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"text" || n == u"caption")
        setText(v.toString());
    else if (n == u"locked")
        setLocked(v.toBool());
    else if (n == u"maxlength")
        setMaxLength(v.toInt());
    else if (n == u"alignment")
        setAlignment(v.toInt());
    else if (n == u"passwordchar")
        setPasswordChar(v.toString());
    else if (n == u"multiline" || n == u"scrollbars")
        return true;  // fixed at creation
    else
        return Control::setProperty(name, v);
    return true;
}

QVariant TextBox::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"text") return text_;
    if (n == u"locked") return locked_;
    if (n == u"maxlength") return maxLength_;
    if (n == u"selstart") return selStart();
    if (n == u"sellength") return selLength();
    return Control::property(name);
}

// ---------------------------------------------------------------- Label

Label::Label(Form* form, Control* container, int tab) : Control(ControlKind::Label, form, container, tab) {
    label_ = new QLabel(parentWidget());
    // Markup in a caption is shown as typed and not interpreted.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(vbAlignment(0, Qt::AlignTop));
    setWidget(label_);
}

// caption_ keeps the text as given, so property readers and the comparison here see the doubled
// ampersands that the widget does not show. An unchanged caption raises no Change.
void Label::setCaption(const QString& text) {
    if (text == caption_) return;
    caption_ = text;
    // a doubled ampersand shows as one, as a window's labels show it; a single one (a name) stays
    label_->setText(QString(text).replace(QLatin1String("&&"), QLatin1String("&")));
    if (autoSize_) {
        // Has to follow setText, since the hint is worked out from the text just set. The hint is
        // in pixels, so it is converted to twips before it goes into geom_.
        const QSize s = label_->sizeHint();
        geom_.setSize(QSizeF(pixelsToTwips(s.width()), pixelsToTwips(s.height())));
        applyGeometry();
    }
    fire(Event::Change);
}

void Label::setAlignment(int a) {
    alignment_ = a;
    label_->setAlignment(vbAlignment(a, Qt::AlignTop));
}

void Label::setWordWrap(bool on) { label_->setWordWrap(on); }

void Label::setAutoSize(bool on) {
    autoSize_ = on;
    // With wrapping on, Qt's size hint would fold the text over several lines. Turning autosize
    // off does not bring wrapping back.
    if (on) label_->setWordWrap(false);
}

void Label::setBorderStyle(int style) { label_->setFrameStyle(style ? QFrame::Box | QFrame::Plain : QFrame::NoFrame); }

// While backColor_ is -1 the background stays unfilled, whatever the style asks for.
void Label::setBackStyle(int style) { label_->setAutoFillBackground(style != 0 && backColor_ != -1); }

bool Label::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"alignment")
        setAlignment(v.toInt());
    else if (n == u"wordwrap")
        setWordWrap(v.toBool());
    else if (n == u"autosize")
        setAutoSize(v.toBool());
    else if (n == u"borderstyle")
        setBorderStyle(v.toInt());
    else if (n == u"backstyle")
        setBackStyle(v.toInt());
    else
        return Control::setProperty(name, v);
    return true;
}

QVariant Label::property(const QString& name) const {
    if (name.compare(QLatin1String("alignment"), Qt::CaseInsensitive) == 0) return alignment_;
    return Control::property(name);
}

// ---------------------------------------------------------------- CommandButton

CommandButton::CommandButton(Form* form, Control* container, int tab)
    : Control(ControlKind::CommandButton, form, container, tab) {
    auto* b = new QPushButton(parentWidget());
    // In a QDialog an auto-default button takes over the Enter key when it gets the focus. With
    // that off, the choice is left to the "default" property.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this] { fire(Event::Click); });
    setWidget(b);
}

void CommandButton::setCaption(const QString& text) {
    caption_ = text;
    static_cast<QPushButton*>(widget())->setText(text);
}

// Raises Click at once, whether or not the button is enabled or visible. operatorClick goes
// through QPushButton::click instead, which does nothing on a disabled button and otherwise
// reaches the same event by the clicked signal.
void CommandButton::click() { fire(Event::Click); }

void CommandButton::operatorClick() {
    if (visible()) static_cast<QPushButton*>(widget())->click();
}

void CommandButton::setPicture(const QImage& image) {
    auto* b = static_cast<QPushButton*>(widget());
    b->setIcon(QIcon(QPixmap::fromImage(image)));
    // Without this Qt would scale a larger image down to the style's icon size.
    b->setIconSize(image.size());
}

bool CommandButton::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"value") {
        // Only a true value presses the button; false is accepted and does nothing.
        if (v.toBool()) click();
        return true;
    }
    if (n == u"default") {
        static_cast<QPushButton*>(widget())->setDefault(v.toBool());
        return true;
    }
    if (n == u"picture") {
        // The value is a path. One that cannot be loaded gives a null image, which leaves the
        // button without an icon.
        setPicture(QImage(v.toString()));
        return true;
    }
    if (n == u"style" || n == u"cancel") return true;
    return Control::setProperty(name, v);
}

// ---------------------------------------------------------------- OptionButton

OptionButton::OptionButton(Form* form, Control* container, int tab)
    : Control(ControlKind::OptionButton, form, container, tab) {
    auto* r = new QRadioButton(parentWidget());
    // Qt treats auto-exclusive buttons under the same parent widget as one group, so options under
    // different parents are chosen independently.
    r->setAutoExclusive(true);
    // clicked comes from a press or from click(), not from setChecked, so setValue raises no
    // Click.
    connect(r, &QRadioButton::clicked, this, [this] { fire(Event::Click); });
    setWidget(r);
}

void OptionButton::setCaption(const QString& text) {
    caption_ = text;
    static_cast<QRadioButton*>(widget())->setText(text);
}

bool OptionButton::value() const { return static_cast<QRadioButton*>(widget())->isChecked(); }

// Setting an option clears the others in its group through Qt. Clearing one lifts the exclusivity
// for a moment, which lets the group end with nothing chosen, and restores it at once so that the
// next choice clears the others again.
void OptionButton::setValue(bool on) {
    auto* r = static_cast<QRadioButton*>(widget());
    if (on) {
        r->setChecked(true);
    } else if (r->isChecked()) {
        // The chosen member of an exclusive group cannot be cleared directly.
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
}

void OptionButton::operatorClick() {
    if (visible()) static_cast<QRadioButton*>(widget())->click();
}

bool OptionButton::setProperty(const QString& name, const QVariant& v) {
    if (name.compare(QLatin1String("value"), Qt::CaseInsensitive) == 0) {
        setValue(v.toBool());
        return true;
    }
    return Control::setProperty(name, v);
}

QVariant OptionButton::property(const QString& name) const {
    if (name.compare(QLatin1String("value"), Qt::CaseInsensitive) == 0) return value();
    return Control::property(name);
}

// ---------------------------------------------------------------- CheckBox

CheckBox::CheckBox(Form* form, Control* container, int tab) : Control(ControlKind::CheckBox, form, container, tab) {
    auto* c = new QCheckBox(parentWidget());
    // Qt has already moved the state when clicked arrives; a tristate box steps from partly
    // checked to checked. Tristate is dropped before the event, so the handler sees a box that
    // only toggles from then on.
    connect(c, &QCheckBox::clicked, this, [this, c] {
        c->setTristate(false);  // an operator's click leaves a greyed box checked or not
        fire(Event::Click);
    });
    setWidget(c);
}

void CheckBox::setCaption(const QString& text) {
    caption_ = text;
    static_cast<QCheckBox*>(widget())->setText(text);
}

// These numbers are not Qt's, where partly checked is 1 and checked is 2. A plain cast would swap
// the two.
int CheckBox::value() const {
    switch (static_cast<QCheckBox*>(widget())->checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
    }
}

void CheckBox::setValue(int v) {
    auto* c = static_cast<QCheckBox*>(widget());
    if (v == 2) {
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
    } else {
        c->setTristate(false);
        c->setCheckState(v ? Qt::Checked : Qt::Unchecked);
    }
}

void CheckBox::operatorClick() {
    if (visible()) static_cast<QCheckBox*>(widget())->click();
}

bool CheckBox::setProperty(const QString& name, const QVariant& v) {
    if (name.compare(QLatin1String("value"), Qt::CaseInsensitive) == 0) {
        // 0 and 2 keep their meaning and any other number counts as checked, so -1 becomes 1.
        setValue(v.toInt() != 0 && v.toInt() != 2 ? 1 : v.toInt());
        return true;
    }
    return Control::setProperty(name, v);
}

QVariant CheckBox::property(const QString& name) const {
    if (name.compare(QLatin1String("value"), Qt::CaseInsensitive) == 0) return value();
    return Control::property(name);
}

// ---------------------------------------------------------------- ListControl

void ListControl::operatorSelect(int i) {
    if (!enabled() || i < 0 || i >= listCount()) return;
    if (i == listIndex()) {
        fire(Event::Click);  // choosing the chosen row again still clicks
        return;
    }
    // A new row takes the same path as a choice by the program; setListIndex raises the Click.
    setListIndex(i);
}

// Raises the flag that clickIfWanted tests at the end of setListIndex. The former value is put
// back, not false, so a call nested in another leaves the outer one silent.
void ListControl::selectWithoutClick(int i) {
    const bool was = withoutClick_;
    withoutClick_ = true;
    setListIndex(i);
    withoutClick_ = was;
}

void ListControl::clickIfWanted() {
    if (!withoutClick_) fire(Event::Click);
}

// A row outside the list reads as 0, the same value a new row starts with.
qint64 ListControl::itemData(int i) const { return i >= 0 && i < itemData_.size() ? itemData_.at(i) : 0; }

void ListControl::setItemData(int i, qint64 value) {
    if (i >= 0 && i < itemData_.size()) itemData_[i] = value;
}

// clear() also drops the item data and the choice, so the new rows all carry 0 and none is chosen.
// No event is raised.
void ListControl::setList(const QStringList& items) {
    clear();
    for (const QString& s : items) addItem(s);
}

QStringList ListControl::items() const {
    QStringList out;
    for (int i = 0; i < listCount(); ++i) out << list(i);
    return out;
}

// itemData_ runs parallel to the rows. The list classes call this and itemRemoved with the same
// index they gave the widget; otherwise the data would slide to the wrong rows.
void ListControl::itemInserted(int at) { itemData_.insert(at, 0); }

void ListControl::itemRemoved(int at) {
    if (at >= 0 && at < itemData_.size()) itemData_.removeAt(at);
}

// Setting listindex by name raises Click like a direct call. An index out of range is ignored, yet
// the result is still true because the name was known.
bool ListControl::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"list")
        setList(v.toStringList());
    else if (n == u"listindex")
        setListIndex(v.toInt());
    else
        return Control::setProperty(name, v);
    return true;
}

QVariant ListControl::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"listindex") return listIndex();
    if (n == u"listcount") return listCount();
    return Control::property(name);
}

// ---------------------------------------------------------------- ComboBox

ComboBox::ComboBox(Form* form, Control* container, int tab, int style)
    : ListControl(ControlKind::ComboBox, form, container, tab), style_(style) {
    combo_ = new QComboBox(parentWidget());
    // Style 2 is pick-only. The other styles can be typed in, so they keep their own text in
    // lastText_.
    combo_->setEditable(style != 2);
    // Text that the operator types and confirms is not added as a new row.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    // activated comes only from the operator, and also when the current row is picked again, so
    // each pick raises Click. Both cached values are updated first so that the handler reads the
    // new choice.
    connect(combo_, &QComboBox::activated, this, [this](int i) {
        if (quiet_) return;
        lastIndex_ = i;
        lastText_ = combo_->itemText(i);
        fire(Event::Click);
    });
    // A combo box that is not editable has no line editor, and lineEdit() is null.
    if (combo_->lineEdit())
        connect(combo_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
            if (t == lastText_) return;
            lastText_ = t;
            fire(Event::Change);
        });
    setWidget(combo_);
}

// In style 2 the text is that of the chosen row, or empty when there is none. In the other styles
// it is what was last typed, set or chosen, and it need not match a row.
QString ComboBox::text() const { return style_ == 2 ? (lastIndex_ >= 0 ? list(lastIndex_) : QString()) : lastText_; }

// In style 2 a text can only choose a row: the whole text is matched without regard to case, a
// newly chosen row raises Click through setListIndex, and a text with no match changes nothing. In
// the other styles a new text raises Change.
void ComboBox::setText(const QString& text) {
    if (style_ == 2) {
        const int i = combo_->findText(text, Qt::MatchFixedString);
        if (i >= 0) setListIndex(i);
        return;
    }
    if (text == lastText_) return;
    lastText_ = text;
    quiet_ = true;
    combo_->setEditText(text);
    quiet_ = false;
    fire(Event::Change);
}

// A position below 0 or past the end appends. The chosen row stays the same item: with row 1
// chosen, an insert at 0 moves lastIndex_ to 2, while an insert at 2 leaves it at 1. With nothing
// chosen, -1 is below any position and stays.
void ComboBox::addItem(const QString& text, int at) {
    if (at < 0 || at > listCount()) at = listCount();
    quiet_ = true;
    combo_->insertItem(at, text);
    itemInserted(at);
    if (lastIndex_ >= at) ++lastIndex_;
    combo_->setCurrentIndex(lastIndex_);  // adding chooses nothing
    // setCurrentIndex writes the row's text into the edit line, or clears it for -1, so the former
    // text has to be put back.
    if (style_ != 2) combo_->setEditText(lastText_);
    quiet_ = false;
}

// Removing the chosen row leaves nothing chosen. Removing one above it shifts the index, so 3
// becomes 2 when row 1 goes. There is no event, and an editable combo keeps its text.
void ComboBox::removeItem(int at) {
    if (at < 0 || at >= listCount()) return;
    quiet_ = true;
    combo_->removeItem(at);
    itemRemoved(at);
    if (lastIndex_ == at)
        lastIndex_ = -1;
    else if (lastIndex_ > at)
        --lastIndex_;
    combo_->setCurrentIndex(lastIndex_);
    if (style_ != 2) combo_->setEditText(lastText_);
    quiet_ = false;
}

// Unlike removeItem, this also drops the text of an editable combo. It raises no event either.
void ComboBox::clear() {
    quiet_ = true;
    combo_->clear();
    itemData_.clear();
    lastIndex_ = -1;
    if (style_ != 2) {
        lastText_.clear();
        combo_->setEditText({});
    }
    quiet_ = false;
}

int ComboBox::listCount() const { return combo_->count(); }
QString ComboBox::list(int i) const { return i >= 0 && i < listCount() ? combo_->itemText(i) : QString(); }

// An index equal to the row count appends; any other index outside the list is ignored.
void ComboBox::setList(int i, const QString& text) {
    if (i >= 0 && i < listCount())
        combo_->setItemText(i, text);
    else if (i == listCount())
        addItem(text);
}

int ComboBox::listIndex() const { return lastIndex_; }

// -1 clears the choice and raises Click as any other change does. The index already chosen is
// ignored, which is why operatorSelect raises the repeated Click itself.
void ComboBox::setListIndex(int i) {
    if (i < -1 || i >= listCount() || i == lastIndex_) return;
    lastIndex_ = i;
    quiet_ = true;
    combo_->setCurrentIndex(i);
    quiet_ = false;
    // Choosing from the list shows the item's text; that is a Click, not a Change.
    if (style_ != 2) lastText_ = list(i);
    clickIfWanted();
}

bool ComboBox::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"text" || n == u"caption")
        setText(v.toString());
    else if (n == u"style")
        return true;  // fixed at creation
    else
        return ListControl::setProperty(name, v);
    return true;
}

QVariant ComboBox::property(const QString& name) const {
    if (name.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0) return text();
    return ListControl::property(name);
}

// ---------------------------------------------------------------- ListBox

ListBox::ListBox(Form* form, Control* container, int tab, bool multiSelect)
    : ListControl(ControlKind::ListBox, form, container, tab) {
    list_ = new QListWidget(parentWidget());
    list_->setSelectionMode(multiSelect ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    // operatorSelect raises Click for a new row as well as for the row already chosen.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!quiet_) operatorSelect(list_->row(item));
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { fire(Event::DblClick); });
    setWidget(list_);
}

QString ListBox::text() const { return list(lastIndex_); }

// Reads the widget's own selection, which is separate from lastIndex_: with multiple selection
// several rows can be selected while there is one list index. A row outside the list reads as not
// selected.
bool ListBox::selected(int i) const {
    auto* item = list_->item(i);
    return item && item->isSelected();
}

void ListBox::setSelected(int i, bool on) {
    if (auto* item = list_->item(i)) item->setSelected(on);
}

void ListBox::addItem(const QString& text, int at) {
    if (at < 0 || at > listCount()) at = listCount();
    list_->insertItem(at, text);
    itemInserted(at);
    // The rows from the insert position on move down by one, and a chosen row among them keeps its
    // place in the count.
    if (lastIndex_ >= at) ++lastIndex_;
}

void ListBox::removeItem(int at) {
    if (at < 0 || at >= listCount()) return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list_->takeItem(at);
    itemRemoved(at);
    if (lastIndex_ == at)
        lastIndex_ = -1;
    else if (lastIndex_ > at)
        --lastIndex_;
}

void ListBox::clear() {
    list_->clear();
    itemData_.clear();
    lastIndex_ = -1;
}

int ListBox::listCount() const { return list_->count(); }

QString ListBox::list(int i) const {
    auto* item = list_->item(i);
    return item ? item->text() : QString();
}

void ListBox::setList(int i, const QString& text) {
    if (auto* item = list_->item(i))
        item->setText(text);
    else if (i == listCount())
        addItem(text);
}

int ListBox::listIndex() const { return lastIndex_; }

void ListBox::setListIndex(int i) {
    if (i < -1 || i >= listCount() || i == lastIndex_) return;
    lastIndex_ = i;
    quiet_ = true;
    list_->setCurrentRow(i);
    quiet_ = false;
    clickIfWanted();
}

bool ListBox::setProperty(const QString& name, const QVariant& v) {
    if (name.compare(QLatin1String("multiselect"), Qt::CaseInsensitive) == 0) return true;  // fixed at creation
    return ListControl::setProperty(name, v);
}

// ---------------------------------------------------------------- Frame

Frame::Frame(Form* form, Control* container, int tab) : Control(ControlKind::Frame, form, container, tab) {
    setWidget(new QGroupBox(parentWidget()));
}

void Frame::setCaption(const QString& text) {
    caption_ = text;
    static_cast<QGroupBox*>(widget())->setTitle(text);
}

void Frame::setBorderStyle(int style) { static_cast<QGroupBox*>(widget())->setFlat(style == 0); }

// A frame has a single area, the group box itself, so the page number is ignored.
QWidget* Frame::childArea(int) const { return widget(); }

bool Frame::setProperty(const QString& name, const QVariant& v) {
    if (name.compare(QLatin1String("borderstyle"), Qt::CaseInsensitive) == 0) {
        setBorderStyle(v.toInt());
        return true;
    }
    return Control::setProperty(name, v);
}

// ---------------------------------------------------------------- Image

Image::Image(Form* form, Control* container, int tab) : Control(ControlKind::Image, form, container, tab) {
    label_ = new QLabel(parentWidget());
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(label_);
}

// After an empty path or a failed load the former picture stays.
bool Image::loadPicture(const QString& path) {
    QImage img;
    if (path.isEmpty() || !img.load(path)) return false;
    setPicture(img);
    return true;
}

void Image::setPicture(const QImage& image) {
    image_ = image;
    showPicture();
}

void Image::setStretch(bool on) {
    stretch_ = on;
    showPicture();
}

// Runs when either the picture or the stretch flag changes, since the two together settle the
// size. Stretched, the pixmap is scaled to the control; otherwise the control takes on the image's
// size, converted to twips. A null image leaves the size alone.
void Image::showPicture() {
    label_->setScaledContents(stretch_);
    label_->setPixmap(QPixmap::fromImage(image_));
    if (!stretch_ && !image_.isNull()) {
        geom_.setSize(QSizeF(pixelsToTwips(image_.width()), pixelsToTwips(image_.height())));
        applyGeometry();
    }
}

bool Image::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"picture") {
        // A variant that holds exactly a QImage is used as it is, and anything else is read as a
        // path. A failed load still counts as a handled property.
        if (v.canConvert<QImage>() && v.typeId() == QMetaType::QImage)
            setPicture(v.value<QImage>());
        else
            loadPicture(v.toString());
    } else if (n == u"stretch") {
        setStretch(v.toBool());
    } else {
        return Control::setProperty(name, v);
    }
    return true;
}

// ---------------------------------------------------------------- Timer

Timer::Timer(Form* form) : Control(ControlKind::Timer, form, nullptr, -1) { TimerScheduler::instance().add(this); }

// Undoes the registration made in the constructor, so that the scheduler does not go on working
// with a timer that is gone.
Timer::~Timer() { TimerScheduler::instance().remove(this); }

// Counts a full interval from the current clock time: at 1000 ms with an interval of 250 the timer
// is due at 1250. rearm() lets the scheduler take the new due time into account.
void Timer::restartCountdown() {
    dueAt_ = Clock::instance().nowMs() + interval_;
    TimerScheduler::instance().rearm();
}

// The countdown restarts on each call, even if the state stays the same, so enabling a running
// timer again puts off its next tick.
void Timer::setEnabled(bool on) {
    enabled_ = on;
    restartCountdown();
}

// Holds are counted: two hold(true) calls need two hold(false) calls. The count stops at 0, so a
// surplus release cannot cancel out a later hold.
void Timer::hold(bool on) {
    holds_ = std::max(0, holds_ + (on ? 1 : -1));
    TimerScheduler::instance().rearm();
}

void Timer::setInterval(int ms) {
    interval_ = std::max(0, ms);
    restartCountdown();
}

void Timer::tick() {
    // The handler may destroy this timer, so no member may be touched after fire() until the
    // guarded pointer has been tested.
    QPointer<Timer> self(this);
    running_ = true;
    firedInPass_ = TimerScheduler::instance().currentPass();
    // Set before the handler runs, so the next period counts from the start of this tick. It also
    // means that a new interval set by the handler keeps its own due time and is not overwritten
    // afterwards.
    dueAt_ = Clock::instance().nowMs() + interval_;
    fire(Event::Timer);
    if (!self) return;  // the handler unloaded its window
    running_ = false;
    TimerScheduler::instance().rearm();
}

bool Timer::setProperty(const QString& name, const QVariant& v) {
    if (name.compare(QLatin1String("interval"), Qt::CaseInsensitive) == 0) {
        setInterval(v.toInt());
        return true;
    }
    return Control::setProperty(name, v);
}

QVariant Timer::property(const QString& name) const {
    if (name.compare(QLatin1String("interval"), Qt::CaseInsensitive) == 0) return interval_;
    return Control::property(name);
}

// ---------------------------------------------------------------- Menu

Menu::Menu(Form* form, Menu* parentMenu) : Control(ControlKind::Menu, form, parentMenu, -1), parentMenu_(parentMenu) {
    // The QAction takes the place of a widget here, so setEnabled and setVisible of this class act
    // on the action.
    action_ = new QAction(form);
    connect(action_, &QAction::triggered, this, [this] { fire(Event::Click); });
    // Asking the parent for its sub-menu creates it with the first child, so an item without
    // children stays a plain entry.
    if (parentMenu)
        parentMenu->subMenu()->addAction(action_);
    else
        form->menuBar()->addAction(action_);
}

// Both objects belong to the form in Qt's ownership tree and would live until the form goes.
// Deleting the action also takes the entry out of the menu that shows it.
Menu::~Menu() {
    delete subMenu_;
    delete action_;
}

// Created on first use with the action's current text as its title; setCaption keeps the title in
// step after that.
QMenu* Menu::subMenu() {
    if (!subMenu_) {
        subMenu_ = new QMenu(form());
        subMenu_->setTitle(action_->text());
        action_->setMenu(subMenu_);
    }
    return subMenu_;
}

void Menu::setCaption(const QString& text) {
    caption_ = text;
    // "-" makes the item a separator line; a separator with a text would be drawn as a heading.
    const bool separator = text == QLatin1String("-");
    action_->setSeparator(separator);
    action_->setText(separator ? QString() : text);
    if (subMenu_) subMenu_->setTitle(text);
}

void Menu::setEnabled(bool on) {
    enabled_ = on;
    action_->setEnabled(on);
}

void Menu::setVisible(bool on) {
    visible_ = on;
    action_->setVisible(on);
}

bool Menu::checked() const { return action_->isChecked(); }

void Menu::setChecked(bool on) {
    // An item becomes checkable when it is first checked and stays so. Unchecking one that was not
    // checkable leaves it a plain entry.
    action_->setCheckable(on || action_->isCheckable());
    action_->setChecked(on);
}

void Menu::setShortcut(const QString& keys) { action_->setShortcut(QKeySequence(keys)); }

// Raises Click whatever the enabled state, whereas a disabled QAction does not trigger.
void Menu::click() { fire(Event::Click); }

bool Menu::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"checked")
        setChecked(v.toBool());
    else if (n == u"shortcut")
        setShortcut(v.toString());
    else
        return Control::setProperty(name, v);
    return true;
}

QVariant Menu::property(const QString& name) const {
    if (name.compare(QLatin1String("checked"), Qt::CaseInsensitive) == 0) return checked();
    return Control::property(name);
}

// ---------------------------------------------------------------- Line

Line::Line(Form* form, Control* container, int tab) : Control(ControlKind::Line, form, container, tab) {
    auto* w = new PaintedWidget(parentWidget(), [this](QPainter& p, const QRect&) {
        if (borderStyle_ == 0) return;
        QPen pen(vbColorToQColor(borderColor_), borderWidth_, vbPenStyle(borderStyle_));
        // Flat caps end the stroke at the end points. Qt's default square cap would lengthen it by
        // half the pen width at each end.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(pixelLine_);
    });
    setWidget(w);
    // Puts the line beneath the sibling widgets that exist at this moment.
    w->lower();
}

// The end points keep their direction, while geom_ gets the normalised box around them: a line
// from (300, 200) to (100, 500) gives a box at (100, 200), 200 wide and 300 high.
void Line::setLine(double x1, double y1, double x2, double y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    geom_ = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    applyGeometry();
}

void Line::setX1(double v) { setLine(v, y1_, x2_, y2_); }
void Line::setY1(double v) { setLine(x1_, v, x2_, y2_); }
void Line::setX2(double v) { setLine(x1_, y1_, v, y2_); }
void Line::setY2(double v) { setLine(x1_, y1_, x2_, v); }

void Line::setBorderColor(qint64 c) {
    borderColor_ = c;
    if (widget()) widget()->update();
}

void Line::setBorderWidth(int px) {
    borderWidth_ = std::max(1, px);
    // The widget's margin depends on the border width, so a repaint alone would leave a thicker
    // line clipped.
    applyGeometry();
}

void Line::setBorderStyle(int style) {
    borderStyle_ = style;
    if (widget()) widget()->update();
}

void Line::applyGeometry() {
    if (!widget()) return;
    auto toPx = [this](double x, double y) {
        // Inside a container the container's own scale applies; without one the coordinates are
        // taken as twips.
        const QRectF r = container() ? container()->unitsToPixels(QRectF(x, y, 0, 0))
                                     : QRectF(x / TwipsPerPixel, y / TwipsPerPixel, 0, 0);
        return QPointF(clampedPixel(r.left()), clampedPixel(r.top()));  // pinned as the canvas pins its drawing
    };
    const QPointF a = toPx(x1_, y1_);
    const QPointF b = toPx(x2_, y2_);
    const int margin = borderWidth_;
    // Without the margin a level or upright line would have a box with no height or no width and
    // nothing to paint on. With a border of 1, a line from pixel (10, 20) to (50, 20) gets a box
    // at (9, 19), 43 by 3.
    const QRect box = QRectF(a, b).normalized().toAlignedRect().adjusted(-margin, -margin, margin + 1, margin + 1);
    widget()->setGeometry(box);
    // The paint callback works in the widget's own coordinates. In the same example the line runs
    // from (1, 1) to (41, 1).
    pixelLine_ = QLineF(a - box.topLeft(), b - box.topLeft());
    widget()->update();
}

QLineF Line::pixelLine() const { return pixelLine_; }

// A line is placed by its end points alone, so placing it by position and size has no effect.
// setProperty likewise answers false for left, top, width and height.
void Line::move(double, double, double, double) {}


bool Line::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"x1")
        setX1(v.toDouble());
    else if (n == u"y1")
        setY1(v.toDouble());
    else if (n == u"x2")
        setX2(v.toDouble());
    else if (n == u"y2")
        setY2(v.toDouble());
    else if (n == u"bordercolor")
        setBorderColor(v.toLongLong());
    else if (n == u"borderwidth")
        setBorderWidth(v.toInt());
    else if (n == u"borderstyle")
        setBorderStyle(v.toInt());
    else if (n == u"left" || n == u"top" || n == u"width" || n == u"height")
        return false;
    else
        return Control::setProperty(name, v);
    return true;
}

QVariant Line::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"x1") return x1_;
    if (n == u"y1") return y1_;
    if (n == u"x2") return x2_;
    if (n == u"y2") return y2_;
    if (n == u"bordercolor") return borderColor_;
    if (n == u"borderwidth") return borderWidth_;
    return Control::property(name);
}

// ---------------------------------------------------------------- Shape

Shape::Shape(Form* form, Control* container, int tab) : Control(ControlKind::Shape, form, container, tab) {
    auto* w = new PaintedWidget(parentWidget(), [this](QPainter& p, const QRect& r) { paintOn(p, r); });
    setWidget(w);
    w->lower();
}

void Shape::paintOn(QPainter& p, const QRect& full) const {
    // The straight-edged kinds 0 and 1 are drawn without smoothing; ellipses and rounded corners
    // need it.
    p.setRenderHint(QPainter::Antialiasing, shape_ >= 2);
    const int bw = borderStyle_ == 0 ? 0 : borderWidth_;
    // A stroke is centred on its outline, so the rectangle shrinks to keep the border inside the
    // widget. With a border of 3 and a width of 100, the left edge moves in by 1 and the right by
    // 2; that leaves 97, and the stroke brings it back to 100.
    QRect r = full.adjusted(bw / 2, bw / 2, -(bw + 1) / 2, -(bw + 1) / 2);
    if (shape_ == 1 || shape_ == 3 || shape_ == 5) {  // square kinds keep the smaller side
        // In a widget of 100 by 60 with a border of 1, the rectangle is 99 by 59, so the side is
        // 59 and the square starts at (20, 0).
        const int side = std::min(r.width(), r.height());
        r = QRect(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    // A Qt pen of width 0 still draws a one-pixel line, so a missing border has to be asked for
    // with NoPen.
    QPen pen = bw ? QPen(vbColorToQColor(borderColor_), bw, vbPenStyle(borderStyle_)) : QPen(Qt::NoPen);
    p.setPen(pen);
    if (backStyle_ == 1)
        p.setBrush(vbColorToQColor(backColor_ == -1 ? vbWhite : backColor_));
    else
        p.setBrush(Qt::NoBrush);
    // Comes after the background because it replaces the brush: a solid fill wins, and with any
    // other fill style the background brush stays in force.
    if (fillStyle_ == 0) p.setBrush(vbColorToQColor(fillColor_));
    switch (shape_) {
        case 2:
        case 3: p.drawEllipse(r); break;
        case 4:
        // The radii are percentages of half the width and height, so the corners grow with the
        // shape.
        case 5: p.drawRoundedRect(r, 20, 20, Qt::RelativeSize); break;
        default: p.drawRect(r); break;
    }
}

void Shape::setShape(int s) {
    shape_ = s;
    if (widget()) widget()->update();
}
void Shape::setFillStyle(int style) {
    fillStyle_ = style;
    if (widget()) widget()->update();
}
void Shape::setFillColor(qint64 c) {
    fillColor_ = c;
    if (widget()) widget()->update();
}
void Shape::setBorderColor(qint64 c) {
    borderColor_ = c;
    if (widget()) widget()->update();
}
void Shape::setBorderWidth(int px) {
    // The width stays at 1 or more; a shape without a border is chosen by border style 0.
    borderWidth_ = std::max(1, px);
    if (widget()) widget()->update();
}
void Shape::setBorderStyle(int style) {
    borderStyle_ = style;
    if (widget()) widget()->update();
}
void Shape::setBackStyle(int style) {
    backStyle_ = style;
    if (widget()) widget()->update();
}

bool Shape::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"shape")
        setShape(v.toInt());
    else if (n == u"fillstyle")
        setFillStyle(v.toInt());
    else if (n == u"fillcolor")
        setFillColor(v.toLongLong());
    else if (n == u"bordercolor")
        setBorderColor(v.toLongLong());
    else if (n == u"borderwidth")
        setBorderWidth(v.toInt());
    else if (n == u"borderstyle")
        setBorderStyle(v.toInt());
    else if (n == u"backstyle")
        setBackStyle(v.toInt());
    else if (n == u"backcolor") {
        // Kept here and not passed to the base class; paintOn uses it inside the outline when the
        // back style is 1.
        backColor_ = v.toLongLong();
        if (widget()) widget()->update();
    } else
        return Control::setProperty(name, v);
    return true;
}

QVariant Shape::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"shape") return shape_;
    if (n == u"fillstyle") return fillStyle_;
    if (n == u"fillcolor") return fillColor_;
    if (n == u"bordercolor") return borderColor_;
    return Control::property(name);
}

// ---------------------------------------------------------------- TabStrip

TabStrip::TabStrip(Form* form, Control* container, int tab) : Control(ControlKind::TabStrip, form, container, tab) {
    auto* w = new ResizingWidget(parentWidget(), [this] { layoutPages(); });
    bar_ = new QTabBar(w);
    bar_->setExpanding(true);
    bar_->setDrawBase(true);
    // A click arrives here after the bar has already switched, and setTab then brings current_,
    // the page and the event into line. quiet_ shuts out the index changes that this class makes
    // itself.
    connect(bar_, &QTabBar::currentChanged, this, [this](int i) {
        if (!quiet_) setTab(i);
    });
    setWidget(w);
}

int TabStrip::tabs() const { return bar_->count(); }

void TabStrip::setTabs(int count) {
    count = std::max(0, count);
    // The first tab added to an empty bar becomes current and emits currentChanged, and removing
    // tabs can do so too. Neither may raise TabClick.
    quiet_ = true;
    while (bar_->count() < count) {
        // count() is read before the tab is added, so the captions start at "Tab 0".
        bar_->addTab(QStringLiteral("Tab %1").arg(bar_->count()));
        // Tabs and pages are added and removed together, so one index serves for both.
        auto* page = new QWidget(widget());
        pages_.append(page);
    }
    while (bar_->count() > count) {
        bar_->removeTab(bar_->count() - 1);
        // Deleting a page also deletes the child widgets that sit on it.
        delete pages_.takeLast();
    }
    // With tab 3 current, shrinking to two tabs makes tab 1 current. With no tabs left the index
    // is 0.
    if (current_ >= count) current_ = std::max(0, count - 1);
    bar_->setCurrentIndex(current_);
    quiet_ = false;
    layoutPages();
    showCurrentPage();
}

QString TabStrip::tabCaption(int i) const { return bar_->tabText(i); }

void TabStrip::setTabCaption(int i, const QString& text) {
    // A caption for a tab that does not exist yet creates the tabs up to it.
    if (i >= tabs()) setTabs(i + 1);
    bar_->setTabText(i, text);
}

bool TabStrip::tabVisible(int i) const { return bar_->isTabVisible(i); }
void TabStrip::setTabVisible(int i, bool on) { bar_->setTabVisible(i, on); }
bool TabStrip::tabEnabled(int i) const { return bar_->isTabEnabled(i); }
void TabStrip::setTabEnabled(int i, bool on) { bar_->setTabEnabled(i, on); }

// Choosing the current tab again raises nothing. The index and the page change before the event,
// so a handler sees the new tab and learns the old one from previousTab.
void TabStrip::setTab(int i) {
    if (i < 0 || i >= tabs() || i == current_) return;
    const int previous = current_;
    current_ = i;
    quiet_ = true;
    bar_->setCurrentIndex(i);
    quiet_ = false;
    showCurrentPage();
    EventArgs a;
    a.previousTab = previous;
    fire(Event::TabClick, a);
}

void TabStrip::operatorSelect(int i) {
    // Moves the bar instead of calling setTab, so the choice takes the path of a real click:
    // currentChanged, setTab, TabClick. A disabled strip or tab stays as it is.
    if (enabled() && i >= 0 && i < tabs() && bar_->isTabEnabled(i)) bar_->setCurrentIndex(i);
}

// A page number out of range falls back to the first page, or to the strip itself while it has no
// pages.
QWidget* TabStrip::childArea(int page) const {
    if (page < 0 || page >= pages_.size()) return pages_.isEmpty() ? widget() : pages_.first();
    return pages_.at(page);
}

void TabStrip::layoutPages() {
    if (!widget()) return;
    const QSize s = widget()->size();
    // Pages cover the whole strip, including the part under the bar, so a child's position counts
    // from the top of the strip. The bar has to be raised above them to stay visible.
    for (QWidget* p : pages_) p->setGeometry(0, 0, s.width(), s.height());
    bar_->setGeometry(0, 0, s.width(), bar_->sizeHint().height());
    bar_->raise();
}

void TabStrip::showCurrentPage() {
    for (int i = 0; i < pages_.size(); ++i) pages_[i]->setVisible(i == current_);
    bar_->raise();
}

bool TabStrip::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"tabs") {
        setTabs(v.toInt());
    } else if (n == u"tabcaptions") {
        const QStringList caps = v.toStringList();
        // Captions can add tabs but do not remove them: three captions for five tabs leave the
        // last two as they were.
        if (tabs() < caps.size()) setTabs(int(caps.size()));
        for (int i = 0; i < caps.size(); ++i) bar_->setTabText(i, caps.at(i));
    } else if (n == u"tab") {
        // The design-time current tab: no handler runs while the window is built.
        const int i = v.toInt();
        // An index out of range is ignored, so the number of tabs has to be set before the current
        // one.
        if (i >= 0 && i < tabs()) {
            current_ = i;
            quiet_ = true;
            bar_->setCurrentIndex(i);
            quiet_ = false;
            showCurrentPage();
        }
    } else {
        return Control::setProperty(name, v);
    }
    return true;
}

QVariant TabStrip::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"tab") return current_;
    if (n == u"tabs") return tabs();
    return Control::property(name);
}

// ---------------------------------------------------------------- ProgressBar

ProgressBar::ProgressBar(Form* form, Control* container, int tab)
    : Control(ControlKind::ProgressBar, form, container, tab) {
    bar_ = new QProgressBar(parentWidget());
    bar_->setTextVisible(false);
    setWidget(bar_);
    show();
}

void ProgressBar::show() {
    // QProgressBar takes whole numbers, so the members keep the exact values and only the display
    // is rounded: 2.5 shows as 3 but reads back as 2.5. The range goes first because the bar
    // ignores a value outside it.
    bar_->setRange(int(std::lround(min_)), int(std::lround(std::max(min_, max_))));
    bar_->setValue(int(std::lround(value_)));
}

// Only the value is pulled along; max_ stays as set even if it is now below the minimum, so the
// two limits can be set in either order.
void ProgressBar::setMin(double v) {
    min_ = v;
    value_ = std::max(value_, v);
    show();
}
void ProgressBar::setMax(double v) {
    max_ = v;
    // Lowering the maximum takes the value with it: 80 becomes 50 when the maximum drops to 50. A
    // maximum below the minimum counts as the minimum.
    value_ = std::min(value_, std::max(min_, v));
    show();
}

void ProgressBar::setValue(double v) {
    // std::clamp requires an upper bound no smaller than the lower one, so max_ is lifted to min_
    // when it lies below.
    value_ = std::clamp(v, min_, std::max(min_, max_));
    show();
}

bool ProgressBar::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"min")
        setMin(v.toDouble());
    else if (n == u"max")
        setMax(v.toDouble());
    else if (n == u"value")
        setValue(v.toDouble());
    else
        return Control::setProperty(name, v);
    return true;
}

QVariant ProgressBar::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"min") return min_;
    if (n == u"max") return max_;
    if (n == u"value") return value_;
    return Control::property(name);
}

// ---------------------------------------------------------------- RichText

RichText::RichText(Form* form, Control* container, int tab) : Control(ControlKind::RichText, form, container, tab) {
    edit_ = new QTextEdit(parentWidget());
    edit_->setAcceptRichText(true);
    // textChanged also comes when only the formatting changes, so the plain text is compared with
    // the last one seen and Change is raised only if it differs. Text set by the program takes
    // this path too.
    connect(edit_, &QTextEdit::textChanged, this, [this] {
        const QString t = edit_->toPlainText();
        if (t == lastText_) return;
        lastText_ = t;
        fire(Event::Change);
    });
    setWidget(edit_);
}

QString RichText::text() const { return edit_->toPlainText(); }
void RichText::setText(const QString& text) { edit_->setPlainText(toWidgetLines(text)); }
QString RichText::html() const { return edit_->toHtml(); }
void RichText::setHtml(const QString& html) { edit_->setHtml(html); }
int RichText::selStart() const { return edit_->textCursor().selectionStart(); }

int RichText::selLength() const {
    const QTextCursor c = edit_->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

QString RichText::selText() const { return edit_->textCursor().selectedText(); }

void RichText::setSelStart(int start) {
    QTextCursor c = edit_->textCursor();
    // The character count includes the closing paragraph separator, so the last valid position is
    // one less: 5 for "hello".
    c.setPosition(std::clamp(start, 0, int(edit_->document()->characterCount()) - 1));
    edit_->setTextCursor(c);
}

void RichText::setSelLength(int length) {
    QTextCursor c = edit_->textCursor();
    const int start = c.selectionStart();
    // For "hello" with the start at 3, a length of 10 gives 13 and is cut to 5. A negative length
    // ends at the start and selects nothing.
    const int end = std::clamp(start + length, start, int(edit_->document()->characterCount()) - 1);
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    edit_->setTextCursor(c);
}

// Replaces the selection, or inserts at the cursor if there is none; Change then follows from the
// textChanged signal.
void RichText::setSelText(const QString& text) { edit_->textCursor().insertText(text); }
bool RichText::locked() const { return edit_->isReadOnly(); }
void RichText::setLocked(bool on) { edit_->setReadOnly(on); }

bool RichText::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"text")
        setText(v.toString());
    else if (n == u"locked")
        setLocked(v.toBool());
    else
        return Control::setProperty(name, v);
    return true;
}

QVariant RichText::property(const QString& name) const {
    if (name.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0) return text();
    return Control::property(name);
}

// ---------------------------------------------------------------- Toolbar

Toolbar::Toolbar(Form* form, Control* container, int tab) : Control(ControlKind::Toolbar, form, container, tab) {
    bar_ = new QToolBar(parentWidget());
    bar_->setMovable(false);
    setWidget(bar_);
}

void Toolbar::addButton(const QString& key, const QString& toolTip, const QImage& image) {
    QAction* a = bar_->addAction(QIcon(QPixmap::fromImage(image)), toolTip);
    // The object name holds the key, and action() finds the button by it. If two buttons share a
    // key, the first one is found.
    a->setObjectName(key);
    a->setToolTip(toolTip);
    connect(a, &QAction::triggered, this, [this, key] {
        EventArgs args;
        args.key = key;
        fire(Event::ButtonClick, args);
    });
}

void Toolbar::addSeparator() { bar_->addSeparator(); }

QAction* Toolbar::action(const QString& key) const {
    for (QAction* a : bar_->actions())
        if (!a->isSeparator() && a->objectName() == key) return a;
    return nullptr;
}

bool Toolbar::hasButton(const QString& key) const { return action(key) != nullptr; }

void Toolbar::setButtonImage(const QString& key, const QImage& image) {
    if (QAction* a = action(key)) a->setIcon(QIcon(QPixmap::fromImage(image)));
}

void Toolbar::setButtonEnabled(const QString& key, bool on) {
    if (QAction* a = action(key)) a->setEnabled(on);
}

// An unknown key reads as disabled.
bool Toolbar::buttonEnabled(const QString& key) const {
    QAction* a = action(key);
    return a && a->isEnabled();
}

void Toolbar::setButtonVisible(const QString& key, bool on) {
    if (QAction* a = action(key)) a->setVisible(on);
}

QStringList Toolbar::buttonKeys() const {
    QStringList keys;
    for (QAction* a : bar_->actions())
        if (!a->isSeparator()) keys << a->objectName();
    return keys;
}

void Toolbar::operatorClick(const QString& key) {
    QAction* a = action(key);
    // An unknown, hidden or disabled button, or a disabled toolbar, ignores the click. Otherwise
    // trigger() raises ButtonClick by the same signal as a real one.
    if (a && a->isEnabled() && a->isVisible() && enabled()) a->trigger();
}

// ---------------------------------------------------------------- StatusBar

StatusBar::StatusBar(Form* form, Control* container, int tab) : Control(ControlKind::StatusBar, form, container, tab) {
    bar_ = new QStatusBar(parentWidget());
    bar_->setSizeGripEnabled(false);
    setWidget(bar_);
}

void StatusBar::setPanels(int count) {
    while (panels_.size() < count) {
        auto* l = new QLabel(bar_);
        // The equal stretch shares the width among the panels, and a permanent widget is not
        // covered by the bar's temporary messages.
        bar_->addPermanentWidget(l, 1);
        panels_.append(l);
    }
    while (panels_.size() > count) delete panels_.takeLast();
}

// A panel that does not exist reads as empty, and setPanelText ignores it; only setPanels creates
// panels.
QString StatusBar::panelText(int i) const { return i >= 0 && i < panels_.size() ? panels_.at(i)->text() : QString(); }

void StatusBar::setPanelText(int i, const QString& text) {
    if (i >= 0 && i < panels_.size()) panels_.at(i)->setText(text);
}

}  // namespace tarvo::forms
