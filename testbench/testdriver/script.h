#pragma once
// The behaviour of the recording test-double driver, read from a line-based script (see README.md).

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::testdriver {

struct ItemText {
    QString item;
    QString text;
};

// "on poke ITEM [TEXT] set ITEM2 TEXT2 ...": runs when ITEM changes (to TEXT, if given; compared
// upper-cased and trimmed, as a driver's command interpreter does).
struct PokeRule {
    QString item;
    std::optional<QString> text;
    QList<ItemText> sets;
};

// "on request ITEM reply A B C": successive requests of ITEM answer A, B, C, then C again.
struct RequestRule {
    QString item;
    QStringList replies;
};

struct Script {
    QList<ItemText> items;  // items served, with their initial texts, in order
    QList<PokeRule> pokeRules;
    QList<RequestRule> requestRules;
    QStringList pinned;      // items whose text pokes never change
    bool silent = false;     // never answers anything, not even a link
    int silentAfter = -1;    // pokes/requests answered before the driver stops answering (-1: never)
    int exitAfter = -1;      // messages answered before the driver dies on the next (-1: never)
    int delayMs = 0;         // wait before handling each poke or request
    bool exitOnExit = true;  // "EXIT" poked into TxtExpander ends the driver
};

// The built-in defaults: the usual driver items, all empty except TxtOK "1"; EXIT ends the driver.
Script defaultScript();

// Parses a script on top of the defaults. nullopt with *error ("line N: ...") on a bad line.
std::optional<Script> parseScript(const QStringList& lines, QString* error = nullptr);

}  // namespace tarvo::testdriver
