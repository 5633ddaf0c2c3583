#pragma once

#include "X11Session.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// A window of another program for the paste tests, run from the program paste-target
// (PasteTargetProgram.cpp), whose path the test program is given as QUILLO_PASTE_TARGET. Its window
// class is `name`. `Keys` reports what a paste into it read ("png …", "text …", "key …"); `Field` is
// a text field that reports its text after every change.
class PasteTarget
{
public:
    enum class Kind { Keys, Field };

    explicit PasteTarget(const QString &name, Kind kind = Kind::Keys)
    {
        m_process.start(QStringLiteral(QUILLO_PASTE_TARGET),
                        {name, kind == Kind::Field ? QStringLiteral("field") : QStringLiteral("keys")});
        X11Session::waitFor([this] { return readLines(), m_window != 0; }, 20000);
    }
    ~PasteTarget()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    PasteTarget(const PasteTarget &) = delete;
    PasteTarget &operator=(const PasteTarget &) = delete;

    // 0 until the window showed.
    unsigned long window() const { return m_window; }
    // The lines printed since the window showed and not yet taken.
    QStringList lines()
    {
        readLines();
        return m_lines;
    }
    // The oldest line that starts with `prefix`, taken from the lines, once one has come.
    std::optional<QString> takeLine(const QString &prefix = {}, int ms = 10000)
    {
        std::optional<QString> found;
        X11Session::waitFor([&] {
            readLines();
            for (qsizetype i = 0; i < m_lines.size(); ++i) {
                if (m_lines[i].startsWith(prefix)) {
                    found = m_lines.takeAt(i);
                    return true;
                }
            }
            return false;
        }, ms);
        return found;
    }
    // A field's text as it last reported it.
    QString text()
    {
        readLines();
        return m_text;
    }
    // A field's text once it holds `expected` (or as it is when the wait ends).
    QString waitForText(const QString &expected, int ms = 20000)
    {
        X11Session::waitFor([&] { return text() == expected; }, ms);
        return m_text;
    }

private:
    void readLines()
    {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line.startsWith(QLatin1String("window "))) {
                m_window = line.mid(7).toULong();
                continue;
            }
            if (line.startsWith(QLatin1String("text")))
                m_text = QUrl::fromPercentEncoding(line.mid(5).toUtf8());
            m_lines << line;
        }
    }

    QProcess m_process;
    unsigned long m_window = 0;
    QStringList m_lines;
    QString m_text;
};
