#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

// The small values a tool reports to the suite.

// A count for today and the word that follows it ("cleaned", "masked").
struct ToolTally
{
    qint64 count = 0;
    QString label;
    friend bool operator==(const ToolTally &, const ToolTally &) = default;
};

// The one-tap action of a tool row. Runs on the main thread.
struct ToolAction
{
    QString title;
    QString symbol;
    std::optional<QString> help;
    std::function<void()> perform;
};

// A problem that needs the user. Without a fix the suite opens the tool's page instead.
struct ToolAttention
{
    QString message;
    QString fixTitle;
    std::function<void()> fix; // empty: no fix action
};

// A picture in place of the suite's glyph, or a short text beside it, with what a screen reader says.
class MenuBarOverride
{
public:
    enum class Kind { Image, Text };

    static MenuBarOverride image(QImage picture, QString label) { return {Kind::Image, std::move(picture), {}, std::move(label)}; }
    static MenuBarOverride text(QString text, QString label) { return {Kind::Text, {}, std::move(text), std::move(label)}; }

    Kind kind() const { return m_kind; }
    const QImage &picture() const { return m_picture; }
    const QString &text() const { return m_text; }
    const QString &label() const { return m_label; }

    friend bool operator==(const MenuBarOverride &a, const MenuBarOverride &b)
    {
        if (a.m_kind != b.m_kind || a.m_label != b.m_label)
            return false;
        return a.m_kind == Kind::Image ? a.m_picture == b.m_picture : a.m_text == b.m_text;
    }

private:
    MenuBarOverride(Kind kind, QImage picture, QString text, QString label)
        : m_kind(kind), m_picture(std::move(picture)), m_text(std::move(text)), m_label(std::move(label)) {}

    Kind m_kind;
    QImage m_picture;
    QString m_text;
    QString m_label;
};
