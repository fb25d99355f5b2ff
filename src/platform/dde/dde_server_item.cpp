#include "platform/dde/dde_server_item.h"
#include "platform/dde/dde_frame.h"
#include "platform/dde/dde_names.h"
#include "platform/dde/dde_server_conv.h"

TDdeServerItem::TDdeServerItem(QObject* parent)
    : QObject(parent)
{
    frame_ = DdeEncodeFrame(TDdeFrameKind::Text, name_, text_);
}

TDdeServerItem::TDdeServerItem(const QString& name, TDdeServerConv* conv, QObject* parent)
    : QObject(parent), name_(name), key_(DdeNameKey(name))
{
    frame_ = DdeEncodeFrame(TDdeFrameKind::Text, name_, text_);
    SetServerConv(conv);
}

TDdeServerItem::~TDdeServerItem()
{
    SetServerConv(nullptr);
}

void TDdeServerItem::SetName(const QString& name)
{
    Settle();
    const QByteArray frame = DdeEncodeFrame(TDdeFrameKind::Text, name, text_);
    if (frame.isEmpty())
        return;   // a name that long cannot travel; keep the old one
    name_ = name;
    key_ = DdeNameKey(name);
    frame_ = frame;
}

void TDdeServerItem::SetServerConv(TDdeServerConv* conv)
{
    if (conv == conv_)
        return;
    if (conv_)
        conv_->DetachItem(this);
    conv_ = conv;
    if (conv_)
        conv_->AttachItem(this);
}

bool TDdeServerItem::SetText(const QString& text)
{
    QByteArray frame = DdeEncodeFrame(TDdeFrameKind::Text, name_, text);
    if (frame.isEmpty())
        return false;
    build_ = nullptr;
    text_ = text;
    frame_ = std::move(frame);
    if (conv_)
        conv_->Publish(this);
    return true;
}

void TDdeServerItem::SetTextLater(std::function<QString()> Build)
{
    build_ = std::move(Build);
    if (conv_)
        conv_->Publish(this);
}

void TDdeServerItem::Settle() const
{
    if (!build_)
        return;
    const QString text = build_();
    build_ = nullptr;
    QByteArray frame = DdeEncodeFrame(TDdeFrameKind::Text, name_, text);
    if (frame.isEmpty())
        return;
    text_ = text;
    frame_ = std::move(frame);
}

QString TDdeServerItem::Text() const
{
    Settle();
    return text_;
}

const QByteArray& TDdeServerItem::Frame() const
{
    Settle();
    return frame_;
}
