// Veilo on a real X server, with the real keyboard and clipboard services: text fields of other
// programs get pastes typed with xdotool, the clipboard is read back with xclip. There is no
// window manager on the server of `make test`, so the test says which window is active, as one
// would. Needs the X server and session bus of `make test`.
#include "OmbrelTool.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "PasteTarget.h"
#include "QtPrinters.h"
#include "TrayAppRun.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "QuilloQmlPlugins.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString token = u"ghp_"_s + u"R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu"_s;
const QString secretText = u"export GITHUB_TOKEN="_s + token;

// An xterm whose shell only records what is pasted: `cat` writes each pasted line to a file. Its
// paste keys take the clipboard, as a terminal user with Ctrl+Shift+V has them.
class Terminal
{
public:
    explicit Terminal(const QString &folder) : m_out(folder + u"/pasted"_s)
    {
        const QString idFile = folder + u"/window"_s;
        m_process.start(u"xterm"_s,
                        {u"-xrm"_s,
                         u"XTerm*VT100.translations: #override Ctrl Shift <Key>V: insert-selection(CLIPBOARD)\\n"
                         "Shift <Key>Insert: insert-selection(CLIPBOARD)"_s,
                         u"-e"_s, u"sh"_s, u"-c"_s,
                         u"stty -echo; echo \"$WINDOWID\" > '%1'; exec cat > '%2'"_s.arg(idFile, m_out)});
        X11Session::waitFor(
            [&] {
                QFile file(idFile);
                return file.open(QIODevice::ReadOnly) && (m_window = file.readAll().trimmed().toULong()) != 0;
            },
            20000);
    }
    ~Terminal()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    unsigned long window() const { return m_window; }
    // The lines pasted so far.
    QStringList lines() const
    {
        QFile file(m_out);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The lines once `count` of them have arrived (or as they are when the wait ends).
    QStringList waitForLines(qsizetype count, int ms = 20000) const
    {
        QStringList out;
        X11Session::waitFor([&] { return (out = lines()).size() >= count; }, ms);
        return out;
    }

private:
    QString m_out;
    QProcess m_process;
    unsigned long m_window = 0;
};

class PasteIntegrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TrayAppRun::canRun({u"xdotool"_s, u"xclip"_s}))
            GTEST_SKIP() << "needs the X server of make test, xdotool and xclip";
        ASSERT_TRUE(scratch.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath(u"config"_s)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(u"data"_s)));
        windows = std::make_unique<X11Session::Windows>();
        platform = makePlatform();
        tool = std::make_unique<OmbrelTool>(*platform);
        tool->activate();
        ASSERT_TRUE(tool->guardian()->accessibilityGranted());
    }

    void TearDown() override
    {
        tool.reset();
        platform.reset();
        windows.reset();
    }

    // What a window manager does when the user turns to a window; returns once the tool holds
    // the paste keys of that kind of app (`held`), as it does when it has seen the change.
    template<typename Window>
    void activate(const Window &target, KeyEvents::PasteGestures held = KeyEvents::PasteGesture::ControlV)
    {
        windows->focus(xcb_window_t(target.window()));
        ASSERT_TRUE(X11Session::waitFor([&] { return tool->tap().heldGestures() == held; }, 10000));
    }

    // Another program copies `text`. A user copies long before pasting: the paste waits until
    // the copy has reached us. xclip takes the clipboard from a child it leaves running, which
    // on a busy machine can come late; a paste pressed before it would be held while the tool
    // writes over a clipboard that changes under it.
    void copy(const QString &text)
    {
        const qint64 before = platform->pasteboard().changeCount();
        X11Session::xclipCopy(text.toUtf8());
        ASSERT_TRUE(X11Session::waitFor([&] { return platform->pasteboard().changeCount() != before; }, 20000));
    }
    QString clipboard() { return QString::fromUtf8(X11Session::paste()); }
    // The clipboard once the masked copy's restore has run.
    QString clipboardAfterRestore()
    {
        EXPECT_TRUE(X11Session::waitFor([&] { return !tool->guardian()->hasPendingRestore(); }, 10000));
        return clipboard();
    }

    QTemporaryDir scratch;
    std::unique_ptr<X11Session::Windows> windows;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<OmbrelTool> tool;
};

