#include "AtSpiPages.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>

#include <algorithm>

namespace {

const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString connectionName = QStringLiteral("quillo-atspi");

// AT-SPI's numbers for what is looked for.
constexpr int stateActive = 1;
constexpr int stateShowing = 25;
constexpr int roleDocumentWeb = 95;
constexpr int matchAll = 1;
constexpr int matchAny = 2;
constexpr int sortCanonical = 1;

struct ObjectRef
{
    QString service;
    QString path;
};

// The match rule of org.a11y.atspi.Collection.GetMatches, "(aiia{ss}iaiiasib)".
struct MatchRule
{
    QList<int> states;
    int stateMatch = matchAll;
    QMap<QString, QString> attributes;
    int attributeMatch = matchAll;
    QList<int> roles;
    int roleMatch = matchAny;
    QStringList interfaces;
    int interfaceMatch = matchAll;
    bool invert = false;
};

QDBusArgument &operator<<(QDBusArgument &argument, const MatchRule &rule)
{
    argument.beginStructure();
    argument << rule.states << rule.stateMatch << rule.attributes << rule.attributeMatch << rule.roles
             << rule.roleMatch << rule.interfaces << rule.interfaceMatch << rule.invert;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, MatchRule &rule)
{
    argument.beginStructure();
    argument >> rule.states >> rule.stateMatch >> rule.attributes >> rule.attributeMatch >> rule.roles
        >> rule.roleMatch >> rule.interfaces >> rule.interfaceMatch >> rule.invert;
    argument.endStructure();
    return argument;
}

// A set of AT-SPI numbers as the bit words the bus carries.
QList<int> bits(std::initializer_list<int> numbers, int words)
{
    QList<int> out(words, 0);
    for (const int n : numbers)
        out[n / 32] = int(quint32(out[n / 32]) | (1u << (n % 32)));
    return out;
}

QList<ObjectRef> objectRefs(const QVariant &value)
{
    QList<ObjectRef> refs;
    if (!value.canConvert<QDBusArgument>())
        return refs;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        ObjectRef ref;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> ref.service >> path;
        argument.endStructure();
        ref.path = path.path();
        refs.push_back(ref);
    }
    argument.endArray();
    return refs;
}

bool hasState(const QDBusMessage &reply, int state)
{
    if (reply.arguments().isEmpty())
        return false;
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    QList<uint> words;
    argument >> words;
    const int word = state / 32;
    return word < words.size() && (words[word] & (1u << (state % 32)));
}

std::optional<QUrl> parsedUrl(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

}

Q_DECLARE_METATYPE(MatchRule)

AtSpiPages::AtSpiPages()
{
    qDBusRegisterMetaType<MatchRule>();
}

AtSpiPages::~AtSpiPages()
{
    if (m_bus)
        QDBusConnection::disconnectFromBus(connectionName);
}

