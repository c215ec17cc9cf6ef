#include "platform/forms/paintpacing.h"
#include "platform/forms/form.h"
#include "support.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QThread>

namespace tarvo {
namespace {

using test::FormsTest;

// Counts the paints of one widget and remembers the text it showed at the last one.
struct PaintWatch : QObject {
    int paints = 0;
    QString lastShown;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            if (auto* l = qobject_cast<QLabel*>(o)) lastShown = l->text();
        }
        return false;
    }
};

class forms_PaintPacing : public FormsTest {};

// A run changes a read-out and lets the event loop run many times a millisecond: the window is painted
// a few times, not at every pass, and shows the last state once the interval is over.
TEST_F(forms_PaintPacing, QuickPassesPaintAtTheIntervalAndTheLastStateIsShown) {
    Form form("frmPaced");
    form.build({row::label("lbValue").at(120, 120, 2400, 300).caption("0")});
    form.showForm(false);
    for (int i = 0; i < 20 && !form.isVisible(); ++i) QApplication::processEvents();
    auto* label = qobject_cast<QLabel*>(form.find("lbValue")->widget());
    ASSERT_NE(label, nullptr);
    PaintWatch watch;
    label->installEventFilter(&watch);
    DoEventsOnce();  // the first pass paints at once
    QElapsedTimer real;
    real.start();
    int changes = 0;
    while (real.elapsed() < 3 * forms::PaintPacer::IntervalMs) {
        form.find("lbValue")->setCaption(QString::number(++changes));
        DoEventsOnce();
    }
    ASSERT_GT(changes, 50) << "the passes were not quick";
    EXPECT_LE(watch.paints, 6) << changes << " changes";
    // the held repaint goes out at the end of the interval: the label shows the last state
    QThread::msleep(2 * forms::PaintPacer::IntervalMs);
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_EQ(watch.lastShown, QString::number(changes));
    EXPECT_EQ(forms::PaintPacer::instance().held(), 0);
}

// Outside a pass (the program's own event loop) nothing is held.
TEST_F(forms_PaintPacing, TheEventLoopItselfPaintsAtOnce) {
    Form form("frmUnpaced");
    form.build({row::label("lbValue").at(120, 120, 2400, 300).caption("0")});
    form.showForm(false);
    for (int i = 0; i < 20 && !form.isVisible(); ++i) QApplication::processEvents();
    auto* label = qobject_cast<QLabel*>(form.find("lbValue")->widget());
    PaintWatch watch;
    label->installEventFilter(&watch);
    for (int i = 1; i <= 5; ++i) {
        form.find("lbValue")->setCaption(QString::number(i));
        QApplication::processEvents();
        EXPECT_EQ(watch.lastShown, QString::number(i));
    }
}

}  // namespace
}  // namespace tarvo
