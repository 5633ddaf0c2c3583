/*
 * Builds the slide library, its search adapter, the shortcut and the panel model, and turns the
 * library's state into the words the tool shows. Status, attention and the quick action read that
 * state through the adapter, while start() and stop() drive the library and the shortcut directly.
 * The search window arrives later through setSearchWindow(), so code here that uses it tests for
 * null first.
 */
#include "FolivoTool.h"

#include "FolivoPanelModel.h"
#include "Platform.h"
#include "SearchTexts.h"
#include "SearchWindow.h"
#include "SettingsStore.h"
#include "SlideLibrary.h"
#include "SlideLibraryAdapter.h"

using namespace Qt::Literals::StringLiterals;

const ToolDescriptor &FolivoTool::descriptor()
{
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Folivo"), QStringLiteral("folivo"), QStringLiteral("rectangle.and.text.magnifyingglass")),
        .brief = {u"Searches every slide in your PowerPoint and PDF decks, notes and text in pictures included. "
            u"Press Ctrl+Alt+S, find the slide, copy it."_s,
            {{u"folder"_s, u"Access to the folders you choose to search"_s},
             {u"applescript"_s, u"LibreOffice, which renders the slides of presentation decks"_s}}},
        .olderName = QStringLiteral("Folivo"),
        .makeTool = makeTool<FolivoTool>,
    };
    return tool;
}

// The library comes before the adapter and the panel model, since both are built on a reference to
// it. The base class is ready first, which lets the shortcut take defaults() in the initializer
// list.
FolivoTool::FolivoTool(Platform &platform, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Searches every slide in your decks"), ToolGroup::Files, {13, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
    , m_hotKey(platform.keyEvents(), defaults(), platform.scheduler())
{
    // The library makes its bridge, opening decks through the platform's workspace.
    m_library = std::make_unique<SlideLibrary>(descriptor().app.supportDirectory(platform.paths()), defaults(),
                                               nullptr, platform);
    m_search = std::make_unique<SlideLibraryAdapter>(*m_library);
    // The window is looked up at each press, not now, because it does not exist yet; a press
    // before it is set does nothing.
    m_hotKey.onPress = [this] {
        if (m_window)
            m_window->toggle();
    };
    m_panel = std::make_unique<FolivoPanelModel>(*m_library, m_hotKey, defaults(), platform);
    m_panel->actions.showSearch = [this] { showSearch(); };
    forward(m_search.get());
    forward(&m_hotKey);
}

FolivoTool::~FolivoTool()
{
    // The window reads the library: it goes first.
    m_window.reset();
}

void FolivoTool::start()
{
    m_library->start();
    m_hotKey.registerKey();
    m_library->scheduleRefresh(1.0);
}

// The window is hidden but kept, so a later start() can show the same one again.
void FolivoTool::stop()
{
    m_library->stop();
    m_hotKey.unregister();
    if (m_window)
        m_window->hide();
}

QString FolivoTool::status() const
{
    // There may be no index yet; it then counts as 0 rows.
    const auto index = m_search->index();
    // A shortcut another program holds is not offered.
    const QString shortcut = m_hotKey.isRegistered() ? m_hotKey.label() : QString();
    return SearchTexts::status(m_search->blocker(), m_search->activity(), m_search->started(),
                               index ? index->rowCount() : 0, shortcut, m_search->keynoteName());
}

std::optional<ToolAttention> FolivoTool::attention() const
{
    return SearchTexts::attention(m_search->blocker(), m_search->keynoteName());
}

std::optional<ToolAction> FolivoTool::quickAction() const
{
    if (!m_search->started())
        return std::nullopt;
    const QString help = m_hotKey.isRegistered() ? u"Search your slides (%1)"_s.arg(m_hotKey.label())
                                                 : u"Search your slides"_s;
    return ToolAction{u"Search"_s, u"magnifyingglass"_s, help, [this] { showSearch(); }};
}

QUrl FolivoTool::panel() const
{
    return QUrl(u"qrc:/qt/qml/Folivo/qml/PanelView.qml"_s);
}

// Shows the window even when it is already open, whereas the shortcut toggles it.
void FolivoTool::showSearch() const
{
    if (m_window)
        m_window->show();
}
