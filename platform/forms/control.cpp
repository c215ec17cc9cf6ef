/*
 * Keeps a control's state (place, colours, font, flags) in the control itself and copies it to a
 * Qt widget whenever there is one. Input runs the other way: setWidget hangs an event filter on
 * the widget, the filter turns Qt mouse, key and focus events into EventArgs in the control's
 * units, and fire passes them to the form's dispatch. Handlers get those arguments by reference,
 * so a changed key code travels back to the filter, which then drops or replaces the key. Geometry
 * is held in container units and turned into pixels only in applyGeometry. setWidget takes over
 * the widget's font and shows it, so font and visibility are set after it.
 */
#include "platform/forms/control.h"

#include "platform/forms/form.h"
#include "platform/forms/units.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>

namespace tarvo::forms {

QString kindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label: return QStringLiteral("Label");
        case ControlKind::TextBox: return QStringLiteral("TextBox");
        case ControlKind::CommandButton: return QStringLiteral("CommandButton");
        case ControlKind::OptionButton: return QStringLiteral("OptionButton");
        case ControlKind::CheckBox: return QStringLiteral("CheckBox");
        case ControlKind::ComboBox: return QStringLiteral("ComboBox");
        case ControlKind::ListBox: return QStringLiteral("ListBox");
        case ControlKind::Frame: return QStringLiteral("Frame");
        case ControlKind::PictureBox: return QStringLiteral("PictureBox");
        case ControlKind::Image: return QStringLiteral("Image");
        case ControlKind::Timer: return QStringLiteral("Timer");
        case ControlKind::Menu: return QStringLiteral("Menu");
        case ControlKind::Line: return QStringLiteral("Line");
        case ControlKind::Shape: return QStringLiteral("Shape");
        case ControlKind::TabStrip: return QStringLiteral("TabStrip");
        case ControlKind::Grid: return QStringLiteral("Grid");
        case ControlKind::ProgressBar: return QStringLiteral("ProgressBar");
        case ControlKind::RichText: return QStringLiteral("RichText");
        case ControlKind::Toolbar: return QStringLiteral("Toolbar");
        case ControlKind::StatusBar: return QStringLiteral("StatusBar");
    }
    // Reached only by a value that is none of the listed kinds. With no default label, compilers
    // that check enum switches can point out a kind added without a name.
    return {};
}

