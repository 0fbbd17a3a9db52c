/*
 * Builds ISO images through the main window and checks what the desktop gets to hear of it over
 * D-Bus: progress signals for the taskbar and a notification at the end. A listener object on a
 * private session bus records whatever arrives. The tests that read this record first send a
 * marker signal behind the program's own messages, so that an empty record means silence and not a
 * message still on its way. The case without a session bus starts the same executable again as a
 * child process, told apart by an environment variable. The last test compares the packaging files
 * with the constants in DesktopIdentity.
 */
#include "app/DesktopIdentity.h"
#include "app/FileChooser.h"
#include "app/MainWindow.h"
#include "common/PrivateSessionBus.h"
#include "common/TestSupport.h"
#include "common/WindowTestSupport.h"
#include "support/DeferredRemoval.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestSupport::writeFile;

using WindowTestSupport::clickStartAndWait;
using WindowTestSupport::control;

namespace {

// The listener subscribes to exactly this path and interface: signals sent from another path would
// not be recorded, and the build test would fail for too few updates.
const QString LauncherPath = "/example/ostrawel/Tavrenix";
const QString LauncherInterface = "com.canonical.Unity.LauncherEntry";
// Apart from the launcher's path and interface, so that the marker lands in its own counter and
// not among the recorded updates.
const QString SentinelPath = "/test/Sentinel";
const QString SentinelInterface = "test.Sentinel";
// Set in the copy of this test that runs without a session bus.
const char ChildVariable[] = "TAVRENIX_TEST_WITHOUT_SESSION_BUS";

struct Notification
{
    QString appName;
    uint replacesId;
    QString appIcon;
    QString summary;
    QString body;
    // Key and label in turn: one action takes two entries, such as "open-folder" followed by "Open
    // folder".
    QStringList actions;
    QVariantMap hints;
    // In milliseconds; -1 leaves the duration to the notification service.
    int expireTimeout;
};

// The desktop's side: the notification service, and a taskbar listening to launcher entries.
class DesktopListener : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Filled in step with updates: the same index in both lists belongs to the same signal.
    QStringList updateUris;
    QList<QVariantMap> updates;
    QList<Notification> notifications;
    // Counts on through the whole run and is not reset between tests, since allSentArrived() only
    // looks for one more than before.
    int sentinels = 0;

public slots:
    // The parameter types make up the D-Bus signature susssasa{sv}i, which callers have to match.
    // Being marked scriptable, this slot is exported by ExportScriptableSlots; the two slots below
    // are not, as they are reached through signal connections.
    Q_SCRIPTABLE uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                             const QString& summary, const QString& body,
                             const QStringList& actions, const QVariantMap& hints,
                             int expireTimeout)
    {
        notifications.append(
            {appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        // The size after appending serves as the id, so ids start at 1 and never take the value 0,
        // which the protocol keeps for "replaces nothing".
        return notifications.size();
    }
    void update(const QString& uri, const QVariantMap& properties)
    {
        updateUris.append(uri);
        updates.append(properties);
    }
    void sentinel() { ++sentinels; }
};

} // namespace

// The bus and the listener last for the whole run, while the work folder, the window and the box
// recorder are made anew for each data row.
class TestDesktopStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void buildEndsOnTheDesktop_data();
    void buildEndsOnTheDesktop();
    void refusalStaysInTheWindow();
    void silentWithoutSessionBus_data();
    void silentWithoutSessionBus();
    void installedFilesCarryTheSameNames();

private:
    // Waits until everything the program sent on the session bus so far has arrived: the bus
    // keeps the order of one sender's messages.
    bool allSentArrived();
    // Chooses the folder and the image, then builds with the start button.
    void build(const QString& output);
    QString path(const QString& relative) const { return m_work->filePath(relative); }

    // True in the child process, where m_bus stays null and nothing listens.
    bool m_child = false;
    std::unique_ptr<PrivateSessionBus> m_bus;
    DesktopListener m_listener;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<WindowTestSupport::BoxRecorder> m_recorder;
};

