/*
 * Checks how the program's arguments are understood, at three depths: parseCommandLine() called
 * directly on argument lists, the executable run as a child process, and a folder argument handed
 * to a real MainWindow. Each test takes its rows from the _data() function of the same name, and
 * QFETCH reads the columns back by name and type, so the two must change together. Around each
 * row, init() and cleanup() give the test a new temporary folder and a new message box recorder,
 * and clear the answer prepared for the folder chooser. The window tests reduce a window to a
 * FolderState, so that two windows can be compared in one step.
 */
#include "app/CommandLine.h"
#include "app/FileChooser.h"
#include "app/MainWindow.h"
#include "app/StartFolder.h"
#include "builders/EmbeddedBuilders.h"
#include "common/TestSupport.h"
#include "common/WindowTestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

using TestSupport::writeFile;

// Test columns are stored through Qt's meta-type system, which has to know these enums. The macro
// specialises a Qt template, so it must stay at global scope, ahead of the anonymous namespace.
Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(BuilderKind)

using WindowTestSupport::control;

namespace {

// What a window shows of its folder, and what its folder chooser does next: opens with a
// folder selected, and counts that folder again when cancelled.
struct FolderState
{
    // Text of the window's folder field, exactly as displayed.
    QString folderShown;
    QString sizeShown;
    // First path selected in the dialog when it opens; empty if the dialog has no selection.
    QString selectedOnOpening;
    // Read after the dialog is rejected, so it differs from folderShown if cancelling changed the
    // field.
    QString folderAfterCancel;

    // Compares all four texts; QCOMPARE needs it to compare whole states.
    bool operator==(const FolderState&) const = default;
};

// QCOMPARE finds this overload through the argument's type and prints its result when two states
// differ. Qt Test frees the text with delete[], which is why it must come from qstrdup().
char* toString(const FolderState& state)
{
    // Same order as the members, so a failure reads for instance "/tmp/w/source | 1234 |
    // /tmp/w/source | /tmp/w/source".
    const QStringList parts = {state.folderShown, state.sizeShown, state.selectedOnOpening,
                               state.folderAfterCancel};
    return qstrdup(qPrintable(parts.join(QStringLiteral(" | "))));
}

// Not a passive read: it opens the window's folder chooser and cancels it. It also replaces any
// answer already set for the folder chooser, so a test that prepares its own answer must have used
// it before calling this.
FolderState folderStateOf(MainWindow& window)
{
    FolderState state;
    // The size is final only once the scan has ended. QVERIFY cannot be used here, because it
    // returns without a value on failure and this function has to return a state; qFatal() ends
    // the whole run instead.
    if (!WindowTestSupport::waitForFolderScan(window))
        qFatal("the folder scan did not end");
    state.folderShown = control<QLineEdit>(window, "folderEdit")->text();
    state.sizeShown = control<QLabel>(window, "folderSizeLabel")->text();
    // The answer must be in place before the click that opens the dialog. It writes into the local
    // state by reference, so it has to run before this function returns.
    FileChooser::setNextAnswer(FileChooser::Kind::Folder, [&state](QFileDialog& dialog) {
        // value(0) gives an empty text for an empty list, where at(0) would assert.
        state.selectedOnOpening = dialog.selectedFiles().value(0);
        dialog.reject();
    });
    QTest::mouseClick(control<QPushButton>(window, "folderButton"), Qt::LeftButton);
    // Read again after the cancel rather than copied from folderShown: the comparison is what
    // shows that cancelling keeps the folder.
    state.folderAfterCancel = control<QLineEdit>(window, "folderEdit")->text();
    return state;
}

} // namespace

