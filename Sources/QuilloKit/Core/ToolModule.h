#pragma once

#include "QuilloApp.h"
#include "SystemInfo.h"
#include "ToolGroup.h"
#include "ToolRecords.h"

#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

class SettingsStore;

// The base of every tool. The suite knows it only through this: activate()/deactivate() turn it
// on and off; it asks for its status, attention, tally, quick action, tray icon override and panel,
// and tells it when the application quits. A tool overrides start(), stop() and the read-outs;
// everything else is fixed here so the ordering guarantees hold for all.
class ToolModule : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT FINAL)
    Q_PROPERTY(QuilloApp app READ app CONSTANT FINAL)
    Q_PROPERTY(QString tagline READ tagline CONSTANT FINAL)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed FINAL)
    Q_PROPERTY(bool isSupported READ isSupported NOTIFY changed FINAL)
    Q_PROPERTY(QString unsupportedReason READ unsupportedReasonText NOTIFY changed FINAL)
    Q_PROPERTY(QString unsupportedNotice READ unsupportedNotice NOTIFY changed FINAL)
    Q_PROPERTY(QString status READ status NOTIFY changed FINAL)
    Q_PROPERTY(bool needsAttention READ needsAttention NOTIFY changed FINAL)
    Q_PROPERTY(QUrl panel READ panel CONSTANT FINAL)
    Q_PROPERTY(bool hasQuickAction READ hasQuickAction NOTIFY changed FINAL)
    Q_PROPERTY(QString quickActionTitle READ quickActionTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString quickActionHelp READ quickActionHelp NOTIFY changed FINAL)

public:
    ToolModule(const QuilloApp &app, QString tagline, ToolGroup group, OperatingSystemVersion minimumOS,
               std::unique_ptr<SettingsStore> defaults, const SystemInfo &systemInfo, QObject *parent = nullptr);
    ~ToolModule() override;

    const QuilloApp &app() const { return m_app; }
    QString id() const { return m_app.slug; }
    const QString &tagline() const { return m_tagline; }
    ToolGroup group() const { return m_group; }
    const OperatingSystemVersion &minimumOS() const { return m_minimumOS; }
    SettingsStore &defaults() const { return *m_defaults; }
    bool isRunning() const { return m_isRunning; }

    bool isSupported() const;
    std::optional<QString> unsupportedReason() const;
    // The reason and the running system: "<reason>. This computer has <system>."; empty when supported.
    QString unsupportedNotice() const;

    // Starts the tool unless it runs already or the system is older than minimumOS. isRunning
    // turns true only after start() returned.
    void activate();
    // Stops a running tool; isRunning turns false only after stop() returned.
    void deactivate();

    virtual QString status() const;
    virtual std::optional<ToolAttention> attention() const;
    virtual bool needsAttention() const;
    virtual std::optional<ToolTally> today() const;
    virtual std::optional<ToolAction> quickAction() const;
    // The tool's panel: the URL of a QML component; empty shows nothing.
    virtual QUrl panel() const;
    virtual std::optional<MenuBarOverride> menuBarOverride() const;
    // Called once for every tool at quit, running or not. The base turns the tool off.
    virtual void willTerminate();

    // For the views.
    bool hasQuickAction() const { return quickAction().has_value(); }
    QString quickActionTitle() const;
    QString quickActionHelp() const; // the help text, or the title without one
    Q_INVOKABLE void performQuickAction();

Q_SIGNALS:
    // Emitted after any state of the tool or of a forwarded engine changed.
    void changed();

protected:
    virtual void start() {}
    virtual void stop() {}

    // Re-announces every change of an engine object as a change of this tool. The connection
    // ends with either object.
    template<typename Child>
    void forward(Child *child)
    {
        connect(child, &Child::changed, this, &ToolModule::changed);
    }

private:
    QString unsupportedReasonText() const { return unsupportedReason().value_or(QString()); }

    const QuilloApp m_app;
    const QString m_tagline;
    const ToolGroup m_group;
    const OperatingSystemVersion m_minimumOS;
    const std::unique_ptr<SettingsStore> m_defaults;
    const SystemInfo &m_systemInfo;
    bool m_isRunning = false;
};
