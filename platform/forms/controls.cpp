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

QString toWidgetLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

QString fromWidgetLines(const QString& text) {
    QString t = toWidgetLines(text);   // normalise first, so no CR is doubled
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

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
        : QWidget(parent), m_paint(std::move(paint)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        m_paint(p, rect());
    }
private:
    std::function<void(QPainter&, const QRect&)> m_paint;
};

// A widget that reports its resizes (tab strip pages follow the strip).
class ResizingWidget : public QWidget {
public:
    ResizingWidget(QWidget* parent, std::function<void()> onResize) : QWidget(parent), m_onResize(std::move(onResize)) {}
protected:
    void resizeEvent(QResizeEvent*) override { m_onResize(); }
private:
    std::function<void()> m_onResize;
};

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
    : Control(ControlKind::TextBox, form, container, tab), m_multiLine(multiLine) {
    if (multiLine) {
        m_plain = new QPlainTextEdit(parentWidget());
        connect(m_plain, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_showing) onWidgetEdited(m_plain->toPlainText());
        });
        setWidget(m_plain);
    } else {
        m_line = new QLineEdit(parentWidget());
        m_line->setFrame(true);
        connect(m_line, &QLineEdit::textEdited, this, [this](const QString& t) { onWidgetEdited(t); });
        setWidget(m_line);
    }
}

void TextBox::showText() {
    m_showing = true;
    if (m_line) m_line->setText(m_text);
    else m_plain->setPlainText(toWidgetLines(m_text));
    m_showing = false;
}

void TextBox::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    showText();
    fire(Event::Change);
}

void TextBox::onWidgetEdited(const QString& shown) {
    const QString t = m_multiLine ? fromWidgetLines(shown) : shown;
    if (t == m_text) return;
    m_text = t;
    fire(Event::Change);
}

void TextBox::operatorType(const QString& text) {
    if (!enabled() || m_locked) return;
    m_showing = true;
    if (m_line) m_line->setText(text);
    else m_plain->setPlainText(toWidgetLines(text));
    m_showing = false;
    onWidgetEdited(m_line ? text : toWidgetLines(text));
}

void TextBox::setLocked(bool on) {
    m_locked = on;
    if (m_line) m_line->setReadOnly(on);
    else m_plain->setReadOnly(on);
}

void TextBox::setMaxLength(int n) {
    m_maxLength = std::max(0, n);
    if (m_line) m_line->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TextBox::setAlignment(int a) {
    m_alignment = a;
    if (m_line) m_line->setAlignment(vbAlignment(a, Qt::AlignVCenter));
}

void TextBox::setPasswordChar(const QString& c) {
    if (m_line) m_line->setEchoMode(c.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

int TextBox::selStart() const {
    if (m_line) return m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
    return m_plain->textCursor().selectionStart();
}

int TextBox::selLength() const {
    if (m_line) return int(m_line->selectedText().size());
    const QTextCursor c = m_plain->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

QString TextBox::selText() const {
    if (m_line) return m_line->selectedText();
    return m_plain->textCursor().selectedText();
}

void TextBox::setSelStart(int start) {
    start = std::clamp(start, 0, int(m_text.size()));
    if (m_line) m_line->setCursorPosition(start);
    else {
        QTextCursor c = m_plain->textCursor();
        c.setPosition(start);
        m_plain->setTextCursor(c);
    }
}

void TextBox::setSelLength(int length) {
    const int start = selStart();
    length = std::clamp(length, 0, int(m_text.size()) - start);
    if (m_line) m_line->setSelection(start, length);
    else {
        QTextCursor c = m_plain->textCursor();
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        m_plain->setTextCursor(c);
    }
}

void TextBox::setSelText(const QString& text) {
    const int start = selStart();
    QString t = m_text;
    t.replace(start, selLength(), text);
    setText(t);
    setSelStart(start + int(text.size()));
}

void TextBox::selectAll() {
    setSelStart(0);
    setSelLength(int(m_text.size()));
    setFocus();
}

bool TextBox::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"text" || n == u"caption") setText(v.toString());
    else if (n == u"locked") setLocked(v.toBool());
    else if (n == u"maxlength") setMaxLength(v.toInt());
    else if (n == u"alignment") setAlignment(v.toInt());
    else if (n == u"passwordchar") setPasswordChar(v.toString());
    else if (n == u"multiline" || n == u"scrollbars") return true;   // fixed at creation
    else return Control::setProperty(name, v);
    return true;
}

QVariant TextBox::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"text") return m_text;
    if (n == u"locked") return m_locked;
    if (n == u"maxlength") return m_maxLength;
    if (n == u"selstart") return selStart();
    if (n == u"sellength") return selLength();
    return Control::property(name);
}

