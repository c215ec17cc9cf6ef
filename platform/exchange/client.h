#pragma once
// The client side of the driver exchange: one link to an application|topic. Every call blocks until the
// driver answers or the link's time-out passes; no Qt event is processed meanwhile.

#include "platform/exchange/frame.h"

#include <QString>

#include <memory>

namespace tarvo::exchange {

// What a reply received means to the caller: 0 for ReplyOk, the reply's error number for ReplyError
// (ErrNotPerformed when that number is not an exchange error), ErrBadFormat for any other kind.
int replyError(const Message& reply);

class Link {
public:
    static constexpr int DefaultTimeoutMs = 50000;

    Link();
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    Link(Link&&) noexcept;
    Link& operator=(Link&&) noexcept;

    // Opens the link (closing any previous one). 0 when a live server answered for that application
    // and topic; ErrNoServer at once when nobody serves it; ErrTimeout when a server is registered but
    // does not answer within timeoutMs. Names match without regard to case.
    int open(const QString& application, const QString& topic, int timeoutMs = DefaultTimeoutMs);
    void close();
    bool isOpen() const;

    // 0 on success, else an error number in 281..299 (ErrNoChannel when not open, ErrTimeout after the
    // time-out, ErrPeerQuit at once when the driver went away, ErrNotPerformed for an unknown item,
    // ErrBadFormat for a malformed reply).
    int poke(const QString& item, const QString& text);
    int request(const QString& item, QString* text);

    int timeoutMs() const;
    void setTimeoutMs(int timeoutMs);
    QString application() const;
    QString topic() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tarvo::exchange
