/*
 * Connects an already built host to its window code. attach() finds the host's parts by its type,
 * hands them a search window controller and sets the panel's folder action; the window itself is
 * built only when it is first shown.
 */
#include "FolivoViews.h"

#include "FolderDialog.h"
#include "FolivoApp.h"
#include "FolivoParts.h"
#include "FolivoTool.h"
#include "Paths.h"
#include "Platform.h"
#include "SearchWindowController.h"

using namespace Qt::StringLiterals;

namespace {
// The panel's "Add Folder…": the kit's folder dialog, which picks one folder at a time.
std::function<QStringList()> folderChooser(Platform &platform)
{
    // The lambda holds the platform's paths by reference, so they must outlive the panel's action.
    // No choice gives an empty list.
    return [&paths = platform.paths()] {
        const std::optional<QString> chosen = FolderDialog::choose(
            {u"Choose folders with decks in them. Folivo reads them on this computer only."_s, u"Index"_s,
             paths.userFolder(Paths::UserFolder::Home)});
        return chosen ? QStringList{*chosen} : QStringList();
    };
}
} // namespace

void FolivoViews::attach(QObject &host, Platform &platform)
{
    FolivoParts *parts = nullptr;
    if (auto *tool = qobject_cast<FolivoTool *>(&host))
        parts = &tool->parts();
    else if (auto *app = qobject_cast<FolivoApp *>(&host))
        parts = &app->parts();
    // A host of neither type is left as it was.
    if (!parts)
        return;
    parts->window = std::make_unique<SearchWindowController>(*parts->search, parts->ownStore, platform.scheduler(),
                                                             platform.clock(), platform.keyEvents(), platform.workspace());
    parts->panel->actions.chooseFolders = folderChooser(platform);
}
