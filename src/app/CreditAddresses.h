#pragma once

// The web addresses of the two credit labels. The translator's host also ends the main
// window's caption.
namespace CreditAddresses {

inline constexpr char TranslatorHost[] = "www.pellorin.example";
inline constexpr char TranslatorAddress[] = "http://www.pellorin.example";
inline constexpr char MakerAddress[] = "http://www.ostrawel.example";

} // namespace CreditAddresses
