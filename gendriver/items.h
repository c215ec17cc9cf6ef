#pragma once
// The items of the driver window: text boxes that the test program pokes and requests.
#include <QString>

#include <optional>

namespace tarvo::gendriver {

enum class Item { Freq, Level, ModOnOff, IntExt, ModPer, RFOffOn, Expander, Ok, Status, Text1 };

struct ItemInfo {
    Item item;
    const char* name;  // the box name, also the exchange item name (matched without case)
    const char* startText;
    const char* label;  // label beside the box; empty for none
};

// Every item in window order.
const ItemInfo* itemTable(int* count);
const ItemInfo& itemInfo(Item item);
std::optional<Item> itemByName(const QString& name);  // without regard to case

// Where the driver reads and writes its items: the window's text boxes, or a plain store.
class ItemStore {
public:
    virtual ~ItemStore() = default;
    virtual QString text(Item item) const = 0;
    virtual void setText(Item item, const QString& text) = 0;
};

// Items held in memory, starting with their start texts.
class MemoryItems : public ItemStore {
public:
    MemoryItems();
    QString text(Item item) const override { return texts_[int(item)]; }
    void setText(Item item, const QString& text) override { texts_[int(item)] = text; }

private:
    QString texts_[10];
};

}  // namespace tarvo::gendriver
