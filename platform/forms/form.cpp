/*
 * Builds a window from a table of control rows and routes the controls' events to handlers.
 * build() passes the rows to add(), which checks, creates, registers and configures one control;
 * lookups then go through a registry keyed by lower-case name plus index. Handlers are stored by
 * control name and event, so they can be set before or after the controls exist, and dispatch()
 * finds them. The counter building_ silences handlers while controls are being set up or torn
 * down. Focus tracking, modal running and the load/unload sequence sit on top of Qt's own window
 * events.
 */
#include "platform/forms/form.h"

#include "platform/forms/activation.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/units.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <algorithm>

namespace tarvo {

using namespace forms;

namespace {

// Properties that other properties depend on come first (the number of tabs
// before their captions, rows before the current row ...); choices last.
int propertyRank(const QString& key) {
    static const QStringList first = {"style",       "multiline", "multiselect", "scalemode", "tabs",
                                      "tabcaptions", "rows",      "cols",        "fixedrows", "fixedcols",
                                      "min",         "max",       "list",        "interval"};
    static const QStringList last = {"tab", "value", "listindex", "row", "col", "text", "enabled", "visible"};
    const QString k = key.toLower();
    // The keys in this group share rank 0, so their order among themselves comes from the sort in
    // add(), not from this list.
    if (first.contains(k)) return 0;
    // The position in the list counts here: "Tab" gets 2, "Text" gets 7 and "Visible" gets 9, so a
    // control is shown after its other properties are in place. A key in neither list gets 1.
    if (last.contains(k)) return 2 + int(last.indexOf(k));
    return 1;
}

}  // namespace

Form::Form(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
    setObjectName(name);
    setFont(designFont());
    // The client area has no geometry yet; layoutClient() places it below the menu bar whenever
    // the window is resized or the bar is created.
    client_ = new QWidget(this);
    client_->setObjectName(name + QStringLiteral("_client"));
}

Form::~Form() {
    Activation::instance().forget(this);
    // Raised without a matching decrement, because the window is not used again after this.
    ++building_;  // no handler runs while the window is torn down (focus changes ...)
    // Controls go first (their widgets live in the client area).
    const QList<Control*> all = controls_;
    // The registry is emptied before the controls are deleted, so a lookup made during their
    // destruction finds nothing instead of a control that is half gone.
    controls_.clear();
    byName_.clear();
    qDeleteAll(all);
}

QString Form::caption() const { return windowTitle(); }
void Form::setCaption(const QString& text) { setWindowTitle(text); }

// ---------------------------------------------------------------- building

bool Form::build(const ControlTable& table) {
    // Problems pile up over several calls; comparing the counts makes the answer cover this table
    // alone.
    const auto before = buildProblems_.size();
    for (const QString& p : table.problems()) problem(p);
    // Rows are added in table order, so a container's row has to stand before the rows that name
    // it as parent. A refused row does not stop the ones after it.
    for (const ControlSpec& row : table) add(row);
    return buildProblems_.size() == before;
}

void Form::problem(const QString& text) {
    if (warnProblems_) qWarning("Window %s: %s", qPrintable(name_), qPrintable(text));
    buildProblems_ << text;
}

Control* Form::resolveParent(const QString& parent) const {
    QString name;
    // -1 is the index of a single control. As the lookup uses find(), a parent that does not exist
    // is also noted as an unknown name when strict names are on.
    int index = -1;
    if (!parseControlName(parent, &name, &index)) return nullptr;
    return find(name, index);
}

// MultiLine, Style and MultiSelect are read from the row here because the constructors need them;
// the remaining properties can wait until add() sets them. A timer takes neither container nor tab
// page, and a menu without a parent menu gets nullptr as its container.
Control* Form::makeControl(const ControlSpec& row, Control* container) {
    const int tab = row.tabPage();
    switch (row.kind()) {
        case ControlKind::Label: return new Label(this, container, tab);
        case ControlKind::TextBox: return new TextBox(this, container, tab, row.propValue("MultiLine").toBool());
        case ControlKind::CommandButton: return new CommandButton(this, container, tab);
        case ControlKind::OptionButton: return new OptionButton(this, container, tab);
        case ControlKind::CheckBox: return new CheckBox(this, container, tab);
        case ControlKind::ComboBox: return new ComboBox(this, container, tab, row.propValue("Style", 0).toInt());
        case ControlKind::ListBox: return new ListBox(this, container, tab, row.propValue("MultiSelect").toInt() != 0);
        case ControlKind::Frame: return new Frame(this, container, tab);
        case ControlKind::PictureBox: return new Canvas(this, container, tab);
        case ControlKind::Image: return new Image(this, container, tab);
        case ControlKind::Timer: return new Timer(this);
        case ControlKind::Menu: return new Menu(this, qobject_cast<Menu*>(container));
        case ControlKind::Line: return new Line(this, container, tab);
        case ControlKind::Shape: return new Shape(this, container, tab);
        case ControlKind::TabStrip: return new TabStrip(this, container, tab);
        case ControlKind::Grid: return new Grid(this, container, tab);
        case ControlKind::ProgressBar: return new ProgressBar(this, container, tab);
        case ControlKind::RichText: return new RichText(this, container, tab);
        case ControlKind::Toolbar: return new Toolbar(this, container, tab);
        case ControlKind::StatusBar: return new StatusBar(this, container, tab);
    }
    return nullptr;
}

// Answers nullptr when the row is refused before a control is made. Later problems, such as a
// wrong tab page or an unknown property, are recorded but the control stays and is returned.
Control* Form::add(const ControlSpec& row) {
    const QString shown = row.displayName();
    // Uses findOptional() because a free name is the normal case here and must not be recorded as
    // unknown.
    if (row.name().isEmpty() || findOptional(row.name(), row.index())) {
        problem(QStringLiteral("control %1 refused: the name is empty or taken").arg(shown));
        return nullptr;
    }
    const QList<Control*> sameName = byName_.value(row.name().toLower());
    // A negative index marks a single control, any other an array member, and one name cannot be
    // both. With cmdGo(0) registered, a row cmdGo with index -1 compares false with true and is
    // refused. The first member is enough to check, since this test keeps the rest alike.
    if (!sameName.isEmpty() && (sameName.first()->index() < 0) != (row.index() < 0)) {
        problem(QStringLiteral("control %1 refused: %2 is a single control and a control array at once")
                    .arg(shown, row.name()));
        return nullptr;
    }
    Control* container = nullptr;
    if (!row.parent().isEmpty()) {
        container = resolveParent(row.parent());
        // Menus go only into menus; other kinds need a parent that accepts children. An empty
        // parent puts the control directly in the window.
        const bool fits = container && (row.kind() == ControlKind::Menu ? container->kind() == ControlKind::Menu
                                                                        : container->isContainer());
        if (!fits) {
            problem(QStringLiteral("control %1 refused: parent %2 is not a container here").arg(shown, row.parent()));
            return nullptr;
        }
    } else if (row.kind() == ControlKind::Menu) {
        // The bar is created before the first top-level menu, which also moves the client area
        // down to make room for it.
        menuBar();
    }
    if (row.tabPage() >= 0) {
        auto* strip = qobject_cast<TabStrip*>(container);
        if (!strip)
            problem(QStringLiteral("%1: tab page %2 given, but %3 is no tab strip")
                        .arg(shown)
                        .arg(row.tabPage())
                        .arg(row.parent().isEmpty() ? QStringLiteral("the window") : row.parent()));
        else if (row.tabPage() >= strip->tabs())
            problem(QStringLiteral("%1: %2 has no tab page %3").arg(shown, row.parent()).arg(row.tabPage()));
    }
    // From here to the decrement there must be no early return, or the window's handlers would
    // stay silent for good. It is a counter rather than a flag so that nested sections work.
    ++building_;
    Control* c = makeControl(row, container);
    registerControl(c, row.name(), row.index());
    const bool isLine = row.kind() == ControlKind::Line;
    if (auto* line = qobject_cast<Line*>(c)) {
        // Ends the row does not give are derived from its rectangle: with left 100, width 500 and
        // no X2, the line ends at X2 = 600.
        line->setLine(row.propValue("X1", row.left()).toDouble(), row.propValue("Y1", row.top()).toDouble(),
                      row.propValue("X2", row.left() + row.width()).toDouble(),
                      row.propValue("Y2", row.top() + row.height()).toDouble());
    } else if (c->widget()) {
        c->move(row.left(), row.top(), row.width(), row.height());
    } else {
        // Without a widget there is nothing to move, so the row's place is stored in the control
        // directly.
        c->geom_ = row.place();
    }
    // The caption goes with the other properties, after the ones it depends on
    // (a combo box's list before its text).
    QVariantMap props = row.props();
    const bool isText = row.kind() == ControlKind::TextBox || row.kind() == ControlKind::ComboBox ||
                        row.kind() == ControlKind::RichText;
    const QString captionKey = isText ? QStringLiteral("Text") : QStringLiteral("Caption");
    // The map's keys are case-sensitive but property names are not, so "caption" and "Caption"
    // must count as the same. A value given as a property wins over the row's caption text.
    const bool captionGiven = std::any_of(props.keyBegin(), props.keyEnd(), [&](const QString& k) {
        return k.compare(captionKey, Qt::CaseInsensitive) == 0;
    });
    if (row.hasCaption() && !captionGiven) props.insert(captionKey, row.captionText());
    QStringList keys = props.keys();
    // Stable, so keys of equal rank keep the map's alphabetical order: for a grid, "Cols" is set
    // before "Rows", and both before "Row".
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString& a, const QString& b) { return propertyRank(a) < propertyRank(b); });
    for (const QString& key : keys) {
        const QString k = key.toLower();
        // The four ends were already set together by setLine() above.
        if (isLine && (k == u"x1" || k == u"y1" || k == u"x2" || k == u"y2")) continue;
        if (!c->setProperty(key, props.value(key)))
            problem(QStringLiteral("%1 (%2) has no property %3").arg(shown, kindName(row.kind()), key));
    }
    // Runs after the property loop, when the numbers of rows, columns and fixed cells are known. A
    // row that names its own current cell keeps it.
    if (auto* grid = qobject_cast<Grid*>(c); grid && !row.props().contains("Row") && !row.props().contains("Col"))
        grid->toFirstMovableCell();
    // Later rows end up above earlier ones in the same parent. Lines and shapes are not raised, so
    // they do not cover controls through this step.
    if (c->widget() && row.kind() != ControlKind::Line && row.kind() != ControlKind::Shape) c->widget()->raise();
    --building_;
    return c;
}