// ---------------------------------------------------------------- Label

Label::Label(Form* form, Control* container, int tab) : Control(ControlKind::Label, form, container, tab) {
    m_label = new QLabel(parentWidget());
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(vbAlignment(0, Qt::AlignTop));
    setWidget(m_label);
}

void Label::setCaption(const QString& text) {
    if (text == m_caption) return;
    m_caption = text;
    m_label->setText(text);
    if (m_autoSize) {
        const QSize s = m_label->sizeHint();
        m_geom.setSize(QSizeF(pixelsToTwips(s.width()), pixelsToTwips(s.height())));
        applyGeometry();
    }
    fire(Event::Change);
}

void Label::setAlignment(int a) {
    m_alignment = a;
    m_label->setAlignment(vbAlignment(a, Qt::AlignTop));
}

void Label::setWordWrap(bool on) { m_label->setWordWrap(on); }

void Label::setAutoSize(bool on) {
    m_autoSize = on;
    if (on) m_label->setWordWrap(false);
}

void Label::setBorderStyle(int style) {
    m_label->setFrameStyle(style ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
}

void Label::setBackStyle(int style) { m_label->setAutoFillBackground(style != 0 && m_backColor != -1); }

bool Label::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"alignment") setAlignment(v.toInt());
    else if (n == u"wordwrap") setWordWrap(v.toBool());
    else if (n == u"autosize") setAutoSize(v.toBool());
    else if (n == u"borderstyle") setBorderStyle(v.toInt());
    else if (n == u"backstyle") setBackStyle(v.toInt());
    else return Control::setProperty(name, v);
    return true;
}

QVariant Label::property(const QString& name) const {
    if (name.compare(QLatin1String("alignment"), Qt::CaseInsensitive) == 0) return m_alignment;
    return Control::property(name);
}

// ---------------------------------------------------------------- CommandButton

CommandButton::CommandButton(Form* form, Control* container, int tab)
    : Control(ControlKind::CommandButton, form, container, tab) {
    auto* b = new QPushButton(parentWidget());
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this] { fire(Event::Click); });
    setWidget(b);
}

void CommandButton::setCaption(const QString& text) {
    m_caption = text;
    static_cast<QPushButton*>(widget())->setText(text);
}

void CommandButton::click() { fire(Event::Click); }

void CommandButton::operatorClick() {
    if (visible()) static_cast<QPushButton*>(widget())->click();
}

void CommandButton::setPicture(const QImage& image) {
    auto* b = static_cast<QPushButton*>(widget());
    b->setIcon(QIcon(QPixmap::fromImage(image)));
    b->setIconSize(image.size());
}

bool CommandButton::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"value") {
        if (v.toBool()) click();
        return true;
    }
    if (n == u"default") {
        static_cast<QPushButton*>(widget())->setDefault(v.toBool());
        return true;
    }
    if (n == u"picture") {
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
    r->setAutoExclusive(true);
    connect(r, &QRadioButton::clicked, this, [this] { fire(Event::Click); });
    setWidget(r);
}

void OptionButton::setCaption(const QString& text) {
    m_caption = text;
    static_cast<QRadioButton*>(widget())->setText(text);
}

bool OptionButton::value() const { return static_cast<QRadioButton*>(widget())->isChecked(); }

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
    connect(c, &QCheckBox::clicked, this, [this, c] {
        c->setTristate(false);   // an operator's click leaves a greyed box checked or not
        fire(Event::Click);
    });
    setWidget(c);
}

void CheckBox::setCaption(const QString& text) {
    m_caption = text;
    static_cast<QCheckBox*>(widget())->setText(text);
}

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
        fire(Event::Click);   // choosing the chosen row again still clicks
        return;
    }
    setListIndex(i);
}

qint64 ListControl::itemData(int i) const { return i >= 0 && i < m_itemData.size() ? m_itemData.at(i) : 0; }

void ListControl::setItemData(int i, qint64 value) {
    if (i >= 0 && i < m_itemData.size()) m_itemData[i] = value;
}

void ListControl::setList(const QStringList& items) {
    clear();
    for (const QString& s : items) addItem(s);
}

