#pragma once
// One item of a DDE client conversation: names the server's item and holds the
// last text received for it (kept after the link closes).
#include <QObject>
#include <QString>
#include <QStringList>

class TDdeClientConv;

class TDdeClientItem : public QObject {
    Q_OBJECT
public:
    explicit TDdeClientItem(QObject* parent = nullptr);
    ~TDdeClientItem() override;

    TDdeClientConv* DdeConv() const { return conv_; }
    void SetDdeConv(TDdeClientConv* conv);
    QString DdeItem() const { return item_; }
    void SetDdeItem(const QString& item);

    QString Text() const { return text_; }
    // The text split at its line breaks (CR LF, LF or CR).
    QStringList Lines() const;

signals:
    // A new text arrived from the server (also the current one at subscription).
    void onChange(const QString& text);

private:
    friend class TDdeClientConv;
    void Receive(const QString& text);

    TDdeClientConv* conv_ = nullptr;
    QString item_;
    QString text_;
};
