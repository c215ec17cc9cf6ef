#pragma once
// Instruments, their modulations and the keyed lists that hold them.
//
// Every generator, power meter, field meter, passive device and current probe
// the open application knows is one Instrument. The five program-wide lists
// (Generators, PowerMeters, FieldMeters, Devices, CurrentProbes) are filled
// from the application's instrument list file; the chosen-instrument globals
// point at members of those lists (shared, so a chosen instrument outlives a
// re-read of the lists until the window chooses again).
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tarvo::model {

class Modulation {
public:
    QString IntExt;       // internal or external source
    float Frequency = 0;  // modulation frequency
    QString TypeMod;      // modulation type
    QString NomeMod;      // name; the key in its ModCollection
};
using ModulationPtr = std::shared_ptr<Modulation>;

// A keyed, ordered list. Keys compare without regard to letter case; a member
// added with an empty key has no key and is reached by position only.
template <class T>
class KeyedList {
public:
    using Ptr = std::shared_ptr<T>;

    // Adds under `key` (no key when empty). False when the key is taken: the
    // member is then not in the list.
    bool addMember(const Ptr& member, const QString& key);
    // By key (case-insensitive); nullptr when absent.
    Ptr Item(const QString& key) const;
    // By 1-based position; nullptr when out of range.
    Ptr Item(int position) const;
    int Count() const { return int(entries_.size()); }
    bool Remove(const QString& key);
    bool Remove(int position);
    bool hasKey(const QString& key) const { return indexOfKey(key) >= 0; }

    // for-each over the members in order.
    struct Entry {
        QString key;
        Ptr member;
    };
    class const_iterator {
    public:
        using Base = typename std::vector<Entry>::const_iterator;
        explicit const_iterator(Base it) : it_(it) {}
        const Ptr& operator*() const { return it_->member; }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }

    private:
        Base it_;
    };
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }

private:
    int indexOfKey(const QString& key) const;
    std::vector<Entry> entries_;
};

class ModCollection : public KeyedList<Modulation> {
public:
    // New member with these values under `sKey` (no key when empty); nullptr
    // when `sKey` is already taken.
    ModulationPtr Add(const QString& NomeMod, const QString& TypeMod, float Frequency, const QString& IntExt,
                      const QString& sKey = {});
};
using ModCollectionPtr = std::shared_ptr<ModCollection>;

class Instrument {
public:
    qint16 PMConfig = 0;       // 1 or 2 ("Configuration 1/2"); 0 when not set
    qint16 SwitchOFFTime = 0;  // field probe switch-off time, s
    QString Position;          // power-meter channel roles, three words
    QString ProbeName;
    float Distance = 0;    // kept with the instrument, never used
    float Attenuator = 0;  // kept with the instrument, never used
    QString Brand;
    ModCollectionPtr Modulations;
    float LevLLimit = 0;  // dBm (generators, power meters) or V/m (field meters)
    float LevHLimit = 0;
    float FreqLLimit = 0;  // MHz
    float FreqHLimit = 0;
    qint16 ComPNum = 0;
    qint16 BusAddr = 0;
    QString BusType;    // "USB", "RS232", "RS485", "GPIB"
    QString FileName;   // driver program name, no folder or extension
    QString InstrName;  // unique within its collection; the key
    QString InstrType;  // "generator", "power meter", "field meter", "device", "cprobe"

    // The serial-number text. For a power meter: monitor, forward and reverse
    // channel serial numbers as three blank-separated words, "NULL" for an
    // unused channel. Setting it derives the channel values below.
    void setSerialNumber(const QString& text);
    const QString& serialNumber() const { return serialNumber_; }

    const QString& MonitorSN() const { return monitorSN_; }
    const QString& ForwardSN() const { return forwardSN_; }
    const QString& ReverseSN() const { return reverseSN_; }
    bool MonitorOK() const { return monitorOK_; }
    bool ForwardOK() const { return forwardOK_; }
    bool ReverseOK() const { return reverseOK_; }

    // The serial numbers for a power-meter driver's command line, joined by "|".
    QString GetSN2String() const;

    // True when the list has no elements.
    static bool ArrayIsEmpty(const QStringList& arr) { return arr.isEmpty(); }

private:
    QString serialNumber_;
    QStringList snWords_;
    QString monitorSN_ = QStringLiteral("NULL");
    QString forwardSN_ = QStringLiteral("NULL");
    QString reverseSN_ = QStringLiteral("NULL");
    bool monitorOK_ = false;
    bool forwardOK_ = false;
    bool reverseOK_ = false;
};
using InstrumentPtr = std::shared_ptr<Instrument>;

class InstrCollection : public KeyedList<Instrument> {
public:
    // New instrument with these values under `sKey` (no key when empty);
    // nullptr when `sKey` is already taken (compared without case).
    InstrumentPtr Add(const QString& InstrType, const QString& InstrName, const QString& FileName,
                      const QString& BusType, qint16 BusAddr, qint16 ComPNum, float FreqHLimit, float FreqLLimit,
                      float LevHLimit, float LevLLimit, const ModCollectionPtr& Modulations, const QString& Brand,
                      const QString& ProbeName, const QString& serialNumber, const QString& Position,
                      qint16 SwitchOFFTime, qint16 PMConfig, const QString& sKey = {});
    // Adds an instrument built elsewhere (the dialogs) under its own name.
    bool addInstrument(const InstrumentPtr& instrument) { return addMember(instrument, instrument->InstrName); }
};

// Instrument kinds, in the numbering of the dialogs, grids and menus.
enum class InstrKind : int { Generator = 0, PowerMeter = 1, FieldMeter = 2, Device = 3, CurrentProbe = 4 };
constexpr int InstrKindCount = 5;

// "generator", "power meter", "field meter", "device", "cprobe".
QString kindWord(InstrKind kind);
// The kind of a (lower-cased) kind word; false for any other word.
bool kindFromWord(const QString& lowerWord, InstrKind* kind);

// The instruments of the open application and the instrument chosen per role.
struct InstrumentSet {
    InstrCollection Generators;
    InstrCollection PowerMeters;
    InstrCollection FieldMeters;
    InstrCollection Devices;
    InstrCollection CurrentProbes;

    InstrumentPtr SelGenerator;
    InstrumentPtr SelPowerMeter;
    InstrumentPtr SelFieldMeter;
    InstrumentPtr SelDevice;
    InstrumentPtr SelCurrentProbe;

    InstrCollection& collection(InstrKind kind);
    const InstrCollection& collection(InstrKind kind) const;
    InstrumentPtr& selected(InstrKind kind);
    // Replaces the five lists with empty ones; the chosen instruments stay.
    void clearCollections();

    // A list file that exists but could not be read: not written over.
    QString unreadableListFile;
};

// The one program-wide set.
InstrumentSet& instruments();
inline InstrCollection& Generators() { return instruments().Generators; }
inline InstrCollection& PowerMeters() { return instruments().PowerMeters; }
inline InstrCollection& FieldMeters() { return instruments().FieldMeters; }
inline InstrCollection& Devices() { return instruments().Devices; }
inline InstrCollection& CurrentProbes() { return instruments().CurrentProbes; }

// Sets the five chosen-instrument globals to no instrument.
void ReleaseInstruments(InstrumentSet& set = instruments());

}  // namespace tarvo::model
