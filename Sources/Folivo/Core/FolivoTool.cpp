/*
 * Presents the slide search as one tool of the suite and describes it to the code that lists or
 * launches it. Starting, stopping and showing the search go straight to one FolivoParts. The
 * status line, the attention note and the quick action are worked out afresh on each call from the
 * search adapter and the shortcut, so no copy of their state is kept here.
 */
#include "FolivoTool.h"

#include "FolivoApp.h"
#include "Platform.h"
#include "SearchTexts.h"
#include "SearchWindow.h"
#include "SettingsStore.h"
#include "SlideLibrary.h"
#include "SlideLibraryAdapter.h"

using namespace Qt::Literals::StringLiterals;

const ToolDescriptor &FolivoTool::descriptor()
{
    // Built on the first call and shared from then on, so the returned reference stays valid.
    // FolivoApp and FolivoParts take their settings domains and support folder from it too.
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Folivo"), QStringLiteral("folivo"), QStringLiteral("rectangle.and.text.magnifyingglass")),
        .brief = {u"Searches every slide in your PowerPoint, Impress, Keynote and PDF decks, notes and text in pictures included. "
            u"Press Ctrl+Alt+S, find the slide, copy it."_s,
            {{u"folder"_s, u"Access to the folders you choose to search"_s},
             {u"applescript"_s, u"LibreOffice, which renders the slides of presentation decks"_s}}},
        .olderName = QStringLiteral("Folivo"),
        .makeTool = makeTool<FolivoTool>,
        .standAlone = {.makeApp = makeApp<FolivoApp>,
                       .panel = u"qrc:/qt/qml/Folivo/qml/FolivoPanelWindow.qml"_s,
                       .iconDescription = u"slide-and-magnifier icon"_s,
                       .traySymbol = {},
                       .needsX11 = true},
    };
    return tool;
}

// The base class is set up before the parts, so defaults() can be handed to them. It serves as
// both stores here: the shortcut sits beside the folders and choices, whereas FolivoApp keeps it
// in its standard store.
FolivoTool::FolivoTool(Platform &platform, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Searches every slide in your decks"), ToolGroup::Files, {13, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
    , m_parts(std::make_unique<FolivoParts>(platform, defaults(), defaults()))
{
    forward(m_parts->search.get());
    forward(&m_parts->hotKey);
}

FolivoTool::~FolivoTool() = default;

void FolivoTool::start()
{
    m_parts->start();
}

void FolivoTool::stop()
{
    m_parts->stop();
}

QString FolivoTool::status() const
{
    const SearchLibrary &search = *m_parts->search;
    const HotKey &hotKey = m_parts->hotKey;
    const auto index = search.index();
    // A shortcut another program holds is not offered.
    const QString shortcut = hotKey.isRegistered() ? hotKey.label() : QString();
    // With no index yet the count passed on is 0.
    return SearchTexts::status(search.blocker(), search.activity(), search.started(), index ? index->rowCount() : 0,
                               shortcut, search.keynoteName());
}

std::optional<ToolAttention> FolivoTool::attention() const
{
    return SearchTexts::attention(m_parts->search->blocker(), m_parts->search->keynoteName());
}

std::optional<ToolAction> FolivoTool::quickAction() const
{
    if (!m_parts->search->started())
        return std::nullopt;
    const HotKey &hotKey = m_parts->hotKey;
    const QString help = hotKey.isRegistered() ? u"Search your slides (%1)"_s.arg(hotKey.label()) : u"Search your slides"_s;
    // The action holds a plain pointer to this tool, so it must not be run once the tool is gone.
    return ToolAction{u"Search"_s, u"magnifyingglass"_s, help, [this] { showSearch(); }};
}

QUrl FolivoTool::panel() const
{
    return QUrl(u"qrc:/qt/qml/Folivo/qml/PanelView.qml"_s);
}

void FolivoTool::showSearch() const
{
    m_parts->showSearch();
}
