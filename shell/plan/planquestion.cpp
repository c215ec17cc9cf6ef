/*
 * Builds a small form with a text and a row of buttons, and reports one answer through the
 * callback, whether it comes from a click, a direct call of choose or closing the window.
 */
#include "shell/plan/planquestion.h"

#include "platform/forms/table.h"

namespace tarvo::shell {

namespace {

ControlTable questionTable(const QString& text, const QStringList& buttons) {
    ControlTable t{row::label("lbText").at(240, 240, 6600, 1200).caption(text).wordWrap()};
    // Buttons start at 240, 2490 and 4740; the third ends at 6840, leaving a 240 margin in the
    // 7080 wide form, so a fourth would not fit.
    for (int i = 0; i < buttons.size(); ++i)
        t.add(row::button("cmdAnswer", i).at(240 + i * 2250, 1620, 2100, 450).caption(buttons[i]));
    return t;
}

}  // namespace

PlanQuestion::PlanQuestion(const QString& text, const QStringList& buttons, std::function<void(int)> answered,
                           QWidget* parent)
    : Form(QStringLiteral("PlanQuestionUi"), parent), buttons_(buttons), answered_(std::move(answered)) {
    setCaption(QStringLiteral("Test plan"));
    // on top of the windows, whichever the run left active: the plan waits for its answer
    setWindowFlag(Qt::WindowStaysOnTopHint);
    build(questionTable(text, buttons));
    setClientSizeTwips(7080, 2310);
    onClick(QStringLiteral("cmdAnswer"), [this](int index) { choose(index); });
    onQueryUnload([this](bool&, int) {
        if (!done_) choose(int(buttons_.size()) - 1);
    });
    load();
}

QString PlanQuestion::text() const { return caption(QStringLiteral("lbText")); }

void PlanQuestion::choose(int index) {
    if (done_) return;
    // Set before hiding, so a close that follows cannot answer twice. Deletion is deferred because
    // this may run inside the button's own click.
    done_ = true;
    hide();
    deleteLater();
    if (answered_) answered_(index);
}

}  // namespace tarvo::shell
