#pragma once
// A window built from a declarative control table: one generic builder, a
// registry of its controls by name and index in creation order (menus,
// timers, lines and shapes included), handlers attached by control name, and
// public methods callable by name.

#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/table.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QEventLoop;
class QMdiArea;
class QMenuBar;

namespace tarvo {

namespace forms {
class Activation;

// Strict names, for tests: every look-up of a control name that finds nothing (Form::find) is recorded.
// An optional look-up (Form::findOptional) is never recorded.
struct UnknownName {
    QString form, name;
    int index = -1;
};
void setStrictNames(bool on);
bool strictNames();
QList<UnknownName> unknownNames();
void clearUnknownNames();
}  // namespace forms

using forms::ControlKind;
using forms::Event;
using forms::EventArgs;

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(const QString& name, QWidget* parent = nullptr);
    ~Form() override;

    QString name() const { return name_; }
    QString caption() const;
    void setCaption(const QString& text);

    // --- building ---
    // Adds the controls of the table in order. A row whose parent is unknown,
    // or whose name and index are already taken, is refused and skipped; a
    // property the control does not know is left out. Both are kept in
    // buildProblems() (false when this table gave any).
    bool build(const ControlTable& table);
    forms::Control* add(const ControlSpec& row);  // nullptr when refused
    // Every refusal and unknown property met while building, and the edits of
    // the tables that found no row: a window's test expects none.
    const QStringList& buildProblems() const { return buildProblems_; }
    void setProblemWarnings(bool on) { warnProblems_ = on; }  // each problem also as a warning (default)
    // Loads a new member of a control array at run time (VB Load x(i)), a copy
    // of member `from` (same container, state), hidden as VB does.
    forms::Control* loadArrayMember(const QString& name, int newIndex, int from = -1);
    void unloadArrayMember(const QString& name, int index);

    // --- window geometry, in twips ---
    // A size set in twips reads back as set while the window keeps the pixel size it gave.
    void setClientSizeTwips(double width, double height);
    double scaleWidth() const;  // inner width in twips
    double scaleHeight() const;
    double leftTwips() const;
    double topTwips() const;
    double widthTwips() const;
    double heightTwips() const;
    void moveTwips(double left, double top, double width = -1, double height = -1);

    // --- registry ---
    // Names match without regard to case (an exact spelling first). A name that finds nothing is a
    // fault the strict-names mode records.
    forms::Control* find(const QString& name, int index = -1) const;
    // For code shared by windows of which only some have the control: finding nothing is no fault.
    forms::Control* findOptional(const QString& name, int index = -1) const;
    bool has(const QString& name, int index = -1) const { return findOptional(name, index) != nullptr; }
    // Members of a control array in index order (a single control: itself).
    QList<forms::Control*> array(const QString& name) const;
    // Every control in creation order.
    const QList<forms::Control*>& controls() const { return controls_; }

    // --- a control's state by name (the window's own title, size and flags keep their one-argument
    // forms). A name that finds nothing changes nothing and reads as empty, false; strict names record
    // it as find does. The text is the Text of a box, list or grid: a control without one ignores it.
    void setCaption(const QString& name, const QString& text, int index = -1);
    QString caption(const QString& name, int index = -1) const;
    void setText(const QString& name, const QString& text, int index = -1);
    QString text(const QString& name, int index = -1) const;
    using QWidget::isEnabled;
    using QWidget::setEnabled;
    void setEnabled(const QString& name, bool on, int index = -1);
    bool isEnabled(const QString& name, int index = -1) const;
    using QWidget::isVisible;
    using QWidget::setVisible;
    void setVisible(const QString& name, bool on, int index = -1);
    bool isVisible(const QString& name, int index = -1) const;

    // --- running a control's handler from code, as its event would (nothing without the control) ---
    void runClick(const QString& control, int index = -1) const;
    void runLostFocus(const QString& control, int index = -1) const;
    // The Enter key in a box: its KeyPress with character 13.
    void runEnter(const QString& control, int index = -1) const;
    // The Enter key as a KeyDown with key code 13.
    void runEnterKeyCode(const QString& control, int index = -1) const;

