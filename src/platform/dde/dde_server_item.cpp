/*
 * An item is a thin handle over a text object held by shared pointer: name and text calls go
 * straight to it. Publishing stores the text there first, then hands that same object to the
 * conversation, if one is set.
 */
#include "platform/dde/dde_server_item.h"
#include "platform/dde/dde_binding.h"
#include "platform/dde/dde_item_text.h"
#include "platform/dde/dde_server_conv.h"

TDdeServerItem::TDdeServerItem(QObject* parent)
    : QObject(parent), text_(std::make_shared<TDdeItemText>(QString()))
{
}

TDdeServerItem::TDdeServerItem(const QString& name, TDdeServerConv* conv, QObject* parent)
    : QObject(parent), text_(std::make_shared<TDdeItemText>(name))
{
    SetServerConv(conv);
}

TDdeServerItem::~TDdeServerItem()
{
    // Unbinds in the body, while text_ and conv_ still exist.
    SetServerConv(nullptr);
}

QString TDdeServerItem::Name() const { return text_->Name(); }

void TDdeServerItem::SetName(const QString& name)
{
    text_->Rename(name);   // a name that long cannot travel: the old one stays
}

void TDdeServerItem::SetServerConv(TDdeServerConv* conv)
{
    DdeRebind(conv_, conv, this);
}

bool TDdeServerItem::SetText(const QString& text)
{
    // A refused text returns before Publish, so no publication follows it.
    if (!text_->Set(text))
        return false;
    if (conv_)
        conv_->Publish(*text_);
    return true;
}

void TDdeServerItem::SetTextLater(const TDdeTextRecipe& Recipe)
{
    text_->SetLater(Recipe);
    if (conv_)
        conv_->Publish(*text_);
}

QString TDdeServerItem::Text() const { return text_->Text(); }