void Form::registerControl(Control* c, const QString& name, int index) {
    c->name_ = name;
    c->lowerName_ = name.toLower();
    c->index_ = index;
    // An array member gets its index in the object name, such as cmdGo(2), so members can be told
    // apart; the widget carries the same name.
    c->setObjectName(index >= 0 ? QStringLiteral("%1(%2)").arg(name).arg(index) : name);
    if (c->widget()) c->widget()->setObjectName(c->objectName());
    controls_.append(c);
    // All members of an array share one list, in the order they were registered; array() sorts
    // them when the index order matters.
    byName_[name.toLower()].append(c);
}

// Describes an existing member as a new row and sends it through add(), so the copy passes the
// same checks as a row of the table. With a negative `from` the member with the lowest index is
// the model.
Control* Form::loadArrayMember(const QString& name, int newIndex, int from) {
    const QList<Control*> members = array(name);
    // Needs at least one existing member to copy from: a single control, a taken index or an array
    // whose members are all unloaded gives nullptr.
    if (members.isEmpty() || members.first()->index() < 0 || findOptional(name, newIndex)) return nullptr;
    Control* model = from >= 0 ? find(name, from) : members.first();
    if (!model) return nullptr;
    ControlSpec row(model->kind(), model->name(), newIndex);
    // The container is passed by its display name because add() looks the parent up again from
    // text.
    row.in(model->container() ? model->container()->displayName() : QString(), model->tabPage());
    row.at(model->left(), model->top(), model->width(), model->height());
    row.caption(model->caption());
    if (auto* line = qobject_cast<Line*>(model)) {
        row.ends(line->x1(), line->y1(), line->x2(), line->y2())
            .borderColor(line->borderColor())
            .borderWidth(line->borderWidth());
    }
    if (auto* shape = qobject_cast<Shape*>(model)) {
        row.shape(shape->shape())
            .fillStyle(shape->fillStyle())
            .fillColor(shape->fillColor())
            .borderColor(shape->borderColor());
    }
    // For a text box add() turns the caption into the Text property, so the content travels that
    // way. MultiLine has to be in the row because it is fixed at construction.
    if (auto* text = qobject_cast<TextBox*>(model)) row.caption(text->text()).multiLine(text->multiLine());
    row.enabled(model->enabled()).hidden();  // a loaded member starts hidden
    Control* c = add(row);
    if (c) {
        // Font and colours are set after add() has left its silent section, so a new one is opened
        // around them. A colour of -1 is not copied, and a picture box does not take over its
        // model's background.
        ++building_;
        c->setFont(model->font());
        if (model->foreColor() != -1) c->setForeColor(model->foreColor());
        if (model->backColor() != -1 && model->kind() != ControlKind::PictureBox) c->setBackColor(model->backColor());
        --building_;
    }
    return c;
}