// Qt Test finds the tests as private slots and pairs each with its _data() slot by name, so
// renaming one means renaming the other. init() and cleanup() are reserved names, called around
// every row and not once per function.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parsing_data();
    void parsing();
    void builderOption_data();
    void builderOption();
    void onlyTheEmbeddedBuildersAreNamed_data();
    void onlyTheEmbeddedBuildersAreNamed();
    void buildOptions_data();
    void buildOptions();
    void executableAnswersWithoutDisplay_data();
    void executableAnswersWithoutDisplay();
    void folderArgumentActsAsTheFolderChooser_data();
    void folderArgumentActsAsTheFolderChooser();
    void pathThatIsNoFolder_data();
    void pathThatIsNoFolder();

private:
    // Usable only between init() and cleanup(), while m_work is set. It builds the name and
    // creates nothing on disk.
    QString path(const QString& relative) const { return m_work->filePath(relative); }

    // Held by pointer so that each row can start with a new folder; destroying the object deletes
    // the folder and its content.
    std::unique_ptr<QTemporaryDir> m_work;
    // Replaced for each row, so the boxes a test counts are those of its own row.
    std::unique_ptr<WindowTestSupport::BoxRecorder> m_recorder;
};

void TestCommandLine::init()
{
    // Runs after the row's _data() function, so tables cannot use path() or m_work; they write
    // <work> where the folder's name belongs.
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_recorder = std::make_unique<WindowTestSupport::BoxRecorder>();
}

void TestCommandLine::cleanup()
{
    // reset() does nothing on an empty pointer, so this also works if init() stopped before
    // creating the recorder.
    m_recorder.reset();
    // An empty function takes the place of any answer left over, such as one whose dialog never
    // opened because the test failed early. Those answers capture the test object or a local
    // variable and must not outlive their row.
    FileChooser::setNextAnswer(FileChooser::Kind::Folder, {});
    m_work.reset();
}

void TestCommandLine::parsing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    // Null and empty are different values here: QString() means no folder argument, while "" means
    // an argument that is an empty name.
    QTest::addColumn<QString>("folder"); // null: none given
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text"); // for Print: how the text starts

    using Action = CommandLine::Action;
    // Only the beginning of the help is listed, since the test compares prefixes; the options that
    // follow can change without touching these rows.
    const QString usage = "Usage: tavrenix [options] [folder]\n"
                          "  or:  tavrenix --build folder --output image [options]\n";
    const QString tryHelp = "Try 'tavrenix --help' for more information.\n";

    // The first argument is the program's own name, as in argv, so this row is a start without
    // arguments.
    QTest::newRow("nothing") << QStringList{"tavrenix"} << Action::OpenWindow << QString() << 0
                             << "";
    QTest::newRow("folder") << QStringList{"/usr/bin/tavrenix", "/home/me/Mes photos"}
                            << Action::OpenWindow << "/home/me/Mes photos" << 0 << "";
    // The parser does not resolve or tidy the path, and the closing slash stays. That is left to
    // openStartFolder(), tested further down.
    QTest::newRow("relative folder, kept as given")
        << QStringList{"tavrenix", "../photos/"} << Action::OpenWindow << "../photos/" << 0 << "";
    QTest::newRow("empty folder name")
        << QStringList{"tavrenix", ""} << Action::OpenWindow << "" << 0 << "";
    // After "--" a leading dash no longer marks an option, which is how a folder named "-photos"
    // can be given.
    QTest::newRow("folder after --")
        << QStringList{"tavrenix", "--", "-photos"} << Action::OpenWindow << "-photos" << 0 << "";
    // Covers a value in the next argument (-platform, --qwindowtitle), a value after an equals
    // sign (-style) and no value at all (-reverse). Only "photos" may remain as folder: were
    // "offscreen" or "Title" not taken as values, they would count as further folders and the line
    // would be refused.
    QTest::newRow("Qt's options let through")
        << QStringList{"tavrenix", "-platform",      "offscreen", "-style=fusion",
                       "-reverse", "--qwindowtitle", "Title",     "photos"}
        << Action::OpenWindow << "photos" << 0 << "";

    QTest::newRow("--help") << QStringList{"/usr/bin/tavrenix", "--help"} << Action::Print
                            << QString() << 0 << usage;
    // Help wins over the folder, which is then not reported at all: the folder column is null.
    QTest::newRow("-h with a folder")
        << QStringList{"tavrenix", "photos", "-h"} << Action::Print << QString() << 0 << usage;
    QTest::newRow("--version") << QStringList{"tavrenix", "--version"} << Action::Print << QString()
                               << 0 << "tavrenix 1.4\n";
    // The name printed is the last part of the first argument: "./tavrenix-test" gives
    // "tavrenix-test 1.4".
    QTest::newRow("-v, another program name")
        << QStringList{"./tavrenix-test", "-v"} << Action::Print << QString() << 0
        << "tavrenix-test 1.4\n";

    QTest::newRow("unknown option")
        << QStringList{"tavrenix", "--bogus", "photos"} << Action::Print << QString() << 2
        << "tavrenix: Unknown option 'bogus'.\n" + tryHelp;
    // An unknown option wins over --help: the result is the error with exit code 2, not the help
    // with 0.
    QTest::newRow("unknown short option with --help")
        << QStringList{"tavrenix", "--help", "-x"} << Action::Print << QString() << 2
        << "tavrenix: Unknown option 'x'.\n" + tryHelp;
    QTest::newRow("Qt option without its value")
        << QStringList{"tavrenix", "-platform"} << Action::Print << QString() << 2
        << "tavrenix: Missing value after '-platform'.\n" + tryHelp;
    QTest::newRow("two folders") << QStringList{"tavrenix", "one", "two"} << Action::Print
                                 << QString() << 2
                                 << "tavrenix: Only one folder can be given.\n" + tryHelp;
}

