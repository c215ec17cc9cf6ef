#pragma once
// A PDF read back with poppler's tools, as a reader sees it: its text (pdftotext), each page's box and
// the box of every word on it (pdftotext -bbox), the pictures placed on its pages (pdfimages -list) and
// the ink of a page rendered (pdftoppm).
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace tarvo::pdfreadback {

inline bool havePoppler() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// What a poppler tool prints; empty when it does not run.
inline QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word {
    QString text;
    QRectF box;  // points, from the page's top left
};

struct Page {
    QSizeF size;  // points
    std::vector<Word> words;
    bool has(const QString& word) const {
        for (const Word& w : words)
            if (w.text == word) return true;
        return false;
    }
    // The words outside the page's box less its margins (a cell cut at the page's edge, or printed
    // where a printer does not reach); a word half outside the page is one of them.
    QStringList outside(double marginPt = 15 / 25.4 * 72) const {
        QStringList out;
        const QRectF printed =
            QRectF(QPointF(0, 0), size).adjusted(marginPt - 1, marginPt - 1, 1 - marginPt, 1 - marginPt);
        for (const Word& w : words)
            if (!printed.contains(w.box)) out << w.text;
        return out;
    }
};

inline QString unescaped(QString text) {
    return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Every page with its words (pdftotext -bbox).
inline std::vector<Page> pages(const QString& pdf) {
    static const QRegularExpression pageTag(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression wordTag(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">(.*)</word>"));
    std::vector<Page> out;
    for (const QString& line : tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")})
                                   .split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = pageTag.match(line); m.hasMatch()) {
            out.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (const QRegularExpressionMatch w = wordTag.match(line); w.hasMatch() && !out.empty()) {
            out.back().words.push_back(
                {unescaped(w.captured(5)), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                                  QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
        }
    }
    return out;
}

// A picture placed on a page: its pixels and the width it takes on the page, in points.
struct Picture {
    int page = 0;
    int widthPixels = 0;
    double widthPt = 0;
};

inline std::vector<Picture> pictures(const QString& pdf) {
    std::vector<Picture> out;
    for (const QString& line : tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split('\n')) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        if (f.size() < 14 || f[2] != QLatin1String("image")) continue;
        const double ppi = f[12].toDouble();
        if (ppi <= 0) continue;
        out.push_back({f[0].toInt(), f[3].toInt(), f[3].toDouble() / ppi * 72.0});
    }
    return out;
}

// The dark pixels of a page rendered at 50 dpi.
inline int inkOnPage(const QString& pdf, int page) {
    QTemporaryDir dir;
    const QString stem = dir.path() + QStringLiteral("/page");
    tool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                      QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                      QString::number(page), QStringLiteral("-singlefile"), pdf, stem});
    const QImage image(stem + QStringLiteral(".png"));
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 200) ++ink;
    return ink;
}

}  // namespace tarvo::pdfreadback
