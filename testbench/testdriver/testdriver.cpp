/*
 * Plays the scripted driver: it answers requests and pokes by the script's rules and logs them.
 * Each request or poke first passes takeMessage, which counts it and may delay, block or end the
 * process; only then is the item looked up. script_ holds the current texts as well as the rules,
 * so a poke can change what later requests return. itemText and pokeItem use the result of find
 * directly and so need an item that is served.
 */
#include "testbench/testdriver/testdriver.h"

#include "testbench/testdriver/quoting.h"

#include <QFileInfo>
#include <QThread>

#include <unistd.h>

namespace tarvo::testdriver {
namespace {

// A silent driver gives up after this long so that no forgotten test double lives forever.
constexpr int HangLimitSeconds = 600;

QString commandWord(const QString& text) { return text.trimmed().toUpper(); }

}  // namespace

QList<QStringList> readDriverLog(const QString& logPath) {
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QStringList> entries;
    // A line that splitWords refuses, say one cut off inside a quote, is kept whole as a single
    // word.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        entries << splitWords(line).value_or(QStringList{line});
    return entries;
}

QString applicationNameOf(const QString& program) {
    QString name = QFileInfo(program).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}

TestDriver::TestDriver(Script script, const QString& logPath) : script_(std::move(script)), log_(logPath) {
    // Unbuffered, because _exit skips the flush and the last lines before it would be lost. Append
    // keeps the entries of earlier runs.
    log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void TestDriver::log(const QString& line) const {
    if (log_.isOpen()) log_.write((line + QLatin1Char('\n')).toUtf8());
}

ItemText* TestDriver::find(const QString& item) const {
    for (ItemText& entry : script_.items)
        if (entry.item.compare(item, Qt::CaseInsensitive) == 0) return &entry;
    return nullptr;
}

bool TestDriver::isPinned(const QString& item) const { return script_.pinned.contains(item, Qt::CaseInsensitive); }

bool TestDriver::hasItem(const QString& item) const {
    if (find(item)) return true;
    log(QStringLiteral("UNKNOWN %1").arg(quoteText(item)));
    return false;
}

void TestDriver::takeMessage() const {
    ++messages_;
    // With exitAfter 2, messages 1 and 2 are answered and the third ends the process. This test
    // comes before the one for silence, so it wins when both are due.
    if (script_.exitAfter >= 0 && messages_ > script_.exitAfter) {
        log(QStringLiteral("DIE"));
        _exit(3);  // gone mid-exchange: no answer, no unregistering
    }
    if (script_.silentAfter >= 0 && messages_ > script_.silentAfter) hang();
    if (script_.delayMs > 0) QThread::msleep(ulong(script_.delayMs));
}

void TestDriver::hang() const {
    log(QStringLiteral("SILENT"));
    for (int i = 0; i < HangLimitSeconds; ++i) QThread::sleep(1);
    _exit(4);
}

QString TestDriver::itemText(const QString& item) const {
    takeMessage();
    ItemText* entry = find(item);
    for (const RequestRule& rule : script_.requestRules) {
        if (rule.item.compare(item, Qt::CaseInsensitive) != 0 || isPinned(item)) continue;
        int& count = requestCounts_[item.toLower()];
        // With replies A B C the index runs 0, 1, 2 and then stays at 2. The reply becomes the
        // item's text, so a later poke is compared with it.
        entry->text = rule.replies.value(qMin(count, int(rule.replies.size()) - 1));
        ++count;
        break;
    }
    log(QStringLiteral("REQUEST %1 %2").arg(entry->item, quoteText(entry->text)));
    return entry->text;
}

void TestDriver::pokeItem(const QString& item, const QString& text) {
    takeMessage();
    ItemText* entry = find(item);
    // Logged before the pin and equality checks, so the log also shows pokes that change nothing.
    log(QStringLiteral("POKE %1 %2").arg(entry->item, quoteText(text)));
    if (isPinned(item) || entry->text == text) return;  // a text box runs its change handling only on a real change
    entry->text = text;
    runPokeRules(item, text);
    if (isExitCommand(item, text)) {
        log(QStringLiteral("EXIT"));
        if (server_) server_->quitAfterReply(0);
    }
}

void TestDriver::runPokeRules(const QString& item, const QString& text) {
    for (const PokeRule& rule : script_.pokeRules) {
        if (rule.item.compare(item, Qt::CaseInsensitive) != 0) continue;
        if (rule.text && commandWord(*rule.text) != commandWord(text)) continue;
        // The texts are written directly and not poked, so one rule can't set off another. Every
        // matching rule runs, in script order, and a later one can override an earlier one.
        for (const ItemText& set : rule.sets)
            if (!isPinned(set.item)) find(set.item)->text = set.text;
    }
}

bool TestDriver::isExitCommand(const QString& item, const QString& text) const {
    return script_.exitOnExit && item.compare(QLatin1String("TxtExpander"), Qt::CaseInsensitive) == 0 &&
           commandWord(text) == QLatin1String("EXIT");
}

}  // namespace tarvo::testdriver
