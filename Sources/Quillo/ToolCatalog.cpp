#include "ToolCatalog.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace {
const QHash<QString, ToolBrief> &all()
{
    static const QHash<QString, ToolBrief> table{
        {u"tabulo"_s,
         {u"Sorts the loose files on your Desktop into Images, Documents and Installers with one click, and puts "
          u"them back with Undo."_s,
          {{u"folder"_s, u"Access to your Desktop, to list and move files"_s}}}},
        {u"labrio"_s,
         {u"Renames each new screenshot from the text in it, so “Screenshot 2026-10-15 at 10.42.17” becomes "
          u"“Stripe invoice settings”. The text is read on your computer."_s,
          {{u"folder"_s, u"Access to the folder your screenshots save to"_s}}}},
        {u"kadrix"_s,
         {u"Pastes your latest screenshot with ⌃⌘V, or an older one with ⌃⌘1–9, into any app, without dragging "
          u"files out of the file manager."_s,
          {{u"folder"_s, u"Access to the folder your screenshots save to"_s},
           {u"accessibility"_s, u"Accessibility, to press ⌘V for you"_s}}}},
        {u"folivo"_s,
         {u"Searches every slide in your Keynote, PowerPoint and PDF decks, notes and text in pictures included. "
          u"Press ⌃⌥S, find the slide, copy it."_s,
          {{u"folder"_s, u"Access to the folders you choose to search"_s},
           {u"applescript"_s, u"Permission to use Keynote, which renders the slides"_s}}}},
        {u"pristo"_s,
         {u"Cleans text you copy from Claude Code and other terminal tools (margins, borders, hard line breaks) "
          u"and Markdown from AI chat answers, before you paste it."_s,
          {{u"doc.on.clipboard"_s, u"Reads the clipboard after you copy, on your computer"_s}}}},
        {u"ombrel"_s,
         {u"Masks API keys, tokens and passwords in what you paste into ChatGPT, Claude or a terminal. ⌃⌥⌘V "
          u"pastes the original once."_s,
          {{u"accessibility"_s, u"Accessibility, to see ⌘V before the app does"_s}}}},
        {u"parlio"_s,
         {u"Shows how much of a Zoom, Meet or Teams call you did the talking, from loudness only. Nothing is "
          u"recorded."_s,
          {{u"mic"_s, u"Microphone, to tell when you're talking"_s},
           {u"speaker.wave.2"_s, u"Call audio loudness, to tell when others are"_s}}}},
        {u"sordiva"_s,
         {u"Mutes your mic for a moment when it hears a cough, sneeze, dog bark or doorbell on a call, then turns "
          u"it back on."_s,
          {{u"mic"_s, u"Microphone, during calls, heard on your computer"_s}}}},
        {u"plauda"_s,
         {u"Clap twice to play or pause music, three times to skip. Or snap your fingers, and pick the action: "
          u"mute, screenshot or any Shortcut."_s,
          {{u"mic"_s, u"Microphone, to hear claps and snaps"_s},
           {u"accessibility"_s, u"Accessibility, to press media keys"_s}}}},
    };
    return table;
}
}

ToolBrief ToolBrief::of(const QString &id)
{
    return all().value(id);
}
