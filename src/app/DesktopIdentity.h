#pragma once

// How the desktop knows the program: the desktop entry's id is the maker's web host reversed
// (CreditAddresses::MakerAddress) followed by the program's name, and names the installed
// desktop entry, the AppStream metainfo and the taskbar entry alike.
namespace DesktopIdentity {

inline constexpr char DesktopFileName[] = "example.ostrawel.Tavrenix";
inline constexpr char LauncherApplicationUri[] = "application://example.ostrawel.Tavrenix.desktop";
inline constexpr char LauncherObjectPath[] = "/example/ostrawel/Tavrenix";
// The icon installed in the hicolor theme.
inline constexpr char IconName[] = "tavrenix";
inline constexpr char ApplicationName[] = "Tavrenix";

} // namespace DesktopIdentity