void Form::unloadArrayMember(const QString& name, int index) {
    Control* c = find(name, index);
    // Single controls, which have a negative index, are left alone.
    if (!c || index < 0) return;
    // The control leaves the registry at once, so its index can be loaded again straight away, but
    // it is deleted later from the event loop. That lets a handler of this very control unload it
    // without destroying the object it is running from.
    controls_.removeOne(c);
    byName_[c->name().toLower()].removeOne(c);
    if (c->widget()) c->widget()->hide();
    c->deleteLater();
}

// ---------------------------------------------------------------- registry

namespace forms {
namespace {
// Shared by all windows of the process, not kept per form; each entry names the window, so misses
// can be traced back.
bool g_strictNames = false;
QList<UnknownName> g_unknownNames;
}  // namespace

void setStrictNames(bool on) { g_strictNames = on; }
bool strictNames() { return g_strictNames; }
QList<UnknownName> unknownNames() { return g_unknownNames; }
void clearUnknownNames() { g_unknownNames.clear(); }
}  // namespace forms

// Same result as findOptional(), but with strict names on a miss is recorded. Code that merely
// asks whether a control exists should use findOptional().
Control* Form::find(const QString& name, int index) const {
    Control* found = findOptional(name, index);
    if (!found && forms::g_strictNames) forms::g_unknownNames.append({name_, name, index});
    return found;
}

