/*
 * Turns the program's arguments into one CommandLine value: print a text and exit with a status,
 * build without the window, or, with the action left at its default, carry on with an optional
 * folder and builder. parseCommandLine registers its own options, the build options and Qt's with
 * one parser, then answers parse errors, help and version before it looks at the folder, the
 * builder and the build options, in that order. A problem travels as a text: readBuildOptions
 * returns it, and usageError makes it a printed result. Nothing is written out or built here.
 */
#include "app/CommandLine.h"

#include "app/LocaleCharset.h"
#include "builders/EmbeddedBuilders.h"
#include "job/BuilderChoice.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

#include <initializer_list>

namespace {

// The list of exit statuses in buildExitStatusText gives the same number for a wrong command line;
// the two have to change together.
constexpr int UsageErrorExitCode = 2;

// The last part of the path in the first argument, for messages and usage lines. An empty argument
// list, or a path that ends in '/', falls back to "tavrenix".
QString programName(const QStringList& arguments)
{
    const QString path = arguments.value(0);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.isEmpty() ? QStringLiteral("tavrenix") : name;
}

// The options that QGuiApplication and QApplication take out of the arguments themselves.
void addQtOptions(QCommandLineParser& parser)
{
    // These take a value, and the parser has to know it: without a value name, "-platform xcb"
    // would leave xcb behind as a positional argument, which is read as the folder to convert.
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
          "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry",
          "title", "icon", "name", "visual", "style", "stylesheet"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // These stand alone. Given a value name, "-reverse /data" would swallow the folder as the
    // option's value.
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The options of a build without the window.
struct BuildOptions
{
    // The descriptions are translated when a BuildOptions object is made, so a translator has to
    // be installed before parseCommandLine is called for them to appear in the user's language.
    QCommandLineOption build{{QStringLiteral("b"), QStringLiteral("build")},
                             CommandLine::tr("Builds the image of this folder without the window, "
                                             "then exits (see the exit statuses below)."),
                             //: The value's name of --build in the list of --help
                             CommandLine::tr("folder")};
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                              CommandLine::tr("With --build: the image file to write."),
                              //: The value's name of --output in the list of --help
                              CommandLine::tr("image")};
    QCommandLineOption label{{QStringLiteral("l"), QStringLiteral("label")},
                             CommandLine::tr("With --build: the volume label (else the window's "
                                             "default)."),
                             //: The value's name of --label in the list of --help
                             CommandLine::tr("text")};
    QCommandLineOption charset{{QStringLiteral("c"), QStringLiteral("charset")},
                               CommandLine::tr("With --build: the charset of the file names, one "
                                               "of the window's list (else the locale's)."),
                               //: The value's name of --charset in the list of --help
                               CommandLine::tr("name")};
    QCommandLineOption yes{{QStringLiteral("y"), QStringLiteral("yes")},
                           CommandLine::tr("With --build: answers Yes to the question about "
                                           "unreadable or private entries.")};
    QCommandLineOption report{{QStringLiteral("r"), QStringLiteral("report")},
                              CommandLine::tr("With --build: writes a JSON report of the build to "
                                              "this file ('-': standard output)."),
                              //: The value's name of --report in the list of --help
                              CommandLine::tr("file")};
    QCommandLineOption sha256{QStringLiteral("sha256"),
                              CommandLine::tr("With --build: writes the image's SHA-256 to "
                                              "IMAGE.sha256 and into the report.")};
    QCommandLineOption quiet{{QStringLiteral("q"), QStringLiteral("quiet")},
                             CommandLine::tr("With --build: tells nothing but errors.")};
    QCommandLineOption verbose{QStringLiteral("verbose"),
                               CommandLine::tr("With --build: tells the details of the outcome "
                                               "too.")};

    void addTo(QCommandLineParser& parser) const
    {
        // A new option has to be added to this list, or the parser rejects it as unknown, and to
        // the one in anyButBuildSet, or it is silently ignored when --build is missing.
        for (const QCommandLineOption* option :
             {&build, &output, &label, &charset, &yes, &report, &sha256, &quiet, &verbose})
            parser.addOption(*option);
    }
    // True when an option that only makes sense with --build was given; readBuildOptions asks this
    // when --build itself is absent, so that "--quiet /data" is refused instead of losing its
    // --quiet.
    bool anyButBuildSet(const QCommandLineParser& parser) const
    {
        for (const QCommandLineOption* option :
             {&output, &label, &charset, &yes, &report, &sha256, &quiet, &verbose}) {
            if (parser.isSet(*option))
                return true;
        }
        return false;
    }
};

// The exit statuses of --build, for the end of --help.
QString buildExitStatusText()
{
    return CommandLine::tr("Exit statuses of --build:\n"
                           "  0  the image is built and verified\n"
                           "  1  the build failed (builder, disk, verification)\n"
                           "  2  the command line is wrong\n"
                           "  3  refused before the build (the problems are listed)\n"
                           "  4  declined: a question was answered No (see --yes)\n"
                           "  128+N  stopped by signal N (SIGINT, SIGTERM, SIGHUP)\n") +
           CommandLine::tr("The manual page tavrenix(1) tells more of the build without the "
                           "window.\n");
}

// Reads the build's options; the problem for a usage error, else an empty text.
QString readBuildOptions(const QCommandLineParser& parser, const BuildOptions& options,
                         CommandLine& commandLine)
{
    // Without --build there is nothing to read: the action keeps its default and an empty text
    // reports success, unless one of the other build options was given.
    if (!parser.isSet(options.build)) {
        if (options.anyButBuildSet(parser))
            return CommandLine::tr("--output, --label, --charset, --yes, --report, --sha256, "
                                   "--quiet and --verbose go with --build.");
        return {};
    }
    // In "--build a b", a is the option's value and b is left as a positional argument; it is
    // refused here because only one folder can be built.
    if (!parser.positionalArguments().isEmpty())
        return CommandLine::tr("--build takes the folder as its value: no other folder can be "
                               "given.");
    ScriptedBuildOptions& build = commandLine.build;
    build.folder = parser.value(options.build);
    build.image = parser.value(options.output);
    // An empty value can still get here, as in "--build=", so having the option set is not enough.
    // For the image, the same test also catches a missing --output.
    if (build.folder.isEmpty())
        return CommandLine::tr("--build needs a folder.");
    if (build.image.isEmpty())
        return CommandLine::tr("--build needs --output and the image file to write.");
    // Stored only when given, so that --label with an empty text stays distinct from no --label,
    // which means the default.
    if (parser.isSet(options.label))
        build.label = parser.value(options.label);
    if (parser.isSet(options.charset)) {
        const QString name = parser.value(options.charset);
        // Gives the matching entry of the offered charsets, or nothing for an unknown name. The
        // message then lists all the entries with their spaces taken out, so that none looks like
        // two words.
        build.charsetItem = offeredCharsetItem(name);
        if (!build.charsetItem)
            return CommandLine::tr("Unknown charset '%1': the charsets are %2.")
                .arg(name, offeredCharsetItems()
                               .replaceInStrings(QStringLiteral(" "), QString())
                               .join(QStringLiteral(", ")));
    }
    build.answerYes = parser.isSet(options.yes);
    build.reportPath = parser.value(options.report);
    // The value is empty both without --report and with an empty one; only isSet tells the mistake
    // from the plain absence.
    if (parser.isSet(options.report) && build.reportPath.isEmpty())
        return CommandLine::tr("--report needs a file name, or '-' for standard output.");
    build.sha256 = parser.isSet(options.sha256);
    // Checked before the verbosity is chosen, because the branches below would otherwise let
    // --quiet win without a word.
    if (parser.isSet(options.quiet) && parser.isSet(options.verbose))
        return CommandLine::tr("--quiet and --verbose cannot go together.");
    if (parser.isSet(options.quiet))
        build.verbosity = ScriptedBuildOptions::Verbosity::Quiet;
    else if (parser.isSet(options.verbose))
        build.verbosity = ScriptedBuildOptions::Verbosity::Verbose;
    // Copies what parseCommandLine has already read from --builder, which is why that option has
    // to be handled before this function is called.
    build.builder = commandLine.builder;
    // Set only after every check has passed. On a problem the caller drops the half-filled
    // commandLine and returns a printed one in its place.
    commandLine.action = CommandLine::Action::Build;
    return {};
}

// A result that only asks for a text to be shown and an exit with this status; the folder, builder
// and build options keep their defaults.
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
    // The names of the builders in this copy, for the help text and for the message about an
    // unknown name. first() is only called when there is exactly one, so an empty list does no
    // harm.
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
    const BuildOptions buildOptions;
    buildOptions.addTo(parser);
    // Needed because the arguments may still hold Qt's own options, which parse() would otherwise
    // report as unknown. They are hidden from --help.
    addQtOptions(parser);
    parser.addPositionalArgument(
        //: The argument's name in the list of --help
        CommandLine::tr("folder"),
        CommandLine::tr("The folder to convert, chosen as in the folder dialog."),
        //: The argument in the usage line of --help
        CommandLine::tr("[folder]"));

