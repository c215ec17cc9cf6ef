/*
 * Holds the one table of window items that serves lookup by item, lookup by name and the start
 * texts of the memory store. Lookup by item uses the enum value as the row number, so the rows
 * must keep the order of the enum.
 */
#include "gendriver/items.h"

namespace tarvo::gendriver {

namespace {
const ItemInfo Items[] = {
    {Item::Freq, "txtfreq", "100", "Frequency"},
    {Item::Level, "TxtLevel", "-60", "Level"},
    {Item::ModOnOff, "TxtModOnOff", "OFF", "Modulation"},
    {Item::IntExt, "TxtIntExt", "INT", ""},
    {Item::ModPer, "TxtModPer", "VOID", ""},
    {Item::RFOffOn, "TxtRFOffOn", "OFF", "RF"},
    {Item::Expander, "TxtExpander", "EXIT", "Expander"},
    {Item::Ok, "TxtOK", "", "Device"},
    {Item::Status, "TxtStatus", ".......", ""},
    {Item::Text1, "Text1", "Text1", ""},
};
constexpr int ItemCount = int(sizeof Items / sizeof Items[0]);
}  // namespace

const ItemInfo* itemTable(int* count) {
    // The count is optional; a caller may pass null.
    if (count) *count = ItemCount;
    return Items;
}

const ItemInfo& itemInfo(Item item) { return Items[int(item)]; }

// "TXTFREQ" finds Freq; an unknown name gives an empty result.
std::optional<Item> itemByName(const QString& name) {
    for (const ItemInfo& info : Items) {
        if (name.compare(QLatin1String(info.name), Qt::CaseInsensitive) == 0) return info.item;
    }
    return std::nullopt;
}

MemoryItems::MemoryItems() {
    // The array has a fixed size of ten, so a new item needs a larger one.
    for (const ItemInfo& info : Items) texts_[int(info.item)] = QString::fromLatin1(info.startText);
}

}  // namespace tarvo::gendriver