void TestDesktopStatus::initTestCase()
{
    m_child = qEnvironmentVariableIsSet(ChildVariable);
    if (m_child)
        return;
    // A skip in initTestCase() skips all the tests of the class, those that need no bus included.
    if (!PrivateSessionBus::isAvailable())
        QSKIP("dbus-daemon is not installed: no private session bus to listen on");

    m_bus = std::make_unique<PrivateSessionBus>("listener");
    const QString problem = m_bus->start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QDBusConnection listener = m_bus->connection();
    // The object is registered before the service name is claimed, so that whoever finds the name
    // finds Notify behind it too.
    QVERIFY(listener.registerObject("/org/freedesktop/Notifications", &m_listener,
                                    QDBusConnection::ExportScriptableSlots));
    QVERIFY(listener.registerService("org.freedesktop.Notifications"));
    // The empty service name accepts signals from any sender, as the program's connection has a
    // unique name that is not known beforehand. The slot's types must fit the signal's arguments,
    // a string and a map of variants.
    QVERIFY(listener.connect(QString(), LauncherPath, LauncherInterface, "Update", &m_listener,
                             SLOT(update(QString, QVariantMap))));
    QVERIFY(listener.connect(QString(), SentinelPath, SentinelInterface, "Passed", &m_listener,
                             SLOT(sentinel())));
}

void TestDesktopStatus::cleanupTestCase()
{
    // Ends the bus while m_listener, which is registered on it, still exists. In the child there
    // is none, and the reset does nothing.
    m_bus.reset();
}

void TestDesktopStatus::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    writeFile(path("source/big.bin"), QByteArray(25'000'000, 'x'));
    m_window = std::make_unique<MainWindow>();
    // The embedded builder, telling its progress many times over on 25 MB.
    ImageBuildSettings paced;
    paced.builderResource = TestSupport::PacedBuilder;
    m_window->setBuildSettings(paced);
    m_recorder = std::make_unique<WindowTestSupport::BoxRecorder>();
    // The listener outlives the single test, so the record of the previous row has to be emptied
    // before the next build.
    m_listener.updateUris.clear();
    m_listener.updates.clear();
    m_listener.notifications.clear();
}

void TestDesktopStatus::cleanup()
{
    m_recorder.reset();
    // A test that fails before its file dialog opens leaves its answer unused; the empty one takes
    // its place, so that the next test does not meet it.
    FileChooser::setNextAnswer(FileChooser::Kind::SaveFile, {});
    // The window goes before the wait below, so that removals handed over during its destruction
    // are waited for as well.
    m_window.reset();
    // The build's private folders beside the image go on the removal thread: gone first, or
    // removing the work folder meets them half removed (Qt 6.11 warns of that).
    DeferredRemoval::waitForAll();
    m_work.reset();
}

bool TestDesktopStatus::allSentArrived()
{
    const int expected = m_listener.sentinels + 1;
    // Sent on the process's shared session connection. Order holds for one sender only, so a
    // marker sent on the listener's connection would say nothing about the program's messages.
    QDBusConnection::sessionBus().send(
        QDBusMessage::createSignal(SentinelPath, SentinelInterface, "Passed"));
    // Waiting runs the event loop, which the listener's slots need to be called at all. With two
    // markers counted before, this waits for the third and gives false after ten seconds.
    return QTest::qWaitFor([&] { return m_listener.sentinels == expected; }, 10'000);
}

// A check that fails in here returns from this helper only: the calling test goes on, with the
// failure already recorded.
void TestDesktopStatus::build(const QString& output)
{
    m_window->setFolder(path("source"));
    QVERIFY(WindowTestSupport::waitForFolderScan(*m_window)); // the start button waits for it
    // Has to be set before the click that opens the dialog. The lambda keeps its own copy of the
    // output path.
    FileChooser::setNextAnswer(FileChooser::Kind::SaveFile, [this, output](QFileDialog& dialog) {
        dialog.selectFile(path(output));
        static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept is protected
    });
    QTest::mouseClick(control<QPushButton>(*m_window, "imageButton"), Qt::LeftButton);
    QVERIFY(clickStartAndWait(*m_window));
}

void TestDesktopStatus::buildEndsOnTheDesktop_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("windowActive");
    // Empty where the text of the box is not compared; that one box appeared is checked in every
    // row.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("summary"); // empty: no notification
    QTest::addColumn<QString>("body");

    QTest::newRow("success, window in the background") << "image.iso" << false << "All Done !"
                                                       << "image.iso is ready"
                                                       << "The ISO image was built.";
    // Nothing creates missing/folder, so the image cannot be written there. The summary names the
    // file without its folder.
    QTest::newRow("failure, window in the background")
        << "missing/folder/image.iso" << false << ""
        << "image.iso was not built"
        << "The image build failed: Tavrenix shows why.";
    QTest::newRow("success, window active") << "image.iso" << true << "All Done !"
                                            << ""
                                            << "";
}