QStringList ListControl::items() const {
    QStringList out;
    for (int i = 0; i < listCount(); ++i) out << list(i);
    return out;
}

void ListControl::itemInserted(int at) { m_itemData.insert(at, 0); }

void ListControl::itemRemoved(int at) {
    if (at >= 0 && at < m_itemData.size()) m_itemData.removeAt(at);
}

bool ListControl::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"list") setList(v.toStringList());
    else if (n == u"listindex") setListIndex(v.toInt());
    else return Control::setProperty(name, v);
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
    : ListControl(ControlKind::ComboBox, form, container, tab), m_style(style) {
    m_combo = new QComboBox(parentWidget());
    m_combo->setEditable(style != 2);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    connect(m_combo, &QComboBox::activated, this, [this](int i) {
        if (m_quiet) return;
        m_lastIndex = i;
        m_lastText = m_combo->itemText(i);
        fire(Event::Click);
    });
    if (m_combo->lineEdit())
        connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
            if (t == m_lastText) return;
            m_lastText = t;
            fire(Event::Change);
        });
    setWidget(m_combo);
}

QString ComboBox::text() const { return m_style == 2 ? (m_lastIndex >= 0 ? list(m_lastIndex) : QString()) : m_lastText; }

void ComboBox::setText(const QString& text) {
    if (m_style == 2) {
        const int i = m_combo->findText(text, Qt::MatchFixedString);
        if (i >= 0) setListIndex(i);
        return;
    }
    if (text == m_lastText) return;
    m_lastText = text;
    m_quiet = true;
    m_combo->setEditText(text);
    m_quiet = false;
    fire(Event::Change);
}

void ComboBox::addItem(const QString& text, int at) {
    if (at < 0 || at > listCount()) at = listCount();
    m_quiet = true;
    m_combo->insertItem(at, text);
    itemInserted(at);
    if (m_lastIndex >= at) ++m_lastIndex;
    m_combo->setCurrentIndex(m_lastIndex);   // adding chooses nothing
    if (m_style != 2) m_combo->setEditText(m_lastText);
    m_quiet = false;
}

void ComboBox::removeItem(int at) {
    if (at < 0 || at >= listCount()) return;
    m_quiet = true;
    m_combo->removeItem(at);
    itemRemoved(at);
    if (m_lastIndex == at) m_lastIndex = -1;
    else if (m_lastIndex > at) --m_lastIndex;
    m_combo->setCurrentIndex(m_lastIndex);
    if (m_style != 2) m_combo->setEditText(m_lastText);
    m_quiet = false;
}

void ComboBox::clear() {
    m_quiet = true;
    m_combo->clear();
    m_itemData.clear();
    m_lastIndex = -1;
    if (m_style != 2) {
        m_lastText.clear();
        m_combo->setEditText({});
    }
    m_quiet = false;
}

int ComboBox::listCount() const { return m_combo->count(); }
QString ComboBox::list(int i) const { return i >= 0 && i < listCount() ? m_combo->itemText(i) : QString(); }

void ComboBox::setList(int i, const QString& text) {
    if (i >= 0 && i < listCount()) m_combo->setItemText(i, text);
    else if (i == listCount()) addItem(text);
}

int ComboBox::listIndex() const { return m_lastIndex; }

void ComboBox::setListIndex(int i) {
    if (i < -1 || i >= listCount() || i == m_lastIndex) return;
    m_lastIndex = i;
    m_quiet = true;
    m_combo->setCurrentIndex(i);
    m_quiet = false;
    // Choosing from the list shows the item's text; that is a Click, not a Change.
    if (m_style != 2) m_lastText = list(i);
    fire(Event::Click);
}

bool ComboBox::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"text" || n == u"caption") setText(v.toString());
    else if (n == u"style") return true;   // fixed at creation
    else return ListControl::setProperty(name, v);
    return true;
}

QVariant ComboBox::property(const QString& name) const {
    if (name.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0) return text();
    return ListControl::property(name);
}

// ---------------------------------------------------------------- ListBox

ListBox::ListBox(Form* form, Control* container, int tab, bool multiSelect)
    : ListControl(ControlKind::ListBox, form, container, tab) {
    m_list = new QListWidget(parentWidget());
    m_list->setSelectionMode(multiSelect ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!m_quiet) operatorSelect(m_list->row(item));
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { fire(Event::DblClick); });
    setWidget(m_list);
}

QString ListBox::text() const { return list(m_lastIndex); }

