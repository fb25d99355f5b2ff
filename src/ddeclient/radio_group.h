#pragma once
// A captioned group of radio buttons addressed by index, as the window's
// "Connect" and "Delimiter" choices need: ItemIndex -1 means none is checked,
// and clicked() is emitted only when the user picks an item.
#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* parent = nullptr);

    int ItemIndex() const;
    // Values below -1 become -1, values past the last item the last item.
    void SetItemIndex(int Index);
    int Count() const { return int(buttons_.size()); }
    QRadioButton* Button(int Index) const;
    // The caption of the checked item, empty when none is checked.
    QString ItemText() const;

signals:
    void clicked();

private:
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};
