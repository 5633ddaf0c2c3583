/*
 * Runs the search window from a chain of three objects: the model reads the library, the view
 * model wraps the model, and the view shows the view model. They are therefore built in that order
 * and dropped in reverse. Key presses reach eventFilter() before the view's items and become calls
 * on the model. Moves and resizes go through saveFrameSoon() into the store, from which make()
 * reads the frame back and checks it with restoredFrame().
 */
#include "SearchWindowController.h"

#include "FolivoImages.h"
#include "KeyEvents.h"
#include "KitViews.h"
#include "SearchKeys.h"
#include "SearchLibrary.h"
#include "SearchModel.h"
#include "SearchViewModel.h"
#include "SettingsStore.h"
#include "Workspace.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

using namespace Qt::StringLiterals;

const QString SearchWindowController::frameKey = u"FolivoSearch"_s;

SearchWindowController::SearchWindowController(SearchLibrary &library, SettingsStore &store, Scheduler &scheduler,
                                               Clock &clock, KeyEvents &keyEvents, Workspace &workspace,
                                               QObject *parent)
    : QObject(parent), m_library(library), m_store(store), m_scheduler(scheduler), m_clock(clock),
      m_keyEvents(keyEvents), m_workspace(workspace)
{
}

SearchWindowController::~SearchWindowController()
{
    // The view's items read the models: it goes first.
    m_window.reset();
}

std::optional<QRect> SearchWindowController::restoredFrame(const QRect &saved, const QList<QRect> &screens)
{
    // Numbers missing from the store are read as 0 in make(), so a first run without a saved frame
    // ends here too.
    if (saved.width() < minimumWidth || saved.height() < minimumHeight)
        return std::nullopt;
    // Enough of the title area on a screen to take hold of it.
    const QRect grip(saved.topLeft(), QSize(saved.width(), 40));
    // Each screen is tested alone. On a screen 1920 wide, a frame at x 1800 shows 120 pixels of
    // its grip and is kept; at x 1850 it shows 70 and is refused.
    for (const QRect &screen : screens) {
        const QRect seen = screen.intersected(grip);
        if (seen.width() >= 100 && seen.height() >= 20)
            return saved;
    }
    return std::nullopt;
}

bool SearchWindowController::make()
{
    m_model = std::make_unique<SearchModel>(m_library, m_scheduler, m_clock);
    m_viewModel = std::make_unique<SearchViewModel>(*m_model);
    m_window = std::make_unique<QQuickView>();
    KitViews::prepare(*m_window->engine());
    // The engine takes ownership of the provider, which is given the model: one more reason for
    // the view to go before the model.
    m_window->engine()->addImageProvider(u"folivo"_s, new FolivoImages(m_library, *m_model));
    m_window->setResizeMode(QQuickView::SizeRootObjectToView);
    // Must come before setSource(), which creates the root object with these properties.
    m_window->setInitialProperties({{u"view"_s, QVariant::fromValue(m_viewModel.get())}});
    m_window->setSource(QUrl(u"qrc:/qt/qml/Folivo/qml/SearchView.qml"_s));
    if (m_window->status() != QQuickView::Ready) {
        for (const QQmlError &error : m_window->errors())
            qWarning("%s", qPrintable(error.toString()));
        // With all three dropped, m_window is null again, so the next show() tries to build from
        // the start.
        m_window.reset();
        m_viewModel.reset();
        m_model.reset();
        return false;
    }
    m_window->setTitle(u"Folivo"_s);
    m_window->setMinimumSize(QSize(minimumWidth, minimumHeight));

    const QJsonObject saved = m_store.value(frameKey).toObject();
    const QRect frame(saved.value(u"x"_s).toInt(), saved.value(u"y"_s).toInt(), saved.value(u"width"_s).toInt(),
                      saved.value(u"height"_s).toInt());
    QList<QRect> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    if (const auto restored = restoredFrame(frame, screens)) {
        m_window->setGeometry(*restored);
    } else {
        m_window->resize(width, height);
        // Centres the default size: in a free area of 1920 by 1040 at the origin, the centre (959,
        // 519) less (500, 320) puts the corner at (459, 199).
        if (QScreen *screen = QGuiApplication::primaryScreen())
            m_window->setPosition(screen->availableGeometry().center() - QPoint(width / 2, height / 2));
    }
    // Connected only now, so that placing the window above does not itself schedule a save.
    for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(m_window.get(), signal, this, &SearchWindowController::saveFrameSoon);
    // The signal comes on losing activity as well; only gaining it refreshes the front deck.
    connect(m_window.get(), &QWindow::activeChanged, this, [this] {
        if (m_window->isActive())
            m_model->refreshFrontDeck();
    });
    m_window->installEventFilter(this);
    return true;
}

void SearchWindowController::saveFrameSoon()
{
    // A drag reports many changes. Each one puts a new call in place of the waiting one, so the
    // frame is written half a second after the last change.
    m_frameSave = m_scheduler.after(0.5, [this] {
        // Checked when the delay is over, not when the frame changed: a window hidden in between
        // leaves the stored frame as it was.
        if (!m_window || !m_window->isVisible())
            return;
        const QRect frame = m_window->geometry();
        m_store.setValue(frameKey, QJsonObject{{u"x"_s, frame.x()},
                                               {u"y"_s, frame.y()},
                                               {u"width"_s, frame.width()},
                                               {u"height"_s, frame.height()}});
    });
}

void SearchWindowController::show()
{
    if (!m_window && !make())
        return;
    m_library.refreshIfStale(120);
    m_model->raiseFocusRequest();
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    // The window manager lets a window take the front for the key press that asked for it.
    m_workspace.activate(quint64(m_window->winId()), m_keyEvents.lastShortcutTime());
    // Needed besides the activeChanged handler, because a window that is already active sends no
    // such signal.
    m_model->refreshFrontDeck();
}

void SearchWindowController::hide()
{
    if (m_window)
        m_window->hide();
}

void SearchWindowController::toggle()
{
    // A window that is visible but behind another is brought forward, not hidden.
    if (m_window && m_window->isVisible() && m_window->isActive())
        hide();
    else
        show();
}

bool SearchWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // While reset() destroys the view, m_window already reads null, so late events from the view
    // take this way out.
    if (watched != m_window.get() || event->type() != QEvent::KeyPress || !m_model)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const QQuickItem *focus = m_window->activeFocusItem();
    // A focus item without a selectedText property gives an empty string and counts as having no
    // selection.
    const bool textSelected = focus && !focus->property("selectedText").toString().isEmpty();
    using SearchKeys::Action;
    switch (SearchKeys::action(key->key(), key->modifiers(), textSelected, m_model->query().isEmpty())) {
    case Action::pass:
        // The key goes on to the view, as typing must; the other actions end in true, which stops
        // it here.
        return false;
    case Action::copy:
        m_model->copySelected();
        break;
    case Action::reveal:
        m_model->revealSelected();
        break;
    case Action::insert:
        m_model->insertSelected();
        break;
    case Action::open:
        m_model->openSelected();
        break;
    // The first Escape clears a query and keeps the window; with no query left, the next one hides
    // it.
    case Action::escape:
        if (m_model->query().isEmpty())
            hide();
        else
            m_model->setQuery(QString());
        break;
    case Action::left:
        m_model->move(-1);
        break;
    case Action::right:
        m_model->move(1);
        break;
    // A row is as long as the current column count: with 4 columns, down is move(4) and up is
    // move(-4).
    case Action::down:
        m_model->move(m_model->columns());
        break;
    case Action::up:
        m_model->move(-m_model->columns());
        break;
    }
    return true;
}
