// tarvo-screenshot FILE.png: saves the whole screen of the X display in $DISPLAY (the demo's virtual
// display, for one) as a picture. A tool for people looking at the demo, not a feature.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: DISPLAY=:N tarvo-screenshot FILE.png\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "tarvo-screenshot: DISPLAY is not set: which display should be taken?\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "tarvo-screenshot: cannot take or save the screen of %s\n",
                     qgetenv("DISPLAY").constData());
        return 1;
    }
    std::printf("%s: %dx%d from %s\n", argv[1], shot.width(), shot.height(), qgetenv("DISPLAY").constData());
    return 0;
}