    // Typed look-ups: nullptr when there is no such control or it has another kind.
    template <class T>
    T* get(const QString& name, int index = -1) const {
        return qobject_cast<T*>(find(name, index));
    }
    forms::TextBox* textBox(const QString& n, int i = -1) const { return get<forms::TextBox>(n, i); }
    forms::Label* label(const QString& n, int i = -1) const { return get<forms::Label>(n, i); }
    forms::CommandButton* button(const QString& n, int i = -1) const { return get<forms::CommandButton>(n, i); }
    forms::OptionButton* option(const QString& n, int i = -1) const { return get<forms::OptionButton>(n, i); }
    forms::CheckBox* check(const QString& n, int i = -1) const { return get<forms::CheckBox>(n, i); }
    forms::ComboBox* combo(const QString& n, int i = -1) const { return get<forms::ComboBox>(n, i); }
    forms::ListBox* list(const QString& n, int i = -1) const { return get<forms::ListBox>(n, i); }
    forms::Frame* frame(const QString& n, int i = -1) const { return get<forms::Frame>(n, i); }
    forms::Image* image(const QString& n, int i = -1) const { return get<forms::Image>(n, i); }
    forms::Timer* timer(const QString& n, int i = -1) const { return get<forms::Timer>(n, i); }
    forms::Menu* menu(const QString& n, int i = -1) const { return get<forms::Menu>(n, i); }
    forms::Line* line(const QString& n, int i = -1) const { return get<forms::Line>(n, i); }
    forms::Shape* shape(const QString& n, int i = -1) const { return get<forms::Shape>(n, i); }
    forms::TabStrip* tabStrip(const QString& n, int i = -1) const { return get<forms::TabStrip>(n, i); }
    forms::Grid* grid(const QString& n, int i = -1) const { return get<forms::Grid>(n, i); }
    forms::ProgressBar* progressBar(const QString& n, int i = -1) const { return get<forms::ProgressBar>(n, i); }
    forms::Canvas* canvas(const QString& n, int i = -1) const { return get<forms::Canvas>(n, i); }
    forms::RichText* richText(const QString& n, int i = -1) const { return get<forms::RichText>(n, i); }
    forms::Toolbar* toolbar(const QString& n, int i = -1) const { return get<forms::Toolbar>(n, i); }
    forms::StatusBar* statusBar(const QString& n, int i = -1) const { return get<forms::StatusBar>(n, i); }

    // --- handlers, attached by control name (all members of an array, also
    // members loaded later). The int argument is the member's index. ---
    using Handler = std::function<void(EventArgs&)>;
    void on(const QString& name, Event event, Handler handler);
    void onClick(const QString& name, std::function<void(int)> fn);
    void onClick(const QString& name, std::function<void()> fn);
    void onDblClick(const QString& name, std::function<void(int)> fn);
    void onDblClick(const QString& name, std::function<void()> fn);
    void onChange(const QString& name, std::function<void(int)> fn);
    void onChange(const QString& name, std::function<void()> fn);
    void onTimer(const QString& name, std::function<void(int)> fn);
    void onTimer(const QString& name, std::function<void()> fn);
    void onTabClick(const QString& name, std::function<void(int index, int previousTab)> fn);
    void onMouseDown(const QString& name, std::function<void(EventArgs&)> fn);
    void onMouseUp(const QString& name, std::function<void(EventArgs&)> fn);
    void onKeyPress(const QString& name, std::function<void(EventArgs&)> fn);  // keyAscii
    void onKeyDown(const QString& name, std::function<void(EventArgs&)> fn);   // keyCode, shift
    void onKeyUp(const QString& name, std::function<void(EventArgs&)> fn);
    void onGotFocus(const QString& name, std::function<void(int)> fn);
    void onLostFocus(const QString& name, std::function<void(int)> fn);
    void onEnterCell(const QString& name, std::function<void(int)> fn);  // grids
    void onLeaveCell(const QString& name, std::function<void(int)> fn);
    void onButtonClick(const QString& name, std::function<void(const QString& key)> fn);
    bool hasHandler(const QString& name, Event event) const;
    void dispatch(forms::Control* control, Event event, EventArgs& args);  // used by the controls

