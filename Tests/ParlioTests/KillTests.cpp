#include "CallHistory.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A Parlio killed in the middle of its calls and saves leaves a history that still reads, with
// every call it had reported saved.
TEST(ParlioKill, AKilledRunKeepsEveryCallSavedBeforeIt)
{
    QTemporaryDir dir(QStringLiteral(QUILLO_BINARY_DIR "/parliokill-XXXXXX"));
    const QString folder = dir.path() + u"/Parlio"_s;
    for (const int killAfter : {3, 40, 520}) {
        QProcess child;
        child.start(QStringLiteral(PARLIO_HISTORY_CHILD), {folder});
        ASSERT_TRUE(child.waitForStarted());
        const int before = int(CallHistoryFile(folder + u"/calls.json"_s).load().size());
        qint64 saved = 0;
        while (saved < killAfter) {
            if (!child.canReadLine()) {
                ASSERT_TRUE(child.waitForReadyRead(60000)) << "the child stopped reporting saves";
            }
            while (child.canReadLine())
                saved = child.readLine().trimmed().toLongLong();
        }
        // The child is already in its next call, or writing it.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));

        QFile file(folder + u"/calls.json"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto records = CallHistory::decode(file.readAll());
        ASSERT_TRUE(records && records->complete()) << "the history no longer reads after a kill at " << killAfter;
        EXPECT_GE(records->records.size(), std::min<qint64>(before + saved, CallHistory::maximumRecords));
        EXPECT_TRUE(QDir(folder).entryList({u"calls.json.damaged-*"_s}).isEmpty());
    }
}
