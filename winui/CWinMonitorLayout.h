#pragma once

#include <windows.h>

// Where the main window's controls go as it resizes: the template's places
// in dialog units, the list taking the room the window gains, down to the
// smallest frame that keeps every control and three rows.
class CWinMonitorLayout
{
public:
    // Takes the window's frame as the template made it.
    void Measure(HWND dialog);
    SIZE Minimum() const { return m_minimum; }
    void Place(HWND dialog) const;
    // The banner's picture at its place in the template, whatever the
    // dialog font's size.
    static void FitBanner(HWND dialog, HINSTANCE instance);
    // Centred on the work area of the screen it is on.
    static void Centre(HWND window);

private:
    SIZE m_minimum{};
};