void TestCommandLine::parsing()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, folder);
    QFETCH(int, exitCode);
    QFETCH(QString, text);

    const CommandLine commandLine = parseCommandLine(arguments);
    QCOMPARE(commandLine.action, action);
    // QCOMPARE treats null and empty texts as equal, so the next comparison alone would not tell
    // "no folder" from "empty name". For the row "empty folder name", folder is "" and not null,
    // so has_value() must be true.
    QCOMPARE(commandLine.folder.has_value(), !folder.isNull());
    QCOMPARE(commandLine.folder.value_or(QString()), folder);
    QCOMPARE(commandLine.exitCode, exitCode);
    if (action == CommandLine::Action::Print) {
        QVERIFY2(commandLine.text.startsWith(text), qPrintable(commandLine.text));
        // The text has to bring its own final newline, in the help as in the errors.
        QVERIFY(commandLine.text.endsWith(QLatin1Char('\n')));
    } else {
        // Text belongs to Print alone; opening a window must leave it empty.
        QVERIFY(commandLine.text.isEmpty());
    }
}

void TestCommandLine::buildOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Searched for anywhere in the text, so a row needs only the telling words and not the whole
    // message.
    QTest::addColumn<QString>("error"); // the usage error's problem; empty: a build
    // Of a build: folder, image, label, charset item, report, then the flags set.
    QTest::addColumn<QStringList>("read");

    // The charset is given as "utf8" and read back as "UTF-8", so the parser returns its own item
    // name and not the user's spelling. The builder is the first one embedded, because naming one
    // that is not embedded would be a usage error.
    QTest::newRow("every option")
        << QStringList{"tavrenix",  "--build",
                       "f",         "--output",
                       "i.iso",     "--label",
                       "cidata",    "--charset",
                       "utf8",      "--yes",
                       "--report",  "-",
                       "--sha256",  "--verbose",
                       "--builder", builderKindName(embeddedBuilders().constFirst())}
        << "" << QStringList{"f", "i.iso", "cidata", "UTF-8", "-", "yes sha256 verbose"};
    // Options left out stay distinguishable: no label gives "(none)", no report an empty path. The
    // space closing "iso8859-15 " is part of the expected item, as the comparison is exact.
    QTest::newRow("short forms, the window's defaults")
        << QStringList{"tavrenix", "-b", "f", "-o", "i.iso", "-q", "-c", "ISO-8859-15"} << ""
        << QStringList{"f", "i.iso", "(none)", "iso8859-15 ", "", "quiet"};
    QTest::newRow("no output") << QStringList{"tavrenix", "--build", "f"}
                               << "--build needs --output" << QStringList();
    QTest::newRow("output without a build")
        << QStringList{"tavrenix", "-o", "i.iso", "f"} << "go with --build" << QStringList();
    // The folder is the value of --build, so a loose "g" is a second one and is refused.
    QTest::newRow("a second folder") << QStringList{"tavrenix", "--build", "f", "-o", "i.iso", "g"}
                                     << "no other folder" << QStringList();
    QTest::newRow("quiet and verbose")
        << QStringList{"tavrenix", "-b", "f", "-o", "i", "--quiet", "--verbose"}
        << "cannot go together" << QStringList();
    QTest::newRow("unknown charset")
        << QStringList{"tavrenix", "-b", "f", "-o", "i", "-c", "klingon"}
        << "Unknown charset 'klingon'" << QStringList();
    // An empty name given on purpose is an error, whereas leaving --report out is accepted and
    // yields an empty path.
    QTest::newRow("empty report name")
        << QStringList{"tavrenix", "-b", "f", "-o", "i", "--report", ""} << "--report needs"
        << QStringList();
}

