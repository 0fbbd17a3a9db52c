#pragma once

#include <QList>
#include <QString>

#include <optional>

// The image builders the program can embed. genisoimage is the default: the program was made
// around it, and it is the faster one on many small files; xorriso builds what it cannot.
enum class BuilderKind
{
    Genisoimage,
    Xorriso,
};

inline constexpr BuilderKind DefaultBuilder = BuilderKind::Genisoimage;

// The builder's name as its Debian package and the command line spell it.
QString builderKindName(BuilderKind kind);
// The builder of that name ("genisoimage", "xorriso"), or nothing.
std::optional<BuilderKind> builderKindNamed(const QString& name);
QList<BuilderKind> allBuilderKinds();
