#pragma once

#include "KeyEvents.h"

// The keyboard service where there is no X11 session: nothing is intercepted, posted or held.
class KeyEventsUnavailable final : public KeyEvents
{
public:
    explicit KeyEventsUnavailable(QString reason) : m_reason(std::move(reason)) {}

    void interceptPastes(PasteGestures, PasteHandler) override {}
    bool keepPasteHeld() override { return false; }
    void releasePaste() override {}
    bool postPaste(PasteGesture) override { return false; }
    std::unique_ptr<HotKeyRegistration> registerHotKey(const Shortcut &, std::function<void()>) override
    {
        return nullptr;
    }
    bool isHeld(Qt::KeyboardModifiers, std::optional<Qt::Key>) const override { return false; }
    QString unavailableReason() const override { return m_reason; }

private:
    QString m_reason;
};
