#pragma once

#include <QString>

// The project keeps CR LF line breaks in bodies; the body box shows plain lines.
QString BodyForEditor(const QString& stored);
QString BodyForProject(const QString& shown);
