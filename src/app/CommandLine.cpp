#include "app/CommandLine.h"

#include "builders/EmbeddedBuilders.h"
#include "job/BuilderChoice.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

#include <initializer_list>

namespace {

constexpr int UsageErrorExitCode = 2;

QString programName(const QStringList& arguments)
{
    const QString path = arguments.value(0);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.isEmpty() ? QStringLiteral("tavrenix") : name;
}

// The options that QGuiApplication and QApplication take out of the arguments themselves.
void addQtOptions(QCommandLineParser& parser)
{
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
          "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry",
          "title", "icon", "name", "visual", "style", "stylesheet"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

CommandLine printed(const QString& text, int exitCode)
{
    CommandLine commandLine;
    commandLine.action = CommandLine::Action::Print;
    commandLine.text = text;
    commandLine.exitCode = exitCode;
    return commandLine;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    const QString program = programName(arguments);
    QCommandLineParser parser;
    // Qt's options are single-dash words; "-h" and "-v" stay what they are.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(CommandLine::tr(
        "Turns a folder into an ISO 9660 CD image, with Joliet and Rock Ridge names."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  CommandLine::tr("Displays this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     CommandLine::tr("Displays the version and exits."));
    QStringList embedded;
    for (const BuilderKind kind : embeddedBuilders())
        embedded.append(builderKindName(kind));
    // A copy with one builder never speaks of the other.
    const bool oneBuilder = embedded.size() == 1;
    const QString builderHelp =
        oneBuilder ? CommandLine::tr("Builds every image with this image builder; this copy of "
                                     "Tavrenix embeds only %1, which builds every image anyway.")
                         .arg(embedded.first())
                   : CommandLine::tr("Builds every image with this image builder (embedded: %1); "
                                     "without it, genisoimage builds what it can and xorriso the "
                                     "rest.")
                         .arg(embedded.join(QStringLiteral(", ")));
    const QCommandLineOption builder(QStringLiteral("builder"), builderHelp,
                                     //: The value's name of --builder in the list of --help
                                     CommandLine::tr("name"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(builder);
    addQtOptions(parser);
    parser.addPositionalArgument(
        //: The argument's name in the list of --help
        CommandLine::tr("folder"),
        CommandLine::tr("The folder to convert, chosen as in the folder dialog."),
        //: The argument in the usage line of --help
        CommandLine::tr("[folder]"));

    const auto usageError = [&program](const QString& problem) {
        return printed(CommandLine::tr("%1: %2\nTry '%1 --help' for more information.\n")
                           .arg(program, problem),
                       UsageErrorExitCode);
    };
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        // Qt's usage line names the running executable, or a placeholder before the
        // application object exists: it is written here instead.
        const QString qtHelp = parser.helpText();
        return printed(CommandLine::tr("Usage: %1 [options] [folder]\n").arg(program) +
                           qtHelp.mid(qtHelp.indexOf(QLatin1Char('\n')) + 1),
                       0);
    }
    if (parser.isSet(version))
        return printed(QStringLiteral("%1 %2\n").arg(program, QLatin1String(TAVRENIX_VERSION)), 0);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return usageError(CommandLine::tr("Only one folder can be given."));
    CommandLine commandLine;
    if (!positional.isEmpty())
        commandLine.folder = positional.first();
    if (parser.isSet(builder)) {
        const QString name = parser.value(builder);
        commandLine.builder = builderKindNamed(name);
        if (!commandLine.builder && oneBuilder)
            return usageError(CommandLine::tr("Unknown image builder '%1': this copy of Tavrenix "
                                              "embeds only %2.")
                                  .arg(name, embedded.first()));
        if (!commandLine.builder)
            return usageError(CommandLine::tr("Unknown image builder '%1': the builders are "
                                              "genisoimage and xorriso.")
                                  .arg(name));
        if (!isBuilderEmbedded(*commandLine.builder))
            return usageError(notEmbeddedText(*commandLine.builder, embeddedBuilders()));
    }
    return commandLine;
}

QStringList commandLineArguments(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}
