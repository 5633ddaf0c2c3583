// What one new copy costs the watcher: the largest copy it cleans (500,000 bytes of terminal
// output), one byte more (refused before any pass runs), and a concealed copy (refused from its
// types alone). The clipboard, front app, store and clock are in-memory stand-ins.
#include "ClipboardWatcher.h"
#include "Clock.h"
#include "Pasteboard.h"
#include "Scheduler.h"
#include "SettingsStore.h"
#include "Workspace.h"

#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// Each write raises the count, even when the item equals the one before, so storing the same copy
// again still shows as a change.
class MemoryPasteboard final : public Pasteboard
{
public:
    qint64 changeCount() const override { return m_count; }
    QStringList types() const override { return m_item.types(); }
    std::optional<QByteArray> data(const QString &type) const override { return m_item.data(type); }
    void write(const PasteboardItem &item) override
    {
        m_item = item;
        ++m_count;
    }
    void copy(const PasteboardItem &item) { write(item); }

private:
    PasteboardItem m_item;
    qint64 m_count = 0;
};

class TerminalInFront final : public Workspace
{
public:
    FrontApp frontApp() const override { return {QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"), 1}; }
    std::vector<std::shared_ptr<RunningProcess>> runningApplications(const QString &) const override { return {}; }
    bool reveal(const QStringList &) override { return false; }
};

// Starts empty for each call of run and lives as long as the watcher, so a value set in one
// iteration is still there in the next.
class MemoryStore final : public SettingsStore
{
public:
    QJsonValue value(const QString &key) const override { return m_values.value(key); }
    bool setValue(const QString &key, const QJsonValue &value) override
    {
        m_values.insert(key, value);
        return true;
    }
    bool remove(const QString &key) override
    {
        m_values.remove(key);
        return true;
    }
    QStringList keys() const override { return m_values.keys(); }

private:
    QJsonObject m_values;
};

// Time stands still at noon on 7 March 2025, so the difference between two readings is zero
// however long the loop runs.
class FixedClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2025, 3, 7), QTime(12, 0)); }
};

// The function handed over is dropped without being called, so delayed work never runs inside the
// timings.
class NoScheduler final : public Scheduler
{
public:
    ScheduledCall after(double, std::function<void()>) override { return {}; }
};

// Terminal output padded to the window's width with a common margin, `bytes` long.
QByteArray terminalOutput(qsizetype bytes)
{
    const QByteArray line = "  the quick brown fox jumps over the lazy dog, then naps in the sun        \n";
    QByteArray out;
    // Whole lines go in while they fit and the rest is filled with x, so the size is exact to the
    // byte, which the two cases on either side of the limit depend on. With 76-byte lines, 4,096
    // bytes take 53 lines (4,028 bytes) and 68 x's.
    while (out.size() + line.size() <= bytes)
        out += line;
    return out + QByteArray(bytes - out.size(), 'x');
}

void run(benchmark::State &state, const PasteboardItem &copy)
{
    MemoryPasteboard pasteboard;
    TerminalInFront workspace;
    MemoryStore store;
    FixedClock clock;
    NoScheduler scheduler;
    // Declared last, so it is destroyed first, while the objects passed to it still exist.
    ClipboardWatcher watcher(pasteboard, workspace, store, clock, scheduler);
    for (auto _ : state) {
        // The copy has to be made inside the loop: without it, every pass after the first would
        // meet an unchanged count. Storing the item is therefore part of the measured time.
        pasteboard.copy(copy);
        benchmark::DoNotOptimize(watcher.process());
    }
}

void BM_LargestTerminalCopy(benchmark::State &state)
{
    PasteboardItem copy;
    copy.set(Pasteboard::plainText, terminalOutput(ClipboardWatcher::largestText));
    run(state, copy);
    state.SetBytesProcessed(int64_t(state.iterations()) * ClipboardWatcher::largestText);
}
BENCHMARK(BM_LargestTerminalCopy)->Unit(benchmark::kMillisecond);

void BM_OversizedCopy(benchmark::State &state)
{
    PasteboardItem copy;
    copy.set(Pasteboard::plainText, terminalOutput(ClipboardWatcher::largestText + 1));
    run(state, copy);
}
BENCHMARK(BM_OversizedCopy)->Unit(benchmark::kMicrosecond);

void BM_ConcealedCopy(benchmark::State &state)
{
    PasteboardItem copy;
    copy.set(Pasteboard::plainText, terminalOutput(4096));
    // The mark sits beside ordinary text of 4,096 bytes, far below the size limit, so size cannot
    // be the reason for the refusal.
    copy.set(Pasteboard::concealed, "secret");
    run(state, copy);
}
BENCHMARK(BM_ConcealedCopy)->Unit(benchmark::kMicrosecond);

} // namespace
