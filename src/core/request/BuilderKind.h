#pragma once

// The image builders the program can embed, each described in its folder of builders/ and
// found there by its kind. genisoimage is the default: the program was made around it, and it
// is the faster one on many small files; xorriso builds what it cannot.
enum class BuilderKind
{
    Genisoimage,
    Xorriso,
};

inline constexpr BuilderKind DefaultBuilder = BuilderKind::Genisoimage;
