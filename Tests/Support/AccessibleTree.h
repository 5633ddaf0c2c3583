#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What another program shows, read as assistive technologies read it: from the desktop's
// accessibility bus (AT-SPI), whose address the session bus's org.a11y.Bus gives. Qt programs
// publish their windows there when started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1: QML buttons by
// their text, Text items by theirs, each with its place on the screen. Tests find a control here
// and click it with xdotool at its place, as a user would. Every call waits at most a second.
class AccessibleTree
{
public:
    struct Node
    {
        QString name;
        QString role; // AT-SPI's role name: "push button", "label", "text", "frame", ...
        QRect extents; // in screen coordinates
        int depth = 0;
    };

    // Connects to the accessibility bus of the session bus; starts it when it is not running.
    AccessibleTree()
    {
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.isConnected())
            return;
        const QString bus = QStringLiteral("org.a11y.Bus");
        QDBusMessage request = QDBusMessage::createMethodCall(bus, QStringLiteral("/org/a11y/bus"), bus,
                                                              QStringLiteral("GetAddress"));
        const QDBusMessage reply = session.call(request, QDBus::Block, 10000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        m_bus = QDBusConnection::connectToBus(reply.arguments().constFirst().toString(), connectionName());
    }
    ~AccessibleTree() { QDBusConnection::disconnectFromBus(connectionName()); }
    AccessibleTree(const AccessibleTree &) = delete;
    AccessibleTree &operator=(const AccessibleTree &) = delete;

    bool connected() const { return m_bus.isConnected(); }

    // Everything that the program with this process id shows now, windows first, each followed
    // by what it holds; empty while the program has not published itself. Hidden objects and what
    // they hold are left out.
    QList<Node> shown(qint64 pid)
    {
        QList<Node> out;
        if (const std::optional<Ref> app = application(pid))
            walk(*app, 0, out);
        return out;
    }

    // The first shown object that `matches`.
    std::optional<Node> find(qint64 pid, const std::function<bool(const Node &)> &matches)
    {
        for (const Node &node : shown(pid)) {
            if (matches(node))
                return node;
        }
        return std::nullopt;
    }
    // The first shown object with this name (and this role, unless it is empty).
    std::optional<Node> find(qint64 pid, const QString &name, const QString &role = {})
    {
        return find(pid, [&](const Node &node) { return node.name == name && (role.isEmpty() || node.role == role); });
    }

    // The names of what is shown, one a line and indented by depth, for a failing test's message.
    static QString dump(const QList<Node> &nodes)
    {
        QStringList lines;
        for (const Node &node : nodes) {
            lines << QString(node.depth * 2, QLatin1Char(' ')) + node.role + QStringLiteral(" \"") + node.name
                         + QStringLiteral("\" ") + QStringLiteral("%1,%2 %3x%4")
                                                         .arg(node.extents.x())
                                                         .arg(node.extents.y())
                                                         .arg(node.extents.width())
                                                         .arg(node.extents.height());
        }
        return lines.join(QLatin1Char('\n'));
    }

private:
    struct Ref
    {
        QString service;
        QString path;
    };

    static QString connectionName() { return QStringLiteral("test-accessibility-bus"); }
    static QString accessible() { return QStringLiteral("org.a11y.atspi.Accessible"); }

    std::optional<QDBusMessage> call(const Ref &ref, const QString &interface, const QString &method,
                                     const QVariantList &arguments = {})
    {
        QDBusMessage request = QDBusMessage::createMethodCall(ref.service, ref.path, interface, method);
        request.setArguments(arguments);
        const QDBusMessage reply = m_bus.call(request, QDBus::Block, 1000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply;
    }

    static QList<Ref> refs(const QVariant &value)
    {
        QList<Ref> out;
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            Ref ref;
            QDBusObjectPath path;
            argument.beginStructure();
            argument >> ref.service >> path;
            argument.endStructure();
            ref.path = path.path();
            out << ref;
        }
        argument.endArray();
        return out;
    }

    // The program's root object: among the desktop's applications, the one whose bus connection
    // belongs to the process.
    std::optional<Ref> application(qint64 pid)
    {
        if (!connected())
            return std::nullopt;
        const auto apps = call({QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")},
                               accessible(), QStringLiteral("GetChildren"));
        if (!apps)
            return std::nullopt;
        for (const Ref &app : refs(apps->arguments().constFirst())) {
            const QDBusReply<uint> owner = m_bus.interface()->servicePid(app.service);
            if (owner.isValid() && qint64(owner.value()) == pid)
                return app;
        }
        return std::nullopt;
    }

    void walk(const Ref &ref, int depth, QList<Node> &out)
    {
        if (depth > 0 && !showing(ref))
            return;
        Node node;
        node.depth = depth;
        if (const auto name = call(ref, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                   {accessible(), QStringLiteral("Name")}))
            node.name = name->arguments().constFirst().value<QDBusVariant>().variant().toString();
        if (const auto role = call(ref, accessible(), QStringLiteral("GetRoleName")))
            node.role = role->arguments().constFirst().toString();
        if (const auto extents = call(ref, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"),
                                      {uint(0)})) {
            const QDBusArgument argument = extents->arguments().constFirst().value<QDBusArgument>();
            int x = 0, y = 0, width = 0, height = 0;
            argument.beginStructure();
            argument >> x >> y >> width >> height;
            argument.endStructure();
            node.extents = QRect(x, y, width, height);
        }
        out << node;
        if (const auto children = call(ref, accessible(), QStringLiteral("GetChildren"))) {
            for (const Ref &child : refs(children->arguments().constFirst()))
                walk(child, depth + 1, out);
        }
    }

    // AT-SPI's "showing" state: the object and everything it lies in are visible.
    bool showing(const Ref &ref)
    {
        constexpr int stateShowing = 25;
        const auto state = call(ref, accessible(), QStringLiteral("GetState"));
        if (!state)
            return false;
        QList<uint> words;
        state->arguments().constFirst().value<QDBusArgument>() >> words;
        return !words.isEmpty() && (words[0] & (1u << stateShowing));
    }

    QDBusConnection m_bus{QString()};
};
