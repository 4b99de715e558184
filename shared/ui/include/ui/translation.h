// Qt's own Turkish translation for the texts of its standard dialogs and widgets (the folder
// chooser's columns and places, context menus), so that nothing the programs show is English.
#pragma once

namespace ui {

// Loads Qt's Turkish translation (qtbase_tr from Qt's translations folder) into the running
// application. Returns false, and changes nothing, where the translation is not installed.
bool installQtTurkish();

}  // namespace ui
