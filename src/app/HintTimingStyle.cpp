/*
 * Answers the tooltip wake-up delay with a fixed time and passes every other hint to the base
 * style.
 */
#include "app/HintTimingStyle.h"

int HintTimingStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return HintWakeUpDelay;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
