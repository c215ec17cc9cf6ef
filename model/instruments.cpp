/*
 * Keeps instruments and their modulations in keyed lists and derives a power meter's channel
 * values from its serial-number text. Both Add methods fill a new object and hand it to addMember,
 * which refuses a taken key. InstrumentSet maps a kind to its list and to its chosen instrument,
 * so loops over the kind numbers can treat all five alike. Lists and choices share ownership, so
 * emptying one side leaves the other intact.
 */
#include "model/instruments.h"

#include "platform/files/textcodec.h"

namespace tarvo::model {

// An empty key finds nothing, so members without a key never clash. The scan is linear and ignores
// letter case: "Gen1" finds "GEN1".
template <class T>
int KeyedList<T>::indexOfKey(const QString& key) const {
    if (key.isEmpty()) return -1;
    for (int i = 0; i < int(entries_.size()); ++i) {
        if (!entries_[i].key.isEmpty() && entries_[i].key.compare(key, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// Checking before the push keeps keys unique. The entry holds its own copy of the key, so renaming
// the member later does not change how it is found.
template <class T>
bool KeyedList<T>::addMember(const Ptr& member, const QString& key) {
    if (!member || indexOfKey(key) >= 0) return false;
    entries_.push_back(Entry{key, member});
    return true;
}

template <class T>
typename KeyedList<T>::Ptr KeyedList<T>::Item(const QString& key) const {
    const int i = indexOfKey(key);
    return i < 0 ? nullptr : entries_[i].member;
}

template <class T>
typename KeyedList<T>::Ptr KeyedList<T>::Item(int position) const {
    if (position < 1 || position > int(entries_.size())) return nullptr;
    return entries_[position - 1].member;
}

template <class T>
bool KeyedList<T>::Remove(const QString& key) {
    const int i = indexOfKey(key);
    if (i < 0) return false;
    entries_.erase(entries_.begin() + i);
    return true;
}

// Later members move down: after removing position 2 of three, the former third is at position 2.
// A member also held elsewhere stays alive.
template <class T>
bool KeyedList<T>::Remove(int position) {
    if (position < 1 || position > int(entries_.size())) return false;
    entries_.erase(entries_.begin() + (position - 1));
    return true;
}

// The template bodies are in this source file, so other sources can link only to the types
// instantiated here; a new element type needs its own line.
template class KeyedList<Modulation>;
template class KeyedList<Instrument>;

ModulationPtr ModCollection::Add(const QString& NomeMod, const QString& TypeMod, float Frequency, const QString& IntExt,
                                 const QString& sKey) {
    auto m = std::make_shared<Modulation>();
    m->NomeMod = NomeMod;
    m->TypeMod = TypeMod;
    m->Frequency = Frequency;
    m->IntExt = IntExt;
    return addMember(m, sKey) ? m : nullptr;
}

void Instrument::setSerialNumber(const QString& text) {
    serialNumber_ = text;
    // The channel words are upper-cased, so "null" also marks an unused channel, while
    // serialNumber_ keeps the text as given. The split keeps empty parts, so words must be
    // separated by exactly one blank.
    snWords_ = text.isEmpty() ? QStringList() : files::toUpperCp1252(text).split(QLatin1Char(' '));
    static const QString null = QStringLiteral("NULL");
    // "a12 b34 null" gives monitor A12 and forward B34 with reverse unused; GetSN2String then
    // computes 4 + 2 = 6 and returns "A12|B34". With fewer than three words all channels count as
    // unused.
    if (snWords_.size() >= 3) {
        monitorSN_ = snWords_[0];
        forwardSN_ = snWords_[1];
        reverseSN_ = snWords_[2];
        monitorOK_ = monitorSN_ != null;
        forwardOK_ = forwardSN_ != null;
        reverseOK_ = reverseSN_ != null;
    } else {
        monitorSN_ = forwardSN_ = reverseSN_ = null;
        monitorOK_ = forwardOK_ = reverseOK_ = false;
    }
}

QString Instrument::GetSN2String() const {
    const QChar bar = QLatin1Char('|');
    const int pattern = (monitorOK_ ? 4 : 0) | (forwardOK_ ? 2 : 0) | (reverseOK_ ? 1 : 0);
    switch (pattern) {
        // No channel in use, as with a single-word serial number: the text is returned unchanged,
        // in its original letter case.
        case 0: return serialNumber_;
        case 4: return monitorSN_;
        case 2: return forwardSN_;
        case 3: return forwardSN_ + bar + reverseSN_;
        case 6: return monitorSN_ + bar + forwardSN_;
        case 7: return monitorSN_ + bar + forwardSN_ + bar + reverseSN_;
        default: return {};  // a reverse channel without a forward one
    }
}

// Each upper limit comes before its lower one, and all four are floats, so the compiler cannot
// catch a swap.
InstrumentPtr InstrCollection::Add(const QString& InstrType, const QString& InstrName, const QString& FileName,
                                   const QString& BusType, qint16 BusAddr, qint16 ComPNum, float FreqHLimit,
                                   float FreqLLimit, float LevHLimit, float LevLLimit,
                                   const ModCollectionPtr& Modulations, const QString& Brand, const QString& ProbeName,
                                   const QString& serialNumber, const QString& Position, qint16 SwitchOFFTime,
                                   qint16 PMConfig, const QString& sKey) {
    auto in = std::make_shared<Instrument>();
    in->InstrType = InstrType;
    in->InstrName = InstrName;
    in->FileName = FileName;
    in->BusType = BusType;
    in->BusAddr = BusAddr;
    in->ComPNum = ComPNum;
    in->FreqHLimit = FreqHLimit;
    in->FreqLLimit = FreqLLimit;
    in->LevHLimit = LevHLimit;
    in->LevLLimit = LevLLimit;
    in->ProbeName = ProbeName;
    // Goes through the setter because that also derives the channel values.
    in->setSerialNumber(serialNumber);
    in->Position = Position;
    in->SwitchOFFTime = SwitchOFFTime;
    in->PMConfig = PMConfig;
    in->Modulations = Modulations;
    in->Brand = Brand;
    return addMember(in, sKey) ? in : nullptr;
}

namespace {
// Indexed by InstrKind, so the order must follow the enum; lower case is required, as kindFromWord
// compares exactly.
const char* const kKindWords[InstrKindCount] = {"generator", "power meter", "field meter", "device", "cprobe"};
}

QString kindWord(InstrKind kind) { return QString::fromLatin1(kKindWords[int(kind)]); }

// Writes the kind only on success, so a caller must check the result before using it. A null
// pointer just tests the word.
bool kindFromWord(const QString& lowerWord, InstrKind* kind) {
    for (int k = 0; k < InstrKindCount; ++k) {
        if (lowerWord == QLatin1String(kKindWords[k])) {
            if (kind) *kind = InstrKind(k);
            return true;
        }
    }
    return false;
}

InstrCollection& InstrumentSet::collection(InstrKind kind) {
    // Reuses the const overload so the mapping exists once; the cast is valid because this object
    // is not const here.
    return const_cast<InstrCollection&>(std::as_const(*this).collection(kind));
}

const InstrCollection& InstrumentSet::collection(InstrKind kind) const {
    switch (kind) {
        case InstrKind::Generator: return Generators;
        case InstrKind::PowerMeter: return PowerMeters;
        case InstrKind::FieldMeter: return FieldMeters;
        case InstrKind::Device: return Devices;
        case InstrKind::CurrentProbe: break;
    }
    return CurrentProbes;
}

InstrumentPtr& InstrumentSet::selected(InstrKind kind) {
    switch (kind) {
        case InstrKind::Generator: return SelGenerator;
        case InstrKind::PowerMeter: return SelPowerMeter;
        case InstrKind::FieldMeter: return SelFieldMeter;
        case InstrKind::Device: return SelDevice;
        case InstrKind::CurrentProbe: break;
    }
    return SelCurrentProbe;
}

// Assigns new lists in place, so references to the collections stay valid but iterators into them
// do not.
void InstrumentSet::clearCollections() {
    for (int k = 0; k < InstrKindCount; ++k) collection(InstrKind(k)) = InstrCollection();
}

InstrumentSet& instruments() {
    static InstrumentSet set;
    return set;
}

void ReleaseInstruments(InstrumentSet& set) {
    for (int k = 0; k < InstrKindCount; ++k) set.selected(InstrKind(k)).reset();
}

}  // namespace tarvo::model
