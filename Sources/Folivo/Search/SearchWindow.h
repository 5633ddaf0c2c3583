#pragma once

// The search window as the tool sees it; the views make the real one.
class SearchWindow
{
public:
    virtual ~SearchWindow() = default;
    // Makes the window on first use and brings it to the front with the keyboard in its field.
    virtual void show() = 0;
    // Takes it off the screen; its query, hits and selection stay.
    virtual void hide() = 0;
    // Hides the window when it is the active window, else shows it.
    virtual void toggle() = 0;
};
