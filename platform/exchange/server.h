#pragma once
// The serving side of the driver exchange: a driver registers an application name and a topic and
// serves text items (its window's text boxes). Runs in the Qt event loop of the thread that owns it.

#include "platform/exchange/frame.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tarvo::exchange {

// The items a server offers. Names compare without regard to case.
class ItemHost {
public:
    virtual ~ItemHost() = default;
    virtual bool hasItem(const QString& item) const = 0;
    virtual QString itemText(const QString& item) const = 0;
    // Sets the item's text; its change handler (if the text changed) runs to the end before this returns.
    virtual void pokeItem(const QString& item, const QString& text) = 0;
};

// The answer of a server of application|topic to a decoded message: Hello is answered for its own name
// only (ErrNoServer otherwise), Poke and Request for an item the host has (ErrNotPerformed otherwise; a
// poke's change handler runs to its end before this returns), and any other kind with ErrNotPerformed.
// The answer carries the message's sequence number.
Message answerMessage(const Message& message, const QString& application, const QString& topic, ItemHost* host);

class Server : public QObject {
    Q_OBJECT
public:
    Server(const QString& application, const QString& topic, ItemHost* host, QObject* parent = nullptr);
    ~Server() override;

    // Registers the application|topic. Fails (with a clear text in *error) when another live server
    // already serves it or the exchange folder is unusable. A stale registration is replaced.
    // From then on the program that started this one (TARVO_OWNER, owner.h) is watched: once it is gone
    // the server unregisters, the owner-gone hook runs and the application quits (exit code 0); a
    // message being handled is answered first. A program started by hand has no owner and runs on.
    bool start(QString* error = nullptr);
    // What to do when the owner is gone, before the application quits (a generator driver switches RF
    // and modulation off). Runs once, with no message being handled and none taken.
    void onOwnerGone(std::function<void()> beforeQuit);
    // Unregisters and drops every connection.
    void stop();
    bool isRunning() const;

    // From inside a handler: the message being handled is acknowledged, the server unregisters, then
    // the application quits with exitCode. Outside a handler all of this happens at once.
    void quitAfterReply(int exitCode = 0);

    QString application() const;
    QString topic() const;
    QString socketPath() const;  // the registration's socket file
    int connectionCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend struct Impl;
};

}  // namespace tarvo::exchange