// This and the following short forms do nothing when the control is missing, and the readers then
// answer an empty string or false. An empty caption therefore does not prove that the control
// exists.
void Form::setCaption(const QString& name, const QString& text, int index) {
    if (Control* c = find(name, index)) c->setCaption(text);
}

QString Form::caption(const QString& name, int index) const {
    const Control* c = find(name, index);
    return c ? c->caption() : QString();
}

void Form::setText(const QString& name, const QString& text, int index) {
    // Goes through the named property rather than a cast, so one call serves every kind of control
    // that has a Text property.
    if (Control* c = find(name, index)) c->setProperty(QStringLiteral("Text"), text);
}

QString Form::text(const QString& name, int index) const {
    const Control* c = find(name, index);
    return c ? c->property(QStringLiteral("Text")).toString() : QString();
}

void Form::setEnabled(const QString& name, bool on, int index) {
    if (Control* c = find(name, index)) c->setEnabled(on);
}

bool Form::isEnabled(const QString& name, int index) const {
    const Control* c = find(name, index);
    return c && c->enabled();
}

void Form::setVisible(const QString& name, bool on, int index) {
    if (Control* c = find(name, index)) c->setVisible(on);
}

bool Form::isVisible(const QString& name, int index) const {
    const Control* c = find(name, index);
    return c && c->visible();
}

