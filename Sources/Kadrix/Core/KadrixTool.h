#pragma once

#include "KadrixEngine.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"

class Platform;

// Kadrix: pastes a recent screenshot into the front app by shortcut. The tool owns the store,
// the paster and the hot keys (through its engine) on its own settings store, turns them on and
// off with the suite, and words their state as the status line, the attention card and the tally.
class KadrixTool : public ToolModule
{
    Q_OBJECT
    Q_PROPERTY(KadrixEngine *engine READ engine CONSTANT FINAL)

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit KadrixTool(Platform &platform, QObject *parent = nullptr);
    ~KadrixTool() override;

    KadrixEngine *engine() const { return &m_engine; }
    ScreenshotStore *store() const { return m_engine.store(); }
    Paster *paster() const { return m_engine.paster(); }
    HotKeys *hotKeys() const { return m_engine.hotKeys(); }

    QString status() const override;
    std::optional<ToolAttention> attention() const override;
    std::optional<ToolTally> today() const override;
    QUrl panel() const override;
    void willTerminate() override;

protected:
    void start() override;
    void stop() override;

private:
    mutable KadrixEngine m_engine;
};