bool ListBox::selected(int i) const {
    auto* item = m_list->item(i);
    return item && item->isSelected();
}

void ListBox::setSelected(int i, bool on) {
    if (auto* item = m_list->item(i)) item->setSelected(on);
}

void ListBox::addItem(const QString& text, int at) {
    if (at < 0 || at > listCount()) at = listCount();
    m_list->insertItem(at, text);
    itemInserted(at);
    if (m_lastIndex >= at) ++m_lastIndex;
}

void ListBox::removeItem(int at) {
    if (at < 0 || at >= listCount()) return;
    delete m_list->takeItem(at);
    itemRemoved(at);
    if (m_lastIndex == at) m_lastIndex = -1;
    else if (m_lastIndex > at) --m_lastIndex;
}

void ListBox::clear() {
    m_list->clear();
    m_itemData.clear();
    m_lastIndex = -1;
}

int ListBox::listCount() const { return m_list->count(); }

QString ListBox::list(int i) const {
    auto* item = m_list->item(i);
    return item ? item->text() : QString();
}

void ListBox::setList(int i, const QString& text) {
    if (auto* item = m_list->item(i)) item->setText(text);
    else if (i == listCount()) addItem(text);
}

int ListBox::listIndex() const { return m_lastIndex; }

void ListBox::setListIndex(int i) {
    if (i < -1 || i >= listCount() || i == m_lastIndex) return;
    m_lastIndex = i;
    m_quiet = true;
    m_list->setCurrentRow(i);
    m_quiet = false;
    fire(Event::Click);
}

// ---------------------------------------------------------------- Frame

Frame::Frame(Form* form, Control* container, int tab) : Control(ControlKind::Frame, form, container, tab) {
    setWidget(new QGroupBox(parentWidget()));
}

void Frame::setCaption(const QString& text) {
    m_caption = text;
    static_cast<QGroupBox*>(widget())->setTitle(text);
}

void Frame::setBorderStyle(int style) { static_cast<QGroupBox*>(widget())->setFlat(style == 0); }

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
    m_label = new QLabel(parentWidget());
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(m_label);
}

bool Image::loadPicture(const QString& path) {
    QImage img;
    if (path.isEmpty() || !img.load(path)) return false;
    setPicture(img);
    return true;
}

void Image::setPicture(const QImage& image) {
    m_image = image;
    showPicture();
}

void Image::setStretch(bool on) {
    m_stretch = on;
    showPicture();
}

void Image::showPicture() {
    m_label->setScaledContents(m_stretch);
    m_label->setPixmap(QPixmap::fromImage(m_image));
    if (!m_stretch && !m_image.isNull()) {
        m_geom.setSize(QSizeF(pixelsToTwips(m_image.width()), pixelsToTwips(m_image.height())));
        applyGeometry();
    }
}

bool Image::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"picture") {
        if (v.canConvert<QImage>() && v.typeId() == QMetaType::QImage) setPicture(v.value<QImage>());
        else loadPicture(v.toString());
    } else if (n == u"stretch") {
        setStretch(v.toBool());
    } else {
        return Control::setProperty(name, v);
    }
    return true;
}

// ---------------------------------------------------------------- Timer

Timer::Timer(Form* form) : Control(ControlKind::Timer, form, nullptr, -1) {
    TimerScheduler::instance().add(this);
}

Timer::~Timer() { TimerScheduler::instance().remove(this); }

void Timer::restartCountdown() {
    m_dueAt = Clock::instance().nowMs() + m_interval;
    TimerScheduler::instance().rearm();
}

void Timer::setEnabled(bool on) {
    m_enabled = on;
    restartCountdown();
}

void Timer::setInterval(int ms) {
    m_interval = std::max(0, ms);
    restartCountdown();
}

void Timer::tick() {
    QPointer<Timer> self(this);
    m_running = true;
    m_firedInPass = TimerScheduler::instance().currentPass();
    m_dueAt = Clock::instance().nowMs() + m_interval;
    fire(Event::Timer);
    if (!self) return;   // the handler unloaded its window
    m_running = false;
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
    if (name.compare(QLatin1String("interval"), Qt::CaseInsensitive) == 0) return m_interval;
    return Control::property(name);
}

// ---------------------------------------------------------------- Menu

