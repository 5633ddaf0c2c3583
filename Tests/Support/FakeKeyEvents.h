#pragma once

#include "KeyEvents.h"

#include <QSet>

#include <algorithm>

#include <memory>
#include <optional>
#include <vector>

// A keyboard the test drives: it presses paste gestures and shortcuts, holds keys down, and reads
// what was intercepted, posted and registered. `reason` makes it unavailable.
class FakeKeyEvents final : public KeyEvents
{
public:
    struct Registered
    {
        Shortcut shortcut;
        std::function<void()> onPress;
        bool active = true;
    };

    QString reason;
    PasteGestures gestures;
    PasteHandler handler;
    int interceptCalls = 0;   // calls of interceptPastes()
    int postedPastes = 0;
    std::optional<PasteGesture> lastPosted;
    bool postingFails = false;
    QString pasteProblem; // set to play a layout where no key gives V
    bool holdLapsed = false; // the hold limit let the held gesture go before the handler claimed it
    int keptPastes = 0;
    int releasedPastes = 0;
    QList<Shortcut> takenByOthers; // shortcuts another program holds
    std::vector<std::shared_ptr<Registered>> registered;
    Qt::KeyboardModifiers heldModifiers;
    QSet<int> heldKeys;
    unsigned long shortcutTime = 0; // the X time of the latest shortcut press

    void interceptPastes(PasteGestures newGestures, PasteHandler newHandler) override
    {
        ++interceptCalls;
        gestures = newGestures;
        handler = std::move(newHandler);
    }
    bool keepPasteHeld() override
    {
        if (holdLapsed)
            return false;
        ++keptPastes;
        return true;
    }
    void releasePaste() override { ++releasedPastes; }
    bool postPaste(PasteGesture gesture) override
    {
        if (postingFails || !reason.isEmpty())
            return false;
        ++postedPastes;
        lastPosted = gesture;
        return true;
    }
    std::unique_ptr<HotKeyRegistration> registerHotKey(const Shortcut &shortcut, std::function<void()> onPress) override
    {
        if (!reason.isEmpty() || takenByOthers.contains(shortcut))
            return nullptr;
        auto entry = std::make_shared<Registered>(Registered{shortcut, std::move(onPress), true});
        registered.push_back(entry);
        return std::make_unique<Handle>(entry);
    }
    bool isHeld(Qt::KeyboardModifiers modifiers, std::optional<Qt::Key> key) const override
    {
        return (heldModifiers & modifiers) || (key && heldKeys.contains(*key));
    }
    QString unavailableReason() const override { return reason; }
    unsigned long lastShortcutTime() const override { return shortcutTime; }
    QString pasteKeyProblem() const override { return pasteProblem; }

    // The user makes a paste gesture; true when it was intercepted (the handler ran).
    bool press(PasteGesture gesture)
    {
        if (!gestures.testFlag(gesture) || !handler)
            return false;
        const PasteHandler call = handler;
        call(gesture);
        return true;
    }
    // The user presses a shortcut anywhere.
    void press(const Shortcut &shortcut)
    {
        for (const auto &entry : std::vector(registered)) {
            if (entry->active && entry->shortcut == shortcut && entry->onPress)
                entry->onPress();
        }
    }
    // The shortcuts held now, in the order they were taken.
    QList<Shortcut> activeShortcuts() const
    {
        QList<Shortcut> out;
        for (const auto &entry : registered) {
            if (entry->active)
                out << entry->shortcut;
        }
        return out;
    }
    int activeRegistrations() const
    {
        return int(std::count_if(registered.begin(), registered.end(), [](const auto &e) { return e->active; }));
    }

private:
    struct Handle final : HotKeyRegistration
    {
        explicit Handle(std::shared_ptr<Registered> entry) : entry(std::move(entry)) {}
        ~Handle() override { entry->active = false; }
        std::shared_ptr<Registered> entry;
    };
};
