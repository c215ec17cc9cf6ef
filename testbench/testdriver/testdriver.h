#pragma once
// The recording test-double driver: serves the items of its script, records every message in its log
// and answers as the script says.

#include "platform/exchange/server.h"
#include "testbench/testdriver/script.h"

#include <QFile>
#include <QHash>

namespace tarvo::testdriver {

class TestDriver : public exchange::ItemHost {
public:
    TestDriver(Script script, const QString& logPath);

    // The server that EXIT ends (set before serving).
    void setServer(exchange::Server* server) { server_ = server; }
    // Appends one line to the log and flushes it at once.
    void log(const QString& line) const;

    // Stops answering for good, as a hung driver does (gives up after 10 minutes).
    [[noreturn]] void hang() const;

    bool hasItem(const QString& item) const override;
    QString itemText(const QString& item) const override;
    void pokeItem(const QString& item, const QString& text) override;

private:
    ItemText* find(const QString& item) const;
    bool isPinned(const QString& item) const;
    void takeMessage() const;  // counts a message; silence, death and delay happen here
    void runPokeRules(const QString& item, const QString& text);
    bool isExitCommand(const QString& item, const QString& text) const;

    mutable Script script_;
    mutable QFile log_;
    mutable int messages_ = 0;
    mutable QHash<QString, int> requestCounts_;  // by lower-case item
    exchange::Server* server_ = nullptr;
};

// Reads a test driver's log for tests: one entry per line, split into words with quoted texts unquoted
// (["POKE", "TxtFreq", "100"], ["ARGS", "/BUS=USB  ;", "--"]). Empty when there is no log yet.
QList<QStringList> readDriverLog(const QString& logPath);

// Application name of a driver started as `program`: its file name, without a ".exe" ending.
QString applicationNameOf(const QString& program);

}  // namespace tarvo::testdriver
