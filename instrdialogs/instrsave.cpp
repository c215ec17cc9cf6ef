// Save of the instrument properties dialog: the checks, the power meter's serial-number and role texts,
// the store into the collection of the kind, the list file and the caller's grid.
#include <QRegularExpression>

#include <vector>

#include "instrdialogs/instrsprops.h"
#include "model/instrumentlist.h"
#include "model/numtext.h"
#include "platform/files/textcodec.h"
#include "platform/files/vbnum.h"

namespace tarvo::instrdialogs {

namespace {

const QString AllBoxesText = QStringLiteral("All the S/N text boxs enabled must be typed.");
const QString OneBoxText = QStringLiteral("The S/N text box  enabled must be typed.");
const QString ModuleRuleTitle = QStringLiteral("TARVO FENDRA - RADIATED");
const QString NullWord = QStringLiteral("Null");

enum class Apps { RadiatedAutomotive, Conducted, Any };
enum class Configuration { Any, First, Second, None };

bool appliesTo(Apps apps, int app) {
    switch (apps) {
        case Apps::RadiatedAutomotive: return app == 0 || app == 2;
        case Apps::Conducted: return app == 1;
        case Apps::Any: return true;
    }
    return false;
}

bool matches(Configuration want, Configuration chosen) { return want == Configuration::Any || want == chosen; }

// A row of the power meter's serial-number checks: the first row that applies is used.
struct SerialCheck {
    int minChannels, maxChannels;
    Apps apps;
    Configuration configuration;
    std::vector<int> boxes;  // tbSN boxes that must not be empty
    bool enabledOnly;        // only the boxes of the list that are enabled
    const char* heading;     // a line before the message ("" none)
    bool oneBox;             // the one-box message, else the all-boxes one
};

const SerialCheck SerialChecks[] = {
    {3, 3, Apps::Any, Configuration::Any, {0, 1, 2}, false, "", false},
    {2, 2, Apps::RadiatedAutomotive, Configuration::Any, {1, 2}, false, "", false},
    {2, 2, Apps::Conducted, Configuration::First, {3, 4}, false, "Configuration 1", false},
    {2, 2, Apps::Conducted, Configuration::Second, {5, 6}, false, "Configuration 2", false},
    {1, 1, Apps::RadiatedAutomotive, Configuration::Any, {0, 1}, true, "", true},
    {1, 1, Apps::Conducted, Configuration::First, {4}, false, "Configuration 1", false},
    {1, 1, Apps::Conducted, Configuration::Second, {5}, false, "Configuration 2", false},
    {1, 2, Apps::Conducted, Configuration::None, {}, false, "", false},
};

// A row of the power meter's texts in the conducted configurations: the box of each channel (-1: the
// channel is unused).
struct ConductedTexts {
    int channels;
    Configuration configuration;
    int monitor, forward, reverse;
    qint16 pmConfig;
};

constexpr ConductedTexts ConductedTextRows[] = {
    {2, Configuration::First, 4, 3, -1, 1},
    {2, Configuration::Second, -1, 5, 6, 2},
    {1, Configuration::First, 4, -1, -1, 1},
    {1, Configuration::Second, -1, 5, -1, 2},
};

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

// A whole number of the 16-bit range written as digits (blanks around it allowed).
bool wholeNumber16(const QString& text, qint16* value) {
    static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!digits.match(text).hasMatch()) return false;
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < -32768 || v > 32767) return false;
    if (value) *value = qint16(v);
    return true;
}

// A limit: the leading number of the text after the decimal comma is made a point.
float limitOf(const QString& text) { return float(vb::Val(model::fixedDecimal(text))); }

qint16 whole16(const QString& text) {
    qint16 v = 0;
    wholeNumber16(text, &v);
    return v;
}

}  // namespace