Menu::Menu(Form* form, Menu* parentMenu) : Control(ControlKind::Menu, form, parentMenu, -1), m_parentMenu(parentMenu) {
    m_action = new QAction(form);
    connect(m_action, &QAction::triggered, this, [this] { fire(Event::Click); });
    if (parentMenu) parentMenu->subMenu()->addAction(m_action);
    else form->menuBar()->addAction(m_action);
}

Menu::~Menu() {
    delete m_subMenu;
    delete m_action;
}

QMenu* Menu::subMenu() {
    if (!m_subMenu) {
        m_subMenu = new QMenu(form());
        m_subMenu->setTitle(m_action->text());
        m_action->setMenu(m_subMenu);
    }
    return m_subMenu;
}

void Menu::setCaption(const QString& text) {
    m_caption = text;
    m_action->setSeparator(text == QLatin1String("-"));
    m_action->setText(text);
    if (m_subMenu) m_subMenu->setTitle(text);
}

void Menu::setEnabled(bool on) {
    m_enabled = on;
    m_action->setEnabled(on);
}

void Menu::setVisible(bool on) {
    m_visible = on;
    m_action->setVisible(on);
}

bool Menu::checked() const { return m_action->isChecked(); }

void Menu::setChecked(bool on) {
    m_action->setCheckable(on || m_action->isCheckable());
    m_action->setChecked(on);
}

void Menu::setShortcut(const QString& keys) { m_action->setShortcut(QKeySequence(keys)); }

void Menu::click() { fire(Event::Click); }

bool Menu::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"checked") setChecked(v.toBool());
    else if (n == u"shortcut") setShortcut(v.toString());
    else return Control::setProperty(name, v);
    return true;
}

QVariant Menu::property(const QString& name) const {
    if (name.compare(QLatin1String("checked"), Qt::CaseInsensitive) == 0) return checked();
    return Control::property(name);
}

// ---------------------------------------------------------------- Line

Line::Line(Form* form, Control* container, int tab) : Control(ControlKind::Line, form, container, tab) {
    auto* w = new PaintedWidget(parentWidget(), [this](QPainter& p, const QRect&) {
        if (m_borderStyle == 0) return;
        QPen pen(vbColorToQColor(m_borderColor), m_borderWidth, vbPenStyle(m_borderStyle));
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(m_pixelLine);
    });
    setWidget(w);
    w->lower();
}

void Line::setLine(double x1, double y1, double x2, double y2) {
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    m_geom = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    applyGeometry();
}

void Line::setX1(double v) { setLine(v, m_y1, m_x2, m_y2); }
void Line::setY1(double v) { setLine(m_x1, v, m_x2, m_y2); }
void Line::setX2(double v) { setLine(m_x1, m_y1, v, m_y2); }
void Line::setY2(double v) { setLine(m_x1, m_y1, m_x2, v); }

void Line::setBorderColor(qint64 c) {
    m_borderColor = c;
    if (widget()) widget()->update();
}

void Line::setBorderWidth(int px) {
    m_borderWidth = std::max(1, px);
    applyGeometry();
}

void Line::setBorderStyle(int style) {
    m_borderStyle = style;
    if (widget()) widget()->update();
}

void Line::applyGeometry() {
    if (!widget()) return;
    auto toPx = [this](double x, double y) {
        const QRectF r = container() ? container()->unitsToPixels(QRectF(x, y, 0, 0))
                                     : QRectF(x / TwipsPerPixel, y / TwipsPerPixel, 0, 0);
        return QPointF(std::round(r.left()), std::round(r.top()));
    };
    const QPointF a = toPx(m_x1, m_y1);
    const QPointF b = toPx(m_x2, m_y2);
    const int margin = m_borderWidth;
    const QRect box = QRectF(a, b).normalized().toAlignedRect().adjusted(-margin, -margin, margin + 1, margin + 1);
    widget()->setGeometry(box);
    m_pixelLine = QLineF(a - box.topLeft(), b - box.topLeft());
    widget()->update();
}

QLineF Line::pixelLine() const { return m_pixelLine; }

void Line::move(double, double, double, double) {}



bool Line::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"x1") setX1(v.toDouble());
    else if (n == u"y1") setY1(v.toDouble());
    else if (n == u"x2") setX2(v.toDouble());
    else if (n == u"y2") setY2(v.toDouble());
    else if (n == u"bordercolor") setBorderColor(v.toLongLong());
    else if (n == u"borderwidth") setBorderWidth(v.toInt());
    else if (n == u"borderstyle") setBorderStyle(v.toInt());
    else if (n == u"left" || n == u"top" || n == u"width" || n == u"height") return false;
    else return Control::setProperty(name, v);
    return true;
}

