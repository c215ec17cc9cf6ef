/*
 * Shows the splash and hands over to the launcher. The constructor builds the form, ties the
 * two-second timer and a frame click to finish(), fills in the version on load and then loads the
 * form. Key and mouse presses lead to finish() as well.
 */
#include "shell/splash.h"

#include "shell/startup.h"

namespace tarvo::shell {

SplashWindow::SplashWindow(std::function<void()> openLauncher, QWidget* parent)
    : Form(QStringLiteral("SplashUi"), parent), openLauncher_(std::move(openLauncher)) {
    setWindowFlags(Qt::SplashScreen);
    build({
        row::frame("Frame1").at(120, 120, 5400, 2700).caption(""),
        row::label("lblProduct").in("Frame1").at(240, 600, 4800, 600).caption("Fendra").fontSize(28).fontBold(),
        row::label("lblVersion").in("Frame1").at(240, 1500, 4800, 300).caption(""),
        row::timer("Timer1").interval(2000).enabled(),
    });
    onTimer("Timer1", [this] { finish(); });
    onClick("Frame1", [this] { finish(); });
    onLoad([this] {
        label("lblVersion")->setCaption(splashVersionText(programVersion()));
        setClientSizeTwips(5640, 2940);
    });
    load();
}

// Shows the launcher and closes the splash; an early key or click leads to the launcher too.
void SplashWindow::finish() {
    // Set before the callback runs, so a second event that arrives during or after it returns here
    // and openLauncher_ is called at most once.
    if (done_) return;
    done_ = true;
    timer("Timer1")->setEnabled(false);
    if (openLauncher_) openLauncher_();
    close();
}

void SplashWindow::keyPressEvent(QKeyEvent*) { finish(); }

void SplashWindow::mousePressEvent(QMouseEvent*) { finish(); }

}  // namespace tarvo::shell
