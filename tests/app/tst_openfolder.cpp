/*
 * Builds an image from a main window while the test itself plays the desktop, then checks that one
 * click, in the result box or on the notification, leads to the folder. The fake file manager and
 * notification service sit on a private session bus, and a URL handler stands in for the desktop's
 * own way of opening folders. Each data row chooses which of these answer and what the user
 * clicks. The fakes live as long as the test object, so their records are emptied before each row.
 */
#include "app/MainWindow.h"
#include "common/PrivateSessionBus.h"
#include "common/TestSupport.h"
#include "common/WindowTestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using TestSupport::writeFile;
using WindowTestSupport::control;

namespace {

const QString FileManagerPath = "/org/freedesktop/FileManager1";
const QString NotificationsPath = "/org/freedesktop/Notifications";
const QString SentinelPath = "/test/Sentinel";
const QString SentinelInterface = "test.Sentinel";

// The desktop's side: a file manager that shows files on request, and the notification
// service; each records what it was asked.
class FileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One inner list per call, so a single request for one image differs from repeated requests.
    QList<QStringList> shownItems;
    QStringList startupIds;

public slots:
    // The object is registered with ExportScriptableSlots, so without Q_SCRIPTABLE the bus could
    // not call this slot.
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString& startupId)
    {
        shownItems.append(uris);
        startupIds.append(startupId);
    }
};

class Notifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QList<QStringList> actions;
    // Runs on across rows: init() does not reset it, and allSentArrived() only counts up from the
    // current value.
    int sentinels = 0;

public slots:
    Q_SCRIPTABLE uint Notify(const QString&, uint, const QString&, const QString&, const QString&,
                             const QStringList& offered, const QVariantMap&, int)
    {
        actions.append(offered);
        // The id follows from the number of calls since init(): the first gives 41 + 1 = 42, the
        // id that the test later sends back in ActionInvoked.
        return 41 + actions.size();
    }
    // Not scriptable, so not exported as a method; it runs only through the signal connection made
    // in initTestCase().
    void sentinel() { ++sentinels; }
};

// Where the desktop would open a folder, when no file manager takes the request.
class UrlOpener : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // setUrlHandler() finds this slot by its name, "open", so renaming it means changing those
    // calls too.
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

class TestOpenFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void imageOneClickAway_data();
    void imageOneClickAway();

private:
    bool allSentArrived();
    QString path(const QString& relative) const { return m_work->filePath(relative); }

    std::unique_ptr<PrivateSessionBus> m_bus;
    FileManager m_fileManager;
    Notifications m_notifications;
    UrlOpener m_urlOpener;
    std::unique_ptr<QTemporaryDir> m_work;
};

void TestOpenFolder::initTestCase()
{
    if (!PrivateSessionBus::isAvailable())
        QSKIP("dbus-daemon is not installed: no private session bus");
    m_bus = std::make_unique<PrivateSessionBus>("desktop");
    const QString problem = m_bus->start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QDBusConnection desktop = m_bus->connection();
    // The object is there in every row, but its service name is claimed only in rows where the
    // file manager runs. Without the name, the bus has nobody to pass the request to.
    QVERIFY(desktop.registerObject(FileManagerPath, &m_fileManager,
                                   QDBusConnection::ExportScriptableSlots));
    QVERIFY(desktop.registerObject(NotificationsPath, &m_notifications,
                                   QDBusConnection::ExportScriptableSlots));
    // Claimed after the object is registered, so whoever finds the name also finds the object
    // behind it.
    QVERIFY(desktop.registerService("org.freedesktop.Notifications"));
    // The empty service name accepts the signal from any sender.
    QVERIFY(desktop.connect(QString(), SentinelPath, SentinelInterface, "Passed", &m_notifications,
                            SLOT(sentinel())));
    QDesktopServices::setUrlHandler("file", &m_urlOpener, "open");
}

void TestOpenFolder::cleanupTestCase()
{
    // The handler is process-wide and points to a member of this object, so it must go before the
    // object does.
    QDesktopServices::unsetUrlHandler("file");
    m_bus.reset();
}

void TestOpenFolder::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_fileManager.shownItems.clear();
    m_fileManager.startupIds.clear();
    m_notifications.actions.clear();
    m_urlOpener.opened.clear();
}

void TestOpenFolder::cleanup()
{
    // Done here rather than at the end of the test, because a failed check returns early and would
    // leave the name claimed for the next row. In rows that never claimed it, the call simply
    // returns false.
    m_bus->connection().unregisterService("org.freedesktop.FileManager1");
    m_work.reset();
}

