/*
 * Drives LogindSessionEvents over a real session bus: the test sends the screen saver's signal
 * itself, then runs the event loop until lockedChanged arrives, so state and notification are
 * checked together.
 */
#include "LogindSessionEvents.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The screen saver's ActiveChanged on the test session's bus locks and unlocks; without logind
// (no system bus here) sleep is simply never announced.
TEST(LogindSessionEvents, ScreenSaverLocksAndUnlocks)
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        GTEST_SKIP() << "no session bus (run inside scripts/with-test-session)";
    // A connection looked up by a name that was never opened is a disconnected one, which stands
    // in for the system bus.
    LogindSessionEvents events(QDBusConnection(u"none"_s), session);
    EXPECT_EQ(events.unavailableReason(), QString());
    EXPECT_FALSE(events.isLocked());
    QSignalSpy changes(&events, &SessionEvents::lockedChanged);

    for (const bool active : {true, false}) {
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/ScreenSaver"_s,
                                                         u"org.freedesktop.ScreenSaver"_s, u"ActiveChanged"_s);
        signal << active;
        ASSERT_TRUE(session.send(signal));
        // The spy is never cleared, so its count runs on: 1 after locking, 2 after unlocking.
        const int expected = active ? 1 : 2;
        QDeadlineTimer deadline(30000);
        while (changes.count() < expected && !deadline.hasExpired())
            changes.wait(100);
        EXPECT_EQ(changes.count(), expected);
        EXPECT_EQ(events.isLocked(), active);
    }
}
