#pragma once

#include <QVariantMap>

#include <optional>

// The program's entry in the taskbar or dock: shows a build's progress over the program's icon
// through the launcher-entry signal of the session bus, which docks and taskbars (KDE Plasma,
// Dash to Dock, Unity, ...) listen to. Without a session bus it does nothing.
class LauncherEntry
{
public:
    // From 0 to 1. A value equal to the one shown sends nothing.
    void showProgress(double fraction);
    void hideProgress();

private:
    void publish(const QVariantMap& properties);

    std::optional<double> m_shownFraction;
};
