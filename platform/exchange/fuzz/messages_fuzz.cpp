// Feeds arbitrary frames to the handling of decoded messages: a server answers each message it
// decodes as the exchange does (hello, poke, request, any other kind), and the client reads each
// answer back. Every answer must carry its message's sequence number, encode to a frame that decodes
// to itself, and mean to the client what the server meant; a poke the server took must leave the item
// holding exactly the text poked, and a request must return exactly the item's text.

#include "platform/exchange/client.h"
#include "platform/exchange/errors.h"
#include "platform/exchange/server.h"

#include <QHash>

#include <cstdint>
#include <cstdlib>

using namespace tarvo::exchange;

namespace {

class Items : public ItemHost {
public:
    bool hasItem(const QString& item) const override { return texts_.contains(item.toLower()); }
    QString itemText(const QString& item) const override { return texts_.value(item.toLower()); }
    void pokeItem(const QString& item, const QString& text) override { texts_[item.toLower()] = text; }

private:
    QHash<QString, QString> texts_{{QStringLiteral("txtfreq"), QStringLiteral("80.000")},
                                   {QStringLiteral("txtexpander"), QString()}};
};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    Items items;
    qsizetype offset = 0;
    while (offset < qsizetype(size)) {
        const DecodeResult decoded = decodeFrame(bytes + offset, qsizetype(size) - offset);
        if (decoded.status != DecodeResult::Complete) break;
        offset += decoded.consumed;
        const Message& m = decoded.message;

        // What a client makes of it, were it a reply: success or an exchange error, nothing else.
        const int meaning = replyError(m);
        check(meaning == 0 || isExchangeError(meaning));

        const Message answer = answerMessage(m, QStringLiteral("GEN"), QStringLiteral("FORM1"), &items);
        check(answer.sequence == m.sequence);
        check(answer.kind == MessageKind::ReplyOk || answer.kind == MessageKind::ReplyError);
        const QByteArray frame = encodeFrame(answer);
        const DecodeResult back = decodeFrame(frame);
        check(back.status == DecodeResult::Complete && back.consumed == frame.size() && back.message == answer);
        const int error = replyError(back.message);
        check((error == 0) == (answer.kind == MessageKind::ReplyOk));
        check(error == 0 || isExchangeError(error));
        if (error != 0) continue;
        if (m.kind == MessageKind::Poke) check(items.itemText(m.first) == m.second);
        if (m.kind == MessageKind::Request) check(back.message.first == items.itemText(m.first));
    }
    return 0;
}
