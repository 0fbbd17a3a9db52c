#pragma once

#include <QByteArray>
#include <QtGlobal>

// Takes the process's locale from the environment before the application object does, and
// remembers the codeset it names: the charset of the user's file names. Qt 6.8 and later then
// switch a character type that is not UTF-8 to UTF-8 (Qt's own text handling needs it) and say
// so on standard error; while this object lives, that one notice of a switch made is kept out
// of the program's output, which scripts read. A switch that fails is still reported.
class ProcessLocale
{
public:
    ProcessLocale();
    ~ProcessLocale();
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;

    // The codeset of the environment's locale as it was before any switch, or an empty array
    // when no ProcessLocale was made in this process.
    static QByteArray userCodeset();

private:
    QtMessageHandler m_previousHandler;
};
