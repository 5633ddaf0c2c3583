/*
 * Builds a QML window around an editor model on the first request and brings the same window
 * forward on later ones. If the window has been destroyed meanwhile, the next request builds both
 * again.
 */
#include "RulesWindow.h"

#include "RulesEditorModel.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

RulesWindow::RulesWindow(QQmlEngine &engine, QObject *parent) : QObject(parent), m_engine(engine) {}

RulesWindow::~RulesWindow()
{
    // Runs before the members are destroyed, so the window's bindings never outlive the editor
    // they read.
    delete m_window.data();
}

RulesWindow *RulesWindow::create(QQmlEngine *engine, QJSEngine *)
{
    return new RulesWindow(*engine);
}

bool RulesWindow::make(RuleStore *rules)
{
    m_editor = std::make_unique<RulesEditorModel>();
    m_editor->setRules(rules);
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Tabulo/qml/RulesEditorWindow.qml")));
    // The editor is handed over at creation, so bindings have it from their first evaluation.
    QObject *made = component.createWithInitialProperties({{QStringLiteral("editor"), QVariant::fromValue(m_editor.get())}});
    m_window = qobject_cast<QQuickWindow *>(made);
    if (!m_window) {
        qWarning("%s", qPrintable(component.errorString()));
        delete made;
        // Leaves both members empty, so a later show() can try again.
        m_editor.reset();
        return false;
    }
    m_window->setTitle(QStringLiteral("Tabulo Rules"));
    m_window->setMinimumSize(QSize(minimumWidth, minimumHeight));
    m_window->resize(width, height);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        m_window->setPosition(area.center() - QPoint(width / 2, height / 2));
    }
    return true;
}

void RulesWindow::show(RuleStore *rules)
{
    if (!m_window && (!rules || !make(rules)))
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}