QVariant Line::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"x1") return m_x1;
    if (n == u"y1") return m_y1;
    if (n == u"x2") return m_x2;
    if (n == u"y2") return m_y2;
    if (n == u"bordercolor") return m_borderColor;
    if (n == u"borderwidth") return m_borderWidth;
    return Control::property(name);
}

// ---------------------------------------------------------------- Shape

Shape::Shape(Form* form, Control* container, int tab) : Control(ControlKind::Shape, form, container, tab) {
    auto* w = new PaintedWidget(parentWidget(), [this](QPainter& p, const QRect& r) { paintOn(p, r); });
    setWidget(w);
    w->lower();
}

void Shape::paintOn(QPainter& p, const QRect& full) const {
    p.setRenderHint(QPainter::Antialiasing, m_shape >= 2);
    const int bw = m_borderStyle == 0 ? 0 : m_borderWidth;
    QRect r = full.adjusted(bw / 2, bw / 2, -(bw + 1) / 2, -(bw + 1) / 2);
    if (m_shape == 1 || m_shape == 3 || m_shape == 5) {   // square kinds keep the smaller side
        const int side = std::min(r.width(), r.height());
        r = QRect(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    QPen pen = bw ? QPen(vbColorToQColor(m_borderColor), bw, vbPenStyle(m_borderStyle)) : QPen(Qt::NoPen);
    p.setPen(pen);
    if (m_backStyle == 1) p.setBrush(vbColorToQColor(m_backColor == -1 ? vbWhite : m_backColor));
    else p.setBrush(Qt::NoBrush);
    if (m_fillStyle == 0) p.setBrush(vbColorToQColor(m_fillColor));
    switch (m_shape) {
    case 2: case 3: p.drawEllipse(r); break;
    case 4: case 5: p.drawRoundedRect(r, 20, 20, Qt::RelativeSize); break;
    default: p.drawRect(r); break;
    }
}

void Shape::setShape(int s) { m_shape = s; if (widget()) widget()->update(); }
void Shape::setFillStyle(int style) { m_fillStyle = style; if (widget()) widget()->update(); }
void Shape::setFillColor(qint64 c) { m_fillColor = c; if (widget()) widget()->update(); }
void Shape::setBorderColor(qint64 c) { m_borderColor = c; if (widget()) widget()->update(); }
void Shape::setBorderWidth(int px) { m_borderWidth = std::max(1, px); if (widget()) widget()->update(); }
void Shape::setBorderStyle(int style) { m_borderStyle = style; if (widget()) widget()->update(); }
void Shape::setBackStyle(int style) { m_backStyle = style; if (widget()) widget()->update(); }

bool Shape::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"shape") setShape(v.toInt());
    else if (n == u"fillstyle") setFillStyle(v.toInt());
    else if (n == u"fillcolor") setFillColor(v.toLongLong());
    else if (n == u"bordercolor") setBorderColor(v.toLongLong());
    else if (n == u"borderwidth") setBorderWidth(v.toInt());
    else if (n == u"borderstyle") setBorderStyle(v.toInt());
    else if (n == u"backstyle") setBackStyle(v.toInt());
    else if (n == u"backcolor") { m_backColor = v.toLongLong(); if (widget()) widget()->update(); }
    else return Control::setProperty(name, v);
    return true;
}

QVariant Shape::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"shape") return m_shape;
    if (n == u"fillstyle") return m_fillStyle;
    if (n == u"fillcolor") return m_fillColor;
    if (n == u"bordercolor") return m_borderColor;
    return Control::property(name);
}

// ---------------------------------------------------------------- TabStrip

TabStrip::TabStrip(Form* form, Control* container, int tab) : Control(ControlKind::TabStrip, form, container, tab) {
    auto* w = new ResizingWidget(parentWidget(), [this] { layoutPages(); });
    m_bar = new QTabBar(w);
    m_bar->setExpanding(true);
    m_bar->setDrawBase(true);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_quiet) setTab(i);
    });
    setWidget(w);
}

int TabStrip::tabs() const { return m_bar->count(); }

