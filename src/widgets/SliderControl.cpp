/*
 * Formats slider values as display text; LabelText chooses the format and passes tenths on to
 * TenthsLabel.
 */
#include "widgets/SliderControl.h"

#include <QLocale>

namespace zevir {

QString TenthsLabel(int tenths)
{
    if (tenths % 10 == 0)
        return QString::number(tenths / 10);
    // Integer division turns -5 / 10 into 0 and loses the sign, so it is added separately: -5
    // reads "-0.5".
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    const int magnitude = tenths < 0 ? -tenths : tenths;
    return sign + QString::number(magnitude / 10) + QLocale().decimalPoint() +
           QString::number(magnitude % 10);
}

QString LabelText(LabelFormat format, int value)
{
    switch (format) {
    case LabelFormat::Tenths:
        return TenthsLabel(value);
    case LabelFormat::Step:
        return QString::number(value + 1);
    case LabelFormat::Number:
        break;
    }
    return QString::number(value);
}

} // namespace zevir
