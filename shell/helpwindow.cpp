/*
 * Shows a help text beside a two-picture book icon and keeps the text box fitted to the window as
 * it is resized. The icon's state is a frame number and a visible flag, and showBookFrame()
 * applies both to the pictures.
 */
#include "shell/helpwindow.h"

#include <QPointer>

#include "store/processstate.h"
#include "store/store.h"

namespace tarvo::shell {

namespace {
constexpr double DesignWidth = 6750;
}

HelpWindow::HelpWindow(QWidget* parent) : Form(QStringLiteral("HlpForm"), parent) {
    build({
        row::image("book", 0).at(60, 60, 480, 480),
        row::image("book", 1).at(60, 60, 480, 480).hidden(),
        row::textBox("textHlp").at(600, 60, 6000, 4000).text("").multiLine().locked(),
    });
    onLoad([this] { setClientSizeTwips(DesignWidth + store().FormWidthCorrection, DesignHeight); });
    onResize([this] { fitText(); });
    load();
}

void HelpWindow::setHelpText(const QString& text) { textBox("textHlp")->setText(text); }

QString HelpWindow::helpText() const { return textBox("textHlp")->text(); }

void HelpWindow::fitText() {
    // A minimized window has no useful size to fit to, so the box keeps its last one.
    if (isMinimized()) return;
    auto* t = textBox("textHlp");
    // At the design width of 6750 this gives 6000, the width set in build(); the lower bound stops
    // a narrow window from asking for a negative one.
    t->setWidth(qMax(0.0, scaleWidth() - 150 - t->left()));
    t->setHeight(qMax(0.0, scaleHeight() - 400));
}

int HelpWindow::BookAnim() {
    showBookFrame(1 - book_);
    return book_;
}

void HelpWindow::showBookFrame(int frame) {
    // Any value other than 1 becomes 0, which keeps the 1 - book_ step of BookAnim() between the
    // two pictures.
    book_ = frame == 1 ? 1 : 0;
    image("book", 0)->setVisible(bookShown_ && book_ == 0);
    image("book", 1)->setVisible(bookShown_ && book_ == 1);
}

void HelpWindow::setBookVisible(bool on) {
    // The frame is kept while hidden, so the book returns with its current picture.
    bookShown_ = on;
    showBookFrame(book_);
}

bool HelpWindow::bookVisible() const { return bookShown_; }

bool HelpWindow::atDesignHeight() const { return qAbs(scaleHeight() - DesignHeight) < 15; }

void HelpWindow::enlargeForText() { setClientSizeTwips(DesignWidth + store().FormWidthCorrection, TextHeight); }

HelpWindow* HlpForm() {
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow;
        registerStateReset(QStringLiteral("shell/HlpForm"), [] {
            // Deleting empties the QPointer, so the next call makes a fresh window.
            if (window) delete window.data();
        });
    }
    return window;
}

}  // namespace tarvo::shell