void TabStrip::setTabs(int count) {
    count = std::max(0, count);
    m_quiet = true;
    while (m_bar->count() < count) {
        m_bar->addTab(QStringLiteral("Tab %1").arg(m_bar->count()));
        auto* page = new QWidget(widget());
        m_pages.append(page);
    }
    while (m_bar->count() > count) {
        m_bar->removeTab(m_bar->count() - 1);
        delete m_pages.takeLast();
    }
    if (m_current >= count) m_current = std::max(0, count - 1);
    m_bar->setCurrentIndex(m_current);
    m_quiet = false;
    layoutPages();
    showCurrentPage();
}

QString TabStrip::tabCaption(int i) const { return m_bar->tabText(i); }

void TabStrip::setTabCaption(int i, const QString& text) {
    if (i >= tabs()) setTabs(i + 1);
    m_bar->setTabText(i, text);
}

bool TabStrip::tabVisible(int i) const { return m_bar->isTabVisible(i); }
void TabStrip::setTabVisible(int i, bool on) { m_bar->setTabVisible(i, on); }
bool TabStrip::tabEnabled(int i) const { return m_bar->isTabEnabled(i); }
void TabStrip::setTabEnabled(int i, bool on) { m_bar->setTabEnabled(i, on); }

void TabStrip::setTab(int i) {
    if (i < 0 || i >= tabs() || i == m_current) return;
    const int previous = m_current;
    m_current = i;
    m_quiet = true;
    m_bar->setCurrentIndex(i);
    m_quiet = false;
    showCurrentPage();
    EventArgs a;
    a.previousTab = previous;
    fire(Event::TabClick, a);
}

void TabStrip::operatorSelect(int i) {
    if (enabled() && i >= 0 && i < tabs() && m_bar->isTabEnabled(i)) m_bar->setCurrentIndex(i);
}

QWidget* TabStrip::childArea(int page) const {
    if (page < 0 || page >= m_pages.size()) return m_pages.isEmpty() ? widget() : m_pages.first();
    return m_pages.at(page);
}

void TabStrip::layoutPages() {
    if (!widget()) return;
    const QSize s = widget()->size();
    for (QWidget* p : m_pages) p->setGeometry(0, 0, s.width(), s.height());
    m_bar->setGeometry(0, 0, s.width(), m_bar->sizeHint().height());
    m_bar->raise();
}

void TabStrip::showCurrentPage() {
    for (int i = 0; i < m_pages.size(); ++i) m_pages[i]->setVisible(i == m_current);
    m_bar->raise();
}

bool TabStrip::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"tabs") {
        setTabs(v.toInt());
    } else if (n == u"tabcaptions") {
        const QStringList caps = v.toStringList();
        if (tabs() < caps.size()) setTabs(int(caps.size()));
        for (int i = 0; i < caps.size(); ++i) m_bar->setTabText(i, caps.at(i));
    } else if (n == u"tab") {
        // The design-time current tab: no handler runs while the window is built.
        const int i = v.toInt();
        if (i >= 0 && i < tabs()) {
            m_current = i;
            m_quiet = true;
            m_bar->setCurrentIndex(i);
            m_quiet = false;
            showCurrentPage();
        }
    } else {
        return Control::setProperty(name, v);
    }
    return true;
}

QVariant TabStrip::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"tab") return m_current;
    if (n == u"tabs") return tabs();
    return Control::property(name);
}

// ---------------------------------------------------------------- ProgressBar

ProgressBar::ProgressBar(Form* form, Control* container, int tab)
    : Control(ControlKind::ProgressBar, form, container, tab) {
    m_bar = new QProgressBar(parentWidget());
    m_bar->setTextVisible(false);
    setWidget(m_bar);
    show();
}

void ProgressBar::show() {
    m_bar->setRange(int(std::lround(m_min)), int(std::lround(std::max(m_min, m_max))));
    m_bar->setValue(int(std::lround(m_value)));
}

void ProgressBar::setMin(double v) { m_min = v; m_value = std::max(m_value, v); show(); }
void ProgressBar::setMax(double v) { m_max = v; m_value = std::min(m_value, std::max(m_min, v)); show(); }

void ProgressBar::setValue(double v) {
    m_value = std::clamp(v, m_min, std::max(m_min, m_max));
    show();
}

bool ProgressBar::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"min") setMin(v.toDouble());
    else if (n == u"max") setMax(v.toDouble());
    else if (n == u"value") setValue(v.toDouble());
    else return Control::setProperty(name, v);
    return true;
}

QVariant ProgressBar::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"min") return m_min;
    if (n == u"max") return m_max;
    if (n == u"value") return m_value;
    return Control::property(name);
}

// ---------------------------------------------------------------- RichText

