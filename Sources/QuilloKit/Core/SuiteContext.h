#pragma once

#include "QuilloApp.h"

#include <QObject>

#include <functional>

// What the suite hands a tool's views: the tool's record, its on/off switch, whether it can run
// here, and the way back to the home page. A stand-alone application has none, which is how a
// shared view knows to show its stand-alone-only parts.
class SuiteContext : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QuilloApp tool READ tool CONSTANT FINAL)
    Q_PROPERTY(bool isOn READ isOn WRITE setOn NOTIFY changed FINAL)
    Q_PROPERTY(bool isAvailable READ isAvailable CONSTANT FINAL)

public:
    SuiteContext(QuilloApp tool, std::function<bool()> readOn, std::function<void(bool)> writeOn, bool isAvailable,
                 std::function<void()> back, QObject *parent = nullptr);

    const QuilloApp &tool() const { return m_tool; }
    bool isOn() const;
    void setOn(bool on);
    bool isAvailable() const { return m_isAvailable; }
    Q_INVOKABLE void back();

Q_SIGNALS:
    void changed();

private:
    QuilloApp m_tool;
    std::function<bool()> m_readOn;
    std::function<void(bool)> m_writeOn;
    bool m_isAvailable = true;
    std::function<void()> m_back;
};