    // --- keys and focus ---
    // With KeyPreview the window's key handlers see every key before the control that has
    // the focus (a handler that sets keyAscii or keyCode to 0 swallows the key). Without it,
    // or when no control has the focus, they see only the keys the window itself receives.
    void setKeyPreview(bool on) { keyPreview_ = on; }
    bool keyPreview() const { return keyPreview_; }
    void onWindowKeyDown(std::function<void(EventArgs&)> fn) { windowKeys_[Event::KeyDown] = std::move(fn); }
    void onWindowKeyPress(std::function<void(EventArgs&)> fn) { windowKeys_[Event::KeyPress] = std::move(fn); }
    void onWindowKeyUp(std::function<void(EventArgs&)> fn) { windowKeys_[Event::KeyUp] = std::move(fn); }
    void fireWindowKey(Event event, EventArgs& args);
    // The control that has the focus in this window (kept while another window is active).
    forms::Control* activeControl() const { return focusHolder_; }
    // Used by the controls: GotFocus and LostFocus run only for moves between the controls
    // of this window, never when a box or another window takes the focus and gives it back.
    void controlFocusIn(forms::Control* control, Qt::FocusReason reason);
    void controlFocusOut(forms::Control* control, Qt::FocusReason reason);

    // --- window events ---
    // Activate runs when the operator (or code) moves to this window from another
    // window of the program; Deactivate when another window of the program or a
    // modeless dialog takes over. A message box, input box or common dialog of the
    // window's own is no window of the program: neither runs when one opens or closes,
    // nor when the whole program loses and regains the desktop's focus.
    void onLoad(std::function<void()> fn) { onLoad_ = std::move(fn); }
    void onActivate(std::function<void()> fn) { onActivate_ = std::move(fn); }
    void onDeactivate(std::function<void()> fn) { onDeactivate_ = std::move(fn); }
    void onResize(std::function<void()> fn) { onResize_ = std::move(fn); }
    // unloadMode: 0 the operator closed the window, 1 code unloaded it.
    void onQueryUnload(std::function<void(bool& cancel, int unloadMode)> fn) { onQueryUnload_ = std::move(fn); }
    void onUnload(std::function<void(bool& cancel)> fn) { onUnload_ = std::move(fn); }
    void load();    // runs Load once (the window code calls it after building)
    bool unload();  // QueryUnload + Unload from code; false when cancelled
    bool isLoaded() const { return loaded_; }
    // Makes this the program's active window: Deactivate of the one before, then Activate
    // of this one, when it is not active already. (The windows' own activation calls it.)
    void activate();
    bool isActiveForm() const;
    void showForm(bool modal = false);  // never blocks; a modal window blocks the others
    // VB's Show vbModal for code that must wait for the window: shows it modal
    // and runs a nested event loop until it is unloaded or hidden. (A test
    // schedules the closing before it calls this.)
    void runModal();

    // --- public methods by name ---
    void registerMethod(const QString& name, std::function<QVariant(const QVariantList&)> fn);
    bool hasMethod(const QString& name) const;
    // A missing method is a clear error (text in *error, an invalid result).
    QVariant callMethod(const QString& name, const QVariantList& args = {}, QString* error = nullptr);

    // --- menus and dialogs ---
    QMenuBar* menuBar();
    void popupMenu(const QString& menuName);  // shows a menu's items at the pointer, never blocks
    CommonDialog& commonDialog();             // the window's shared dialog object

    QWidget* clientArea() const { return client_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    forms::Control* makeControl(const ControlSpec& row, forms::Control* container);
    forms::Control* resolveParent(const QString& parent) const;
    void registerControl(forms::Control* c, const QString& name, int index);
    bool queryClose(int unloadMode);
    void layoutClient();
    void problem(const QString& text);
    QString name_;
    QSizeF sizeTwips_{-1, -1};  // the outer size last set in twips
    QWidget* client_;
    QMenuBar* menuBar_ = nullptr;
    QList<forms::Control*> controls_;
    QStringList buildProblems_;
    bool warnProblems_ = true;
    QHash<QString, QList<forms::Control*>> byName_;                        // lower-case name -> members
    QMap<QString, QMap<Event, Handler>> handlers_;                         // lower-case name
    QMap<QString, std::function<QVariant(const QVariantList&)>> methods_;  // lower-case name
    std::unique_ptr<CommonDialog> commonDialog_;
    std::function<void()> onLoad_, onActivate_, onDeactivate_, onResize_;
    std::function<void(bool&, int)> onQueryUnload_;
    std::function<void(bool&)> onUnload_;
    friend class forms::Activation;
    void runActivate();
    void runDeactivate();
    bool keyForWindow() const;
    QMap<Event, std::function<void(EventArgs&)>> windowKeys_;
    bool keyPreview_ = false;
    QPointer<forms::Control> focusHolder_;
    bool loaded_ = false;
    bool closingFromCode_ = false;
    int building_ = 0;
    QEventLoop* modalLoop_ = nullptr;  // no events run while a control is being built
};

}  // namespace tarvo