void TestCommandLine::buildOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QStringList, read);

    const CommandLine commandLine = parseCommandLine(arguments);
    // A refused line has no build to look at, so the row ends after the message and the exit code
    // 2.
    if (!error.isEmpty()) {
        QCOMPARE(commandLine.action, CommandLine::Action::Print);
        QCOMPARE(commandLine.exitCode, 2);
        QVERIFY2(commandLine.text.contains(error), qPrintable(commandLine.text));
        return;
    }
    QCOMPARE(commandLine.action, CommandLine::Action::Build);
    const ScriptedBuildOptions& build = commandLine.build;
    // Flags are collected in a fixed order, yes, sha256, then quiet or verbose, whatever their
    // order in the arguments. The expected column must follow this order.
    QStringList flags;
    if (build.answerYes)
        flags.append(QStringLiteral("yes"));
    if (build.sha256)
        flags.append(QStringLiteral("sha256"));
    if (build.verbosity == ScriptedBuildOptions::Verbosity::Quiet)
        flags.append(QStringLiteral("quiet"));
    if (build.verbosity == ScriptedBuildOptions::Verbosity::Verbose)
        flags.append(QStringLiteral("verbose"));
    // One list of six texts, in the order of the "read" column, so that a single comparison covers
    // the build and reports the first item that differs.
    const QStringList actual = {build.folder,
                                build.image,
                                build.label.value_or(QStringLiteral("(none)")),
                                build.charsetItem.value_or(QStringLiteral("(none)")),
                                build.reportPath,
                                flags.join(QLatin1Char(' '))};
    QCOMPARE(actual, read);
    // The builder is held both in the build options and in the command line itself; the two must
    // agree, also when --builder is absent.
    QCOMPARE(build.builder, commandLine.builder);
}

