/*
 * Binds an item to a conversation and keeps its last text; a new binding or name makes the
 * conversation bring its subscriptions up to date.
 */
#include "platform/dde/dde_client_item.h"
#include "platform/dde/dde_binding.h"
#include "platform/dde/dde_client_conv.h"
#include <QRegularExpression>

TDdeClientItem::TDdeClientItem(QObject* parent)
    : QObject(parent)
{
}

TDdeClientItem::~TDdeClientItem()
{
    // Also ends the subscription if no other item wants the name.
    SetDdeConv(nullptr);
}

void TDdeClientItem::SetDdeConv(TDdeClientConv* conv)
{
    DdeRebind(conv_, conv, this);
}

void TDdeClientItem::SetDdeItem(const QString& item)
{
    if (item == item_)
        return;
    item_ = item;
    if (conv_)
        conv_->SyncSubscriptions();
}

QStringList TDdeClientItem::Lines() const
{
    if (text_.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text_.split(breaks);
    // "a\r\nb\r\n" splits into "a", "b" and an empty part, which is dropped.
    if (lines.last().isEmpty())
        lines.removeLast();   // a final line break ends the last line, it starts none
    return lines;
}

void TDdeClientItem::Receive(const QString& text)
{
    text_ = text;
    emit onChange(text_);
}