// The index must match exactly: asking for cmdGo with -1 does not find cmdGo(0). Among the matches
// the exact spelling wins, and the first one that differs only in case is the fallback, so "CMDGO"
// still finds cmdGo.
Control* Form::findOptional(const QString& name, int index) const {
    const auto it = byName_.constFind(name.toLower());
    if (it == byName_.constEnd()) return nullptr;
    Control* loose = nullptr;
    for (Control* c : *it) {
        if (c->index() != index) continue;
        if (c->name() == name) return c;
        if (!loose) loose = c;
    }
    return loose;
}

// Returns a sorted copy, so the caller may load or unload members while walking through it. A
// single control comes back as a list of one.
QList<Control*> Form::array(const QString& name) const {
    QList<Control*> out = byName_.value(name.toLower());
    std::stable_sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->index() < b->index(); });
    return out;
}

// ---------------------------------------------------------------- handlers

void Form::on(const QString& name, Event event, Handler handler) {
    // One handler per name and event: a second registration replaces the first. A control array
    // shares the handler and tells its members apart by the index in the arguments.
    handlers_[name.toLower()][event] = std::move(handler);
}

void Form::onClick(const QString& n, std::function<void(int)> fn) {
    on(n, Event::Click, [fn](EventArgs& a) { fn(a.index); });
}
// The form without an index suits single controls. It fills the same slot as the overload above,
// so registering both leaves the later one in force.
void Form::onClick(const QString& n, std::function<void()> fn) {
    on(n, Event::Click, [fn](EventArgs&) { fn(); });
}
void Form::onDblClick(const QString& n, std::function<void(int)> fn) {
    on(n, Event::DblClick, [fn](EventArgs& a) { fn(a.index); });
}
void Form::onDblClick(const QString& n, std::function<void()> fn) {
    on(n, Event::DblClick, [fn](EventArgs&) { fn(); });
}
void Form::onChange(const QString& n, std::function<void(int)> fn) {
    on(n, Event::Change, [fn](EventArgs& a) { fn(a.index); });
}
void Form::onChange(const QString& n, std::function<void()> fn) {
    on(n, Event::Change, [fn](EventArgs&) { fn(); });
}
void Form::onTimer(const QString& n, std::function<void(int)> fn) {
    on(n, Event::Timer, [fn](EventArgs& a) { fn(a.index); });
}
void Form::onTimer(const QString& n, std::function<void()> fn) {
    on(n, Event::Timer, [fn](EventArgs&) { fn(); });
}
void Form::onTabClick(const QString& n, std::function<void(int, int)> fn) {
    // Passes the control's index first, then the page that was current before the click.
    on(n, Event::TabClick, [fn](EventArgs& a) { fn(a.index, a.previousTab); });
}
void Form::onMouseDown(const QString& n, std::function<void(EventArgs&)> fn) { on(n, Event::MouseDown, std::move(fn)); }
void Form::onMouseUp(const QString& n, std::function<void(EventArgs&)> fn) { on(n, Event::MouseUp, std::move(fn)); }
void Form::onKeyPress(const QString& n, std::function<void(EventArgs&)> fn) { on(n, Event::KeyPress, std::move(fn)); }
void Form::onKeyDown(const QString& n, std::function<void(EventArgs&)> fn) { on(n, Event::KeyDown, std::move(fn)); }
void Form::onKeyUp(const QString& n, std::function<void(EventArgs&)> fn) { on(n, Event::KeyUp, std::move(fn)); }
void Form::onGotFocus(const QString& n, std::function<void(int)> fn) {
    on(n, Event::GotFocus, [fn](EventArgs& a) { fn(a.index); });
}
void Form::onEnterCell(const QString& n, std::function<void(int)> fn) {
    on(n, Event::EnterCell, [fn](EventArgs& a) { fn(a.index); });
}
void Form::onLeaveCell(const QString& n, std::function<void(int)> fn) {
    on(n, Event::LeaveCell, [fn](EventArgs& a) { fn(a.index); });
}
void Form::onLostFocus(const QString& n, std::function<void(int)> fn) {
    on(n, Event::LostFocus, [fn](EventArgs& a) { fn(a.index); });
}
void Form::onButtonClick(const QString& n, std::function<void(const QString&)> fn) {
    on(n, Event::ButtonClick, [fn](EventArgs& a) { fn(a.key); });
}