    // Both texts go into one arg() call, which fills the places in a single pass: a "%1" that the
    // user typed and that is quoted in the problem is left as it stands.
    const auto usageError = [&program](const QString& problem) {
        return printed(CommandLine::tr("%1: %2\nTry '%1 --help' for more information.\n")
                           .arg(program, problem),
                       UsageErrorExitCode);
    };
    // A parse error wins over --help: "--help --nonsense" reports the unknown option. The checks
    // further down come after help and version, so "--help --builder nonsense" still prints the
    // help.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        // Qt's usage line names the running executable, or a placeholder before the
        // application object exists: it is written here instead.
        const QString qtHelp = parser.helpText();
        // Qt's text is used from its second line on: everything up to the first line feed is its
        // usage line, which the two lines written here replace. Without a line feed, indexOf gives
        // -1 and the whole text is kept.
        return printed(CommandLine::tr("Usage: %1 [options] [folder]\n").arg(program) +
                           //: The second usage line of --help, below "Usage: %1 [options] [folder]"
                           CommandLine::tr("  or:  %1 --build folder --output image [options]\n")
                               .arg(program) +
                           qtHelp.mid(qtHelp.indexOf(QLatin1Char('\n')) + 1) + QLatin1Char('\n') +
                           buildExitStatusText(),
                       0);
    }
    if (parser.isSet(version))
        return printed(QStringLiteral("%1 %2\n").arg(program, QLatin1String(TAVRENIX_VERSION)), 0);

    const QStringList positional = parser.positionalArguments();
    // Comes before the build options are read, so two stray folders get this message even with
    // --build; a single one gets the message of readBuildOptions.
    if (positional.size() > 1)
        return usageError(CommandLine::tr("Only one folder can be given."));
    CommandLine commandLine;
    if (!positional.isEmpty())
        commandLine.folder = positional.first();
    // Without --builder the field stays unset, which leaves the choice open, as the help text
    // describes. With it, the name has to be a known one first and an embedded one second, since
    // the second test needs the kind found by the first.
    if (parser.isSet(builder)) {
        const QString name = parser.value(builder);
        commandLine.builder = builderKindNamed(name);
        // Where only one builder is embedded, the message names that one alone; the general
        // message below would mention a builder that this copy cannot offer.
        if (!commandLine.builder && oneBuilder)
            return usageError(CommandLine::tr("Unknown image builder '%1': this copy of Tavrenix "
                                              "embeds only %2.")
                                  .arg(name, embedded.first()));
        if (!commandLine.builder)
            return usageError(CommandLine::tr("Unknown image builder '%1': the builders are "
                                              "genisoimage and xorriso.")
                                  .arg(name));
        // A known builder that this copy lacks gets its own text, so the user can tell it from a
        // misspelt name.
        if (!isBuilderEmbedded(*commandLine.builder))
            return usageError(notEmbeddedText(*commandLine.builder, embeddedBuilders()));
    }
    // An empty text stands for success here, so each problem that readBuildOptions reports has to
    // have some text.
    const QString buildProblem = readBuildOptions(parser, buildOptions, commandLine);
    if (!buildProblem.isEmpty())
        return usageError(buildProblem);
    return commandLine;
}

// Decodes the raw arguments as file names, so that encoding a folder's path the same way later
// finds the same folder. It needs no application object. An argc of 0 gives an empty list, which
// programName copes with.
QStringList commandLineArguments(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}