namespace {

// Turns the widget's mouse, key and focus events into the control's events.
// Focus: the window decides whether a focus change is a GotFocus or LostFocus
// (only moves between the controls of one window are). Keys: with KeyPreview
// the window sees them first; key codes and shift states are the VB numbers.
class EventBridge : public QObject {
public:
    // The control is also the QObject parent, so the filter is destroyed with it and control_
    // needs no null check.
    explicit EventBridge(Control* c) : QObject(c), control_(c) {}
    // Returning true keeps the event from the widget. Only the key paths can do that; mouse and
    // focus events are reported and then still reach the widget.
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Noted on each event because one filter serves both a scroll area and its viewport. The
        // mouse mapping and the resent key need the widget the event really came to.
        watched_ = qobject_cast<QWidget*>(watched);
        switch (e->type()) {
            case QEvent::MouseButtonPress: return mouse(Event::MouseDown, static_cast<QMouseEvent*>(e));
            case QEvent::MouseButtonRelease: {
                auto* me = static_cast<QMouseEvent*>(e);
                // MouseUp is fired before Click. Click also needs the left button and a release
                // inside the widget, so pressing, dragging off and letting go gives MouseUp alone.
                mouse(Event::MouseUp, me);
                if (clicksOnRelease() && me->button() == Qt::LeftButton && watched_ &&
                    watched_->rect().contains(me->position().toPoint()))
                    control_->fire(Event::Click);
                return false;
            }
            case QEvent::MouseMove: return mouse(Event::MouseMove, static_cast<QMouseEvent*>(e));
            // Qt sends the double-click event in place of the second press, so a double click
            // brings no second MouseDown.
            case QEvent::MouseButtonDblClick: control_->fire(Event::DblClick); return false;
            case QEvent::FocusIn:
                if (Form* f = control_->form()) f->controlFocusIn(control_, static_cast<QFocusEvent*>(e)->reason());
                return false;
            case QEvent::FocusOut:
                if (Form* f = control_->form()) f->controlFocusOut(control_, static_cast<QFocusEvent*>(e)->reason());
                return false;
            case QEvent::KeyPress: return keyDown(static_cast<QKeyEvent*>(e));
            case QEvent::KeyRelease: return keyUp(static_cast<QKeyEvent*>(e));
            default: return false;
        }
    }

private:
    // The kinds whose Click is made here from the mouse release. For the others this filter fires
    // no Click at all, so a kind that reports its own clicks must stay off the list or it would
    // report them twice.
    bool clicksOnRelease() const {
        switch (control_->kind()) {
            case ControlKind::Label:
            case ControlKind::Image:
            case ControlKind::PictureBox:
            case ControlKind::Frame:
            case ControlKind::Shape:
            case ControlKind::Grid: return true;
            default: return false;
        }
    }
    bool mouse(Event ev, QMouseEvent* me) {
        EventArgs a;
        // During a move Qt's button() is empty, so the held buttons are used instead. The mask 7
        // keeps left (1), right (2) and middle (4); left and right held together give 3. A press
        // or release carries the one button that changed.
        a.button = ev == Event::MouseMove ? vbButton(Qt::MouseButton(int(me->buttons() & 7))) : vbButton(me->button());
        a.shift = vbShift(me->modifiers());
        QPointF p = me->position();
        // Must come before the mapping below: the grid is given the position as the watched widget
        // saw it, not the control's own.
        if (auto* grid = qobject_cast<Grid*>(control_)) grid->trackMouse(p.toPoint());
        // A scroll area's mouse comes through its viewport: make it the control's own position.
        if (watched_ && control_->widget() && watched_ != control_->widget())
            p = watched_->mapTo(control_->widget(), p.toPoint());
        // A canvas reports the mouse in its current user scale, so the same pixel gives other
        // numbers after Scale; the other controls report twips.
        if (auto* canvas = qobject_cast<Canvas*>(control_)) {
            const QPointF u = canvas->fromPixel(p.x(), p.y());
            a.x = u.x();
            a.y = u.y();
        } else {
            a.x = pixelsToTwips(p.x());
            a.y = pixelsToTwips(p.y());
        }
        control_->fire(ev, a);
        return false;
    }
    // The key goes to the window first (KeyPreview), then to the control. A handler that
    // sets the code to 0 swallows the key.
    bool keyEvent(Event ev, EventArgs& a) {
        Form* f = control_->form();
        // The code as it was before any handler ran. A key that starts out as 0 has no code a
        // handler could clear, so it must not count as swallowed.
        const int given = ev == Event::KeyPress ? a.keyAscii : a.keyCode;
        auto code = [&] { return ev == Event::KeyPress ? a.keyAscii : a.keyCode; };
        // Both handlers work on the same arguments. If the window turns code 13 into 0, the
        // control's handler is not run; if it turns 13 into 32, the control sees 32.
        if (f && f->keyPreview()) f->fireWindowKey(ev, a);
        if (given != 0 && code() == 0) return true;
        control_->fire(ev, a);
        return given != 0 && code() == 0;
    }
    bool keyDown(QKeyEvent* ke) {
        // The replacement key sent further down comes through this filter again. Letting it pass
        // here keeps it from firing KeyDown and KeyPress a second time.
        if (resending_) return false;
        // Tab and Shift+Tab move the focus; the controls never see them.
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) return false;
        EventArgs down;
        down.keyCode = vbKeyCode(*ke);
        down.shift = vbShift(ke->modifiers());
        // A key swallowed in KeyDown ends here, so no KeyPress follows and the widget does not see
        // it.
        if (keyEvent(Event::KeyDown, down)) return true;
        const QString t = ke->text();
        // Arrows, function keys and others without exactly one character stop after KeyDown and go
        // on to the widget.
        if (t.size() != 1) return false;
        EventArgs press;
        press.keyAscii = t.at(0).unicode();
        press.shift = down.shift;
        const int typed = press.keyAscii;
        if (keyEvent(Event::KeyPress, press)) return true;
        // An unchanged character needs no help: the original event goes on and the widget types
        // it.
        if (press.keyAscii == typed || !watched_) return false;
        // The handler typed another character in place of the key.
        QKeyEvent other(QEvent::KeyPress, ke->key(), ke->modifiers(), QString(QChar(press.keyAscii)));
        // sendEvent returns only after the widget has handled the key, so the flag covers just
        // that call. Typing "a" (97) with a handler that sets 65 sends an "A" here, and the true
        // below drops the original "a".
        resending_ = true;
        QCoreApplication::sendEvent(watched_, &other);
        resending_ = false;
        return true;
    }
    // Releases skip the same keys as presses do, so a handler never gets a KeyUp for Tab or for a
    // resent key.
    bool keyUp(QKeyEvent* ke) {
        if (resending_ || ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) return false;
        EventArgs a;
        a.keyCode = vbKeyCode(*ke);
        a.shift = vbShift(ke->modifiers());
        return keyEvent(Event::KeyUp, a);
    }
    Control* control_;
    QWidget* watched_ = nullptr;
    bool resending_ = false;
};

}  // namespace

