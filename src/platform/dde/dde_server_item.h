#pragma once
// One item of a DDE server conversation. The item owns its text; every
// SetText is a publication to the clients subscribed to the item, and a client
// that subscribes later receives the text the item holds then.
#include <QObject>
#include <QString>
#include <functional>

class TDdeServerConv;

class TDdeServerItem : public QObject {
    Q_OBJECT
public:
    explicit TDdeServerItem(QObject* parent = nullptr);
    TDdeServerItem(const QString& name, TDdeServerConv* conv, QObject* parent = nullptr);
    ~TDdeServerItem() override;

    QString Name() const { return name_; }
    void SetName(const QString& name);
    TDdeServerConv* ServerConv() const { return conv_; }
    void SetServerConv(TDdeServerConv* conv);

    QString Text() const;
    // Stores and publishes Text. False, with the old text kept, when the text is
    // too long for one frame.
    bool SetText(const QString& text);
    // Publishes a text that Build makes only when it is wanted: when the text is
    // read or goes to a client. Texts published faster than clients take them
    // then cost nothing but this call. A text too long for one frame leaves the
    // text before it in place.
    void SetTextLater(std::function<QString()> Build);

private:
    friend class TDdeServerConv;
    // The text frame, encoded once and shared by every client.
    const QByteArray& Frame() const;
    const QString& Key() const { return key_; }
    void Settle() const;

    QString name_;
    QString key_;   // the name as clients ask for it
    mutable QString text_;
    mutable QByteArray frame_;
    mutable std::function<QString()> build_;   // a text published and not yet made
    TDdeServerConv* conv_ = nullptr;
};
