#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ActiveWindowWatch;
class WindowInspector;
class Workspace;
struct FrontApp;

// Remembers the app the user was last working in, so a screenshot can be named after it: the
// screenshot programs themselves and any window of our own process do not count.
class AppTracker
{
public:
    AppTracker(const Workspace &workspace, WindowInspector &windows);
    ~AppTracker();

    std::optional<QString> lastApp() const { return m_lastApp; }
    // App ids that never become the last app.
    static const QStringList &ignoredIds();

private:
    void take(const FrontApp &app);

    const Workspace &m_workspace;
    std::unique_ptr<ActiveWindowWatch> m_watch;
    std::optional<QString> m_lastApp;
};
