// What the whole program shares: its title, and the Spanish face of Qt's own texts and of the
// Windows fonts the windows ask for.
#pragma once

#include "desktop/layout.h"

class QCoreApplication;

namespace tha::app {

using desktop::kApplicationTitle;

// Qt's own texts (file dialog, buttons) in Spanish where Qt's translation is installed, and the
// message box's details button as this program names it ("Mostrar detalles").
void InstallSpanishTexts(QCoreApplication& application);

// "MS Sans Serif" has no scalable twin outside Windows: there the metric-compatible Liberation
// Sans stands in for it (Arial already resolves to it through fontconfig).
void MapWindowsFonts();

}  // namespace tha::app
