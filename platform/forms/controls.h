#pragma once
// The controls of a window, with VB's event rules:
// - a text box's or label's Change runs synchronously when its text really
//   changes, from code or from the operator (the same text again: no Change);
// - setting an option's or a check box's value from code runs no Click; an
//   operator's click on an option runs Click even when it is already chosen;
// - a tab strip's tab change runs its TabClick handler from code too;
// - a list's or combo box's Click runs when its ListIndex changes, from code or
//   from the operator;
// - a Timer restarts its countdown when enabled or given a new interval; its
//   ticks never queue up; Interval 0 is off.
// operator...() members act as the operator would (the tests use them).

#include "platform/forms/control.h"

#include <QImage>
#include <QStringList>

class QAction;
class QPainter;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTabBar;
class QTextEdit;
class QToolBar;
class QStatusBar;

namespace tarvo::forms {

class TextBox : public Control {
    Q_OBJECT
public:
    TextBox(Form* form, Control* container, int tab, bool multiLine);
    QString text() const { return text_; }
    void setText(const QString& text);  // Change when the text differs
    bool multiLine() const { return multiLine_; }
    bool locked() const { return locked_; }
    void setLocked(bool on);
    int maxLength() const { return maxLength_; }
    void setMaxLength(int n);
    int alignment() const { return alignment_; }  // 0 left, 1 right, 2 centre
    void setAlignment(int a);
    void setPasswordChar(const QString& c);
    int selStart() const;
    int selLength() const;
    QString selText() const;
    void setSelStart(int start);
    void setSelLength(int length);
    void setSelText(const QString& text);
    void selectAll();                        // SelStart 0, SelLength all, focus
    void operatorType(const QString& text);  // the operator replaces the text
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;

private:
    void onWidgetEdited(const QString& text);
    void showText();
    bool multiLine_;
    bool locked_ = false;
    int maxLength_ = 0;
    int alignment_ = 0;
    QString text_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
    bool showing_ = false;
};

class Label : public Control {
    Q_OBJECT
public:
    Label(Form* form, Control* container, int tab);
    void setCaption(const QString& text) override;  // Change when the text differs
    int alignment() const { return alignment_; }    // 0 left, 1 right, 2 centre
    void setAlignment(int a);
    void setWordWrap(bool on);
    void setAutoSize(bool on);
    void setBorderStyle(int style);  // 0 none, 1 fixed single
    void setBackStyle(int style);    // 0 transparent, 1 opaque
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;

private:
    QLabel* label_;
    int alignment_ = 0;
    bool autoSize_ = false;
};

class CommandButton : public Control {
    Q_OBJECT
public:
    CommandButton(Form* form, Control* container, int tab);
    void setCaption(const QString& text) override;
    void click();          // from code (VB Value = True): runs Click
    void operatorClick();  // only when enabled and visible
    void setPicture(const QImage& image);
    bool setProperty(const QString& name, const QVariant& value) override;
};

class OptionButton : public Control {
    Q_OBJECT
public:
    OptionButton(Form* form, Control* container, int tab);
    void setCaption(const QString& text) override;
    bool value() const;
    void setValue(bool on);  // from code: no Click; choosing one clears its siblings
    void operatorClick();    // chooses it and runs Click, also when already chosen
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;
};

class CheckBox : public Control {
    Q_OBJECT
public:
    CheckBox(Form* form, Control* container, int tab);
    void setCaption(const QString& text) override;
    int value() const;     // 0 unchecked, 1 checked, 2 greyed
    void setValue(int v);  // from code: no Click
    void operatorClick();  // toggles 0/1 and runs Click
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;
};

// Shared by ComboBox and ListBox: the item list with ListIndex and ItemData.
class ListControl : public Control {
    Q_OBJECT
public:
    virtual void addItem(const QString& text, int at = -1) = 0;
    virtual void removeItem(int at) = 0;
    virtual void clear() = 0;
    virtual int listCount() const = 0;
    virtual QString list(int i) const = 0;  // "" outside the list
    virtual void setList(int i, const QString& text) = 0;
    virtual int listIndex() const = 0;     // -1: nothing chosen
    virtual void setListIndex(int i) = 0;  // Click when it changes
    // Sets the chosen row from code without running Click (for the places whose code
    // must not set off the list's own handling).
    void selectWithoutClick(int i);
    void operatorSelect(int i);  // the operator picks row i
    qint64 itemData(int i) const;
    void setItemData(int i, qint64 value);
    void setList(const QStringList& items);
    QStringList items() const;
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;

protected:
    using Control::Control;
    void itemInserted(int at);
    void itemRemoved(int at);
    void clickIfWanted();  // Click after a change of ListIndex, unless chosen without it
    QList<qint64> itemData_;
    bool withoutClick_ = false;
};

class ComboBox : public ListControl {
    Q_OBJECT
public:
    // style 0: drop-down with an editable text, 2: drop-down list.
    ComboBox(Form* form, Control* container, int tab, int style);
    int style() const { return style_; }
    QString text() const;
    void setText(const QString& text);  // editable style: Change when it differs
    void addItem(const QString& text, int at = -1) override;
    void removeItem(int at) override;
    void clear() override;
    int listCount() const override;
    QString list(int i) const override;
    void setList(int i, const QString& text) override;
    using ListControl::setList;
    int listIndex() const override;
    void setListIndex(int i) override;
    QComboBox* comboBox() const { return combo_; }
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;

private:
    QComboBox* combo_;
    int style_;
    int lastIndex_ = -1;
    QString lastText_;
    bool quiet_ = false;
};

class ListBox : public ListControl {
    Q_OBJECT
public:
    ListBox(Form* form, Control* container, int tab, bool multiSelect);
    QString text() const;  // text of the chosen row
    bool selected(int i) const;
    void setSelected(int i, bool on);
    void addItem(const QString& text, int at = -1) override;
    void removeItem(int at) override;
    void clear() override;
    int listCount() const override;
    QString list(int i) const override;
    void setList(int i, const QString& text) override;
    using ListControl::setList;
    int listIndex() const override;
    void setListIndex(int i) override;
    QListWidget* listWidget() const { return list_; }
    bool setProperty(const QString& name, const QVariant& value) override;

private:
    QListWidget* list_;
    int lastIndex_ = -1;
    bool quiet_ = false;
};

// A frame (group box): a container in twips with a caption.
class Frame : public Control {
    Q_OBJECT
public:
    Frame(Form* form, Control* container, int tab);
    void setCaption(const QString& text) override;
    void setBorderStyle(int style);  // 0 none, 1 fixed single
    bool isContainer() const override { return true; }
    QWidget* childArea(int tabPage) const override;
    bool setProperty(const QString& name, const QVariant& value) override;
};

// An image control: shows a picture, optionally stretched to its size.
class Image : public Control {
    Q_OBJECT
public:
    Image(Form* form, Control* container, int tab);
    bool loadPicture(const QString& path);  // false (picture unchanged) when unreadable
    void setPicture(const QImage& image);
    QImage picture() const { return image_; }
    void setStretch(bool on);
    bool setProperty(const QString& name, const QVariant& value) override;

private:
    void showPicture();
    QLabel* label_;
    QImage image_;
    bool stretch_ = false;
};

class Timer : public Control {
    Q_OBJECT
public:
    Timer(Form* form);
    ~Timer() override;
    void setEnabled(bool on) override;  // enabling restarts the countdown
    int interval() const { return interval_; }
    void setInterval(int ms);  // a new interval restarts the countdown; 0 = off
    bool armed() const { return enabled_ && interval_ > 0; }
    // While held the timer does not tick (holds count); a tick that fell due meanwhile comes once it is
    // released, as one tick.
    void hold(bool on);
    bool held() const { return holds_ > 0; }
    qint64 dueAtMs() const { return dueAt_; }
    bool running() const { return running_; }
    void tick();  // one tick now (the scheduler calls it)
    void shiftDueAt(qint64 delta) { dueAt_ += delta; }
    quint64 firedInPass() const { return firedInPass_; }
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;

private:
    void restartCountdown();
    int interval_ = 0;
    int holds_ = 0;
    qint64 dueAt_ = 0;
    quint64 firedInPass_ = 0;
    bool running_ = false;
};

// A menu item. Items whose caption is "-" are separators. A top-level item
// with sub-items is a menu of the window's menu bar; a hidden top-level menu
// serves as a pop-up menu (Form::popupMenu).
class Menu : public Control {
    Q_OBJECT
public:
    Menu(Form* form, Menu* parentMenu);
    ~Menu() override;
    void setCaption(const QString& text) override;
    void setEnabled(bool on) override;
    void setVisible(bool on) override;
    bool checked() const;
    void setChecked(bool on);
    void setShortcut(const QString& keys);  // "Ctrl+O", "F3"
    void click();                           // runs Click as the operator's choice would
    QAction* action() const { return action_; }
    QMenu* subMenu();  // made on demand when an item is added below
    Menu* parentMenu() const { return parentMenu_; }
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;

private:
    QAction* action_;
    QMenu* subMenu_ = nullptr;
    Menu* parentMenu_;
};

// A line control, drawn over its container between (X1,Y1) and (X2,Y2) in the
// container's units.
class Line : public Control {
    Q_OBJECT
public:
    Line(Form* form, Control* container, int tab);
    double x1() const { return x1_; }
    double y1() const { return y1_; }
    double x2() const { return x2_; }
    double y2() const { return y2_; }
    void setX1(double v);
    void setY1(double v);
    void setX2(double v);
    void setY2(double v);
    void setLine(double x1, double y1, double x2, double y2);
    qint64 borderColor() const { return borderColor_; }
    void setBorderColor(qint64 vbColor);
    int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int px);
    int borderStyle() const {
        return borderStyle_;
    }  // 0 transparent, 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot
    void setBorderStyle(int style);
    void applyGeometry() override;
    void move(double left, double top, double width, double height) override;  // a line has no box: ignored
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;
    QLineF pixelLine() const;  // in the widget's own pixels
private:
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    qint64 borderColor_ = 0;
    int borderWidth_ = 1;
    int borderStyle_ = 1;
    QLineF pixelLine_;
};

