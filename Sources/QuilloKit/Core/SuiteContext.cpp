/*
 * Forwards a tool's switch and its way back to callbacks given at construction, keeping no on/off
 * state of its own. An empty callback is allowed: the switch then reads as off, and writing or
 * going back does nothing.
 */
#include "SuiteContext.h"

SuiteContext::SuiteContext(QuilloApp tool, std::function<bool()> readOn, std::function<void(bool)> writeOn,
                           bool isAvailable, std::function<void()> back, QObject *parent)
    : QObject(parent)
    , m_tool(std::move(tool))
    , m_readOn(std::move(readOn))
    , m_writeOn(std::move(writeOn))
    , m_isAvailable(isAvailable)
    , m_back(std::move(back))
{
}

bool SuiteContext::isOn() const
{
    return m_readOn ? m_readOn() : false;
}

void SuiteContext::setOn(bool on)
{
    if (m_writeOn)
        m_writeOn(on);
    Q_EMIT changed();
}

void SuiteContext::back()
{
    if (m_back)
        m_back();
}
