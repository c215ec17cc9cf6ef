#include "driverlink/replies.h"

#include "driverlink/startline.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"

namespace tarvo::driverlink {

double leadingNumber(const QString& text) { return vb::Val(text); }

bool commandStatusFails(const QString& status) { return leadingNumber(model::fixedDecimal(status)) >= 300.0; }

bool deviceAnswered(const QString& status) { return status.trimmed().startsWith(QLatin1Char('1')); }

bool meterStatusGood(const QString& status) {
    const QString s = status.trimmed();
    return s == QLatin1String("1") || s == QLatin1String("10");
}

QString frequencyText(double mhz) { return model::fixedDecimal(vb::Format(mhz, "####0.000")) + QStringLiteral(" MHz"); }
QString meterFrequencyCommand(double mhz) {
    return QStringLiteral("FREQ ") + model::fixedDecimal(vb::Format(mhz, "0.000"));
}
QString levelItemText(double dbm) { return model::fixedDecimal(vb::Format(dbm, "###.0")); }
QString levelReadout(double dbm) { return model::fixedDecimal(vb::Format(dbm, "##.0")) + QStringLiteral(" dBm"); }
QString depthText(double percent) { return model::fixedDecimal(vb::Format(percent, "##.0")); }
QString switchOffCommand(int seconds) {
    return QStringLiteral("SOFFT ") + model::fixedDecimal(vb::Format(seconds, "###000"));
}

QString getValueCommand(const QString& driverName, double mhz) {
    if (hasModelWord(driverName, QStringLiteral("K79")))
        return QStringLiteral("GETVALUE ") + model::fixedDecimal(vb::Format(mhz, "0.0"));
    if (hasModelWord(driverName, QStringLiteral("K77")) || hasModelWord(driverName, QStringLiteral("Lz")) ||
        hasModelWord(driverName, QStringLiteral("Hx75")))
        return QStringLiteral("GETVALUE ") + model::fixedDecimal(vb::Format(mhz, "0.000"));
    return QStringLiteral("GETVALUE");
}

PowerText parsePowerText(const QString& text) {
    struct Mark {
        const char* mark;
        PowerUnit unit;
        double factor;
    };
    // "NW", "UW" and "MW" all hold "W": the order decides.
    static const Mark marks[] = {{"NW", PowerUnit::NanoWatt, 1e-9},
                                 {"UW", PowerUnit::MicroWatt, 1e-6},
                                 {"MW", PowerUnit::MilliWatt, 1e-3},
                                 {"W", PowerUnit::Watt, 1.0}};
    const QString upper = text.toUpper();
    for (const Mark& m : marks)
        if (upper.contains(QLatin1String(m.mark))) return {m.unit, leadingNumber(text) * m.factor};
    if (upper.contains(QLatin1String("DUMMY"))) return {PowerUnit::Dummy, 0};
    return {PowerUnit::Unknown, 0};
}

QStringList replyPieces(const QString& reply) {
    QStringList pieces = reply.split(QLatin1Char('|'));
    for (QString& p : pieces) p = model::fixedDecimal(p);
    return pieces;
}

CondChannels splitCondReply(const QString& reply, int calMeterKind) {
    CondChannels ch;
    if (!reply.contains(QLatin1Char('|'))) {
        (calMeterKind == 1 ? ch.forward : ch.monitor) = model::fixedDecimal(reply);
        return ch;
    }
    ch.hadBar = true;
    const QStringList pieces = replyPieces(reply);
    if (pieces.size() >= 4) {
        ch.tooMany = true;
    } else if (pieces.size() == 3) {
        ch.monitor = pieces[0];
        ch.forward = pieces[1];
        ch.reverse = pieces[2];
    } else if (calMeterKind == 1) {
        ch.monitor = pieces[0];
        ch.forward = pieces[1];
    } else if (calMeterKind == 2) {
        ch.forward = pieces[0];
        ch.reverse = pieces[1];
    }
    return ch;
}

AutoChannels splitAutoReply(const QString& reply) {
    AutoChannels ch;
    const QStringList pieces = replyPieces(reply);
    ch.count = static_cast<int>(pieces.size());
    if (ch.count == 3) {
        ch.hasMonitor = true;
        ch.monitorDbm = leadingNumber(pieces[0]);
        ch.forwardDbm = leadingNumber(pieces[1]);
        ch.reverseDbm = leadingNumber(pieces[2]);
    } else if (ch.count == 2) {
        ch.forwardDbm = leadingNumber(pieces[0]);
        ch.reverseDbm = leadingNumber(pieces[1]);
    }
    return ch;
}

FieldReply parseFieldReply(const QString& reply, bool radiated) {
    FieldReply out;
    QString text = model::fixedDecimal(reply);
    if (radiated) {
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
    }
    const QString upper = text.toUpper();
    const QLatin1String fieldMark = radiated ? QLatin1String("V/M") : QLatin1String(" V/M");
    if (upper.contains(fieldMark)) {
        // A field written with a negative exponent counts as zero.
        if (upper.contains(QLatin1String("E-"))) text = QStringLiteral("0.00 V/m");
        out.kind = FieldKind::Field;
        out.vpm = leadingNumber(text);
    } else if (upper.contains(QLatin1String("DUMMY"))) {
        out.kind = FieldKind::Dummy;
    } else if (!upper.contains(QLatin1String("OVER RANGE"))) {
        out.kind = FieldKind::UnitWrong;
    } else {
        out.kind = FieldKind::OverRange;
    }
    out.shown = text.trimmed();
    return out;
}

}  // namespace tarvo::driverlink