bool Form::hasHandler(const QString& name, Event event) const {
    const auto it = handlers_.constFind(name.toLower());
    return it != handlers_.constEnd() && it->contains(event);
}

// The arguments go by reference, so what a handler changes in them is seen by the caller once it
// returns.
void Form::dispatch(Control* control, Event event, EventArgs& args) {
    // Events raised while building are dropped, not kept for later.
    if (building_) return;
    const auto it = handlers_.constFind(control->lowerName());
    if (it == handlers_.constEnd()) return;
    const auto h = it->constFind(event);
    if (h == it->constEnd()) return;
    const Handler handler = *h;  // a handler may replace itself while it runs
    handler(args);
}

// ---------------------------------------------------------------- window

QMenuBar* Form::menuBar() {
    if (!menuBar_) {
        menuBar_ = new QMenuBar(this);
        // Keeps the bar inside the window even on platforms with a global menu bar; layoutClient()
        // counts on its height being part of the window.
        menuBar_->setNativeMenuBar(false);
        layoutClient();
    }
    return menuBar_;
}

void Form::layoutClient() {
    const int barHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
    if (menuBar_) menuBar_->setGeometry(0, 0, width(), barHeight);
    // With a window 300 pixels high and a bar of 22, the client area starts at 22 and is 278 high.
    // A window lower than its bar gives a height of 0, not a negative one.
    client_->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
}

void Form::setClientSizeTwips(double w, double h) {
    const int barHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
    // The size asked for is that of the client area, so the bar's height is added to the window.
    // Create the menus first, or the bar will take its height from the client area later.
    resize(twipsToPixels(w), twipsToPixels(h) + barHeight);
    sizeTwips_ = QSizeF(w, h + pixelsToTwips(barHeight));
    // Called directly because Qt sends no resize event when the size is unchanged, and holds it
    // back while the window is hidden.
    layoutClient();
}

double Form::scaleWidth() const { return pixelsToTwips(client_->width()); }
double Form::scaleHeight() const { return pixelsToTwips(client_->height()); }
double Form::leftTwips() const { return pixelsToTwips(x()); }
double Form::topTwips() const { return pixelsToTwips(y()); }
// Pixels are coarser than twips, so converting back would not always return the value that was
// set. The stored value is used as long as it still gives the present pixel width; after the
// operator resizes the window, the pixels count.
double Form::widthTwips() const {
    const int pixels = frameGeometry().width();
    return twipsToPixels(sizeTwips_.width()) == pixels ? sizeTwips_.width() : pixelsToTwips(pixels);
}
double Form::heightTwips() const {
    const int pixels = frameGeometry().height();
    return twipsToPixels(sizeTwips_.height()) == pixels ? sizeTwips_.height() : pixelsToTwips(pixels);
}

void Form::moveTwips(double l, double t, double w, double h) {
    move(twipsToPixels(l), twipsToPixels(t));
    // A negative width or height means move only; both must be given for the size to change.
    if (w >= 0 && h >= 0) {
        // Stored before resize(), as a visible window gets its resize event during that call and
        // the handler may ask for the size.
        sizeTwips_ = QSizeF(w, h);
        resize(twipsToPixels(w), twipsToPixels(h));
    }
}

void Form::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The client area is laid out before the handler runs, so scaleWidth() and scaleHeight()
    // already give the new size there.
    layoutClient();
    if (onResize_) onResize_();
}

void Form::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) Activation::instance().sync();
}

void Form::activate() { Activation::instance().activate(this); }

bool Form::isActiveForm() const { return Activation::instance().activeForm() == this; }

void Form::runActivate() {
    if (onActivate_) onActivate_();
}