bool IsNamePresent(const model::InstrCollection& list, const QString& name) {
    for (const model::InstrumentPtr& in : list)
        if (in->InstrName.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString InstrsPropsUi::listFile() const {
    switch (dlgApp_) {
        case 1: return model::CondInstrumentsFile;
        case 2: return model::AutoInstrumentsFile;
        default: return model::RadInstrumentsFile;
    }
}

void InstrsPropsUi::cmdSaveClick() {
    if (textBox(QStringLiteral("tbInstrName"))->text().isEmpty()) {
        MsgBox(QStringLiteral("Instrument name must be typed."), vbExclamation, DefaultMsgTitle);
        return;
    }
    if (dlgKind_ == 1) {
        const QString driver = files::toUpperCp1252(combo(QStringLiteral("cbDriverName"))->text());
        if (dlgApp_ == 0 && driver.contains(QLatin1String("TER"))) {
            MsgBox(QStringLiteral("In this Module is possible to use Driver for one or two Power Meters."),
                   vbExclamation, ModuleRuleTitle);
            return;
        }
        if (dlgApp_ == 2 && !driver.contains(QLatin1String("DUAL")) && !driver.contains(QLatin1String("TER"))) {
            MsgBox(QStringLiteral("In this Module is possible to use Driver for two or tree Power Meter."),
                   vbExclamation, ModuleRuleTitle);
            return;
        }
    }
    if (!numberFieldsValid()) return;

    if (dlgKind_ == 0 || dlgKind_ == 2) {
        snText_ = textBox(QStringLiteral("tbSerialNumber"))->text();
        storeEntries();
    } else if (dlgKind_ == 1) {
        if (!powerMeterEntriesValid()) return;
        buildPowerMeterTexts();
        storeEntries();
    } else {
        model::SaveInstrumentsFile(listFile());
        if (callerForm_) callerForm_->callMethod(QStringLiteral("initComponentsGrid"));
        closeDialog();
    }
}

// The bus address and the COM port must fit their 16-bit fields, the switch-off time the range of its
// box: refused before anything is stored, the dialog stays open.
bool InstrsPropsUi::numberFieldsValid() {
    struct Field {
        const char* box;
        QString message;
    };
    const Field fields[] = {
        {"tbBusAddr", QStringLiteral("Bus Addrs must be a whole number from -32768 to 32767.")},
        {"tbComPAddr", QStringLiteral("Comm Port n must be a whole number from -32768 to 32767.")},
    };
    for (const Field& f : fields) {
        forms::TextBox* box = textBox(QString::fromLatin1(f.box));
        if (wholeNumber16(box->text(), nullptr)) continue;
        MsgBox(f.message, vbExclamation, DefaultMsgTitle);
        box->setFocus();
        return false;
    }
    // The switch-off time as the box's own check takes it (3 to 180 minutes): a time that box refused
    // is not stored by the save either.
    forms::TextBox* sot = textBox(QStringLiteral("tbSOT"));
    const double minutes = vb::Val(model::fixedDecimal(sot->text()));
    if (minutes < 3 || minutes > 180) {
        MsgBox(QStringLiteral("The switch Off Time mast be from 3 to 180 minutes."), vbExclamation, DefaultMsgTitle);
        if (sot->enabled()) sot->setFocus();
        return false;
    }
    return true;
}

namespace {

Configuration chosenConfiguration(Form& dialog) {
    if (dialog.option(QStringLiteral("optSN"), 0)->value()) return Configuration::First;
    if (dialog.option(QStringLiteral("optSN"), 1)->value()) return Configuration::Second;
    return Configuration::None;
}

}  // namespace

bool InstrsPropsUi::powerMeterEntriesValid() {
    const int channels = channelsOf(combo(QStringLiteral("cbDriverName"))->text());
    const Configuration chosen = chosenConfiguration(*this);
    for (const SerialCheck& check : SerialChecks) {
        if (channels < check.minChannels || channels > check.maxChannels || !appliesTo(check.apps, dlgApp_) ||
            !matches(check.configuration, chosen))
            continue;
        for (int i : check.boxes) {
            forms::TextBox* box = textBox(QStringLiteral("tbSN"), i);
            if (check.enabledOnly && !box->enabled()) continue;
            if (!isBlank(box->text())) continue;
            QString message = check.oneBox ? OneBoxText : AllBoxesText;
            if (*check.heading) message = QString::fromLatin1(check.heading) + QStringLiteral("\r\n") + message;
            MsgBox(message, vbExclamation, DefaultMsgTitle);
            return false;
        }
        return true;
    }
    return true;
}

void InstrsPropsUi::buildPowerMeterTexts() {
    const int channels = channelsOf(combo(QStringLiteral("cbDriverName"))->text());
    const Configuration chosen = chosenConfiguration(*this);
    auto box = [this](int i) { return textBox(QStringLiteral("tbSN"), i)->text(); };
    pmTextsBuilt_ = false;
    if (dlgApp_ == 1 && channels <= 2) {
        for (const ConductedTexts& row : ConductedTextRows) {
            if (row.channels != channels || row.configuration != chosen) continue;
            const int boxes[] = {row.monitor, row.forward, row.reverse};
            const char* roles[] = {"Monitor", "Forward", "Reverse"};
            QStringList serials, positions;
            for (int c = 0; c < 3; ++c) {
                serials << (boxes[c] < 0 ? NullWord : box(boxes[c]));
                positions << (boxes[c] < 0 ? NullWord : QString::fromLatin1(roles[c]));
            }
            snText_ = serials.join(QLatin1Char(' '));
            posText_ = positions.join(QLatin1Char(' '));
            dlgPMConfig_ = row.pmConfig;
            pmTextsBuilt_ = true;
        }
        return;  // no configuration chosen: the texts stay as they were
    }
    const char* roles[] = {"Monitor", "Forward", "Reverse"};
    QStringList serials, positions;
    for (int i = 0; i <= 2; ++i) {
        const bool empty = isBlank(box(i));
        serials << (empty ? NullWord : box(i));
        positions << (empty ? NullWord : QString::fromLatin1(roles[i]));
    }
    snText_ = serials.join(QLatin1Char(' '));
    posText_ = positions.join(QLatin1Char(' '));
    pmTextsBuilt_ = true;
}

void InstrsPropsUi::storeEntries() {
    model::InstrCollection& list = model::instruments().collection(model::InstrKind(dlgKind_));
    const QString name = files::toUpperCp1252(textBox(QStringLiteral("tbInstrName"))->text());
    model::InstrumentPtr present;
    for (const model::InstrumentPtr& in : list)
        if (in->InstrName.compare(name, Qt::CaseInsensitive) == 0) present = in;

    if (present && !editMode_) {
        // A taken name is refused: nothing stored, the dialog stays open with its entries.
        MsgBox(textBox(QStringLiteral("tbInstrName"))->text() + QStringLiteral(" already present."), vbInformation,
               DefaultMsgTitle);
        return;
    }
    if (present)
        StoreInstrFields(*present);  // changed in place: key, position and modulations kept
    else
        addInstrument(list, name);

    model::SaveInstrumentsFile(listFile());
    if (callerForm_) callerForm_->callMethod(QStringLiteral("initComponentsGrid"));
    closeDialog();
}

model::InstrumentPtr InstrsPropsUi::addInstrument(model::InstrCollection& list, const QString& name) {
    const bool powerMeter = dlgKind_ == 1, fieldMeter = dlgKind_ == 2;
    static const char* const kindWords[] = {"generator", "power meter", "field meter"};
    auto text = [this](const char* box) { return textBox(QString::fromLatin1(box))->text(); };
    const bool probe = fieldMeter;
    return list.Add(QString::fromLatin1(kindWords[dlgKind_]), name, combo(QStringLiteral("cbDriverName"))->text(),
                    combo(QStringLiteral("cbBusType"))->text(), whole16(text("tbBusAddr")), whole16(text("tbComPAddr")),
                    limitOf(text(probe ? "tbHFreqProbe" : "tbHFreq")),
                    limitOf(text(probe ? "tbLFreqProbe" : "tbLFreq")), limitOf(text(probe ? "tbHLevProbe" : "tbHLev")),
                    limitOf(text(probe ? "tbLLevProbe" : "tbLLev")), dlgMods_, text("tbBrand"),
                    fieldMeter ? text("tbProbeName") : QString(), files::toUpperCp1252(snText_),
                    powerMeter ? posText_ : QString(), fieldMeter ? CalcSwitchOFFTime(text("tbSOT")) : qint16(0),
                    powerMeter ? dlgPMConfig_ : qint16(0), name);
}

void InstrsPropsUi::StoreInstrFields(model::Instrument& instr) {
    auto text = [this](const char* box) { return textBox(QString::fromLatin1(box))->text(); };
    instr.InstrName = files::toUpperCp1252(text("tbInstrName"));
    instr.FileName = combo(QStringLiteral("cbDriverName"))->text();
    instr.BusType = combo(QStringLiteral("cbBusType"))->text();
    instr.BusAddr = whole16(text("tbBusAddr"));
    instr.ComPNum = whole16(text("tbComPAddr"));
    // A power meter whose texts the save did not build (a conducted meter saved without choosing a
    // configuration) keeps its serial numbers, roles and configuration.
    const bool keepChannels = dlgKind_ == 1 && !pmTextsBuilt_;
    if (!keepChannels) {
        instr.setSerialNumber(snText_);
        instr.Position = posText_;
    }
    const bool probe = instr.InstrType.toLower() == QLatin1String("field meter");
    if (probe) instr.ProbeName = text("tbProbeName");
    instr.FreqHLimit = limitOf(text(probe ? "tbHFreqProbe" : "tbHFreq"));
    instr.FreqLLimit = limitOf(text(probe ? "tbLFreqProbe" : "tbLFreq"));
    instr.LevHLimit = limitOf(text(probe ? "tbHLevProbe" : "tbHLev"));
    instr.LevLLimit = limitOf(text(probe ? "tbLLevProbe" : "tbLLev"));
    instr.Brand = text("tbBrand");
    instr.SwitchOFFTime = CalcSwitchOFFTime(text("tbSOT"));
    if (!keepChannels) instr.PMConfig = dlgPMConfig_;
}

}  // namespace tarvo::instrdialogs
