#pragma once
// The client ends of the driver exchange: the launcher's hidden text boxes. A box has a text, a link
// topic ("TarvoQ51|FORM1"), a link item and a link mode; setting the mode to 2 opens its link, 0 closes
// it. A poke sends the box's text to the linked item; a request fetches the item's text into the box.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "driverlink/apptraits.h"

namespace tarvo::exchange {
class Link;
}

namespace tarvo::driverlink {

inline constexpr int LinkNone = 0;
inline constexpr int LinkManual = 2;

class ClientBox {
public:
    explicit ClientBox(QString name);
    ~ClientBox();
    ClientBox(const ClientBox&) = delete;
    ClientBox& operator=(const ClientBox&) = delete;

    const QString& name() const { return name_; }

    QString text() const;
    void setText(const QString& text);
    // Lets a window's text box hold the text (the launcher's hidden boxes); both ends stay in step.
    void attachText(std::function<QString()> get, std::function<void(const QString&)> set);

    const QString& linkTopic() const { return topic_; }
    const QString& linkItem() const { return item_; }
    int linkMode() const { return mode_; }
    void setLinkTopic(const QString& topic) { topic_ = topic; }
    void setLinkItem(const QString& item) { item_ = item; }
    // 0 closes the link; any other mode opens it: 0 or an exchange error (282 when nobody serves the
    // topic). A failed open leaves the mode at 0.
    int setLinkMode(int mode);
    bool isLinked() const;

    // 0 or an exchange error (293 when the box is not linked).
    int poke();
    int request();

    // The box's own time-out (0: the link time-out of the services, 50 s unless a test shortens it).
    void setTimeoutMs(int ms);
    int timeoutMs() const;

    // Back to a new box: link closed, no topic or item, the default time-out; the text stays (it may
    // live in a window's text box).
    void reset();

private:
    QString name_;
    QString text_;
    std::function<QString()> get_;
    std::function<void(const QString&)> set_;
    QString topic_, item_;
    int mode_ = LinkNone;
    int timeoutMs_ = 0;
    std::unique_ptr<exchange::Link> link_;
};

// One row of the box table: the box, the driver item it links to, its group.
struct BoxSpec {
    const char* box;
    const char* item;
    BoxGroup group;
};

// Every hidden client box of the launcher, in the order a group is linked.
class BoxSet {
public:
    BoxSet();
    // The box of that name (names compare without case); a missing name is a programming error and
    // returns a spare box that is never linked.
    ClientBox& box(const QString& name);
    // The boxes of a group in their link order (generator: frequency first, status last).
    const std::vector<BoxSpec>& groupSpecs(BoxGroup group) const;
    std::vector<ClientBox*> all();
    // Time-out of every box's links, pokes and requests (0: the services' link time-out).
    void setTimeoutMs(int ms);
    // Every box back to a new box (ClientBox::reset).
    void reset();

private:
    std::vector<std::unique_ptr<ClientBox>> boxes_;
    std::unique_ptr<ClientBox> spare_;
};

// The boxes of the running test program (the launcher binds its hidden text boxes to them).
BoxSet& clientBoxes();

// The item a box links to in an application (the status item name and the automotive "TxtW").
QString itemFor(const BoxSpec& spec, App app);

}  // namespace tarvo::driverlink
