#pragma once

#include "SearchWindow.h"

// A search window that counts what it is asked to do.
class CountingWindow final : public SearchWindow
{
public:
    void show() override { ++shown; }
    void hide() override { ++hidden; }
    void toggle() override { ++toggled; }
    int shown = 0;
    int hidden = 0;
    int toggled = 0;
};
