#include "SoundRules.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

std::vector<SoundFrame::Ranked> SoundFrame::top(int n) const
{
    std::vector<Ranked> ranked;
    ranked.reserve(scores.size());
    for (const auto &[label, confidence] : scores)
        ranked.push_back({label, confidence});
    std::sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        return a.confidence != b.confidence ? a.confidence > b.confidence : a.label < b.label;
    });
    ranked.resize(std::min(ranked.size(), size_t(std::max(n, 0))));
    return ranked;
}

namespace {

struct GroupRow
{
    SoundGroup group;
    QString raw;
    QString title;
};
const std::vector<GroupRow> &groupRows()
{
    static const std::vector<GroupRow> rows{
        {SoundGroup::Coughs, u"coughs"_s, u"Coughs and sneezes"_s},
        {SoundGroup::Dogs, u"dogs"_s, u"Dog barks"_s},
        {SoundGroup::Baby, u"baby"_s, u"Crying baby"_s},
        {SoundGroup::Door, u"door"_s, u"Doorbell and knocks"_s},
    };
    return rows;
}

struct KindRow
{
    SoundKind kind;
    QString raw;
    SoundGroup group;
    QString title;
    QString one;
    QString many;
};
const std::vector<KindRow> &kindRows()
{
    static const std::vector<KindRow> rows{
        {SoundKind::Cough, u"cough"_s, SoundGroup::Coughs, u"Cough"_s, u"cough"_s, u"coughs"_s},
        {SoundKind::Sneeze, u"sneeze"_s, SoundGroup::Coughs, u"Sneeze"_s, u"sneeze"_s, u"sneezes"_s},
        {SoundKind::Bark, u"bark"_s, SoundGroup::Dogs, u"Dog bark"_s, u"bark"_s, u"barks"_s},
        {SoundKind::Baby, u"baby"_s, SoundGroup::Baby, u"Crying baby"_s, u"baby cry"_s, u"baby cries"_s},
        {SoundKind::Doorbell, u"doorbell"_s, SoundGroup::Door, u"Doorbell"_s, u"doorbell"_s, u"doorbells"_s},
        {SoundKind::Knock, u"knock"_s, SoundGroup::Door, u"Knock"_s, u"knock"_s, u"knocks"_s},
    };
    return rows;
}

const KindRow &row(SoundKind kind)
{
    return kindRows()[size_t(kind)];
}

}

const std::vector<SoundGroup> &Sound::allGroups()
{
    static const std::vector<SoundGroup> groups{SoundGroup::Coughs, SoundGroup::Dogs, SoundGroup::Baby, SoundGroup::Door};
    return groups;
}

QString Sound::rawValue(SoundGroup group)
{
    return groupRows()[size_t(group)].raw;
}

std::optional<SoundGroup> Sound::groupFromRaw(const QString &raw)
{
    for (const GroupRow &row : groupRows())
        if (row.raw == raw)
            return row.group;
    return std::nullopt;
}

QString Sound::title(SoundGroup group)
{
    return groupRows()[size_t(group)].title;
}

const std::vector<SoundKind> &Sound::allKinds()
{
    static const std::vector<SoundKind> kinds{SoundKind::Cough, SoundKind::Sneeze, SoundKind::Bark,
                                              SoundKind::Baby,  SoundKind::Doorbell, SoundKind::Knock};
    return kinds;
}

QString Sound::rawValue(SoundKind kind)
{
    return row(kind).raw;
}

std::optional<SoundKind> Sound::kindFromRaw(const QString &raw)
{
    for (const KindRow &row : kindRows())
        if (row.raw == raw)
            return row.kind;
    return std::nullopt;
}

SoundGroup Sound::group(SoundKind kind)
{
    return row(kind).group;
}

QString Sound::title(SoundKind kind)
{
    return row(kind).title;
}

QString Sound::countNoun(SoundKind kind, qint64 count)
{
    return count == 1 ? row(kind).one : row(kind).many;
}

