/*
 * Reads an application's instrument list from tagged text into the lists of an InstrumentSet and
 * writes those lists back in the same form. Loading empties the lists, then a ListParser walks the
 * lines once: tag tables store the values in one SectionValues record, and the end of a section
 * turns that record into an instrument. Saving goes from the lists through appendSection to lines.
 * A failed read marks its path in the set and saving to that path is refused, so load and save
 * must use the same set.
 */
#include "model/instrumentlist.h"

#include "model/modelmessages.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"

#include "platform/forms/dialogs.h"

#include <QFileInfo>
#include <QLocale>

namespace tarvo::model {

namespace {

const QString kHeader = QStringLiteral("#Instruments Driver list");

// The values of one section; they live for the whole file, so a tag missing
// from a section keeps the previous section's value.
struct SectionValues {
    QString type, name, fileName, brand, busType, probe, serial, position;
    qint16 busAddr = 0, comPort = 0, switchOff = 0, pmConfig = 0;
    float spFreq = 0, stFreq = 0, upLev = 0, lowLev = 0;
    // These carry over too: a block without MODFREQ takes the frequency of the block before it,
    // even one in an earlier section.
    QString modType, modName, modInEx;
    float modFreq = 0;
};

// "<TAG>value": the tag up to and including the first ">" (empty without one).
struct TagLine {
    QString tag;
    QString value;
};

// Cuts at the first closing bracket, so a value may hold further ones: a NAME line with A>B after
// its tag keeps A>B whole. A line without a bracket gets an empty tag, which matches no rule.
TagLine splitTag(const QString& line) {
    const int gt = line.indexOf(QLatin1Char('>'));
    if (gt < 0) return {QString(), line};
    return {line.left(gt + 1), line.mid(gt + 1)};
}

bool isComment(const QString& line) { return line.startsWith(QLatin1Char('#')); }

// VB Trim: blanks only.
QString trimBlanks(const QString& s) {
    int b = 0, e = int(s.size());
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

float numberParse(const QString& value) { return vb::CSng(vb::Val(value)); }

// A value that is not a whole text number or does not fit 16 bits keeps the field.
void integerConvert(const QString& value, qint16& field) {
    // Text that is no number, empty text included, stops at the first check, a number out of range
    // at the second. A BUSADDR of 70000 leaves the field alone, since a qint16 ends at 32767.
    bool ok = false;
    const double d = QLocale::c().toDouble(value.trimmed(), &ok);
    if (!ok) return;
    bool overflow = false;
    const qint16 v = vb::CInt(d, &overflow);
    if (!overflow) field = v;
}

using Store = void (*)(SectionValues&, const QString&);

struct TagRule {
    const char* tag;
    Store store;
};

const TagRule kSectionTags[] = {
    {"<TYPE>", [](SectionValues& v, const QString& s) { v.type = s; }},
    {"<NAME>", [](SectionValues& v, const QString& s) { v.name = trimBlanks(s); }},
    {"<FILENAME>", [](SectionValues& v, const QString& s) { v.fileName = trimBlanks(s); }},
    {"<BRAND>", [](SectionValues& v, const QString& s) { v.brand = trimBlanks(s); }},
    {"<BUSTYPE>", [](SectionValues& v, const QString& s) { v.busType = trimBlanks(s); }},
    {"<BUSADDR>", [](SectionValues& v, const QString& s) { integerConvert(s, v.busAddr); }},
    {"<COMMPORT>", [](SectionValues& v, const QString& s) { integerConvert(s, v.comPort); }},
    {"<SPFREQ>", [](SectionValues& v, const QString& s) { v.spFreq = numberParse(s); }},
    {"<STFREQ>", [](SectionValues& v, const QString& s) { v.stFreq = numberParse(s); }},
    {"<UPLEV>", [](SectionValues& v, const QString& s) { v.upLev = numberParse(s); }},
    {"<LOWLEV>", [](SectionValues& v, const QString& s) { v.lowLev = numberParse(s); }},
    {"<PROBE>", [](SectionValues& v, const QString& s) { v.probe = trimBlanks(s); }},
    {"<S/N>", [](SectionValues& v, const QString& s) { v.serial = trimBlanks(s); }},
    {"<POSITION>", [](SectionValues& v, const QString& s) { v.position = s; }},
    {"<SWITCHOFF>", [](SectionValues& v, const QString& s) { integerConvert(s, v.switchOff); }},
    {"<PMCONFIG>", [](SectionValues& v, const QString& s) { integerConvert(s, v.pmConfig); }},
};

const TagRule kModTags[] = {
    {"<MODTYPE>", [](SectionValues& v, const QString& s) { v.modType = s; }},
    {"<MODNAME>", [](SectionValues& v, const QString& s) { v.modName = s; }},
    {"<MODFREQ>", [](SectionValues& v, const QString& s) { v.modFreq = numberParse(s); }},
    {"<MODINEX>", [](SectionValues& v, const QString& s) { v.modInEx = s; }},
};

template <size_t N>
bool applyTag(const TagRule (&rules)[N], const TagLine& t, SectionValues& v) {
    // Tags match exactly, letter case and leading blanks included. Both callers ignore the false
    // for an unknown tag, so such lines are skipped.
    for (const TagRule& r : rules) {
        if (t.tag == QLatin1String(r.tag)) {
            r.store(v, t.value);
            return true;
        }
    }
    return false;
}

// Makes one pass: run, readSection and readModulation all draw from next(), so a line taken by one
// is not seen by the others. The lines and the set are held by reference and must outlive the
// parser.
class ListParser {
public:
    ListParser(const QStringList& lines, InstrumentSet& set) : lines_(lines), set_(set) {}

    void run() {
        while (next()) {
            if (!isComment(line_) && splitTag(line_).tag == QLatin1String("<INSTR>")) readSection();
        }
    }

private:
    bool next() {
        if (pos_ >= lines_.size()) return false;
        line_ = lines_[pos_++];
        return true;
    }

    void readSection() {
        // Fresh for each section, because the instrument shares this pointer; reusing it would mix
        // the modulations of several instruments.
        auto mods = std::make_shared<ModCollection>();
        while (next()) {
            if (isComment(line_)) continue;
            const TagLine t = splitTag(line_);
            if (t.tag == QLatin1String("</INSTR>")) {
                addInstrument(mods);
                return;
            }
            if (t.tag == QLatin1String("<MOD>")) {
                const BlockEnd end = readModulation(*mods);
                // Section means the block has already consumed the instrument's closing line, so
                // the instrument must be added here; looping on for that line would run into the
                // next section. File returns without adding.
                if (end == BlockEnd::Section) addInstrument(mods);
                if (end != BlockEnd::Block) return;
                continue;
            }
            applyTag(kSectionTags, t, v_);
        }
        // The file ended inside the section: the unfinished entry is dropped.
    }

    enum class BlockEnd { Block, Section, File };

    // A damaged block without "</MOD>" ends at its section's "</INSTR>", so
    // it cannot swallow the sections after it.
    BlockEnd readModulation(ModCollection& mods) {
        while (next()) {
            if (isComment(line_)) continue;
            const TagLine t = splitTag(line_);
            const bool sectionEnd = t.tag == QLatin1String("</INSTR>");
            if (t.tag == QLatin1String("</MOD>") || sectionEnd) {
                // A name already used in this section makes Add return null and the block is
                // dropped. Blocks with an empty name have no key, so they cannot clash and are all
                // kept.
                mods.Add(v_.modName, v_.modType, v_.modFreq, v_.modInEx, v_.modName);
                return sectionEnd ? BlockEnd::Section : BlockEnd::Block;
            }
            // In a block left open, section tags such as S/N are not stored, and the instrument
            // keeps the values the record already had.
            applyTag(kModTags, t, v_);
        }
        return BlockEnd::File;
    }

    void addInstrument(const ModCollectionPtr& mods) {
        InstrKind kind;
        // Lower-cased for the lookup only; the instrument keeps the text as read. An unknown kind
        // adds nothing, yet its values stay in v_ for the next section.
        if (!kindFromWord(v_.type.toLower(), &kind)) return;
        // SPFREQ and UPLEV become the upper limits, STFREQ and LOWLEV the lower ones. The name is
        // passed twice, as value and as key, so a second instrument of this kind with the same
        // name is refused.
        set_.collection(kind).Add(v_.type, v_.name, v_.fileName, v_.busType, v_.busAddr, v_.comPort, v_.spFreq,
                                  v_.stFreq, v_.upLev, v_.lowLev, mods, v_.brand, v_.probe, v_.serial, v_.position,
                                  v_.switchOff, v_.pmConfig, v_.name);
    }

    const QStringList& lines_;
    InstrumentSet& set_;
    qsizetype pos_ = 0;
    QString line_;
    SectionValues v_;
};

QString tagLine(const char* tag, const QString& value) { return QLatin1String(tag) + value; }

// InstrType is written as it stands, not as the word of the list it came from, and on the next
// load it alone decides which list the instrument joins.
void appendSection(QStringList& out, const Instrument& in, bool withProbe) {
    out << QStringLiteral("<INSTR>") << tagLine("<TYPE>", in.InstrType) << tagLine("<NAME>", in.InstrName)
        << tagLine("<FILENAME>", in.FileName) << tagLine("<BRAND>", in.Brand) << tagLine("<BUSTYPE>", in.BusType)
        << tagLine("<BUSADDR>", QString::number(in.BusAddr)) << tagLine("<COMMPORT>", QString::number(in.ComPNum))
        << tagLine("<SPFREQ>", singleText(in.FreqHLimit)) << tagLine("<STFREQ>", singleText(in.FreqLLimit))
        << tagLine("<UPLEV>", singleText(in.LevHLimit)) << tagLine("<LOWLEV>", singleText(in.LevLLimit));
    if (withProbe) out << tagLine("<PROBE>", in.ProbeName);
    if (in.Modulations) {
        for (const ModulationPtr& m : *in.Modulations) {
            out << QStringLiteral("<MOD>") << tagLine("<MODTYPE>", m->TypeMod) << tagLine("<MODNAME>", m->NomeMod)
                << tagLine("<MODFREQ>", singleText(m->Frequency)) << tagLine("<MODINEX>", m->IntExt)
                << QStringLiteral("</MOD>");
        }
    }
    out << tagLine("<S/N>", in.serialNumber()) << tagLine("<POSITION>", in.Position)
        << tagLine("<SWITCHOFF>", QString::number(in.SwitchOFFTime))
        << tagLine("<PMCONFIG>", QString::number(in.PMConfig)) << QStringLiteral("</INSTR>");
}

}  // namespace

QString singleText(float value) { return vb::CStrSingle(value); }

void parseInstrumentLines(const QStringList& lines, InstrumentSet& set) {
    set.clearCollections();
    ListParser(lines, set).run();
}

bool LoadInstrumentsFile(const QString& fullPath, InstrumentSet& set) {
    set.clearCollections();
    const QString resolved = files::resolveNoCase(fullPath);
    // Lifted before the read, so a marked file that has since vanished no longer blocks saving; a
    // read that fails again sets the mark anew.
    if (resolved == set.unreadableListFile) set.unreadableListFile.clear();
    if (!QFileInfo::exists(resolved)) return true;
    bool ok = false;
    files::FileError err;
    const QStringList lines = files::readTextLines(resolved, &ok, &err);
    if (!ok) {
        set.unreadableListFile = resolved;
        MsgBox(QStringLiteral("Cannot read the instrument list ") + resolved + QStringLiteral("\r\n") + err.text(),
               vbOKOnly | vbExclamation, DefaultMsgTitle);
        return false;
    }
    ListParser(lines, set).run();
    return true;
}

QStringList instrumentLines(const InstrumentSet& set) {
    QStringList out{kHeader};
    for (int k = 0; k < InstrKindCount; ++k) {
        const InstrKind kind = InstrKind(k);
        // Generators and power meters are written without PROBE and come first in InstrKind order.
        // A missing tag inherits the earlier value on reading, and no PROBE has been read by then,
        // so their probe stays empty. Writing a kind with PROBE ahead of them would pass its probe
        // name on to them.
        const bool withProbe =
            kind == InstrKind::FieldMeter || kind == InstrKind::Device || kind == InstrKind::CurrentProbe;
        for (const InstrumentPtr& in : set.collection(kind)) appendSection(out, *in, withProbe);
    }
    return out;
}

bool SaveInstrumentsFile(const QString& relativePath, const InstrumentSet& set, files::FileError* err) {
    // Preset for the refused case: when the target is the marked file, writeTextLines does not run
    // and could not supply an error to show.
    files::FileError e = files::makeFileError(files::ErrPathFileAccess);
    const QString target = files::programPath(relativePath);
    // The comparison must stay first, since && then skips the write and leaves the unreadable file
    // untouched.
    const bool ok = target != set.unreadableListFile && files::writeTextLines(target, instrumentLines(set), &e);
    if (!ok) showFileNotSaved(target, e);
    if (err) *err = e;
    return ok;
}

}  // namespace tarvo::model
