#pragma once
// What the README's walkthrough tests share: the walkthrough's text as the README has it, each step's
// words looked up in it in order, the boxes the walkthrough names (and only those) answered as it says,
// and the operator's hands on a window: tabs, buttons and options by their captions, a box by the label
// beside it, typing with the keyboard.
#include <gtest/gtest.h>

#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "shell/infodialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>
#include <functional>

namespace tarvo::readme {

// The README's text from the line "<!-- walkthrough: NAME ..." to the next "<!-- walkthrough" line or
// heading; empty when the README has no such walkthrough.
inline QString walkthroughText(const QString& name) {
    QFile readme(QStringLiteral(TARVO_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        const bool marker = line.startsWith(QLatin1String("<!-- walkthrough"));
        if (inside && (marker || line.startsWith(QLatin1Char('#')))) break;
        if (marker && line.startsWith(QLatin1String("<!-- walkthrough: ") + name)) inside = true;
        if (inside) out << line;
    }
    // one blank between words, however the README wraps its lines
    return out.join(QLatin1Char(' ')).simplified();
}

// The walkthrough names each step's words, in the order of the steps.
class Walkthrough {
public:
    explicit Walkthrough(const QString& name) : name_(name), text_(walkthroughText(name)) {}
    bool found() const { return !text_.isEmpty(); }
    // The step's words stand in the walkthrough after the previous step's.
    void says(const QString& words) {
        const qsizetype at = text_.indexOf(words.simplified(), from_);
        EXPECT_GE(at, 0) << "the " << name_.toStdString() << " walkthrough of README.md does not say, after \""
                         << text_.mid(std::max<qsizetype>(0, from_ - 60), 60).toStdString() << "\": \""
                         << words.toStdString() << "\"";
        if (at >= 0) from_ = at + words.simplified().size();
    }

private:
    QString name_, text_;
    qsizetype from_ = 0;
};

// The message boxes the walkthrough names: each answered as it says; a box it does not name is a box a
// newcomer would not know how to answer, and the test lists it.
class NamedBoxes {
public:
    explicit NamedBoxes(ScriptedDialogs& dialogs) : dialogs_(dialogs) {}
    // A box whose text holds `text`: answered `answer` (0: its default button, OK), `times` times at most.
    ScriptedDialogs::Rule& answer(const QString& text, int answer = 0) {
        named_ << text;
        ScriptedDialogs::Rule& rule = dialogs_.whenText(text);
        if (answer) rule.answer(answer);
        return rule;
    }
    // The boxes shown that the walkthrough does not name.
    QStringList unnamed() const {
        QStringList out;
        for (const auto& r : dialogs_.recordsOf(QStringLiteral("MsgBox"))) {
            bool known = false;
            for (const QString& n : named_) known = known || r.text.contains(n);
            if (!known) out << r.text;
        }
        return out;
    }
    // How often a named box was shown.
    int shown(const QString& text) const {
        int n = 0;
        for (const auto& r : dialogs_.recordsOf(QStringLiteral("MsgBox"))) n += r.text.contains(text) ? 1 : 0;
        return n;
    }
    // Every box shown, in order (for messages).
    QString all() const {
        QStringList out;
        for (const auto& r : dialogs_.records()) out << r.kind + QStringLiteral(": ") + r.text;
        return out.join(QStringLiteral(" / "));
    }

private:
    ScriptedDialogs& dialogs_;
    QStringList named_;
};

// ---- the operator's hands -----------------------------------------------------------------------------

inline QString plainCaption(const QString& caption) {
    QString c = caption;
    c.remove(QLatin1Char('&'));
    return c.simplified();
}

// What the operator sees of the window: a control shown on the tab pages open now.
inline bool onScreen(const forms::Control* c) { return c->widget() && c->widget()->isVisible(); }

// A control of that kind on screen whose caption is `caption` (without its accelerator mark); nullptr
// when none.
template <class T>
T* byCaption(const Form& w, const QString& caption) {
    for (forms::Control* c : w.controls())
        if (auto* t = qobject_cast<T*>(c); t && onScreen(t) && plainCaption(t->caption()) == caption.simplified())
            return t;
    return nullptr;
}

// The operator clicks the tab with that caption, on whichever tab strip on screen has it; the run panel's
// tabs ("Setup table", "Measure") come first where a settings page has a tab of the same caption.
inline bool clickTab(const Form& w, const QString& caption) {
    QList<forms::TabStrip*> strips;
    for (forms::Control* c : w.controls())
        if (auto* strip = qobject_cast<forms::TabStrip*>(c); strip && onScreen(strip))
            strip->name() == QLatin1String("SSTMain") ? strips.prepend(strip) : strips.append(strip);
    for (forms::TabStrip* strip : strips) {
        for (int i = 0; i < strip->tabs(); ++i)
            if (plainCaption(strip->tabCaption(i)) == caption) {
                strip->operatorSelect(i);
                QApplication::processEvents();
                return true;
            }
    }
    ADD_FAILURE() << "no tab \"" << caption.toStdString() << "\"";
    return false;
}

// The operator clicks the button with that caption (it must be there, enabled and visible).
inline bool clickButton(const Form& w, const QString& caption) {
    auto* b = byCaption<forms::CommandButton>(w, caption);
    if (!b || !b->enabled() || !b->visible()) {
        ADD_FAILURE() << "no button \"" << caption.toStdString() << "\" to click";
        return false;
    }
    b->operatorClick();
    QApplication::processEvents();
    return true;
}

// The operator chooses the option with that caption.
inline bool chooseOption(const Form& w, const QString& caption) {
    auto* o = byCaption<forms::OptionButton>(w, caption);
    if (!o || !o->enabled()) {
        ADD_FAILURE() << "no option \"" << caption.toStdString() << "\" to choose";
        return false;
    }
    o->operatorClick();
    QApplication::processEvents();
    return true;
}

// The operator ticks or clears the check box with that caption.
inline bool tick(const Form& w, const QString& caption, bool on) {
    auto* b = byCaption<forms::CheckBox>(w, caption);
    if (!b || !b->enabled()) {
        ADD_FAILURE() << "no check box \"" << caption.toStdString() << "\"";
        return false;
    }
    if ((b->value() == 1) != on) b->operatorClick();
    QApplication::processEvents();
    return true;
}

// The operator opens a menu and chooses its item ("File", "Open setting").
inline bool chooseMenu(const Form& w, const QString& menu, const QString& item) {
    for (forms::Control* c : w.controls()) {
        auto* m = qobject_cast<forms::Menu*>(c);
        if (!m || plainCaption(m->caption()) != item || !m->parentMenu()) continue;
        if (plainCaption(m->parentMenu()->caption()) != menu || !m->enabled()) continue;
        m->click();
        QApplication::processEvents();
        return true;
    }
    ADD_FAILURE() << "no menu item " << menu.toStdString() << " > " << item.toStdString();
    return false;
}

// The text box or list right of the label with that caption, on the label's row.
inline forms::Control* besideLabel(const Form& w, const QString& caption) {
    for (forms::Control* c : w.controls()) {
        auto* label = qobject_cast<forms::Label*>(c);
        if (!label || !onScreen(label) || plainCaption(label->caption()) != caption) continue;
        forms::Control* best = nullptr;
        for (forms::Control* box : w.controls()) {
            const bool entry = qobject_cast<forms::TextBox*>(box) || qobject_cast<forms::ComboBox*>(box);
            if (!entry || !onScreen(box) || box->container() != label->container()) continue;
            if (box->left() <= label->left() || std::abs(box->top() - label->top()) > 120) continue;
            if (!best || box->left() < best->left()) best = box;
        }
        if (best) return best;
    }
    return nullptr;
}

// The operator clicks into the box, types over its text and presses Enter, then Tab to leave it.
inline void typeInto(forms::Control* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    QWidget* widget = box->widget();
    widget->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QWidget* editor = widget->focusProxy() ? widget->focusProxy() : widget;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    if (QApplication::focusWidget() == editor) QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
}
inline void typeBeside(const Form& w, const QString& label, const QString& text) {
    forms::Control* box = besideLabel(w, label);
    ASSERT_NE(box, nullptr) << "no box beside \"" << label.toStdString() << "\"";
    typeInto(box, text);
}

// The operator picks the item with that text from a list.
inline void pick(forms::Control* list, const QString& item) {
    auto* l = qobject_cast<forms::ListControl*>(list);
    ASSERT_NE(l, nullptr);
    const int i = int(l->items().indexOf(item));
    ASSERT_GE(i, 0) << "no \"" << item.toStdString() << "\" in " << l->items().join(", ").toStdString();
    l->widget()->setFocus(Qt::MouseFocusReason);
    l->operatorSelect(i);
    QApplication::processEvents();
}

// The row of an instrument grid that names `name` (0 when none).
inline int gridRow(forms::Grid& grid, const QString& name) {
    for (int r = 1; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c)
            if (grid.textMatrix(r, c).trimmed() == name) return r;
    return 0;
}

// The operator double-clicks the instrument's row on its tab of Components (kind: the grid's index).
inline void doubleClickInstrument(const Form& w, const QString& tab, int kind, const QString& name) {
    ASSERT_TRUE(clickTab(w, QStringLiteral("Components")));
    ASSERT_TRUE(clickTab(w, tab));
    forms::Grid* g = qobject_cast<forms::Grid*>(w.find(QStringLiteral("GridComps"), kind));
    ASSERT_NE(g, nullptr);
    const int row = gridRow(*g, name);
    ASSERT_GT(row, 0) << name.toStdString();
    g->operatorDblClick(row, 1);
    QApplication::processEvents();
}

// The test-information dialog START opened: its title typed, then Done.
inline void informationDone(const NamedBoxes& boxes, const QString& title) {
    shell::InfoDialog* info = shell::existingInfoUi();
    ASSERT_NE(info, nullptr) << boxes.all().toStdString();
    typeInto(info->textBox(QStringLiteral("tbTitle")), title);
    ASSERT_TRUE(clickButton(*info, QStringLiteral("Done")));
}

// The files of the program folder's Reports that match the pattern.
inline int reportCount(const QString& programFolder, const QString& pattern) {
    return int(QDir(programFolder + QStringLiteral("/Reports")).entryList({pattern}, QDir::Files).size());
}

}  // namespace tarvo::readme