TEST_F(PasteIntegrationTest, AGuardedAppGetsTheMaskedTextAndTheClipboardKeepsTheOriginal)
{
    PasteTarget field(u"msty"_s, PasteTarget::Kind::Field); // window class "Msty", an AI chat app
    activate(field);
    copy(secretText);

    X11Session::press(u"ctrl+v"_s);
    X11Session::waitFor([&] { return !field.text().isEmpty(); }, 20000);
    EXPECT_TRUE(field.text().startsWith(u"export GITHUB_TOKEN="_s)) << field.text().toStdString();
    EXPECT_FALSE(field.text().contains(token)) << field.text().toStdString();
    ASSERT_EQ(tool->guardian()->recent().size(), 1u);
    EXPECT_EQ(tool->guardian()->recent().front().appName.toLower(), u"msty"_s);

    EXPECT_EQ(clipboardAfterRestore(), secretText);

    // The keyboard is free: the next key reaches the field.
    const QString before = field.text();
    X11Session::press(u"z"_s);
    EXPECT_EQ(field.waitForText(before + u"z"_s), before + u"z"_s);
}

TEST_F(PasteIntegrationTest, AnAppThatIsNoTargetGetsTheOriginal)
{
    PasteTarget field(u"plainpad"_s, PasteTarget::Kind::Field);
    activate(field, {});
    copy(secretText);
    X11Session::press(u"ctrl+v"_s);
    EXPECT_EQ(field.waitForText(secretText), secretText);
    EXPECT_TRUE(tool->guardian()->recent().empty());
    X11Session::press(u"z"_s);
    EXPECT_EQ(field.waitForText(secretText + u"z"_s), secretText + u"z"_s);
}

TEST_F(PasteIntegrationTest, TheShortcutPastesTheOriginalOnce)
{
    PasteTarget field(u"msty"_s, PasteTarget::Kind::Field);
    activate(field);
    copy(secretText);
    X11Session::press(u"ctrl+v"_s);
    X11Session::waitFor([&] { return !field.text().isEmpty(); }, 20000);
    const QString masked = field.text();
    ASSERT_FALSE(masked.contains(token));

    X11Session::press(u"ctrl+alt+super+v"_s);
    EXPECT_EQ(field.waitForText(masked + secretText), masked + secretText);
    EXPECT_TRUE(tool->guardian()->recent().front().originalPasted);

    // Once: the next key comes right after the original.
    X11Session::press(u"z"_s);
    EXPECT_EQ(field.waitForText(masked + secretText + u"z"_s), masked + secretText + u"z"_s);
}

class TerminalPasteTest : public PasteIntegrationTest
{
protected:
    void SetUp() override
    {
        PasteIntegrationTest::SetUp();
        if (IsSkipped())
            return;
        if (QStandardPaths::findExecutable(u"xterm"_s).isEmpty())
            GTEST_SKIP() << "needs xterm";
        terminal = std::make_unique<Terminal>(scratch.path());
        ASSERT_NE(terminal->window(), 0u);
        activate(*terminal, PasteTap::gesturesFor(TargetGroup::Terminals));
        copy(secretText + u"\n"_s);
    }
    void TearDown() override
    {
        terminal.reset();
        PasteIntegrationTest::TearDown();
    }

    std::unique_ptr<Terminal> terminal;
};

// Ctrl+V would reach a terminal as a literal ^V: the original goes in with the terminal's paste.
TEST_F(TerminalPasteTest, TheShortcutPastesTheOriginalIntoATerminal)
{
    X11Session::press(u"ctrl+shift+v"_s);
    const QStringList masked = terminal->waitForLines(1);
    ASSERT_EQ(masked.size(), 1);
    EXPECT_TRUE(masked[0].startsWith(u"export GITHUB_TOKEN="_s)) << masked[0].toStdString();
    EXPECT_FALSE(masked[0].contains(token));

    X11Session::press(u"ctrl+alt+super+v"_s);
    EXPECT_EQ(terminal->waitForLines(2), (QStringList{masked[0], secretText}));
    EXPECT_TRUE(tool->guardian()->recent().front().originalPasted);
}

// Runs of quick pastes, the pause between runs now shorter, now longer than the restore delay:
// every paste arrives masked, including one the terminal reads only after the 0.8 s.
TEST_F(TerminalPasteTest, RapidPastesIntoATerminalAllArriveMasked)
{
    constexpr int runs = 20;
    constexpr int perRun = 50;
    QStringList keys{u"key"_s, u"--delay"_s, QString()};
    keys += QStringList(perRun, u"ctrl+shift+v"_s);
    for (int run = 0; run < runs; ++run) {
        keys[2] = QString::number(5 + run % 4 * 5); // ms between keys
        X11Session::run(u"xdotool"_s, keys);
        X11Session::idle(700 + run * 13); // now shorter, now longer than the restore delay
    }
    const QStringList lines = terminal->waitForLines(runs * perRun, 60000);
    EXPECT_EQ(lines.size(), runs * perRun); // none lost either
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.filter(token).size(), 0);
    const QString masked = lines.front();
    EXPECT_TRUE(masked.startsWith(u"export GITHUB_TOKEN="_s)) << masked.toStdString();
    EXPECT_EQ(lines.count(masked), lines.size());
}

}