// Tells when everything already sent on the session bus connection has been received. D-Bus keeps
// the order of messages from one connection to another, so once the sentinel arrives, earlier
// calls have arrived too.
bool TestOpenFolder::allSentArrived()
{
    // Read before sending: with 3 sentinels counted so far, the wait ends at 4.
    const int expected = m_notifications.sentinels + 1;
    QDBusConnection::sessionBus().send(
        QDBusMessage::createSignal(SentinelPath, SentinelInterface, "Passed"));
    return QTest::qWaitFor([&] { return m_notifications.sentinels == expected; }, 10'000);
}

void TestOpenFolder::imageOneClickAway_data()
{
    QTest::addColumn<bool>("fileManagerRuns");
    QTest::addColumn<QString>("clicked"); // "box", "notification" or "" (the box's OK)
    QTest::addColumn<bool>("desktopOpensFolders");

    // The URL handler is also available in this row, so the test can show that it is left alone
    // when the file manager answers.
    QTest::newRow("box, file manager on the bus") << true << "box" << true;
    QTest::newRow("box, no file manager") << false << "box" << true;
    QTest::newRow("box, nothing opens folders") << false << "box" << false;
    QTest::newRow("box answered OK") << true << "" << true;
    QTest::newRow("notification, file manager on the bus") << true << "notification" << true;
    QTest::newRow("notification, no file manager") << false << "notification" << true;
}

void TestOpenFolder::imageOneClickAway()
{
    QFETCH(bool, fileManagerRuns);
    QFETCH(QString, clicked);
    QFETCH(bool, desktopOpensFolders);

    // Without a handler, the offscreen platform opens nothing, as a machine without a desktop.
    if (!desktopOpensFolders)
        QDesktopServices::unsetUrlHandler("file");
    // Runs on every way out, failed checks included, so a row that removed the handler does not
    // affect the following ones.
    const auto restoreOpener =
        qScopeGuard([this] { QDesktopServices::setUrlHandler("file", &m_urlOpener, "open"); });
    QDBusConnection desktop = m_bus->connection();
    if (fileManagerRuns)
        QVERIFY(desktop.registerService("org.freedesktop.FileManager1"));
    // A folder name and a file name that a URI must encode.
    const QString image = path("mes images/été 2026.iso");
    // Written out by hand rather than built with QUrl, so the encoding itself is checked: the
    // space becomes %20 and each é its two UTF-8 bytes, %C3%A9.
    const QString imageUri = "file://" + m_work->path() + "/mes%20images/%C3%A9t%C3%A9%202026.iso";
    const QUrl folderUrl = QUrl::fromLocalFile(path("mes images"));
    writeFile(path("source/a.txt"), "a");
    QVERIFY(QDir().mkpath(path("mes images")));

    // Never shown, so never the active window: the end of the build is notified too.
    MainWindow window;
    QStringList actionButtons;
    QStringList texts;
    WindowTestSupport::BoxRecorder recorder([&](WindowTestSupport::ShownBox&) {});
    // Answers each box from within the handler. A box without an action button adds an empty
    // string to actionButtons and gets OK, even in the "box" rows.
    MessageBox::setTestHandler([&](QMessageBox& box) {
        auto* action = box.findChild<QPushButton*>("actionButton");
        actionButtons.append(action ? action->text() : QString());
        texts.append(box.text());
        if (clicked == "box" && action)
            action->click();
        else
            box.button(QMessageBox::Ok)->click();
    });
    window.setFolder(path("source"));
    QVERIFY(WindowTestSupport::waitForFolderScan(window));
    control<QLineEdit>(window, "imageEdit")->setText(image);
    QVERIFY(WindowTestSupport::clickStartAndWait(window));
    // Also proves that exactly one box appeared during the build, since any other would have added
    // an entry.
    QCOMPARE(actionButtons, QStringList{"Ouvrir le dossier"});
    actionButtons.clear();
    QVERIFY(QFileInfo::exists(image));

    // Notify travels over the bus, so the list is compared only after the sentinel has come
    // through; a second notification would show up as well.
    QVERIFY(allSentArrived());
    QCOMPARE(m_notifications.actions,
             QList<QStringList>{QStringList({"open-folder", "Open folder"})});
    if (clicked == "notification") {
        // The user clicks the notification's button: the server says so to every listener.
        QDBusMessage invoked = QDBusMessage::createSignal(
            NotificationsPath, "org.freedesktop.Notifications", "ActionInvoked");
        invoked << 42u << QString("open-folder");
        QVERIFY(desktop.send(invoked));
    }

    if (clicked.isEmpty()) {
        // Nothing is expected here, and a zero count proves little while a request may still be on
        // its way, hence a second sentinel after the click.
        QVERIFY(allSentArrived());
        QCOMPARE(m_fileManager.shownItems.size(), 0);
        QCOMPARE(m_urlOpener.opened.size(), 0);
    } else if (fileManagerRuns) {
        // The image selected in its folder, with no start-up notification to follow.
        QTRY_COMPARE(m_fileManager.shownItems, QList<QStringList>{QStringList{imageUri}});
        QCOMPARE(m_fileManager.startupIds, QStringList{QString()});
        QCOMPARE(m_urlOpener.opened.size(), 0);
    } else if (desktopOpensFolders) {
        QTRY_COMPARE(m_urlOpener.opened, QList<QUrl>{folderUrl});
        QCOMPARE(m_fileManager.shownItems.size(), 0);
    } else {
        // Nothing opened the folder: the user is told where the image is.
        QTRY_COMPARE(texts.size(), 2);
        QCOMPARE(texts.last(), "No file manager could open the folder " + path("mes images") + ".");
        QCOMPARE(m_urlOpener.opened.size(), 0);
    }
}

QTEST_MAIN(TestOpenFolder)
#include "tst_openfolder.moc"