void TestCommandLine::builderOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<std::optional<BuilderKind>>("builder");
    QTest::addColumn<QString>("error"); // how standard error starts; empty: none

    const std::optional<BuilderKind> none;
    QTest::newRow("none") << QStringList{"tavrenix", "photos"} << none << "";
    // Both known builders have a row even if this executable embeds only one; the test then
    // expects a refusal for the other, whatever the row says.
    QTest::newRow("xorriso") << QStringList{"tavrenix", "--builder", "xorriso", "photos"}
                             << std::optional(BuilderKind::Xorriso) << "";
    QTest::newRow("genisoimage, with =") << QStringList{"tavrenix", "--builder=genisoimage"}
                                         << std::optional(BuilderKind::Genisoimage) << "";
    // The message for an unknown name depends on what is embedded: with two builders it names
    // both, with one it names that one. first() needs a list that is not empty.
    const QList<BuilderKind> embedded = embeddedBuilders();
    QTest::newRow("unknown") << QStringList{"tavrenix", "--builder", "mkisofs"} << none
                             << (embedded.size() > 1
                                     ? "tavrenix: Unknown image builder 'mkisofs': the builders "
                                       "are genisoimage and xorriso.\n"
                                     : "tavrenix: Unknown image builder 'mkisofs': this copy of "
                                       "Tavrenix embeds only " +
                                           builderKindName(embedded.first()) + ".\n");
    QTest::newRow("without its value") << QStringList{"tavrenix", "--builder"} << none
                                       << "tavrenix: Missing value after '--builder'.\n";
}

// --builder forces a builder that this executable embeds; any other name is a usage error.
void TestCommandLine::builderOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(std::optional<BuilderKind>, builder);
    QFETCH(QString, error);

    // The row describes the result with the builder embedded. Without it the same arguments must
    // end in exit code 2 and a message saying so, and the row's own expectations do not apply.
    if (builder && !isBuilderEmbedded(*builder)) {
        const CommandLine refused = parseCommandLine(arguments);
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.text.contains(QLatin1String("does not embed the image builder")),
                 qPrintable(refused.text));
        return;
    }
    const CommandLine commandLine = parseCommandLine(arguments);
    // Holds for error rows too: a refused name must leave the builder unset.
    QCOMPARE(commandLine.builder, builder);
    if (error.isEmpty()) {
        QCOMPARE(commandLine.action, CommandLine::Action::OpenWindow);
        QCOMPARE(commandLine.exitCode, 0);
    } else {
        QCOMPARE(commandLine.action, CommandLine::Action::Print);
        QCOMPARE(commandLine.exitCode, 2);
        QVERIFY2(commandLine.text.startsWith(error), qPrintable(commandLine.text));
    }
}

// --help and the manual pages speak of the builders this executable embeds, and of no other.
void TestCommandLine::onlyTheEmbeddedBuildersAreNamed_data()
{
    QTest::addColumn<QString>("locale");
    // Path below TAVRENIX_MANUAL_PAGES; a translated page sits in a folder of its language.
    QTest::addColumn<QString>("manualPage");   // in the build's packaging folder
    QTest::addColumn<QString>("bothBuilders"); // how --help tells --builder with both
    QTest::addColumn<QString>("oneBuilder");   // with the one, %1

    // These fragments are searched in help whose runs of white space were reduced to single
    // spaces, so they must be written on one line with single spaces.
    QTest::newRow("English") << "C.UTF-8"
                             << "tavrenix.1"
                             << "genisoimage builds what it can and xorriso the rest."
                             << "this copy of Tavrenix embeds only %1, which builds every image";
    QTest::newRow("French") << "fr_FR.UTF-8"
                            << "fr/tavrenix.1"
                            << "genisoimage crée ce qu'il peut et xorriso le reste."
                            << "cette copie de Tavrenix n'intègre que %1, qui crée de toute façon";
}

