#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

#include "RuleStore.h"
class RulesEditorModel;

// The rules editor's window: made at the first show() and reused for the rest of the run, so its
// place, size and selection survive closing it. One per QML engine, and the applications have one
// engine each, so there is one rules window per process. Only the store of the first call reaches
// the editor; later calls bring the same window forward.
class RulesWindow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit RulesWindow(QQmlEngine &engine, QObject *parent = nullptr);
    ~RulesWindow() override;
    static RulesWindow *create(QQmlEngine *engine, QJSEngine *);

    Q_INVOKABLE void show(RuleStore *rules);

    QQuickWindow *window() const { return m_window; }
    RulesEditorModel *editor() const { return m_editor.get(); }

    static constexpr int width = 680;
    static constexpr int height = 460;
    static constexpr int minimumWidth = 620;
    static constexpr int minimumHeight = 400;

private:
    bool make(RuleStore *rules);

    QQmlEngine &m_engine;
    std::unique_ptr<RulesEditorModel> m_editor;
    QPointer<QQuickWindow> m_window;
};