std::optional<QUrl> AtSpiPages::focusedPageUrl(qint32 pid, const QDeadlineTimer &deadline)
{
    if (!connect(deadline))
        return std::nullopt;
    const std::optional<QString> app = busNameOf(pid, deadline);
    if (!app)
        return std::nullopt;

    const auto children = call(*app, rootPath, accessibleInterface, QStringLiteral("GetChildren"), {}, deadline);
    if (!children || children->arguments().isEmpty()) {
        m_busNames.remove(pid); // the app may have gone; look it up afresh next time
        return std::nullopt;
    }
    std::optional<ObjectRef> frame;
    for (const ObjectRef &window : objectRefs(children->arguments().constFirst())) {
        const auto state = call(window.service, window.path, accessibleInterface, QStringLiteral("GetState"), {}, deadline);
        if (!state)
            return std::nullopt;
        if (hasState(*state, stateActive)) {
            frame = window;
            break;
        }
    }
    if (!frame)
        return std::nullopt;

    MatchRule rule;
    rule.states = bits({stateShowing}, 2);
    rule.roles = bits({roleDocumentWeb}, 4);
    const auto matches = call(frame->service, frame->path, QStringLiteral("org.a11y.atspi.Collection"),
                              QStringLiteral("GetMatches"),
                              {QVariant::fromValue(rule), uint(sortCanonical), 1, true}, deadline);
    if (!matches || matches->arguments().isEmpty())
        return std::nullopt;
    const QList<ObjectRef> documents = objectRefs(matches->arguments().constFirst());
    if (documents.isEmpty())
        return std::nullopt;
    const ObjectRef &document = documents.constFirst();

    const QString documentInterface = QStringLiteral("org.a11y.atspi.Document");
    if (const auto value = call(document.service, document.path, documentInterface, QStringLiteral("GetAttributeValue"),
                                {QStringLiteral("DocURL")}, deadline);
        value && !value->arguments().isEmpty()) {
        if (auto url = parsedUrl(value->arguments().constFirst().toString()))
            return url;
    }
    const auto attributes
        = call(document.service, document.path, documentInterface, QStringLiteral("GetAttributes"), {}, deadline);
    if (!attributes || attributes->arguments().isEmpty())
        return std::nullopt;
    QMap<QString, QString> map;
    attributes->arguments().constFirst().value<QDBusArgument>() >> map;
    for (const QString &key : {QStringLiteral("DocURL"), QStringLiteral("URI"), QStringLiteral("URL")}) {
        if (auto url = parsedUrl(map.value(key)))
            return url;
    }
    return std::nullopt;
}

bool AtSpiPages::connect(const QDeadlineTimer &deadline)
{
    if (m_bus && m_bus->isConnected())
        return true;
    m_bus.reset();
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected() || deadline.hasExpired())
        return false;
    // Asking a bus that is not running would start it; only one that runs already is used.
    const QString busService = QStringLiteral("org.a11y.Bus");
    if (!session.interface()->isServiceRegistered(busService))
        return false;
    QDBusMessage request = QDBusMessage::createMethodCall(busService, QStringLiteral("/org/a11y/bus"), busService,
                                                          QStringLiteral("GetAddress"));
    const QDBusMessage reply = session.call(request, QDBus::Block, requestTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QString address = reply.arguments().constFirst().toString();
    if (address.isEmpty())
        return false;
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(connectionName);
        return false;
    }
    m_bus = bus;
    return true;
}

std::optional<QString> AtSpiPages::busNameOf(qint32 pid, const QDeadlineTimer &deadline)
{
    const auto known = m_busNames.constFind(pid);
    if (known != m_busNames.constEnd())
        return *known;

    const auto apps = call(registry, rootPath, accessibleInterface, QStringLiteral("GetChildren"), {}, deadline);
    if (!apps || apps->arguments().isEmpty())
        return std::nullopt;
    const QString dbus = QStringLiteral("org.freedesktop.DBus");
    for (const ObjectRef &app : objectRefs(apps->arguments().constFirst())) {
        if (std::find(m_busNames.cbegin(), m_busNames.cend(), app.service) != m_busNames.cend())
            continue;
        const auto owner = call(dbus, QStringLiteral("/org/freedesktop/DBus"), dbus,
                                QStringLiteral("GetConnectionUnixProcessID"), {app.service}, deadline);
        if (!owner || owner->arguments().isEmpty())
            return std::nullopt;
        const qint32 appPid = qint32(owner->arguments().constFirst().toUInt());
        m_busNames.insert(appPid, app.service);
        if (appPid == pid)
            return app.service;
    }
    return std::nullopt;
}

std::optional<QDBusMessage> AtSpiPages::call(const QString &service, const QString &path, const QString &interface,
                                             const QString &method, const QVariantList &arguments,
                                             const QDeadlineTimer &deadline)
{
    const qint64 left = deadline.remainingTime();
    if (left == 0 || !m_bus)
        return std::nullopt;
    const int timeout = left < 0 ? requestTimeoutMs : int(std::min<qint64>(left, requestTimeoutMs));
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus->call(message, QDBus::Block, timeout);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply;
}
