#pragma once
// One item of a DDE server conversation. The item owns its text; every
// SetText is a publication to the clients subscribed to the item, and a client
// that subscribes later receives the text the item holds then (nothing while
// no text has been published).
#include <QObject>
#include <QString>
#include <memory>

class TDdeServerConv;
class TDdeItemText;
class TDdeTextRecipe;

class TDdeServerItem : public QObject {
    Q_OBJECT
public:
    explicit TDdeServerItem(QObject* parent = nullptr);
    TDdeServerItem(const QString& name, TDdeServerConv* conv, QObject* parent = nullptr);
    ~TDdeServerItem() override;

    QString Name() const;
    void SetName(const QString& name);
    TDdeServerConv* ServerConv() const { return conv_; }
    void SetServerConv(TDdeServerConv* conv);

    QString Text() const;
    // Stores and publishes Text. False, with the old text kept, when the text is
    // too long for one frame.
    bool SetText(const QString& text);
    // Publishes a text that Recipe makes only when it is wanted: when the text
    // is read or goes to a client. Texts published faster than clients take
    // them then cost nothing but this call. It may be made on the
    // conversation's sending thread (or in this call, for a client that waits
    // for a text). A text too long for one frame leaves the text before it in
    // place.
    void SetTextLater(const TDdeTextRecipe& Recipe);

private:
    friend class TDdeServerConv;
    const std::shared_ptr<TDdeItemText>& Shared() const { return text_; }

    std::shared_ptr<TDdeItemText> text_;
    TDdeServerConv* conv_ = nullptr;
};
