// The display the tool opens when it needs the screens: the page's metrics, a screen's name.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QGuiApplication;

// A QGuiApplication on the reachable display, or nothing when there is none. Unless the user
// chose a Qt platform, the one that was found reachable is asked for.
std::unique_ptr<QGuiApplication> OpenDisplay();

// "" for every screen ("all" or no --screen), else the name of a screen there is; false and why
// when the name is none of the screens (or no display is reachable).
bool FindScreen(const std::string& name, std::unique_ptr<QGuiApplication>& display, std::string& screen,
                std::string& why);

// Takes "--screen NAME" or "--screen=NAME" out of args; false when --screen has no name.
// given: whether the option was there.
bool TakeScreenOption(std::vector<std::string>& args, std::string& name, bool* given = nullptr);
