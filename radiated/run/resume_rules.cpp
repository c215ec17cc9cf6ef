/*
 * Compares the settings stored in a calibration vector with the present ones, and copies them over
 * when the operator accepts. Both functions work only on the structures passed in and touch no
 * window or store. They cover the same fields, so a comparison made after takeVectorSettings finds
 * no difference; a field added to one belongs in the other too.
 */
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "radiated/run/resume.h"

namespace tarvo::radiated {

namespace {

QString F(float value, const char* pattern) {
    return model::fixedDecimal(vb::FormatSingle(value, QLatin1String(pattern)));
}

}  // namespace

VectorDifferences unfinishedTableDifferences(const model::RadCalVector& v, const model::TestSettings& s) {
    VectorDifferences d;
    const QString cr = QStringLiteral("\r");
    auto add = [&](const QString& line) {
        // Each line has a CR on both sides, so two differences in a row are separated by an empty
        // line in the message.
        d.text += cr + line + cr;
        d.changed = true;
    };
    // The numbers are compared exactly, without a tolerance, so two values that look alike after
    // formatting can still be reported as different.
    if (v.StartFreq != s.StartFreq)
        add(QStringLiteral("Table Start was ") + F(v.StartFreq, "#####.0000 MHz") +
            QStringLiteral(", the Present One is ") + F(s.StartFreq, "#####.0000 MHz"));
    if (v.StopFreq != s.StopFreq)
        add(QStringLiteral("Table Stop  was ") + F(v.StopFreq, "#####.0000 MHz") +
            QStringLiteral(", the Present One is ") + F(s.StopFreq, "#####.0000 MHz"));
    const bool vecPercent = v.StepInPercent != 0, nowPercent = s.StepInPercent != 0;
    // Only the step of the unit in use counts; the setting for the other unit is ignored.
    const float presentStep = nowPercent ? s.StepPercent : s.StepFreq;
    // A change of unit is a difference even when the number is equal: 1 % against 1 MHz is
    // reported.
    if (vecPercent != nowPercent || v.Step != presentStep) {
        if (vecPercent && nowPercent)
            add(QStringLiteral("Table Step  was ") + F(v.Step, "#####.00 ") + QStringLiteral("%, the Present One is ") +
                F(presentStep, "#####.00 "));
        else
            add(QStringLiteral("Table Step  was ") + F(v.Step, "#####.00 ") +
                (vecPercent ? QStringLiteral("%") : QStringLiteral("MHz")) + QStringLiteral(", the Present One is ") +
                F(presentStep, "#####.00 ") + (nowPercent ? QStringLiteral("%") : QStringLiteral("MHz")));
    }
    if (v.Level != s.TestLevel)
        add(QStringLiteral("Table Limit was ") + F(v.Level, "####0.0 ") + QStringLiteral("V/m, the Present One is ") +
            F(s.TestLevel, "####0 ") + QStringLiteral("V/m"));
    if (v.Positions != s.Positions)
        add(QStringLiteral("Number of points were ") + vb::Str(v.Positions) + QStringLiteral(", the Present One are ") +
            vb::Str(s.Positions));
    // The methods are compared as flags, so two different nonzero values both mean constant field
    // and do not differ.
    if ((v.CalMethod != 0) != (s.CalMethod != 0))
        add(v.CalMethod ? QStringLiteral("Calibration method was Constant Field, the Present One is Constant Power")
                        : QStringLiteral("Calibration method was Constant Power, the Present One is Constant Field"));
    return d;
}

void takeVectorSettings(const model::RadCalVector& v, model::TestSettings& s) {
    s.StartFreq = v.StartFreq;
    s.StopFreq = v.StopFreq;
    s.TestLevel = v.Level;
    // Only the step in the vector's unit is replaced. A vector with 1 % sets StepPercent to 1 and
    // leaves StepFreq as it was.
    if (v.StepInPercent)
        s.StepPercent = v.Step;
    else
        s.StepFreq = v.Step;
    s.StepInPercent = v.StepInPercent ? qint16(-1) : qint16(0);
    s.CondStepInPercent = v.StepInPercent ? qint16(0) : qint16(-1);  // the complement
    s.Positions = v.Positions;
    s.CalMethod = v.CalMethod;
}

}  // namespace tarvo::radiated