class Shape : public Control {
    Q_OBJECT
public:
    Shape(Form* form, Control* container, int tab);
    int shape() const { return shape_; }  // 0 rectangle, 1 square, 2 oval, 3 circle, 4/5 rounded
    void setShape(int s);
    void setFillStyle(int style);  // 0 solid, 1 transparent
    void setFillColor(qint64 vbColor);
    void setBorderColor(qint64 vbColor);
    void setBorderWidth(int px);
    void setBorderStyle(int style);
    void setBackStyle(int style);  // 0 transparent, 1 opaque (BackColor)
    int fillStyle() const { return fillStyle_; }
    qint64 fillColor() const { return fillColor_; }
    qint64 borderColor() const { return borderColor_; }
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;
    void paintOn(QPainter& p, const QRect& r) const;

private:
    int shape_ = 0;
    int fillStyle_ = 1;
    qint64 fillColor_ = 0;
    qint64 borderColor_ = 0;
    int borderWidth_ = 1;
    int borderStyle_ = 1;
    int backStyle_ = 0;
};

// A tab strip: its controls sit on pages; every page shares the strip's
// coordinates (twips from the strip's top-left corner, tab row included).
class TabStrip : public Control {
    Q_OBJECT
public:
    TabStrip(Form* form, Control* container, int tab);
    int tabs() const;
    void setTabs(int count);
    QString tabCaption(int i) const;
    void setTabCaption(int i, const QString& text);
    bool tabVisible(int i) const;
    void setTabVisible(int i, bool on);
    bool tabEnabled(int i) const;
    void setTabEnabled(int i, bool on);
    int tab() const { return current_; }
    void setTab(int i);  // TabClick(previousTab) when it changes, also from code
    void operatorSelect(int i);
    bool isContainer() const override { return true; }
    QWidget* childArea(int tabPage) const override;
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;

private:
    void layoutPages();
    void showCurrentPage();
    QTabBar* bar_;
    QList<QWidget*> pages_;
    int current_ = 0;
    bool quiet_ = false;
};