// The form, not the container, is the QObject parent: deleting a container control does not delete
// the controls placed in it, though their widgets go with its widget.
Control::Control(ControlKind kind, Form* form, Control* container, int tab)
    : QObject(form), kind_(kind), form_(form), container_(container), tab_(tab) {}

Control::~Control() {
    // widget_ is a QPointer and turns null when Qt has already deleted the widget along with its
    // parent, so nothing is deleted twice.
    if (widget_) delete widget_.data();
}

// Index 0 is an array member too: it gives "name(0)", while -1 gives the plain name.
QString Control::displayName() const { return index_ >= 0 ? QStringLiteral("%1(%2)").arg(name_).arg(index_) : name_; }

QWidget* Control::parentWidget() const {
    // The container chooses the parent widget, and tab_ tells a container with pages which page is
    // meant.
    if (container_) return container_->childArea(tab_);
    return form_ ? form_->clientArea() : nullptr;
}

void Control::setWidget(QWidget* widget) {
    widget_ = widget;
    if (!widget) return;
    // setParent also hides the widget, one reason for the show() at the end.
    if (widget->parentWidget() != parentWidget()) widget->setParent(parentWidget());
    auto* bridge = new EventBridge(this);
    widget->installEventFilter(bridge);
    // A scroll area gets its mouse events through the viewport and its keys through itself, so
    // both are watched.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) area->viewport()->installEventFilter(bridge);
    // The font setters change one attribute of font_ and put the whole font back, so it has to
    // start as the widget's real font.
    font_ = widget->font();
    widget->show();
}

void Control::setEnabled(bool on) {
    // This is the control's own flag. The widget may still be greyed because a parent is disabled,
    // which enabled() does not show.
    enabled_ = on;
    if (widget_) widget_->setEnabled(on);
}

void Control::setVisible(bool on) {
    visible_ = on;
    if (widget_) widget_->setVisible(on);
}

// The single-value setters go through the four-value move, which is virtual, so a subclass that
// overrides it sees these changes too.
void Control::setLeft(double v) { move(v, top(), width(), height()); }
void Control::setTop(double v) { move(left(), v, width(), height()); }
void Control::setWidth(double v) { move(left(), top(), v, height()); }
void Control::setHeight(double v) { move(left(), top(), width(), v); }
void Control::move(double l, double t) { move(l, t, width(), height()); }

