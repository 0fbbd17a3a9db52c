#include "app/TavrenixApplication.h"

#include "app/DesktopIdentity.h"
#include "app/HintTimingStyle.h"
#include "builder/BuilderPayload.h"
#include "support/DeferredRemoval.h"
#include "support/TerminationSignals.h"

#include <QEventLoopLocker>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int SignalExitBase = 128;

TavrenixApplication* tavrenixApplication()
{
    return qobject_cast<TavrenixApplication*>(QCoreApplication::instance());
}

} // namespace

TavrenixApplication::TavrenixApplication(int& argc, char** argv)
    : QApplication(argc, argv), m_translations(userTextLanguage()),
      m_terminationSignals(new TerminationSignals(this)),
      // A temporary directory can be large: its listing is no work for the GUI thread.
      m_staleSweep(&removeStalePayloadDirectories)
{
    setStyle(new HintTimingStyle);
    // Window systems match the window to the installed desktop entry through this name.
    setDesktopFileName(QLatin1String(DesktopIdentity::DesktopFileName));

    connect(m_terminationSignals, &TerminationSignals::received, this,
            &TavrenixApplication::endOnSignal);
}

TavrenixApplication::~TavrenixApplication()
{
    m_staleSweep.join();
}

bool TavrenixApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        MessageBox::showUnhandledError(error);
        return false;
    }
}

int TavrenixApplication::run()
{
    TavrenixApplication* application = tavrenixApplication();
    if (application)
        application->m_exitStatus = 0;
    const int loopStatus = exec();
    if (application)
        application->finishRemovals();
    return application ? std::max(loopStatus, application->m_exitStatus) : loopStatus;
}

// The private directories handed to the removal thread go before the program: the last build's
// staged or replaced image may still be freeing its blocks. The windows are gone meanwhile. A
// termination signal that came after the loop ended, during the wait or before it, still sets
// the exit status: the loop that would have heard it runs no more.
void TavrenixApplication::finishRemovals()
{
    if (!DeferredRemoval::isIdle()) {
        for (QWidget* window : topLevelWidgets())
            window->hide();
        DeferredRemoval::waitForAll();
    }
    m_terminationSignals->deliverPending();
}

void TavrenixApplication::raiseExitStatus(int status)
{
    if (TavrenixApplication* application = tavrenixApplication())
        application->m_exitStatus = std::max(application->m_exitStatus, status);
}

void TavrenixApplication::endOnSignal(int signalNumber)
{
    raiseExitStatus(SignalExitBase + signalNumber);
    // Nobody is left to answer a box: an error still reaches standard error.
    MessageBox::setClosing(true);
    emit terminating();
    // Nobody waits for a window any more: the loop ends once no work holds it, at once when
    // none does (releasing a locker of one's own asks), else when the last one lets go.
    setQuitOnLastWindowClosed(false);
    // Qt 6.7 and later end the loop on the last locker's release only once no window is shown.
    for (QWidget* window : topLevelWidgets())
        window->hide();
    {
        const QEventLoopLocker releasedAtOnce; // named: Qt 6.8 marks the constructor nodiscard
    }
}