const std::vector<SoundRule> &SoundRules::table()
{
    // The classifier scores each of its hundreds of classes on its own (0 to 1, not shares of one
    // whole), over windows of almost a second: a cough or a knock fills a third of a window and
    // scores 0.3-0.9 there, while sounds that are not it score under 0.15. A dog barks longer and
    // "dog" is a broad class that a growl or a whine reaches too, so it asks more. What keeps the
    // other sounds out is the lead over every rival, below, not the height of the score. A
    // recorded cough that a moan or a gasp follows shares its window with them and scores a little
    // lower, 0.3-0.35, while still leading everything else.
    static const std::vector<SoundRule> rules{
        {u"cough"_s, SoundKind::Cough, 0.3, std::nullopt},
        // The breath a laugh starts with scores as a sneeze on the window that hears only it
        // (0.4 and more): a sneeze asks more than a cough.
        {u"sneeze"_s, SoundKind::Sneeze, 0.5, std::nullopt},
        {u"dog_bark"_s, SoundKind::Bark, 0.5, std::nullopt},
        {u"dog"_s, SoundKind::Bark, 0.5, std::nullopt},
        {u"baby_crying"_s, SoundKind::Baby, 0.35, std::nullopt},
        {u"door_bell"_s, SoundKind::Doorbell, 0.35, std::nullopt},
        // A door bell is a bell: it scores on the classifier's bells and chimes far more than on
        // its door bell, as a bark scores on "dog". The broad class, which a sung or whistled tone
        // reaches too, asks as much as a knock.
        {u"bell"_s, SoundKind::Doorbell, 0.6, std::nullopt},
        // A single clap, a keystroke or a tap on the desk is heard as a knock as readily as a
        // knock is: the knock asks the most of all, as it did before the thresholds fitted this
        // classifier. Typing makes knock-like clicks; a knock heard over typing is most likely the
        // keyboard.
        {u"knock"_s, SoundKind::Knock, 0.6, SoundRule::Veto{u"typing"_s, 0.25}},
    };
    return rules;
}

bool SoundRules::isRival(const QString &label)
{
    if (label == u"silence"_s)
        return false;
    return std::none_of(table().begin(), table().end(), [&](const SoundRule &rule) { return rule.label == label; });
}

double SoundRules::rivalScore(const SoundFrame &frame)
{
    double best = 0;
    for (const auto &[label, confidence] : frame.scores)
        if (confidence > best && isRival(label))
            best = confidence;
    return best;
}

const std::vector<QString> &SoundRules::handNoises()
{
    static const std::vector<QString> labels{u"clapping"_s, u"finger_snapping"_s, u"typing"_s};
    return labels;
}

std::optional<Detection> SoundRules::detect(const SoundFrame &frame, const std::set<SoundGroup> &enabled)
{
    auto score = [&](const QString &label) {
        const auto found = frame.scores.find(label);
        return found == frame.scores.end() ? 0.0 : found->second;
    };
    // The other side's cough or dog, from the loudspeakers, is not the user's to mute.
    if (frame.played)
        return std::nullopt;
    // Claps, snaps and typing score on our labels too, sometimes far above their own.
    for (const QString &noise : handNoises())
        if (score(noise) >= handNoiseVeto)
            return std::nullopt;
    const double rival = rivalScore(frame);
    std::vector<Detection> candidates;
    for (const SoundRule &rule : table()) {
        if (!enabled.count(Sound::group(rule.kind)))
            continue;
        const double confidence = score(rule.label);
        if (confidence < rule.threshold)
            continue;
        if (rule.unless && score(rule.unless->label) >= rule.unless->atLeast)
            continue;
        // A talking user must never be cut off: a sound of ours counts only when it stands
        // clearly above everything else that was heard.
        if (confidence < rival + leadMargin)
            continue;
        candidates.push_back({rule.kind, rule.label, confidence});
    }
    if (candidates.empty())
        return std::nullopt;
    // A sneeze often scores as a cough too, and must be told as what it was.
    for (const Detection &candidate : candidates)
        if (candidate.kind == SoundKind::Sneeze)
            return candidate;
    const Detection *best = &candidates.front();
    for (const Detection &candidate : candidates)
        if (candidate.confidence > best->confidence)
            best = &candidate;
    return *best;
}