void Control::move(double l, double t, double w, double h) {
    // Kept as given, unrounded and unclamped, so left() and the rest answer what was set even
    // where the pixels differ. Without a widget the values simply wait for a later applyGeometry,
    // which setWidget does not call.
    geom_ = QRectF(l, t, w, h);
    applyGeometry();
}

void Control::applyGeometry() {
    if (!widget_) return;
    const QRectF px = container_ ? container_->unitsToPixels(geom_)
                                 : QRectF(geom_.left() / TwipsPerPixel, geom_.top() / TwipsPerPixel,
                                          geom_.width() / TwipsPerPixel, geom_.height() / TwipsPerPixel);
    // A scale whose y grows upward can give a negative height. Top 10 with height -4 becomes top 6
    // with height 4, the same area in the form setGeometry needs.
    const QRectF n = px.normalized();
    // pinned as the canvas pins its drawing: a control placed by a wild scale stays off the window
    const int x = clampedPixel(n.left());
    const int y = clampedPixel(n.top());
    const int w = std::max(0, clampedPixel(n.width()));
    const int h = std::max(0, clampedPixel(n.height()));
    widget_->setGeometry(x, y, w, h);
}

QWidget* Control::childArea(int) const { return widget_; }

// Must stay the inverse of pixelsToUnits; a container with its own scale overrides both.
QRectF Control::unitsToPixels(const QRectF& u) const {
    return QRectF(u.left() / TwipsPerPixel, u.top() / TwipsPerPixel, u.width() / TwipsPerPixel,
                  u.height() / TwipsPerPixel);
}

QPointF Control::pixelsToUnits(const QPointF& p) const { return QPointF(pixelsToTwips(p.x()), pixelsToTwips(p.y())); }

void Control::placeChildren() {
    if (!form_) return;
    // The form's list holds controls of different containers, so the direct children are picked
    // out by container(). Deeper levels are not visited from here.
    for (Control* c : form_->controls())
        if (c->container() == this) c->applyGeometry();
}

void Control::setCaption(const QString& text) { caption_ = text; }

void Control::setForeColor(qint64 vbColor) {
    foreColor_ = vbColor;
    applyColors();
}

void Control::setBackColor(qint64 vbColor) {
    backColor_ = vbColor;
    applyColors();
}

void Control::setReadOut(bool on) {
    readOut_ = on;
    applyColors();
}

void Control::applyColors() {
    if (!widget_) return;
    QPalette pal = widget_->palette();
    // -1 means no colour was chosen and leaves the palette's entry alone. Several roles are set
    // because widget types differ in the role they draw their text with.
    if (foreColor_ != -1) {
        const QColor fc = vbColorToQColor(foreColor_);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(role, fc);
    }
    if (backColor_ != -1) {
        const QColor bc = vbColorToQColor(backColor_);
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) pal.setColor(role, bc);
        // Without this, widgets that do not paint their own background, such as labels, would not
        // show the colour.
        widget_->setAutoFillBackground(true);
    }
    // Comes after both colour blocks because it copies the finished active colours into the
    // disabled group. It also covers default colours, which would otherwise turn grey.
    if (readOut_) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Window, QPalette::Base,
                          QPalette::Button})
            pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    }
    widget_->setPalette(pal);
}

QString Control::fontName() const { return font_.family(); }
// Qt answers -1 here when the font's size was given in pixels.
double Control::fontSize() const { return font_.pointSizeF(); }
bool Control::fontBold() const { return font_.bold(); }
bool Control::fontItalic() const { return font_.italic(); }

// The other font setters end here, so an override of this one method catches them all.
void Control::setFont(const QFont& font) {
    font_ = font;
    if (widget_) widget_->setFont(font);
}