RichText::RichText(Form* form, Control* container, int tab) : Control(ControlKind::RichText, form, container, tab) {
    m_edit = new QTextEdit(parentWidget());
    m_edit->setAcceptRichText(true);
    connect(m_edit, &QTextEdit::textChanged, this, [this] {
        const QString t = m_edit->toPlainText();
        if (t == m_lastText) return;
        m_lastText = t;
        fire(Event::Change);
    });
    setWidget(m_edit);
}

QString RichText::text() const { return m_edit->toPlainText(); }
void RichText::setText(const QString& text) { m_edit->setPlainText(toWidgetLines(text)); }
QString RichText::html() const { return m_edit->toHtml(); }
void RichText::setHtml(const QString& html) { m_edit->setHtml(html); }
int RichText::selStart() const { return m_edit->textCursor().selectionStart(); }

int RichText::selLength() const {
    const QTextCursor c = m_edit->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

QString RichText::selText() const { return m_edit->textCursor().selectedText(); }

void RichText::setSelStart(int start) {
    QTextCursor c = m_edit->textCursor();
    c.setPosition(std::clamp(start, 0, int(m_edit->document()->characterCount()) - 1));
    m_edit->setTextCursor(c);
}

void RichText::setSelLength(int length) {
    QTextCursor c = m_edit->textCursor();
    const int start = c.selectionStart();
    const int end = std::clamp(start + length, start, int(m_edit->document()->characterCount()) - 1);
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(c);
}

void RichText::setSelText(const QString& text) { m_edit->textCursor().insertText(text); }
bool RichText::locked() const { return m_edit->isReadOnly(); }
void RichText::setLocked(bool on) { m_edit->setReadOnly(on); }

bool RichText::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"text") setText(v.toString());
    else if (n == u"locked") setLocked(v.toBool());
    else return Control::setProperty(name, v);
    return true;
}

QVariant RichText::property(const QString& name) const {
    if (name.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0) return text();
    return Control::property(name);
}

// ---------------------------------------------------------------- Toolbar

Toolbar::Toolbar(Form* form, Control* container, int tab) : Control(ControlKind::Toolbar, form, container, tab) {
    m_bar = new QToolBar(parentWidget());
    m_bar->setMovable(false);
    setWidget(m_bar);
}

void Toolbar::addButton(const QString& key, const QString& toolTip, const QImage& image) {
    QAction* a = m_bar->addAction(QIcon(QPixmap::fromImage(image)), toolTip);
    a->setObjectName(key);
    a->setToolTip(toolTip);
    connect(a, &QAction::triggered, this, [this, key] {
        EventArgs args;
        args.key = key;
        fire(Event::ButtonClick, args);
    });
}

void Toolbar::addSeparator() { m_bar->addSeparator(); }

QAction* Toolbar::action(const QString& key) const {
    for (QAction* a : m_bar->actions())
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

bool Toolbar::buttonEnabled(const QString& key) const {
    QAction* a = action(key);
    return a && a->isEnabled();
}

void Toolbar::setButtonVisible(const QString& key, bool on) {
    if (QAction* a = action(key)) a->setVisible(on);
}

QStringList Toolbar::buttonKeys() const {
    QStringList keys;
    for (QAction* a : m_bar->actions())
        if (!a->isSeparator()) keys << a->objectName();
    return keys;
}

void Toolbar::operatorClick(const QString& key) {
    QAction* a = action(key);
    if (a && a->isEnabled() && a->isVisible() && enabled()) a->trigger();
}

// ---------------------------------------------------------------- StatusBar

StatusBar::StatusBar(Form* form, Control* container, int tab) : Control(ControlKind::StatusBar, form, container, tab) {
    m_bar = new QStatusBar(parentWidget());
    m_bar->setSizeGripEnabled(false);
    setWidget(m_bar);
}

void StatusBar::setPanels(int count) {
    while (m_panels.size() < count) {
        auto* l = new QLabel(m_bar);
        m_bar->addPermanentWidget(l, 1);
        m_panels.append(l);
    }
    while (m_panels.size() > count) delete m_panels.takeLast();
}

QString StatusBar::panelText(int i) const { return i >= 0 && i < m_panels.size() ? m_panels.at(i)->text() : QString(); }

void StatusBar::setPanelText(int i, const QString& text) {
    if (i >= 0 && i < m_panels.size()) m_panels.at(i)->setText(text);
}

}  // namespace tarvo::forms
