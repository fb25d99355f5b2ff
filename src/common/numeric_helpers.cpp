/*
 * Picks an SI prefix for a value and steps an integer cyclically through a range, without shared
 * state.
 */
#include "common/numeric_helpers.h"

void SiPrefix(double& Factor, QChar& Prefix, double X)
{
    const double a = std::fabs(X);
    struct Row { double below; double factor; char prefix; };
    static const Row rows[] = {
        {1e-12, 1, ' '}, {1e-9, 1e-12, 'p'}, {1e-6, 1e-9, 'n'}, {1e-3, 1e-6, 'u'},
        {1000, 1, ' '}, {1e6, 1000, 'k'}, {1e9, 1e6, 'M'}, {1e12, 1e9, 'G'}};
    // The limits ascend and the first one above a wins: 4700 stops at 1e6 and gives 1000 with 'k'.
    for (const Row& r : rows) {
        if (a < r.below) {
            Factor = r.factor;
            Prefix = QChar::fromLatin1(r.prefix);
            return;
        }
    }
    Factor = 1e12;
    Prefix = QChar('T');
}

int32_t WrapStep(int32_t Value, int32_t Lo, int32_t Hi, QChar Key)
{
    // Held in 64 bits, so a step past either end of int32_t cannot overflow.
    int64_t v = Value;
    if (Key == QChar('-')) {
        v = (Value == Lo) ? Hi : int64_t(Value) - 1;
    } else {
        v = (Value == Hi) ? Lo : int64_t(Value) + 1;
    }
    return Clamp(Lo, int32_t(Clamp64(INT32_MIN, v, INT32_MAX)), Hi);
}