void Control::setFontName(const QString& name) {
    QFont f = font_;
    // One name becomes a list of families that Qt tries in order; fontName() then answers the
    // first of them, which need not be the name passed in.
    f.setFamilies(fontFamiliesFor(name));
    setFont(f);
}

void Control::setFontSize(double points) {
    // Written as a negation so that NaN is turned away as well as zero and negative sizes; the old
    // font stays.
    if (!(points > 0)) return;
    QFont f = font_;
    f.setPointSizeF(points);
    setFont(f);
}

void Control::setFontBold(bool on) {
    QFont f = font_;
    f.setBold(on);
    setFont(f);
}

void Control::setFontItalic(bool on) {
    QFont f = font_;
    f.setItalic(on);
    setFont(f);
}

void Control::setFontUnderline(bool on) {
    QFont f = font_;
    f.setUnderline(on);
    setFont(f);
}

QString Control::toolTipText() const { return widget_ ? widget_->toolTip() : QString(); }

void Control::setToolTipText(const QString& text) {
    // The text lives only in the widget: without one it is dropped, and toolTipText() answers an
    // empty string.
    if (widget_) widget_->setToolTip(text);
}

void Control::setFocus() {
    // The reason given here comes back through the filter's FocusIn, which hands it to the form.
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void Control::fire(Event event) {
    // These arguments are local, so whatever a handler changes in them is lost. Callers that need
    // the answer use the overload below.
    EventArgs args;
    fire(event, args);
}

void Control::fire(Event event, EventArgs& args) {
    // Lets one handler shared by a control array tell which member fired.
    args.index = index_;
    if (form_) form_->dispatch(this, event, args);
}

bool Control::setProperty(const QString& name, const QVariant& v) {
    // Names match in any case. True means the name is known, not that the value was taken: text
    // that is no number sets "left" to 0, and a "fontsize" of 0 is ignored, yet both answer true.
    const QString n = name.toLower();
    if (n == u"enabled")
        setEnabled(v.toBool());
    else if (n == u"visible")
        setVisible(v.toBool());
    else if (n == u"left")
        setLeft(v.toDouble());
    else if (n == u"top")
        setTop(v.toDouble());
    else if (n == u"width")
        setWidth(v.toDouble());
    else if (n == u"height")
        setHeight(v.toDouble());
    else if (n == u"caption")
        setCaption(v.toString());
    else if (n == u"forecolor")
        setForeColor(v.toLongLong());
    else if (n == u"backcolor")
        setBackColor(v.toLongLong());
    else if (n == u"fontname")
        setFontName(v.toString());
    else if (n == u"fontsize")
        setFontSize(v.toDouble());
    else if (n == u"fontbold")
        setFontBold(v.toBool());
    else if (n == u"fontitalic")
        setFontItalic(v.toBool());
    else if (n == u"fontunderline")
        setFontUnderline(v.toBool());
    else if (n == u"tag")
        setTag(v.toString());
    else if (n == u"tooltiptext")
        setToolTipText(v.toString());
    else
        return false;
    return true;
}

QVariant Control::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"enabled") return enabled();
    if (n == u"visible") return visible();
    if (n == u"left") return left();
    if (n == u"top") return top();
    if (n == u"width") return width();
    if (n == u"height") return height();
    if (n == u"caption") return caption();
    if (n == u"forecolor") return foreColor();
    if (n == u"backcolor") return backColor();
    if (n == u"fontname") return fontName();
    if (n == u"fontsize") return fontSize();
    if (n == u"fontbold") return fontBold();
    if (n == u"tag") return tag();
    if (n == u"tooltiptext") return toolTipText();
    if (n == u"name") return this->name();
    if (n == u"index") return index();
    // An unknown name gives an invalid QVariant, which a caller can tell from a real empty or zero
    // value with isValid().
    return {};
}

}  // namespace tarvo::forms
