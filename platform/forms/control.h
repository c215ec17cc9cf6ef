#pragma once
// The base of every control of a window built from a control table.
// Geometry is in the units of the control's container: twips on a window, a
// frame or a tab strip; the user scale on a picture box (Canvas).

#include "platform/forms/keys.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

namespace tarvo {
class Form;
}

namespace tarvo::forms {

enum class ControlKind {
    Label,
    TextBox,
    CommandButton,
    OptionButton,
    CheckBox,
    ComboBox,
    ListBox,
    Frame,
    PictureBox /* Canvas */,
    Image,
    Timer,
    Menu,
    Line,
    Shape,
    TabStrip,
    Grid,
    ProgressBar,
    RichText,
    Toolbar,
    StatusBar
};
QString kindName(ControlKind kind);

// The events a window's handlers can be attached to.
enum class Event {
    Click,
    DblClick,
    Change,
    Timer,
    GotFocus,
    LostFocus,
    MouseDown,
    MouseUp,
    MouseMove,
    KeyDown,
    KeyPress,
    KeyUp,
    TabClick /* tab strip: previousTab */,
    ButtonClick /* toolbar: key */,
    RowColChange,
    EnterCell,  // grid: the current cell becomes this one
    LeaveCell,  // grid: the current cell is about to change
    SelChange,  // grid: the selected range changed
    Scroll,
    Validate
};

// What an event hands to its handler. Handlers may change keyAscii/keyCode
// (0 swallows the key; another character is typed in its place) and cancel (Validate).
struct EventArgs {
    int index = -1;       // control-array index, -1 for a single control
    int button = 0;       // mouse: vbLeftButton, vbRightButton, vbMiddleButton
    int shift = 0;        // vbShiftMask | vbCtrlMask | vbAltMask
    double x = 0, y = 0;  // mouse position in the control's own units
    int keyAscii = 0;     // KeyPress: the character code (13 Enter, 27 Escape, 32 space ...)
    int keyCode = 0;      // KeyDown, KeyUp: the key code (vbKeyReturn, vbKeyLeft, vbKeyF6 ...)
    int previousTab = -1;
    QString key;  // toolbar button key
    bool cancel = false;
};


class Control : public QObject {
    Q_OBJECT
public:
    ~Control() override;

    ControlKind kind() const { return kind_; }
    QString name() const { return name_; }
    int index() const { return index_; }                     // -1 when not an array member
    QString displayName() const;                             // "name" or "name(index)"
    const QString& lowerName() const { return lowerName_; }  // the name as the window's tables key it
    Form* form() const { return form_; }
    Control* container() const { return container_; }  // nullptr: the window itself
    int tabPage() const { return tab_; }               // page of a tab-strip container, else -1
    QWidget* widget() const { return widget_; }        // nullptr for timers and menus

    // VB's own flags: a control keeps Visible true while its window is hidden.
    virtual bool enabled() const { return enabled_; }
    virtual void setEnabled(bool on);
    virtual bool visible() const { return visible_; }
    virtual void setVisible(bool on);

    // Position and size in the container's units.
    double left() const { return geom_.left(); }
    double top() const { return geom_.top(); }
    double width() const { return geom_.width(); }
    double height() const { return geom_.height(); }
    void setLeft(double v);
    void setTop(double v);
    void setWidth(double v);
    void setHeight(double v);
    virtual void move(double left, double top, double width, double height);
    void move(double left, double top);
    QRectF geometryUnits() const { return geom_; }

    virtual QString caption() const { return caption_; }
    virtual void setCaption(const QString& text);

    qint64 foreColor() const { return foreColor_; }
    qint64 backColor() const { return backColor_; }
    virtual void setForeColor(qint64 vbColor);
    virtual void setBackColor(qint64 vbColor);
    // A read-out (a level, a reading, a status line) keeps its colours while it, or its frame, is
    // disabled: the look of a read-only value, not of a greyed control.
    bool readOut() const { return readOut_; }
    void setReadOut(bool on);

    QString fontName() const;
    double fontSize() const;
    bool fontBold() const;
    bool fontItalic() const;
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setFontBold(bool on);
    void setFontItalic(bool on);
    void setFontUnderline(bool on);
    virtual QFont font() const { return font_; }
    virtual void setFont(const QFont& font);

    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    QString toolTipText() const;
    void setToolTipText(const QString& text);
    void setFocus();

    // Generic access by VB property name ("Enabled", "Caption", "Left", ...),
    // as the control tables give initial states. Unknown names answer false.
    virtual bool setProperty(const QString& name, const QVariant& value);
    virtual QVariant property(const QString& name) const;

    // Runs the handler the window attached for this event (if any).
    void fire(Event event);
    void fire(Event event, EventArgs& args);

    // Container support: children are placed in this control's units.
    virtual bool isContainer() const { return false; }
    virtual QWidget* childArea(int tabPage) const;
    virtual QRectF unitsToPixels(const QRectF& units) const;  // twips by default
    virtual QPointF pixelsToUnits(const QPointF& pixels) const;
    void placeChildren();  // after a scale or size change

    // Re-applies the geometry to the widget (after the container changed).
    virtual void applyGeometry();

protected:
    Control(ControlKind kind, Form* form, Control* container, int tab);
    void setWidget(QWidget* widget);  // takes over the widget made by the subclass
    QWidget* parentWidget() const;    // where this control's widget lives
    QRectF geom_;
    QString caption_;
    qint64 foreColor_ = -1;  // -1: the widget's default
    qint64 backColor_ = -1;
    QFont font_;
    bool enabled_ = true;
    bool visible_ = true;
    bool readOut_ = false;

private:
    friend class tarvo::Form;
    void applyColors();
    ControlKind kind_;
    QString name_;
    QString lowerName_;
    int index_ = -1;
    Form* form_;
    Control* container_;
    int tab_;
    QPointer<QWidget> widget_;
    QString tag_;
};

}  // namespace tarvo::forms
