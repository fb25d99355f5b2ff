#pragma once
// The newest text of one server item, shared by the thread that publishes it
// and the thread that sends it. Every publication gets a number larger than
// any before it (of any item), so a sender tells a newer text from one it
// has sent by comparing numbers: a client gets an item's texts oldest first,
// and of several published between two sends only the newest. Across items
// no order is kept: a client is sent its items' newest texts in the order it
// asked for the items.
#include "platform/dde/dde_text_recipe.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <mutex>

class TDdeItemText {
public:
    explicit TDdeItemText(const QString& name);

    QString Name() const;
    QString Key() const;   // the name as clients ask for it
    bool HasKey(const QString& key) const;
    // False, with the old name kept, when the name is too long to travel.
    bool Rename(const QString& name);

    // False, with the old text kept, when the text is too long for one frame.
    bool Set(const QString& text);
    // The recipe makes the text when it is first wanted, on whichever thread
    // wants it.
    void SetLater(const TDdeTextRecipe& recipe);

    struct Newest {
        uint64_t Number = 0;
        QByteArray Frame;   // the text frame, shared by every client
    };
    // The text as it stands now.
    QString Text();
    // The newest text made, to send: a text published while it was being made
    // has a larger number and is made at the next take.
    Newest Take();
    // The same, only when a text newer than number Sent was published; false
    // (Out untouched) when none is made yet.
    bool TakeNewerThan(uint64_t Sent, Newest& Out);
    // 0 until the first text is published.
    uint64_t Number() const;

private:
    // Makes a text published for later (the lock is not held while it is
    // made) and gives the newest text made.
    Newest Settle(std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_;
    QString name_;
    QString key_;
    QByteArray head_;    // what a text frame of this item starts with: kind and name
    QByteArray frame_;   // the newest text made, framed
    QByteArray spare_;   // memory of a frame no one holds, for the next one
    TDdeTextRecipe recipe_;   // a text published and not made yet, unless empty
    uint64_t number_;
};
