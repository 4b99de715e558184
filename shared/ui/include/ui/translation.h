// Qt's own Turkish translation for the texts of its standard dialogs and widgets (the folder
// chooser's columns and places, context menus), so that nothing the programs show is English.
#pragma once

#include <QStringList>

namespace ui {

// Where Qt's translation is looked for, in this order: the translations folder beside the
// program (the cover CD's layout), then Qt's own translations folder (a system's Qt).
QStringList qtTranslationFolders();

// Loads Qt's Turkish translation (qtbase_tr) from the first of those folders that has it into
// the running application. Returns false, and changes nothing, where it is found in neither.
bool installQtTurkish();

}  // namespace ui
