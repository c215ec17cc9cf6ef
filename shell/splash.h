#pragma once
// The start-up splash SplashUi: product name and version for two seconds, then the launcher.

#include "platform/forms/form.h"

#include <functional>

namespace tarvo::shell {

class SplashWindow : public Form {
    Q_OBJECT
public:
    // `openLauncher` makes and shows the launcher; it runs once, from the timer or from an early key
    // press or click, and the splash closes.
    SplashWindow(std::function<void()> openLauncher, QWidget* parent = nullptr);
    void finish();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    std::function<void()> openLauncher_;
    bool done_ = false;
};

}  // namespace tarvo::shell
