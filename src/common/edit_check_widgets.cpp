/*
 * Wraps the text-based checks of the same names for widgets: it reads field and unit, lets the
 * check adjust local copies, then writes those back.
 */
#include "common/edit_check_widgets.h"
#include "common/quantity_texts.h"
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

bool CheckEditInt(QLineEdit* Edit, const QString& Name, int32_t Lo, int32_t Hi, int32_t Default,
                  int32_t& Value, QString& Msgs)
{
    // A null Edit is checked as empty text, and the write-back is skipped.
    QString text = Edit ? Edit->text() : QString();
    const bool corrected = CheckEditInt(text, Name, Lo, Hi, Default, Value, Msgs);
    if (Edit)
        Edit->setText(text);
    return corrected;
}

bool CheckEditTimeUs(QLineEdit* Edit, const QString& Name, QComboBox* UnitBox, int32_t Lo,
                     int32_t Hi, int32_t Default, int32_t Digits, int32_t& Value, QString& Msgs)
{
    QString text = Edit ? Edit->text() : QString();
    // A box without a choice reads as microseconds.
    int32_t unit = UnitBox ? std::max(UnitBox->currentIndex(), 0) : 0;
    const bool corrected = CheckEditTimeUs(text, Name, unit, Lo, Hi, Default, Digits, Value, Msgs);
    if (Edit)
        Edit->setText(text);
    // Qt clears the choice on an index past the last entry, so such a unit leaves the box alone.
    if (UnitBox && unit < UnitBox->count())
        UnitBox->setCurrentIndex(unit);
    return corrected;
}
