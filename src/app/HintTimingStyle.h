#pragma once

#include <QProxyStyle>

// The native style, with hints that appear after half a second of hovering.
class HintTimingStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr int HintWakeUpDelay = 500; // ms

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