void Form::runDeactivate() {
    if (onDeactivate_) onDeactivate_();
}

// ---------------------------------------------------------------- focus and keys

namespace {

// The window a widget belongs to: its nearest Form (a child window hosted in another is its own).
Form* formOf(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* f = qobject_cast<Form*>(w)) return f;
    return nullptr;
}

}  // namespace

// focusHolder_ is the control that has the focus in the VB sense, which can outlast Qt's focus
// while another window is active. Example: A has the focus, a message box opens and closes. If the
// focus returns to A, nothing fires; if it goes to B, A gets LostFocus and then B gets GotFocus.
void Form::controlFocusIn(Control* control, Qt::FocusReason) {
    if (building_ || control == focusHolder_) return;  // back from a box or another window: nothing
    if (Control* before = focusHolder_) {
        // The focus left that control for another window and now comes back to another control.
        focusHolder_ = nullptr;
        // The holder is cleared before firing, so a handler that moves the focus does not cause a
        // second LostFocus for the same control.
        before->fire(Event::LostFocus);
    }
    focusHolder_ = control;
    control->fire(Event::GotFocus);
}

void Form::controlFocusOut(Control* control, Qt::FocusReason reason) {
    if (building_ || control != focusHolder_) return;
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;  // a box, a menu
    // By the time of the focus-out event Qt already names the new focus widget, which tells a move
    // inside this window from one to another window.
    QWidget* next = QApplication::focusWidget();
    if (!next || formOf(next) != this) return;  // another window took the focus: this control keeps it
    focusHolder_ = nullptr;
    control->fire(Event::LostFocus);
}

void Form::fireWindowKey(Event event, EventArgs& args) {
    if (building_) return;
    const auto it = windowKeys_.constFind(event);
    // An empty function counts as no handler.
    if (it == windowKeys_.constEnd() || !*it) return;
    // Copied so that the handler can replace itself while it runs.
    const auto handler = *it;
    handler(args);
}

// A key reaches the window itself only when none of its controls has the focus (a key a
// control leaves unused travels up here too: that one was the control's, not the window's).
bool Form::keyForWindow() const {
    QWidget* focus = QApplication::focusWidget();
    return !focus || focus == this || !isAncestorOf(focus);
}

void Form::keyPressEvent(QKeyEvent* e) {
    // A key that came up from a focused control takes Qt's normal path and raises no window event.
    if (!keyForWindow()) return QWidget::keyPressEvent(e);
    EventArgs down;
    down.keyCode = vbKeyCode(*e);
    down.shift = vbShift(e->modifiers());
    fireWindowKey(Event::KeyDown, down);
    // KeyPress follows only for keys that produce a single character, so an arrow key gives
    // KeyDown alone. A KeyDown handler can swallow the character by setting keyCode to 0: for
    // Enter the code was 13 and is now 0, so no KeyPress is sent. A key that had no code from the
    // start still gets its KeyPress.
    if (e->text().size() == 1 && !(down.keyCode == 0 && vbKeyCode(*e) != 0)) {
        EventArgs press;
        press.keyAscii = e->text().at(0).unicode();
        press.shift = down.shift;
        fireWindowKey(Event::KeyPress, press);
    }
    e->accept();
}

void Form::keyReleaseEvent(QKeyEvent* e) {
    if (!keyForWindow()) return QWidget::keyReleaseEvent(e);
    EventArgs up;
    up.keyCode = vbKeyCode(*e);
    up.shift = vbShift(e->modifiers());
    fireWindowKey(Event::KeyUp, up);
    e->accept();
}

void Form::load() {
    if (loaded_) return;
    // Set before the handler runs, so a load() or showForm() inside it does not run it again.
    // Unloading or closing resets the flag, and the next load() runs the handler anew.
    loaded_ = true;
    if (onLoad_) onLoad_();
}

void Form::showForm(bool modal) {
    load();
    // Set before show(), because Qt does not apply a change of modality to a window that is
    // already visible.
    setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    show();
    raise();
}

