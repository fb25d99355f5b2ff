#include "platform/dde/dde_item_text.h"
#include "platform/dde/dde_frame.h"
#include "platform/dde/dde_names.h"
#include <atomic>

namespace {

std::atomic<uint64_t> LastNumber{0};

uint64_t NextNumber() { return LastNumber.fetch_add(1, std::memory_order_relaxed) + 1; }

// Room for a text of a few fields beyond the head, so that one allocation makes the frame.
constexpr qsizetype TypicalTextBytes = 256;

// The frame of the recipe's text after Head, in Buffer's memory when it has
// room; empty when it is too long for one.
QByteArray MakeFrame(const QByteArray& head, const TDdeTextRecipe& recipe, QByteArray buffer)
{
    buffer.resize(0);
    buffer.reserve(head.size() + TypicalTextBytes);
    buffer.append(head);
    recipe.AppendTo(buffer);
    if (!DdeCloseFrame(buffer))
        return {};
    return buffer;
}

} // namespace

TDdeItemText::TDdeItemText(const QString& name)
    : name_(name), key_(DdeNameKey(name)), head_(DdeFrameHead(TDdeFrameKind::Text, name)),
      frame_(DdeEncodeFrame(TDdeFrameKind::Text, name, QString())), number_(0)
{
    // Number 0: nothing published yet, so a client that subscribes now is sent
    // nothing until the first publication.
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

bool TDdeItemText::HasKey(const QString& key) const
{
    std::lock_guard lock(m_);
    return key_ == key;
}

bool TDdeItemText::Rename(const QString& name)
{
    std::unique_lock lock(m_);
    while (!recipe_.IsEmpty())
        Settle(lock);
    QByteArray frame = DdeEncodeFrame(TDdeFrameKind::Text, name, DdeFrameDataText(frame_));
    if (frame.isEmpty())
        return false;
    name_ = name;
    key_ = DdeNameKey(name);
    head_ = DdeFrameHead(TDdeFrameKind::Text, name);
    frame_ = std::move(frame);
    // The text again under the new name, once there is one.
    if (number_ != 0)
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
    recipe_ = TDdeTextRecipe();
    frame_ = std::move(frame);
    number_ = NextNumber();
    return true;
}

void TDdeItemText::SetLater(const TDdeTextRecipe& recipe)
{
    std::lock_guard lock(m_);
    recipe_ = recipe;
    number_ = NextNumber();
}

TDdeItemText::Newest TDdeItemText::Settle(std::unique_lock<std::mutex>& lock)
{
    if (recipe_.IsEmpty())
        return {number_, frame_};
    const TDdeTextRecipe recipe = recipe_;
    const uint64_t number = number_;
    const QByteArray head = head_;
    QByteArray buffer = std::move(spare_);
    lock.unlock();
    QByteArray frame = MakeFrame(head, recipe, std::move(buffer));
    lock.lock();
    if (number_ == number) {
        recipe_ = TDdeTextRecipe();
        if (!frame.isEmpty()) {   // too long for a frame: the text before it stays
            std::swap(frame_, frame);
            // The frame it replaces is no one's any more unless a client's
            // socket or a sender still holds it: then it is theirs.
            if (frame.isDetached())
                spare_ = std::move(frame);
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
    while (!recipe_.IsEmpty())
        Settle(lock);
    return DdeFrameDataText(frame_);
}

TDdeItemText::Newest TDdeItemText::Take()
{
    std::unique_lock lock(m_);
    return Settle(lock);
}

bool TDdeItemText::TakeNewerThan(uint64_t Sent, Newest& Out)
{
    std::unique_lock lock(m_);
    if (number_ <= Sent)
        return false;
    Newest newest = Settle(lock);
    if (newest.Number <= Sent)
        return false;
    Out = std::move(newest);
    return true;
}

uint64_t TDdeItemText::Number() const
{
    std::lock_guard lock(m_);
    return number_;
}
