#pragma once
// Serves a window's text boxes as exchange items: item names match the boxes'
// names without regard to case; a poke sets the box's Text, so its Change
// handler runs to the end before the poke is acknowledged.

#include "platform/exchange/server.h"

namespace tarvo {

class Form;

class FormItemHost : public exchange::ItemHost {
public:
    explicit FormItemHost(Form* form) : form_(form) {}
    bool hasItem(const QString& item) const override;
    QString itemText(const QString& item) const override;
    void pokeItem(const QString& item, const QString& text) override;

private:
    Form* form_;
};

}  // namespace tarvo