class ProgressBar : public Control {
    Q_OBJECT
public:
    ProgressBar(Form* form, Control* container, int tab);
    double min() const { return min_; }
    double max() const { return max_; }
    double value() const { return value_; }
    void setMin(double v);
    void setMax(double v);
    void setValue(double v);  // kept within Min..Max
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;

private:
    void show();
    QProgressBar* bar_;
    double min_ = 0, max_ = 100, value_ = 0;
};

class RichText : public Control {
    Q_OBJECT
public:
    RichText(Form* form, Control* container, int tab);
    QString text() const;               // plain text
    void setText(const QString& text);  // Change when it differs
    QString html() const;
    void setHtml(const QString& html);
    int selStart() const;
    int selLength() const;
    QString selText() const;
    void setSelStart(int start);
    void setSelLength(int length);
    void setSelText(const QString& text);
    bool locked() const;
    void setLocked(bool on);
    QTextEdit* editor() const { return edit_; }
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;

private:
    QTextEdit* edit_;
    QString lastText_;
};

// A tool bar of keyed buttons; a click runs ButtonClick with the button's key.
class Toolbar : public Control {
    Q_OBJECT
public:
    Toolbar(Form* form, Control* container, int tab);
    void addButton(const QString& key, const QString& toolTip, const QImage& image = {});
    void addSeparator();
    bool hasButton(const QString& key) const;
    void setButtonImage(const QString& key, const QImage& image);
    void setButtonEnabled(const QString& key, bool on);
    bool buttonEnabled(const QString& key) const;
    void setButtonVisible(const QString& key, bool on);
    QStringList buttonKeys() const;
    void operatorClick(const QString& key);
    QToolBar* toolBar() const { return bar_; }
    bool isContainer() const override { return true; }

private:
    QAction* action(const QString& key) const;
    QToolBar* bar_;
};

class StatusBar : public Control {
    Q_OBJECT
public:
    StatusBar(Form* form, Control* container, int tab);
    void setPanels(int count);
    int panels() const { return panels_.size(); }
    QString panelText(int i) const;
    void setPanelText(int i, const QString& text);

private:
    QList<QLabel*> panels_;
    QStatusBar* bar_;
};

}  // namespace tarvo::forms

#include "platform/forms/canvas.h"
#include "platform/forms/grid.h"
