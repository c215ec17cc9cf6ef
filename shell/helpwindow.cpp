#include "shell/helpwindow.h"

#include "store/store.h"

namespace tarvo::shell {

HelpWindow::HelpWindow(QWidget* parent) : Form(QStringLiteral("HlpForm"), parent) {
    using K = ControlKind;
    build({
        {K::Image, "book", 0, "", -1, 60, 60, 480, 480, "", {}},
        {K::Image, "book", 1, "", -1, 60, 60, 480, 480, "", {{"Visible", false}}},
        {K::TextBox, "textHlp", -1, "", -1, 600, 60, 6000, 4000, "", {{"MultiLine", true}, {"Locked", true}}},
    });
    onLoad([this] { setClientSizeTwips(6750 + store().FormWidthCorrection, 4500); });
    onResize([this] { fitText(); });
    load();
}

void HelpWindow::setHelpText(const QString& text) { textBox("textHlp")->setText(text); }

QString HelpWindow::helpText() const { return textBox("textHlp")->text(); }

void HelpWindow::fitText() {
    if (isMinimized()) return;
    auto* t = textBox("textHlp");
    t->setWidth(qMax(0.0, scaleWidth() - 150 - t->left()));
    t->setHeight(qMax(0.0, scaleHeight() - 400));
}

int HelpWindow::BookAnim() {
    book_ = 1 - book_;
    image("book", 0)->setVisible(book_ == 0);
    image("book", 1)->setVisible(book_ == 1);
    return book_;
}

}  // namespace tarvo::shell
