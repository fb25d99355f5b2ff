#include "platform/dde/dde_item_text.h"
#include "platform/dde/dde_frame.h"
#include "platform/dde/dde_names.h"
#include <atomic>

namespace {

std::atomic<uint64_t> LastNumber{0};

uint64_t NextNumber() { return LastNumber.fetch_add(1, std::memory_order_relaxed) + 1; }

} // namespace

TDdeItemText::TDdeItemText(const QString& name)
    : name_(name), key_(DdeNameKey(name)), frame_(DdeEncodeFrame(TDdeFrameKind::Text, name, QString())),
      number_(NextNumber())
{
}

QString TDdeItemText::Name() const
{
    std::lock_guard lock(m_);
    return name_;
}

QString TDdeItemText::Key() const
{
    std::lock_guard lock(m_);
    return key_;
}

bool TDdeItemText::Rename(const QString& name)
{
    std::unique_lock lock(m_);
    while (build_)
        Settle(lock);
    QByteArray frame = DdeEncodeFrame(TDdeFrameKind::Text, name, text_);
    if (frame.isEmpty())
        return false;
    name_ = name;
    key_ = DdeNameKey(name);
    frame_ = std::move(frame);
    number_ = NextNumber();
    return true;
}

bool TDdeItemText::Set(const QString& text)
{
    std::unique_lock lock(m_);
    const QString name = name_;
    lock.unlock();
    // Encoded outside the lock: the sender may be taking the text meanwhile.
    QByteArray frame = DdeEncodeFrame(TDdeFrameKind::Text, name, text);
    if (frame.isEmpty())
        return false;
    lock.lock();
    if (name_ != name)
        frame = DdeEncodeFrame(TDdeFrameKind::Text, name_, text);   // renamed meanwhile
    build_ = nullptr;
    text_ = text;
    frame_ = std::move(frame);
    number_ = NextNumber();
    return true;
}

void TDdeItemText::SetLater(std::function<QString()> build)
{
    std::lock_guard lock(m_);
    build_ = std::move(build);
    number_ = NextNumber();
}

TDdeItemText::Newest TDdeItemText::Settle(std::unique_lock<std::mutex>& lock)
{
    if (!build_)
        return {number_, frame_};
    const std::function<QString()> build = build_;
    const uint64_t number = number_;
    const QString name = name_;
    lock.unlock();
    const QString text = build();
    QByteArray frame = DdeEncodeFrame(TDdeFrameKind::Text, name, text);
    lock.lock();
    if (number_ == number) {
        build_ = nullptr;
        if (!frame.isEmpty()) {   // too long for a frame: the text before it stays
            text_ = text;
            frame_ = std::move(frame);
        }
        return {number_, frame_};
    }
    // Published again meanwhile: what was made still goes, in its place in the
    // order, and the newer text is made when it is wanted.
    return {number, frame.isEmpty() ? frame_ : frame};
}

QString TDdeItemText::Text()
{
    std::unique_lock lock(m_);
    while (build_)
        Settle(lock);
    return text_;
}

TDdeItemText::Newest TDdeItemText::Take()
{
    std::unique_lock lock(m_);
    return Settle(lock);
}

uint64_t TDdeItemText::Number() const
{
    std::lock_guard lock(m_);
    return number_;
}
