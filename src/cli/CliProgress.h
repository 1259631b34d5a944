#pragma once
#include "operations/Progress.h"

#include <cstdio>

// Draws the progress of long operations as one line on standard error when it
// is a terminal; silent otherwise or when quiet.
class TCliProgressBar {
public:
    explicit TCliProgressBar(bool quiet);
    ~TCliProgressBar();
    TProgress &Progress() { return m_progress; }

private:
    void show(const TProgressReport &report);
    void clearLine();

    bool m_enabled = false;
    bool m_drawn = false;
    int m_position = 0;
    TProgress m_progress;
};
