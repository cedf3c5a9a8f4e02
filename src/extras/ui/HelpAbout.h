#pragma once

#include <QString>
#include <QUrl>

class QWidget;

inline const char* const TarnwellLicence = "GPL-3.0-or-later";

// Where the help page lives among the program's resources.
QUrl helpPageUrl();

// "Contents" and the toolbar's "Help": the help page in a simple viewer window,
// shown modally and left through its "Close" button.
void showHelpContents(QWidget* parent);

// "About": the program's name, its version and its licence.
QString AboutText();
void showAbout(QWidget* parent);

// The maker's web page: the setting "web/homepage" of the program's settings
// (organization and application "TWL"), else a made-up address.
QUrl makerWebPage();
// Opens it in the desktop's browser; false when the desktop could not.
bool openMakerWebPage();
// The Web menu: opens the page, or, when no browser could be opened, says so and
// shows the address for the user to copy.
void showMakerWebPage(QWidget* parent);
// What that message says.
QString NoBrowserText(const QUrl& page);
