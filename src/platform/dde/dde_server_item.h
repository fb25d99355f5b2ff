#pragma once
// One item of a DDE server conversation. The item owns its text; every
// SetText is a publication to the clients subscribed to the item, and a client
// that subscribes later receives the text the item holds then.
#include <QObject>
#include <QString>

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

    QString Text() const { return text_; }
    // Stores and publishes Text. False, with the old text kept, when the text is
    // too long for one frame.
    bool SetText(const QString& text);

private:
    friend class TDdeServerConv;
    QString name_;
    QString text_;
    QByteArray frame_;   // the text frame, encoded once and shared by every client
    TDdeServerConv* conv_ = nullptr;
};
