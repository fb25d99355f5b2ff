#pragma once
// The edit-field checks of the setup dialogs on their widgets: read the
// field, write the accepted value back, and note a corrected field in Msgs.
#include <QString>
#include <cstdint>

class QComboBox;
class QLineEdit;

// True when the field was corrected (not a number or out of Lo..Hi).
bool CheckEditInt(QLineEdit* Edit, const QString& Name, int32_t Lo, int32_t Hi, int32_t Default,
                  int32_t& Value, QString& Msgs);
// A time typed in the unit chosen in UnitBox (0 us, 1 ms, 2 s); bounds and
// Value in us. The field and the box are set to Value in its best unit.
bool CheckEditTimeUs(QLineEdit* Edit, const QString& Name, QComboBox* UnitBox, int32_t Lo,
                     int32_t Hi, int32_t Default, int32_t Digits, int32_t& Value, QString& Msgs);
