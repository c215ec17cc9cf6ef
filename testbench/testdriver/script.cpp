/*
 * Turns the lines of a script into a Script: the items served, the rules for pokes and requests,
 * and the switches for delay, silence and exit. parseScript starts from defaultScript, splits each
 * line with splitWords and hands the words to parseLine, which picks a branch by the first words
 * and changes the Script in place. Lines take effect in order, so a later item line overrides an
 * earlier text. The first bad line ends the parse, and the partly filled Script is dropped.
 */
#include "testbench/testdriver/script.h"

#include "testbench/testdriver/quoting.h"

#include <utility>

namespace tarvo::testdriver {
namespace {

const char* const DefaultItems[] = {"TxtFreq",    "TxtLevel",    "TxtModPer", "TxtModOnOff", "TxtIntExt",
                                    "TxtRFOffON", "TxtExpander", "TxtOK",     "TxtSensor",   "TxtW"};

// What a mock meter answers whatever is poked: device status "10", reading "DUMMY".
const std::pair<const char*, const char*> MockMeterItems[] = {
    {"TxtOK", "10"}, {"TxtLevel", "DUMMY"}, {"TxtW", "DUMMY"}};

bool sameItem(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

ItemText* findItem(Script& script, const QString& item) {
    for (ItemText& entry : script.items)
        if (sameItem(entry.item, item)) return &entry;
    return nullptr;
}

// Serves the item (empty at start) unless it is served already.
void ensureItem(Script& script, const QString& item) {
    if (!findItem(script, item)) script.items.append({item, QString()});
}

void setItem(Script& script, const QString& item, const QString& text) {
    if (ItemText* entry = findItem(script, item))
        entry->text = text;
    else
        script.items.append({item, text});
}

bool readCount(const QStringList& words, int* value, QString* why) {
    bool ok = words.size() == 2;
    // toInt clears ok for a text that is no number, so one test covers a wrong word count, a bad
    // text and a negative value. A script therefore can't write -1, the mark for never.
    const int n = ok ? words[1].toInt(&ok) : 0;
    if (!ok || n < 0) {
        *why = QStringLiteral("%1 needs one whole number >= 0").arg(words[0]);
        return false;
    }
    *value = n;
    return true;
}

bool parseOnPoke(const QStringList& words, Script& script, QString* why) {
    // on poke ITEM [TEXT] set ITEM2 TEXT2 [set ITEM3 TEXT3 ...]
    PokeRule rule;
    rule.item = words.value(2);
    qsizetype i = 3;
    // The trigger text is optional: a word here other than set is taken as that text. splitWords
    // has removed the quotes, so a quoted "set" counts as the keyword too.
    if (i < words.size() && words[i] != QLatin1String("set")) rule.text = words[i++];
    while (i + 2 < words.size() && words[i] == QLatin1String("set")) {
        rule.sets.append({words[i + 1], words[i + 2]});
        i += 3;
    }
    // i must have reached the end, which refuses an incomplete last group: on poke A set B 1 set C
    // has 8 words, and the loop stops at i = 6.
    if (rule.item.isEmpty() || rule.sets.isEmpty() || i != words.size()) {
        *why = QStringLiteral("expected: on poke ITEM [TEXT] set ITEM2 TEXT2 [set ...]");
        return false;
    }
    // TestDriver uses the items named in a rule without testing whether they were found, so each
    // of them has to be in the served list.
    ensureItem(script, rule.item);
    for (const ItemText& set : rule.sets) ensureItem(script, set.item);
    script.pokeRules.append(rule);
    return true;
}

// Five words or more mean at least one reply; TestDriver::itemText indexes the replies up to size
// - 1 and relies on that.
bool parseOnRequest(const QStringList& words, Script& script, QString* why) {
    // on request ITEM reply A [B ...]
    if (words.size() < 5 || words[3] != QLatin1String("reply")) {
        *why = QStringLiteral("expected: on request ITEM reply TEXT [TEXT ...]");
        return false;
    }
    ensureItem(script, words[2]);
    script.requestRules.append({words[2], words.mid(4)});
    return true;
}

bool parseLine(const QStringList& words, Script& script, QString* why) {
    const QString& verb = words[0];
    if (verb == QLatin1String("item") && words.size() == 3) {
        setItem(script, words[1], words[2]);
        return true;
    }
    if (verb == QLatin1String("item") && words.size() == 2) {
        setItem(script, words[1], QString());
        return true;
    }
    if (verb == QLatin1String("on") && words.value(1) == QLatin1String("poke")) return parseOnPoke(words, script, why);
    if (verb == QLatin1String("on") && words.value(1) == QLatin1String("request"))
        return parseOnRequest(words, script, why);
    if (verb == QLatin1String("silent") && words.size() == 1) {
        script.silent = true;
        return true;
    }
    if (verb == QLatin1String("silent-after")) return readCount(words, &script.silentAfter, why);
    if (verb == QLatin1String("exit-after")) return readCount(words, &script.exitAfter, why);
    if (verb == QLatin1String("delay")) return readCount(words, &script.delayMs, why);
    if (verb == QLatin1String("ignore-exit") && words.size() == 1) {
        script.exitOnExit = false;
        return true;
    }
    if (verb == QLatin1String("pin") && words.size() == 2) {
        ensureItem(script, words[1]);
        script.pinned << words[1];
        return true;
    }
    if (verb == QLatin1String("mock-meter") && words.size() == 1) {
        // A mock meter: device status "10", reading "DUMMY", whatever is poked.
        for (const auto& [item, text] : MockMeterItems) {
            // The text is set as well as pinned, since a pin only keeps out later changes and
            // would otherwise hold the default, such as "1" for TxtOK.
            setItem(script, QLatin1String(item), QLatin1String(text));
            script.pinned << QLatin1String(item);
        }
        return true;
    }
    *why = QStringLiteral("unknown or malformed line");
    return false;
}

}  // namespace

Script defaultScript() {
    Script script;
    for (const char* item : DefaultItems) script.items.append({QLatin1String(item), QString()});
    setItem(script, QStringLiteral("TxtOK"), QStringLiteral("1"));
    return script;
}

std::optional<Script> parseScript(const QStringList& lines, QString* error) {
    Script script = defaultScript();
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        QString why;
        const std::optional<QStringList> words = splitWords(line, &why);
        if (!words || words->isEmpty() || !parseLine(*words, script, &why)) {
            // n counts from 0, the message from 1. why and line go in through one call of arg, so
            // a %1 inside either of them is not taken for a placeholder.
            if (error) *error = QStringLiteral("line %1: %2: %3").arg(n + 1).arg(why, line);
            return std::nullopt;
        }
    }
    return script;
}

}  // namespace tarvo::testdriver
