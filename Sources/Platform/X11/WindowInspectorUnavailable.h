#pragma once

#include "WindowInspector.h"

// The window service where there is no X11 session: no window can be read.
class WindowInspectorUnavailable final : public WindowInspector
{
public:
    explicit WindowInspectorUnavailable(QString reason) : m_reason(std::move(reason)) {}

    std::optional<QString> windowTitle(qint32) override { return std::nullopt; }
    std::optional<QUrl> pageUrl(qint32, const QDeadlineTimer &) override { return std::nullopt; }
    std::unique_ptr<ActiveWindowWatch> watchActiveWindow(std::function<void()>) override { return nullptr; }
    QString unavailableReason() const override { return m_reason; }

private:
    QString m_reason;
};
