/*
 * Builds a captioned column of radio buttons whose id in the exclusive group equals their position
 * in buttons_, so reading, setting and looking up the choice share one index.
 */
#include "ddeclient/radio_group.h"
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* parent)
    : QGroupBox(Caption, parent), group_(new QButtonGroup(this))
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 2, 6, 2);
    lay->setSpacing(0);
    for (int i = 0; i < Items.size(); ++i) {
        auto* b = new QRadioButton(Items[i], this);
        lay->addWidget(b);
        group_->addButton(b, i);
        buttons_.push_back(b);
    }
    // idClicked comes from user clicks and not from setChecked, so SetItemIndex changes the choice
    // without emitting clicked().
    connect(group_, &QButtonGroup::idClicked, this, [this](int) { emit clicked(); });
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int Index)
{
    // With no items Count() - 1 is -1, so every index ends in the clearing branch below.
    if (Index >= Count())
        Index = Count() - 1;
    if (Index < 0) {
        // An exclusive group never lets go of its last checked button by itself.
        group_->setExclusive(false);
        for (auto* b : buttons_)
            b->setChecked(false);
        group_->setExclusive(true);
        return;
    }
    buttons_[size_t(Index)]->setChecked(true);
}

QRadioButton* TRadioGroup::Button(int Index) const
{
    return Index >= 0 && Index < Count() ? buttons_[size_t(Index)] : nullptr;
}

QString TRadioGroup::ItemText() const
{
    const int i = ItemIndex();
    return i >= 0 ? buttons_[size_t(i)]->text() : QString();
}
