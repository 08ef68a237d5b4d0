// Catches the alerts a test provokes, so it can tell which were shown.
#pragma once

#include "Source/DialogUtilities/Alerts.h"

#include <string>
#include <vector>

class CaughtAlerts : public IAlertMessageBox
{
public:
    CaughtAlerts() { SetAlertMessageBox(this); }
    ~CaughtAlerts() override { SetAlertMessageBox(nullptr); }
    unsigned char showText(const std::wstring& text, short) override
    {
        texts.emplace_back(text.begin(), text.end());
        return 1;
    }
    bool Saw(const std::string& part) const
    {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> texts;
};
