#pragma once

#include <QString>

// The two media keys the tools press.
enum class MediaKey { Play, Next };

// Presses a media key for whatever plays: the media players on the session bus (MPRIS) are asked
// first, and the key itself is typed when no player can take it. Pressing returns at once; the
// players are asked without waiting for them.
class MediaKeys
{
public:
    virtual ~MediaKeys() = default;
    virtual void press(MediaKey key) = 0;
    // Why no key can be pressed here; empty when one can.
    virtual QString unavailableReason() const { return {}; }
};

class MediaKeysUnavailable final : public MediaKeys
{
public:
    explicit MediaKeysUnavailable(QString reason) : m_reason(std::move(reason)) {}
    void press(MediaKey) override {}
    QString unavailableReason() const override { return m_reason; }

private:
    QString m_reason;
};
