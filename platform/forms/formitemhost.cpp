/*
 * Looks the text box up afresh on every call, with blanks around the item name trimmed. With a
 * null form or no matching box, reads return a null string and pokes do nothing.
 */
#include "platform/forms/formitemhost.h"

#include "platform/forms/form.h"

namespace tarvo {

namespace {

forms::TextBox* itemBox(Form* form, const QString& item) { return form ? form->textBox(item.trimmed()) : nullptr; }

}  // namespace

bool FormItemHost::hasItem(const QString& item) const { return itemBox(form_, item) != nullptr; }

QString FormItemHost::itemText(const QString& item) const {
    forms::TextBox* box = itemBox(form_, item);
    return box ? box->text() : QString();
}

void FormItemHost::pokeItem(const QString& item, const QString& text) {
    if (forms::TextBox* box = itemBox(form_, item)) box->setText(text);
}

}  // namespace tarvo