void TestCommandLine::onlyTheEmbeddedBuildersAreNamed()
{
    QFETCH(QString, locale);
    QFETCH(QString, manualPage);
    QFETCH(QString, bothBuilders);
    QFETCH(QString, oneBuilder);

    // The program runs as a separate process because its language is chosen from the environment
    // it starts with.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LC_MESSAGES and LANG, but LANGUAGE can override the language of LC_ALL.
    // Left in place, the tester's own LANGUAGE could turn the French row into another language.
    for (const char* name : {"LANGUAGE", "LC_MESSAGES", "LANG"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TAVRENIX_EXECUTABLE), {QStringLiteral("--help")});
    // Fails after a minute, and also when the program could not be started.
    QVERIFY(program.waitForFinished(60'000));
    // Qt folds the option's description over lines.
    const QString help = QString::fromLocal8Bit(program.readAllStandardOutput()).simplified();
    QFile page(QStringLiteral(TAVRENIX_MANUAL_PAGES "/") + manualPage);
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
    const QString manual = QString::fromUtf8(page.readAll());

    const QList<BuilderKind> embedded = embeddedBuilders();
    // With one builder its name replaces %1, giving for instance "this copy of Tavrenix embeds
    // only xorriso, which builds every image".
    const QString expected =
        embedded.size() > 1 ? bothBuilders : oneBuilder.arg(builderKindName(embedded.first()));
    QVERIFY2(help.contains(expected), qPrintable(help));
    // Checked in both directions: an embedded builder must be named in the help and in the manual
    // page, and one that is not embedded must appear in neither.
    for (const BuilderKind kind : allBuilderKinds()) {
        const QString name = builderKindName(kind);
        const bool isEmbedded = embedded.contains(kind);
        QVERIFY2(help.contains(name) == isEmbedded, qPrintable(name + u'\n' + help));
        QVERIFY2(manual.contains(name) == isEmbedded, qPrintable(name + u'\n' + manual));
    }
}

void TestCommandLine::executableAnswersWithoutDisplay_data()
{
    // Entries have the form NAME=value and are added after the inherited display and language
    // variables have been removed.
    QTest::addColumn<QStringList>("environment"); // the locale's variables, none by default
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardOutput"); // how it starts
    QTest::addColumn<QString>("standardError");  // how it starts

    const QString englishHelp = "Usage: tavrenix [options] [folder]\n"
                                "  or:  tavrenix --build folder --output image [options]\n"
                                "Turns a folder into an ISO 9660 CD image";
    const QString frenchHelp =
        u"Utilisation\u00a0: tavrenix [options] [dossier]\n"
        "         ou\u00a0: tavrenix --build dossier --output image [options]\n"
        "Convertit un dossier en image CD ISO 9660"_s;
    // No language variable is set in this row, so the texts come out as written, in English.
    QTest::newRow("--help") << QStringList{} << QStringList{"--help"} << 0 << englishHelp << "";
    QTest::newRow("--version") << QStringList{} << QStringList{"--version"} << 0 << "tavrenix 1.4\n"
                               << "";
    QTest::newRow("unknown option")
        << QStringList{} << QStringList{"--bogus"} << 2 << ""
        << "tavrenix: Unknown option 'bogus'.\nTry 'tavrenix --help' for more information.\n";
    QTest::newRow("two folders") << QStringList{} << QStringList{"/tmp", "/usr"} << 2 << ""
                                 << "tavrenix: Only one folder can be given.\n";

    // The language: the first of the user's that has a catalogue, else the texts as written.
    QTest::newRow("--help, French locale")
        << QStringList{"LC_ALL=fr_FR.UTF-8"} << QStringList{"--help"} << 0 << frenchHelp << "";
    // LANGUAGE wins over LC_ALL here, although LC_ALL outranks the other locale variables.
    QTest::newRow("--help, LANGUAGE=en over a French locale")
        << QStringList{"LC_ALL=fr_FR.UTF-8", "LANGUAGE=en"} << QStringList{"--help"} << 0
        << englishHelp << "";
    // The list is tried in order: German has no catalogue, so the French one is used. In the next
    // row nothing follows German, and the help stays in English.
    QTest::newRow("--help, German then French") << QStringList{"LANG=de_DE.UTF-8", "LANGUAGE=de:fr"}
                                                << QStringList{"--help"} << 0 << frenchHelp << "";
    QTest::newRow("--help, German")
        << QStringList{"LANG=de_DE.UTF-8"} << QStringList{"--help"} << 0 << englishHelp << "";
    // Whatever the locale, standard error holds the program's own messages and nothing else.
    QTest::newRow("--version, C locale")
        << QStringList{"LC_ALL=C"} << QStringList{"--version"} << 0 << "tavrenix 1.4\n"
        << "";
    QTest::newRow("--version, POSIX locale")
        << QStringList{"LC_ALL=POSIX"} << QStringList{"--version"} << 0 << "tavrenix 1.4\n"
        << "";
    QTest::newRow("--version, a locale not installed")
        << QStringList{"LANG=xx_XX.ISO-8859-1"} << QStringList{"--version"} << 0 << "tavrenix 1.4\n"
        << "";
    QTest::newRow("unknown option, C locale")
        << QStringList{"LANG=C"} << QStringList{"--bogus"} << 2 << ""
        << "tavrenix: Unknown option 'bogus'.\nTry 'tavrenix --help' for more information.\n";
    // The C locale turns translation off altogether, so LANGUAGE=fr has no effect.
    QTest::newRow("--help, C locale, whatever LANGUAGE says")
        << QStringList{"LC_ALL=C", "LANGUAGE=fr"} << QStringList{"--help"} << 0 << englishHelp
        << "";
    // Canadian French has to find the same French texts as fr_FR.
    QTest::newRow("two folders, French locale")
        << QStringList{"LANG=fr_CA.UTF-8"} << QStringList{"/tmp", "/usr"} << 2 << ""
        << u"tavrenix\u00a0: Un seul dossier peut être indiqué.\nSaisissez «\u00a0tavrenix "
           "--help\u00a0» pour plus d'informations.\n"_s;
    // The window asked for where no display is: the program says so instead of Qt aborting.
    const QString noDisplay = "tavrenix: no display to open the window on";
    QTest::newRow("window without a display")
        << QStringList{} << QStringList{} << 2 << "" << noDisplay;
    QTest::newRow("folder without a display")
        << QStringList{"LANG=C.UTF-8"} << QStringList{"/tmp"} << 2 << "" << noDisplay;
    QTest::newRow("window without a display, French locale")
        << QStringList{"LANG=fr_FR.UTF-8"} << QStringList{} << 2 << ""
        << u"tavrenix\u00a0: aucun écran où ouvrir la fenêtre"_s;
}

void TestCommandLine::executableAnswersWithoutDisplay()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);

    QProcess program;
    QProcessEnvironment programEnvironment = QProcessEnvironment::systemEnvironment();
    // Without the display variables no window system can be reached. QT_QPA_PLATFORM goes as well,
    // since a value such as "offscreen" inherited from the test run would let the window open
    // without a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL",
                             "LC_MESSAGES", "LANG"})
        programEnvironment.remove(QLatin1String(name));
    // Splits at the first equals sign only: "LC_ALL=fr_FR.UTF-8" gives the name "LC_ALL" and the
    // value "fr_FR.UTF-8", and a further equals sign would stay in the value.
    for (const QString& variable : std::as_const(environment))
        programEnvironment.insert(variable.section(QLatin1Char('='), 0, 0),
                                  variable.section(QLatin1Char('='), 1));
    program.setProcessEnvironment(programEnvironment);
    program.start(QStringLiteral(TAVRENIX_EXECUTABLE), arguments);
    QVERIFY(program.waitForFinished(60'000));
    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    // Comes before the exit code, which means nothing after a crash. An abort inside Qt is caught
    // here.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // QVERIFY2 rather than QCOMPARE, so that a wrong exit code is reported with what the program
    // wrote to standard error.
    QVERIFY2(program.exitCode() == exitCode, qPrintable(errors));
    // Null and empty texts differ for startsWith().
    QVERIFY2(standardOutput.isEmpty() ? output.isEmpty() : output.startsWith(standardOutput),
             qPrintable(output));
    // An empty column demands silence. A prefix test alone would accept any output, since every
    // text starts with an empty one, and stray warnings would go unnoticed.
    QVERIFY2(standardError.isEmpty() ? errors.isEmpty() : errors.startsWith(standardError),
             qPrintable(errors));
}

void TestCommandLine::folderArgumentActsAsTheFolderChooser_data()
{
    // Every form must lead to the same folder and the same state, so the expected result is not a
    // column.
    QTest::addColumn<QString>("argument"); // relative to the work folder, the current one

    QTest::newRow("absolute") << "<work>/source";
    QTest::newRow("relative") << "source";
    QTest::newRow("closing slash") << "./source/";
    // Leads back to "source" by way of a subfolder, which the test has to create for the path to
    // exist.
    QTest::newRow("dot-dot") << "source/sub/..";
}

void TestCommandLine::folderArgumentActsAsTheFolderChooser()
{
    QFETCH(QString, argument);

    // 1000 bytes here and 234 in the subfolder make the expected size of 1234, which is reached
    // only if subfolders are counted.
    writeFile(path("source/a.bin"), QByteArray(1000, 'a'));
    writeFile(path("source/sub/b.bin"), QByteArray(234, 'b'));
    // The relative rows are resolved against the current folder, which belongs to the whole
    // process. The guard puts it back on every way out, including the early return of a failed
    // check, and so before cleanup() deletes the folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_work->path()));
    const auto restoreCurrent = qScopeGuard([&previous] { QDir::setCurrent(previous); });

    // The reference: this window gets its folder through the dialog, the other through the
    // argument.
    MainWindow chosen;
    FileChooser::setNextAnswer(FileChooser::Kind::Folder, [this](QFileDialog& dialog) {
        dialog.selectFile(path("source"));
        static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept is protected
    });
    // Must come before any call to folderStateOf(), which sets another answer for the folder
    // chooser.
    QTest::mouseClick(control<QPushButton>(chosen, "folderButton"), Qt::LeftButton);

    MainWindow given;
    // replace() changes the fetched copy of the argument; the rows without <work> pass through as
    // they are.
    openStartFolder(given, argument.replace("<work>", m_work->path()));

    // Field, size, selection on opening and field after cancelling. The paths are the plain
    // absolute one, so "./source/" and "source/sub/.." must have been tidied.
    const FolderState expected{path("source"), "1234", path("source"), path("source")};
    QCOMPARE(folderStateOf(chosen), expected);
    QCOMPARE(folderStateOf(given), expected);
    // Checked last, so that it covers both windows and the choosers opened while reading their
    // states.
    QVERIFY(m_recorder->boxes.isEmpty());
}

void TestCommandLine::pathThatIsNoFolder_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("message");

    QTest::newRow("file") << "<work>/notes.txt"
                          << "\"<work>/notes.txt\" is not a folder: Tavrenix converts whole "
                             "folders.";
    // The message shows the path without the closing slash that the argument had.
    QTest::newRow("missing") << "<work>/gone/"
                             << "The folder \"<work>/gone\" does not exist.";
    QTest::newRow("empty") << ""
                           << "The folder name given is empty.";
}

void TestCommandLine::pathThatIsNoFolder()
{
    QFETCH(QString, argument);
    QFETCH(QString, message);

    writeFile(path("notes.txt"), "not a folder");
    MainWindow window;
    openStartFolder(window, argument.replace("<work>", m_work->path()));

    // Comparing the whole list means exactly one box: a second message would fail as much as none.
    QCOMPARE(m_recorder->texts(), QStringList{message.replace("<work>", m_work->path())});
    QCOMPARE(m_recorder->icons(), QList<QMessageBox::Icon>{QMessageBox::Critical});
    // A window that was given nothing serves as the model: after a refusal, the folder, the size
    // and the chooser's starting point must all be those of a new window.
    MainWindow untouched;
    QCOMPARE(folderStateOf(window), folderStateOf(untouched));
    // States the folder field outright, as the comparison above would also pass if both windows
    // showed the same folder.
    QCOMPARE(control<QLineEdit>(window, "folderEdit")->text(), QString());
}

// Creates the application object, needed before any window, and runs the tests. The class is
// declared in a source file, so its moc output has to be included below it.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
