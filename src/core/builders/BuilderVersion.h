#pragma once

#include <QByteArrayView>
#include <QString>

#include <compare>
#include <optional>

// An image builder's version, as its -version line names it: what its measured rules are
// chosen by. Later parts of the name ("1.5.8.pl02") tell no rule apart and are not kept.
struct BuilderVersion
{
    int major = 0;
    int minor = 0;
    int micro = 0;

    friend constexpr auto operator<=>(const BuilderVersion&, const BuilderVersion&) = default;
    QString toString() const;
};

// The version in a builder's -version output: the first "N.N.N" after the program's name and
// a blank ("xorriso 1.5.6 : RockRidge filesystem manipulator, …", "genisoimage 1.1.11
// (Linux)").
std::optional<BuilderVersion> parseBuilderVersion(QByteArrayView output, QByteArrayView program);