void Form::runModal() {
    showForm(true);
    // The load handler may already have hidden or closed the window, and then no hide event would
    // come to end the loop. A window already running modally does not start a second loop.
    if (!isVisible() || modalLoop_) return;
    QEventLoop loop;
    modalLoop_ = &loop;
    // Blocks the caller until hideEvent() quits the loop, while events keep being handled.
    loop.exec();
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
}

void Form::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Closing a visible window hides it too, so both hide() and a successful unload() end the
    // modal run.
    if (modalLoop_) modalLoop_->quit();
}

// Asks in two steps, and either can keep the window open: the query handler first, with the reason
// (1 from unload(), 0 from a close event), then the unload handler. The second does not run if the
// first cancels.
bool Form::queryClose(int unloadMode) {
    bool cancel = false;
    if (onQueryUnload_) onQueryUnload_(cancel, unloadMode);
    if (cancel) return false;
    if (onUnload_) onUnload_(cancel);
    return !cancel;
}

bool Form::unload() {
    if (!queryClose(1)) return false;
    // Tells closeEvent() that the handlers have already agreed, so they are not asked a second
    // time.
    closingFromCode_ = true;
    close();
    closingFromCode_ = false;
    loaded_ = false;
    return true;
}

void Form::closeEvent(QCloseEvent* e) {
    if (closingFromCode_ || queryClose(0)) {
        loaded_ = false;
        Activation::instance().forget(this);  // an unloaded window runs no Deactivate
        e->accept();
    } else {
        e->ignore();
    }
}

// ---------------------------------------------------------------- methods

void Form::registerMethod(const QString& name, std::function<QVariant(const QVariantList&)> fn) {
    methods_.insert(name.toLower(), std::move(fn));
}

bool Form::hasMethod(const QString& name) const { return methods_.contains(name.toLower()); }

// An unknown name gives an invalid QVariant, which a method may also return; `error` tells the two
// apart, as it is emptied when the method exists.
QVariant Form::callMethod(const QString& name, const QVariantList& args, QString* error) {
    const auto it = methods_.constFind(name.toLower());
    if (it == methods_.constEnd()) {
        const QString text = QStringLiteral("Window '%1' has no method '%2'").arg(name_, name);
        qWarning("%s", qPrintable(text));
        if (error) *error = text;
        return {};
    }
    if (error) error->clear();
    // Copied so that the method may register itself again while it runs.
    const auto fn = *it;
    return fn(args);
}

// ---------------------------------------------------------------- menus and dialogs

void Form::popupMenu(const QString& menuName) {
    Menu* m = menu(menuName);
    if (!m) return;
    // popup() returns at once; the choice arrives later as an event of the menu item.
    m->subMenu()->popup(QCursor::pos());
}

// Created on first use and kept for the life of the window, so the filter, folder and file name
// set for one dialog are still there for the next.
CommonDialog& Form::commonDialog() {
    if (!commonDialog_) {
        commonDialog_ = std::make_unique<CommonDialog>();
        commonDialog_->setOwner(this);
    }
    return *commonDialog_;
}

// Fires the event on the control directly instead of clicking its widget, so the call itself does
// not move the focus. An unknown control is ignored, as in the three methods below.
void Form::runClick(const QString& control, int index) const {
    if (auto* c = find(control, index)) c->fire(Event::Click);
}

void Form::runLostFocus(const QString& control, int index) const {
    if (auto* c = find(control, index)) c->fire(Event::LostFocus);
}

// Sends Enter as a character (13) through KeyPress, without a KeyDown before it. For handlers that
// listen to KeyDown, runEnterKeyCode() sends the key code instead.
void Form::runEnter(const QString& control, int index) const {
    if (auto* c = find(control, index)) {
        EventArgs a;
        a.keyAscii = 13;
        c->fire(Event::KeyPress, a);
    }
}

void Form::runEnterKeyCode(const QString& control, int index) const {
    if (auto* c = find(control, index)) {
        EventArgs a;
        a.keyCode = vbKeyReturn;
        c->fire(Event::KeyDown, a);
    }
}

}  // namespace tarvo
