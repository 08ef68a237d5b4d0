// Screens, views and windows of the window system, as far as the geometry
// code needs them. There is no display here: the screens are the ones the
// program (or a test) declares, the first being the primary screen.
#pragma once

#include "Platform/AppKit/NSGeometry.h"

#include <vector>

class NSObject
{
public:
    virtual ~NSObject() = default;
};

class NSScreen : public NSObject
{
public:
    NSScreen(NSRect frame, NSRect visibleFrame) : mFrame(frame), mVisibleFrame(visibleFrame) {}
    NSRect frame() const { return mFrame; }
    NSRect visibleFrame() const { return mVisibleFrame; }

    // Every screen, the primary one first; one 1920 x 1080 screen (with a
    // 22-point menu bar) until others are declared.
    static const std::vector<NSScreen*>& screens();
    static void setScreens(const std::vector<NSScreen>& screens);

private:
    NSRect mFrame;
    NSRect mVisibleFrame;
};

class NSView : public NSObject
{
public:
    explicit NSView(NSRect frame) : mFrame(frame) {}
    NSRect frame() const { return mFrame; }

private:
    NSRect mFrame;
};

class NSWindow : public NSObject
{
public:
    explicit NSWindow(NSScreen* screen = nullptr) : mScreen(screen) {}
    // Null when the window is on no screen.
    NSScreen* screen() const { return mScreen; }

private:
    NSScreen* mScreen;
};