void TestDesktopStatus::buildEndsOnTheDesktop()
{
    QFETCH(QString, output);
    QFETCH(bool, windowActive);
    QFETCH(QString, box);
    QFETCH(QString, summary);
    QFETCH(QString, body);

    if (windowActive) {
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    build(output);
    QCOMPARE(m_recorder->boxes.size(), 1);
    if (!box.isEmpty())
        QCOMPARE(m_recorder->outcomes().first(), box);
    QVERIFY(allSentArrived());

    // The taskbar shows the progress from 0, climbing, then takes it away.
    const QList<QVariantMap>& updates = m_listener.updates;
    QVERIFY2(updates.size() >= 2, qPrintable(QString::number(updates.size())));
    // Each update must carry the same address, so the expected list repeats it as many times as
    // updates came.
    QCOMPARE(m_listener.updateUris,
             QStringList(updates.size(), "application://example.ostrawel.Tavrenix.desktop"));
    // The closing update holds this key alone: a progress value sent along with it would fail the
    // comparison.
    QCOMPARE(updates.last(), QVariantMap({{"progress-visible", false}}));
    QList<double> shown;
    // Leaves out the closing update: of five updates, the first four must show progress.
    for (const QVariantMap& update : updates.first(updates.size() - 1)) {
        QCOMPARE(update.value("progress-visible"), QVariant(true));
        QCOMPARE(update.value("progress").typeId(), QMetaType::Double);
        shown.append(update.value("progress").toDouble());
    }
    QCOMPARE(shown.first(), 0.0);
    const bool succeeded = box == "All Done !";
    if (succeeded) {
        // Once, while the builder writes and the verification follows it.
        QVERIFY(TestSupport::ascendingRuns(shown).size() <= 2);
        QCOMPARE(shown.last(), 1.0);
        QVERIFY2(std::any_of(shown.begin(), shown.end(), [](double p) { return p > 0 && p < 1; }),
                 "no progress while the builder ran");
    } else {
        // A failed build must not show a full bar even once: a single 1.0 fails the row.
        QVERIFY(std::all_of(shown.begin(), shown.end(), [](double p) { return p < 1; }));
    }
    QCOMPARE(QFileInfo::exists(path(output)), succeeded);

    if (summary.isEmpty()) {
        QCOMPARE(m_listener.notifications.size(), 0);
        return;
    }
    QCOMPARE(m_listener.notifications.size(), 1);
    const Notification& notification = m_listener.notifications.first();
    QCOMPARE(notification.summary, summary);
    QCOMPARE(notification.body, body);
    QCOMPARE(notification.appName, "Tavrenix");
    QCOMPARE(notification.appIcon, "tavrenix");
    QCOMPARE(notification.replacesId, 0u);
    // A built image's notification offers to show it.
    const QStringList actions =
        succeeded ? QStringList{"open-folder", "Open folder"} : QStringList();
    QCOMPARE(notification.actions, actions);
    QCOMPARE(notification.hints, QVariantMap({{"desktop-entry", "example.ostrawel.Tavrenix"}}));
    QCOMPARE(notification.expireTimeout, -1);
}

void TestDesktopStatus::refusalStaysInTheWindow()
{
    // No image chosen: the start button only refuses, and no build starts.
    m_window->setFolder(path("source"));
    // With the scan finished, the missing image is what is left for the start button to refuse.
    QVERIFY(WindowTestSupport::waitForFolderScan(*m_window));
    QTest::mouseClick(control<QPushButton>(*m_window, "startButton"), Qt::LeftButton);
    QCOMPARE(m_recorder->outcomes(), QStringList{"Please select the iso output."});
    QVERIFY(allSentArrived());
    QCOMPARE(m_listener.updates.size(), 0);
    QCOMPARE(m_listener.notifications.size(), 0);
}

void TestDesktopStatus::silentWithoutSessionBus_data()
{
    QTest::addColumn<QString>("address"); // null: none set

    QTest::newRow("no address") << QString();
    // The data function runs before init() has made the work folder, so the test fills in its path
    // later. No socket is created under that name.
    QTest::newRow("nothing listening") << "unix:path=<work>/no-bus";
}

void TestDesktopStatus::silentWithoutSessionBus()
{
    QFETCH(QString, address);

    if (m_child) {
        // Any warning, from Qt's D-Bus module or anything else, fails the build here.
        QTest::failOnWarning(QRegularExpression(".*"));
        build("image.iso");
        QCOMPARE(m_recorder->outcomes(), QStringList{"All Done !"});
        // Shows that the child really built without a bus, and did not find one some other way.
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
        return;
    }

    // The session bus is the process's own from its first use: a copy of this test, started
    // without one, builds.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildVariable, "1");
    // D-Bus also looks for a bus socket in the runtime folder; an empty folder keeps the child
    // away from the user's own bus.
    environment.insert("XDG_RUNTIME_DIR", path("runtime"));
    QVERIFY(QDir().mkpath(path("runtime")));
    QVERIFY(QFile::setPermissions(
        path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Without a display, D-Bus cannot look up or launch a bus through X11 either.
    environment.remove("DISPLAY");
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    // Asks for null and not for empty: the "no address" row leaves the variable unset.
    if (!address.isNull())
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address.replace("<work>", m_work->path()));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs just this function with the current row, for instance "silentWithoutSessionBus:no
    // address". The child finds ChildVariable set and takes the branch above, so it starts no
    // further copy.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("silentWithoutSessionBus:") + QTest::currentDataTag()});
    QVERIFY(child.waitForFinished(120'000));
    const QString log = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(log));
    // The exit code is 0 for a skipped test too; only the PASS line shows that the row ran.
    QVERIFY2(log.contains("PASS   : TestDesktopStatus::silentWithoutSessionBus(" +
                          QString::fromLatin1(QTest::currentDataTag()) + ")"),
             qPrintable(log));
    // The D-Bus library can write to standard error by itself, past Qt's message handler and
    // failOnWarning(). The merged channels bring such lines into this log.
    QVERIFY2(!log.contains("dbus", Qt::CaseInsensitive), qPrintable(log));
}

void TestDesktopStatus::installedFilesCarryTheSameNames()
{
    // The window, the taskbar entry and the notifications name the desktop entry, which
    // names the executable and the icon: a name changed in one place breaks the others.
    const QString id = DesktopIdentity::DesktopFileName;
    const QString packaging = TAVRENIX_SOURCE_DIR "/packaging/";
    const QString entry = QString::fromUtf8(TestSupport::readFile(packaging + id + ".desktop"));
    // Whole lines are compared, so a longer value that merely begins with the right name does not
    // pass.
    const QStringList lines = entry.split('\n');
    QVERIFY2(lines.contains("Icon=" + QLatin1String(DesktopIdentity::IconName)), qPrintable(entry));
    QVERIFY2(lines.contains("Exec=tavrenix %f"), qPrintable(entry));
    QVERIFY(QFileInfo::exists(TAVRENIX_SOURCE_DIR "/resources/" +
                              QLatin1String(DesktopIdentity::IconName) + ".svg"));

    const QString metainfo =
        QString::fromUtf8(TestSupport::readFile(packaging + id + ".metainfo.xml.in"));
    QVERIFY(metainfo.contains("<id>" + id + "</id>"));
    QVERIFY(metainfo.contains("<launchable type=\"desktop-id\">" + id + ".desktop</launchable>"));

    QCOMPARE(QLatin1String(DesktopIdentity::LauncherApplicationUri),
             "application://" + id + ".desktop");
    // The copy is needed because replace() changes its string in place. An id of
    // example.ostrawel.Tavrenix gives /example/ostrawel/Tavrenix, the path the listener subscribes
    // to.
    QCOMPARE(QLatin1String(DesktopIdentity::LauncherObjectPath),
             "/" + QString(id).replace('.', '/'));
}

// The classes with Q_OBJECT are defined in this source file, so the moc output has to be included
// below them.
QTEST_MAIN(TestDesktopStatus)
#include "tst_desktopstatus.moc"
