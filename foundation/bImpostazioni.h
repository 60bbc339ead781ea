#pragma once
#include <QString>

class QWidget;

// Program folders, the main window's caption and the window placement files.
namespace bImpostazioni {
inline constexpr int TwipsPerPixel = 15;

// The program folder with a trailing "/".
QString AppPath();
// AppPath followed by "data/"; neither created nor tested.
QString DataPath();
// "Corvena - Ver. 3.0.2130" on the main window, creating it at its first use.
void UpdateMainCaption();
QString MainCaption();

// Reads the window's placement file (DataPath + its object name + ".imp") and
// applies it; shows nothing and skips whatever fails.
void LoadFormPlacement(QWidget* window);
// Takes the window's placement and writes its file; throws Failure.
void SaveFormPlacement(QWidget* window);
}
