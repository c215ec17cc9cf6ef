// Draws the unit icons the chart shows beside its axes and writes them as Windows bitmaps:
//   tarvo-make-unit-icons <folder>
// MHz.bmp under the frequency axis; dBm.bmp left of the level axis; Vm.bmp, V.bmp, mA.bmp,
// A.bmp and uA.bmp right of the second level axis (text turned to read upwards; a single letter stands
// upright, as a "V" turned reads as ">").
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

namespace {

const QColor kBack(240, 240, 240);
const QColor kInk(64, 64, 64);

QImage icon(const QString& text, QSize size, bool turned) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBack);
    QPainter p(&image);
    p.setPen(kInk);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    if (turned) {
        p.translate(0, size.height());
        p.rotate(-90);
        p.drawText(QRect(0, 0, size.height(), size.width()), Qt::AlignCenter, text);
    } else {
        p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: tarvo-make-unit-icons <folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    struct Icon {
        const char* file;
        const char* text;
        bool tall;  // the box beside a level axis
    };
    const Icon icons[] = {{"MHz.bmp", "MHz", false},  {"dBm.bmp", "dBm", true}, {"Vm.bmp", "V/m", true},
                          {"V.bmp", "V", true},       {"mA.bmp", "mA", true},   {"A.bmp", "A", true},
                          {"uA.bmp", "\u00B5A", true}};
    for (const Icon& i : icons) {
        const QSize size = i.tall ? QSize(12, 40) : QSize(32, 14);
        const bool turned = i.tall && QString::fromUtf8(i.text).size() > 1;
        const QString path = folder + QLatin1Char('/') + QLatin1String(i.file);
        if (!icon(QString::fromUtf8(i.text), size, turned).save(path, "BMP")) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
