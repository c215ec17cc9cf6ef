#include "shell/splash.h"

#include "shell/startup.h"

namespace tarvo::shell {

SplashWindow::SplashWindow(std::function<void()> openLauncher, QWidget* parent)
    : Form(QStringLiteral("SplashUi"), parent), openLauncher_(std::move(openLauncher)) {
    using K = ControlKind;
    setWindowFlags(Qt::SplashScreen);
    build({
        {K::Frame, "Frame1", -1, "", -1, 120, 120, 5400, 2700, "", {}},
        {K::Label,
         "lblProduct",
         -1,
         "Frame1",
         -1,
         240,
         600,
         4800,
         600,
         "Fendra",
         {{"FontSize", 28}, {"FontBold", true}}},
        {K::Label, "lblVersion", -1, "Frame1", -1, 240, 1500, 4800, 300, "", {}},
        {K::Timer, "Timer1", -1, "", -1, 0, 0, 0, 0, "", {{"Interval", 2000}, {"Enabled", true}}},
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
    if (done_) return;
    done_ = true;
    timer("Timer1")->setEnabled(false);
    if (openLauncher_) openLauncher_();
    close();
}

void SplashWindow::keyPressEvent(QKeyEvent*) { finish(); }

void SplashWindow::mousePressEvent(QMouseEvent*) { finish(); }

}  // namespace tarvo::shell
