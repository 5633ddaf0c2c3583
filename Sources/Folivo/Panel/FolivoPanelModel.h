#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class HotKey;
class Platform;
class SettingsStore;
class SlideLibrary;

// Folivo's panel as its views see it: the counts, the activity, blocker and partial-deck rows,
// and the settings page, worded from the library's state, with the operations the controls call.
// It keeps nothing of its own but the measured size of the slide store; every change of the
// library or of the shortcut is announced as a change of the model.
class FolivoPanelModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool started READ started NOTIFY changed FINAL)
    Q_PROPERTY(QString slideCount READ slideCount NOTIFY changed FINAL)
    Q_PROPERTY(QString slidesUnit READ slidesUnit NOTIFY changed FINAL)
    Q_PROPERTY(QString deckLine READ deckLine NOTIFY changed FINAL)
    Q_PROPERTY(Activity activity READ activity NOTIFY changed FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY changed FINAL)
    Q_PROPERTY(QString activityText READ activityText NOTIFY changed FINAL)
    Q_PROPERTY(bool blocked READ blocked NOTIFY changed FINAL)
    Q_PROPERTY(QString blockerSymbol READ blockerSymbol NOTIFY changed FINAL)
    Q_PROPERTY(QString blockerTitle READ blockerTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString blockerMessage READ blockerMessage NOTIFY changed FINAL)
    Q_PROPERTY(QString blockerButton READ blockerButton NOTIFY changed FINAL)
    Q_PROPERTY(QString partialLabel READ partialLabel NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList partialDecks READ partialDecks NOTIFY changed FINAL)
    Q_PROPERTY(QString moreDecksLine READ moreDecksLine NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList folders READ folders NOTIFY changed FINAL)
    Q_PROPERTY(bool includePDFs READ includePDFs WRITE setIncludePDFs NOTIFY changed FINAL)
    Q_PROPERTY(bool readImageText READ readImageText WRITE setReadImageText NOTIFY changed FINAL)
    Q_PROPERTY(QStringList shortcutLabels READ shortcutLabels CONSTANT FINAL)
    Q_PROPERTY(int shortcutIndex READ shortcutIndex NOTIFY changed FINAL)
    Q_PROPERTY(QString shortcutLabel READ shortcutLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool shortcutTaken READ shortcutTaken NOTIFY changed FINAL)
    Q_PROPERTY(QString indexSize READ indexSize NOTIFY changed FINAL)
    Q_PROPERTY(QString welcomeCaption READ welcomeCaption CONSTANT FINAL)
    Q_PROPERTY(QString appName READ appName CONSTANT FINAL)

public:
    enum class Activity { Indexing, ReadingImages, Idle, Scanning };
    Q_ENUM(Activity)

    // What the panel asks of the desktop around it; the tool and the app fill these in.
    struct Actions
    {
        std::function<void()> showSearch;
        // The folders the user chose, in the dialog's order; none when cancelled.
        std::function<QStringList()> chooseFolders;
    };

    // `prefs` is the store "Shortcut" lives in; all four outlive the model.
    FolivoPanelModel(SlideLibrary &library, HotKey &hotKey, SettingsStore &prefs, Platform &platform,
                     QObject *parent = nullptr);
    ~FolivoPanelModel() override;

    Actions actions;

    bool started() const;
    QString slideCount() const;
    QString slidesUnit() const;
    QString deckLine() const;
    Activity activity() const;
    double progress() const;
    QString activityText() const;
    bool blocked() const;
    QString blockerSymbol() const;
    QString blockerTitle() const;
    QString blockerMessage() const;
    QString blockerButton() const;
    QString partialLabel() const;
    QVariantList partialDecks() const; // the first eight: {name, note}
    QString moreDecksLine() const;
    QVariantList folders() const;      // {folder, name, icon}
    bool includePDFs() const;
    void setIncludePDFs(bool on);
    bool readImageText() const;
    void setReadImageText(bool on);
    QStringList shortcutLabels() const;
    // The stored choice, or -1 when what is stored is no choice.
    int shortcutIndex() const;
    QString shortcutLabel() const;
    bool shortcutTaken() const;
    // Empty until the store was measured.
    QString indexSize() const;
    QString welcomeCaption() const;
    QString appName() const;

    // The panel came on screen: watching starts, and a pass follows when the last scan is old.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void startIndexing();
    Q_INVOKABLE void checkNow();
    // The blocker box's button.
    Q_INVOKABLE void resolveBlocker();
    Q_INVOKABLE void showSearch();
    // Every entry equal to `folder` goes, in one change of the settings.
    Q_INVOKABLE void removeFolder(const QString &folder);
    // Runs the folder chooser and appends each new folder, one change each.
    Q_INVOKABLE void addFolder();
    Q_INVOKABLE void chooseShortcut(int index);
    // Measures the slide store on a worker; indexSize follows.
    Q_INVOKABLE void measureIndex();
    Q_INVOKABLE void rebuild();

    // The folders a chooser's paths are stored as: home written "~", duplicates left out.
    static QStringList foldersToAdd(const QStringList &chosen, const QStringList &current, const QString &home);

Q_SIGNALS:
    void changed();

private:
    SlideLibrary &m_library;
    HotKey &m_hotKey;
    SettingsStore &m_prefs;
    Platform &m_platform;
    std::optional<qint64> m_indexBytes;
    bool m_measuring = false;
    bool m_measureAgain = false; // the store changed while it was being measured
};
